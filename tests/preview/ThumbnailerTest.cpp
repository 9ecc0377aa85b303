/*
 * Checks the path from a thumbnailer description to a runnable command, and the registry that
 * picks a viewer by MIME type. SplitExec cuts an Exec line into arguments, ExpandExec fills in the
 * placeholders, FileUri supplies the URI form of a path, and LoadThumbnailers reads whole folders
 * in order of priority. The registry part needs no files, just the MIME database with its aliases
 * and parent types.
 */
#include "preview/Thumbnailer.h"

#include <gtest/gtest.h>

#include <QMimeDatabase>

#include "preview/ViewerRegistry.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::preview;
using tspot::test::TempDir;

TEST(Thumbnailer, SplitExec) {
  struct Case {
    QString exec;
    std::optional<QStringList> args;
  };
  // Quoted and bare parts that touch form one argument, so x"y"z gives xyz, while an empty pair of
  // quotes still counts as an argument. An open quote or a blank line gives no list at all.
  const Case cases[] = {
      {"/usr/bin/gdk-pixbuf-thumbnailer -s %s %u %o",
       QStringList{"/usr/bin/gdk-pixbuf-thumbnailer", "-s", "%s", "%u", "%o"}},
      {"  a   b  ", QStringList{"a", "b"}},
      {R"(prog "with blank" "q\"uote" x"y"z)", QStringList{"prog", "with blank", "q\"uote", "xyz"}},
      {R"(prog "")", QStringList{"prog", ""}},
      {R"(prog "open)", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitExec(c.exec), c.args) << c.exec.toStdString();
}

TEST(Thumbnailer, ExpandExec) {
  ThumbnailArgs a{"/in put.x", "file:///in%20put.x", "/tmp/o.png", 300};
  EXPECT_EQ(ExpandExec({"t", "-s", "%s", "%u", "%o"}, a),
            (QStringList{"t", "-s", "300", "file:///in%20put.x", "/tmp/o.png"}));
  // The unsupported %f expands to nothing: an argument made up of it alone disappears, whereas
  // x%fy shrinks to xy.
  EXPECT_EQ(ExpandExec({"t", "--size=%s", "%i", "100%%", "%f", "x%fy"}, a),
            (QStringList{"t", "--size=300", "/in put.x", "100%", "xy"}));
}

TEST(Thumbnailer, FileUriKeepsEveryByte) {
  // Works on raw bytes: 0xFF becomes %FF without being read as UTF-8, and a literal percent sign
  // becomes %25.
  EXPECT_EQ(FileUri("/a b/c\xff%.png"), "file:///a%20b/c%FF%25.png");
  EXPECT_EQ(FileUri("/x-y_z~.1"), "file:///x-y_z~.1");
}

TEST(Thumbnailer, ParseAndLoad) {
  TempDir dir;
  dir.write("user/good.thumbnailer",
            "# comment\n[Thumbnailer Entry]\nTryExec=/bin/cp\nExec=/bin/cp %i %o\n"
            "MimeType=application/x-one;application/x-two;\n");
  dir.write("user/missing.thumbnailer",
            "[Thumbnailer Entry]\nTryExec=/nonexistent/prog\nExec=/nonexistent/prog %i %o\n"
            "MimeType=application/x-three;\n");
  dir.write("user/nogroup.thumbnailer", "Exec=/bin/cp %i %o\nMimeType=a/b;\n");
  dir.write("user/noexec.thumbnailer", "[Thumbnailer Entry]\nMimeType=a/b;\n");
  // Hidden by the user's file of the same name.
  dir.write("system/good.thumbnailer",
            "[Thumbnailer Entry]\nExec=/bin/true %i %o\nMimeType=application/x-other;\n");
  // Has no TryExec, a bare program name and no semicolon after its type, and still has to load.
  dir.write("system/other.thumbnailer",
            "[Thumbnailer Entry]\nExec=true %i %o\nMimeType=application/x-four\n");

  const auto list = LoadThumbnailers(
      {QString::fromStdString(dir / "user"), QString::fromStdString(dir / "system")});
  // Two of the six files remain. The user folder is listed first, so its good.thumbnailer wins
  // with /bin/cp over the system one with /bin/true.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "good");
  EXPECT_EQ(list[0].exec, (QStringList{"/bin/cp", "%i", "%o"}));
  EXPECT_EQ(list[0].mimeTypes, (QStringList{"application/x-one", "application/x-two"}));
  EXPECT_EQ(list[1].name, "other");  // found on PATH
  EXPECT_EQ(list[1].mimeTypes, (QStringList{"application/x-four"}));
}

TEST(ViewerRegistry, FindByTypeThenParentTypes) {
  QMimeDatabase db;
  // The factories give no viewer, which is enough here: the test reads the names of the entries
  // Find returns.
  auto none = [] { return std::unique_ptr<Viewer>(); };
  ViewerRegistry reg;
  reg.Register("text/plain", "text", none);
  reg.Register("image/x-bmp", "bmp", none);  // an alias: stored under image/bmp
  reg.Register("text/plain", "second", none);

  auto find = [&](const char* type) {
    const auto* e = reg.Find(db.mimeTypeForName(type));
    return e ? e->name : QString("-");
  };
  EXPECT_EQ(find("text/plain"), "text");  // the first entry for a type wins
  EXPECT_EQ(find("text/x-csrc"), "text");
  EXPECT_EQ(find("application/x-shellscript"), "text");
  EXPECT_EQ(find("image/bmp"), "bmp");
  // SVG has no entry of its own here, so the search climbs through its parent types until it
  // reaches text/plain.
  EXPECT_EQ(find("image/svg+xml"), "text");  // XML is text
  EXPECT_EQ(find("application/octet-stream"), "-");
  EXPECT_EQ(find("image/png"), "-");

  // A type the picture loader reads takes only its own entries, not its parents'.
  reg.SetPictureTypes({"image/svg+xml", "image/bmp"});
  EXPECT_EQ(find("image/svg+xml"), "-");
  EXPECT_EQ(find("image/bmp"), "bmp");
}

}  // namespace
