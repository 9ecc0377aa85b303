// PDF files in the preview: the first page drawn, or a line that says why it cannot be (an
// encrypted or a damaged file), never an empty pane; the file is not held open.
#include "preview/PdfViewer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QWidget>
#include <string>
#include <vector>

#include "preview/PreviewPane.h"
#include "preview/ViewerRegistry.h"
#include "tests/preview/TestUtil.h"
#include "tests/support/TempDir.h"

namespace {

using tspot::preview::PdfPreviewBuilt;
using tspot::preview::PdfViewer;
using tspot::preview::PreviewPane;
using tspot::preview::ViewerRegistry;
using tspot::test::TempDir;

// A PDF file written by hand: `objects` numbered from 1, the cross-reference table with their
// offsets, and a trailer with `trailerExtra` in its dictionary.
std::string MakePdf(const std::vector<std::string>& objects, const std::string& trailerExtra = {}) {
  std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> offsets;
  for (size_t k = 0; k < objects.size(); ++k) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    std::string n = std::to_string(off);
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " +
         trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// One page, 200 x 100 points, white with a blue square in its lower left quarter.
std::string OnePagePdf(const std::string& trailerExtra = {}, const std::string& extraObject = {}) {
  const std::string content = "0 0 1 rg 10 10 80 80 re f";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  if (!extraObject.empty()) objects.push_back(extraObject);
  return MakePdf(objects, trailerExtra);
}

class PdfPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PdfPreviewBuilt()) GTEST_SKIP() << "built without Poppler";
    pane_.resize(400, 300);
  }

  // The file shown in a pane with the program's own viewers: the viewer must be the PDF one.
  PdfViewer* Show(PreviewPane& p, const std::string& path) {
    EXPECT_TRUE(p.SetName(path, false));
    EXPECT_EQ(p.ViewerName(), "pdf");
    return dynamic_cast<PdfViewer*>(p.CurrentViewer());
  }

  TempDir dir_;
  QWidget pane_;
};

TEST_F(PdfPreview, FirstPageIsDrawn) {
  const std::string path = dir_.write("page.pdf", OnePagePdf());
  PreviewPane p(std::string(), &pane_, nullptr, ViewerRegistry::Builtin());
  PdfViewer* v = Show(p, path);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->Problem().isEmpty()) << v->Problem().toStdString();
  const QImage page = v->Page();
  ASSERT_FALSE(page.isNull());
  // The page's shape (2:1), the square blue, the rest white.
  EXPECT_NEAR(static_cast<double>(page.width()) / page.height(), 2.0, 0.05);
  const QColor square = page.pixelColor(page.width() / 4, page.height() * 3 / 4);
  const QColor paper = page.pixelColor(page.width() * 3 / 4, page.height() / 4);
  EXPECT_GT(square.blue(), 200);
  EXPECT_LT(square.red(), 60);
  EXPECT_GT(paper.red(), 200);
  EXPECT_GT(paper.green(), 200);
  EXPECT_FALSE(tspot::test::HeldOpen(path));
}

TEST_F(PdfPreview, UnreadablePdfSaysWhy) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"damaged: no objects", "%PDF-1.4\nthis is not a PDF body at all\n%%EOF\n", "damaged"},
      {"damaged: cut short", OnePagePdf().substr(0, 40), "damaged"},
      {"damaged: no pages",
       MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
       "damaged"},
      // The standard security handler with a user password: the empty one does not open it.
      {"encrypted",
       OnePagePdf("/Encrypt 5 0 R /ID [<0123456789abcdef0123456789abcdef> "
                  "<0123456789abcdef0123456789abcdef>]",
                  "<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'a') + "> /U <" +
                      std::string(64, 'b') + "> >>"),
       "encrypted"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.write("file.pdf", c.bytes);
    PreviewPane p(std::string(), &pane_, nullptr, ViewerRegistry::Builtin());
    PdfViewer* v = Show(p, path);
    ASSERT_NE(v, nullptr) << c.what;
    EXPECT_TRUE(v->Page().isNull()) << c.what;
    EXPECT_TRUE(v->Problem().contains(c.says)) << c.what << ": " << v->Problem().toStdString();
    EXPECT_FALSE(tspot::test::HeldOpen(path)) << c.what;
  }
}

}  // namespace
