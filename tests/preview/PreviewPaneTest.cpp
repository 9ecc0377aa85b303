/*
 * Drives PreviewPane through SetName and checks what it settles on: a viewer, the plain picture or
 * nothing. A fixture writes a PNG, a text and a binary file into a temporary folder, and the tests
 * hand the pane a ViewerRegistry filled with built-in viewers, a recording fake, or a
 * ThumbnailViewer that runs ordinary programs. Part of the result is known when SetName returns;
 * late failures and thumbnails arrive through the event loop, so those tests call WaitFor before
 * they look again. The last tests cover thumbnailer processes, down to the child and its private
 * folder being gone after an empty name.
 */
#include "preview/PreviewPane.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QPainter>
#include <QWidget>
#include <cerrno>

#include "preview/PictureView.h"
#include "preview/TextViewer.h"
#include "preview/ThumbnailViewer.h"
#include "tests/preview/TestUtil.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::preview;
using tspot::test::HeldOpen;
using tspot::test::TempDir;
using tspot::test::WaitFor;
using tspot::test::WritePng;

// A viewer that records what it is asked; it can refuse, or accept and fail later.
struct FakeLog {
  int loads = 0;
  int unloads = 0;
  std::string path;
  QString type;
};

// Writes through a bare pointer to the log, also from its destructor, so the FakeLog has to
// outlive the pane that owns the viewer. The tests declare the log first for that reason.
class FakeViewer : public Viewer {
 public:
  enum Behaviour { kShow, kRefuse, kFailLater };
  FakeViewer(FakeLog* log, Behaviour b) : log_(log), b_(b) {}
  ~FakeViewer() override { Unload(); }
  bool Load(const ViewRequest& r) override {
    ++log_->loads;
    log_->path = r.path;
    log_->type = r.mimeType;
    // Set before the refusal check, so a refused Load still counts as loaded and is matched by one
    // unload when the viewer is destroyed.
    loaded_ = true;
    if (b_ == kRefuse) return false;
    // Reports the failure while Load is still running and then returns true. The pane therefore
    // has to put the report off: the test expects SetName to return with the viewer still in
    // place.
    if (b_ == kFailLater) r.failed();
    return true;
  }
  QWidget* Widget() override { return nullptr; }
  void Unload() override {
    // Counts one unload per Load: a second call, such as the one from the destructor, finds the
    // flag cleared and adds nothing.
    if (loaded_) ++log_->unloads;
    loaded_ = false;
  }

 private:
  FakeLog* log_;
  Behaviour b_;
  bool loaded_ = false;
};

std::shared_ptr<ViewerRegistry> WithFake(const QString& type, FakeLog* log,
                                         FakeViewer::Behaviour b) {
  // The registry prefers the first entry for a type, so the fake is picked only for a type the
  // built-in set leaves free, as it does image/png.
  auto reg = ViewerRegistry::Builtin();
  reg->Register(type, "fake", [log, b] { return std::make_unique<FakeViewer>(log, b); });
  return reg;
}

class PreviewPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pane_.resize(200, 100);
    // Qt holds back the resize event of a hidden widget until it is shown, and the paint test
    // relies on the pane following a resize at once.
    pane_.show();
    png_ = dir_ / "picture.png";
    // Twice as wide as high, like the 200 by 100 pane, so the fitted picture leaves no margin in
    // the paint test.
    ASSERT_TRUE(WritePng(png_, 40, 20));
    text_ = dir_.write("notes.txt", "first line\nsecond line\n");
    // The explicit length of 9 keeps the bytes after the NUL, which would otherwise end the
    // string. The literal is split because the hex escape before it would take in the letters a, b
    // and c as further digits.
    binary_ = dir_.write("blob.bin", std::string("\x01\x02\x00\x03\xfe\xff"
                                                 "abc",
                                                 9));
  }
  TempDir dir_;
  QWidget pane_;
  std::string png_, text_, binary_;
};

TEST_F(PreviewPaneTest, OrderOfChoices) {
  FakeLog log;
  auto fake = WithFake("image/png", &log, FakeViewer::kShow);
  auto builtin = ViewerRegistry::Builtin();
  // `all` is passed as the second argument of SetName, and an empty `viewer` means that no viewer
  // is in use.
  struct Case {
    const char* what;
    std::shared_ptr<ViewerRegistry> reg;
    std::string file;
    bool all;
    bool shown;
    int mode;
    const char* viewer;
  };
  const Case cases[] = {
      {"a picture with a viewer uses the viewer", fake, png_, false, true, PreviewPane::kViewer,
       "fake"},
      {"a picture without a viewer is a picture", builtin, png_, false, true, PreviewPane::kPicture,
       ""},
      {"a picture stays a picture with All", builtin, png_, true, true, PreviewPane::kPicture, ""},
      {"text has the text viewer", builtin, text_, false, true, PreviewPane::kViewer, "text"},
      {"binary without All: nothing", builtin, binary_, false, false, PreviewPane::kNothing, ""},
      {"binary with All: the text viewer", builtin, binary_, true, true, PreviewPane::kViewer,
       "text"},
  };
  for (const auto& c : cases) {
    // A new pane for every row, so no choice carries over from the row before.
    PreviewPane p(std::string(), &pane_, nullptr, c.reg);
    EXPECT_EQ(p.SetName(c.file, c.all), c.shown) << c.what;
    EXPECT_EQ(p.Mode(), c.mode) << c.what;
    EXPECT_EQ(p.ViewerName(), QString::fromLatin1(c.viewer)) << c.what;
  }
  // One load in total, because the first row alone uses the registry that holds the fake.
  EXPECT_EQ(log.loads, 1);
  EXPECT_EQ(log.path, png_);
  EXPECT_EQ(log.type, "image/png");
}

TEST_F(PreviewPaneTest, ParentTypeFindsTheTextViewer) {
  const std::string c = dir_.write("main.c", "int main(void) { return 0; }\n");
  PreviewPane p(std::string(), &pane_, nullptr, ViewerRegistry::Builtin());
  ASSERT_TRUE(p.SetName(c, false));
  // The file keeps its own type, although the viewer was found through the parent type text/plain.
  EXPECT_EQ(p.FileType().name(), "text/x-csrc");
  EXPECT_EQ(p.ViewerName(), "text");
  auto* tv = dynamic_cast<TextViewer*>(p.CurrentViewer());
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(tv->Text(), "int main(void) { return 0; }\n");
}

TEST_F(PreviewPaneTest, RefusingViewerFallsThroughAtOnce) {
  FakeLog log;
  PreviewPane p(std::string(), &pane_, nullptr, WithFake("image/png", &log, FakeViewer::kRefuse));
  // The refusal is dealt with inside SetName: it still returns true, with the picture as the next
  // choice and no second Load.
  EXPECT_TRUE(p.SetName(png_, false));
  EXPECT_EQ(p.Mode(), PreviewPane::kPicture);
  EXPECT_EQ(log.loads, 1);
}

TEST_F(PreviewPaneTest, ViewerFailingLaterFallsThrough) {
  FakeLog log;
  PreviewPane p(std::string(), &pane_, nullptr,
                WithFake("image/png", &log, FakeViewer::kFailLater));
  int changes = 0;
  // Connected before SetName so that no signal can be missed.
  QObject::connect(&p, &PreviewPane::Changed, [&](int) { ++changes; });
  EXPECT_TRUE(p.SetName(png_, false));
  EXPECT_EQ(p.Mode(), PreviewPane::kViewer);
  ASSERT_TRUE(WaitFor([&] { return changes > 0; }));
  EXPECT_EQ(p.Mode(), PreviewPane::kPicture);

  // A late failure of a viewer the preview already left is ignored.
  changes = 0;
  // This leaves a failure report pending for the PNG; moving on to the text file before the event
  // loop runs makes that report stale.
  EXPECT_TRUE(p.SetName(png_, false));
  EXPECT_TRUE(p.SetName(text_, false));
  // The condition never holds, so this just runs the event loop for about 50 ms to give a stale
  // report time to arrive. The zero count below also shows that SetName does not emit Changed for
  // choices it makes itself.
  WaitFor([] { return false; }, 50);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(p.ViewerName(), "text");
}

TEST_F(PreviewPaneTest, NothingShownForMissingAndSpecialFiles) {
  PreviewPane p(std::string(), &pane_, nullptr, ViewerRegistry::Builtin());
  // All is on in these calls, so even the most permissive request finds nothing to show.
  EXPECT_FALSE(p.SetName(std::string(), true));
  EXPECT_FALSE(p.SetName(dir_ / "missing.png", true));
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(p.SetName(fifo, true));  // never opened for reading: it would block
  EXPECT_EQ(p.Mode(), PreviewPane::kNothing);
}

TEST_F(PreviewPaneTest, TextViewerReadsOnlyTheHead) {
  // 1048576 bytes, which must stay above kTextViewBytes for the cut to show. One-byte characters
  // make the text length equal to the number of bytes read.
  const std::string big = dir_.write("big.txt", std::string(1 << 20, 'x'));
  PreviewPane p(std::string(), &pane_, nullptr, ViewerRegistry::Builtin());
  ASSERT_TRUE(p.SetName(big, false));
  auto* tv = dynamic_cast<TextViewer*>(p.CurrentViewer());
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(tv->Text().size(), kTextViewBytes);
}

TEST_F(PreviewPaneTest, EmptyNameReleasesTheFile) {
  FakeLog log;
  for (const std::string& file : {png_, text_, binary_}) {
    PreviewPane p(std::string(), &pane_, nullptr, ViewerRegistry::Builtin());
    // All is needed for the binary file, which would otherwise show nothing and fail here.
    ASSERT_TRUE(p.SetName(file, true)) << file;
    // Checked while the file is on show: its contents are read and the descriptor closed again
    // before SetName returns.
    EXPECT_FALSE(HeldOpen(file)) << file;
    EXPECT_FALSE(p.SetName(std::string(), true));
    EXPECT_EQ(p.Mode(), PreviewPane::kNothing);
    EXPECT_FALSE(HeldOpen(file)) << file;
    // Renamed and deleted right away.
    const std::string moved = file + ".moved";
    EXPECT_EQ(::rename(file.c_str(), moved.c_str()), 0);
    EXPECT_EQ(::unlink(moved.c_str()), 0);
  }
}

TEST_F(PreviewPaneTest, PaintFitsThePictureAndFollowsThePane) {
  PreviewPane p(std::string(), &pane_, nullptr, ViewerRegistry::Builtin());
  ASSERT_TRUE(p.SetName(png_, false));
  EXPECT_EQ(p.Rect(), pane_.contentsRect());
  QImage target(200, 100, QImage::Format_RGB32);
  // White, so that red pixels can only come from PaintPane.
  target.fill(Qt::white);
  {
    // The inner block ends this painter before the pixels are read, and frees the image for the
    // second painter further down, as Qt allows one active painter per image.
    QPainter painter(&target);
    EXPECT_TRUE(p.PaintPane(painter));
  }
  // 40 by 20 in 200 by 100: the whole pane.
  EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::red));
  // The scale is 5 in both directions, and the two points lie one pixel in from opposite corners.
  EXPECT_EQ(target.pixelColor(198, 98), QColor(Qt::red));

  // No SetRect follows: the pane has to notice the resize of its parent widget by itself.
  pane_.resize(100, 300);
  EXPECT_EQ(p.Rect(), QRect(0, 0, 100, 300));
  EXPECT_EQ(p.PaneWidget()->geometry(), QRect(0, 0, 100, 300));
  EXPECT_TRUE(p.SetRect(QRect(0, 0, 100, 300)));

  // After Clean the pane declines both painting and a new rectangle by returning false.
  p.Clean();
  QPainter painter(&target);
  EXPECT_FALSE(p.PaintPane(painter));
  EXPECT_FALSE(p.SetRect(QRect(0, 0, 50, 50)));
}

// ---- Thumbnailers ----

std::shared_ptr<ViewerRegistry> WithThumbnailer(QStringList exec, int limitMs) {
  // Starts empty instead of from Builtin, so the thumbnailer is the sole entry for PNG. The
  // factory captures copies, because it runs after this function has returned.
  auto reg = std::make_shared<ViewerRegistry>();
  Thumbnailer th{"test", {}, exec, {"image/png"}};
  reg->Register("image/png", "test",
                [th, limitMs] { return std::make_unique<ThumbnailViewer>(th, limitMs); });
  reg->SetFallback("text", [] { return std::make_unique<TextViewer>(); });
  return reg;
}

TEST_F(PreviewPaneTest, ThumbnailerPicture) {
  // cp stands in for a thumbnailer: its "thumbnail" is the PNG itself. The name is not UTF-8,
  // so the input reaches it through a link in the private folder.
  const std::string odd = dir_ / "odd\xff.png";
  // From here on png_ names nothing; the picture exists under the odd name alone.
  ASSERT_EQ(::rename(png_.c_str(), odd.c_str()), 0);
  PreviewPane p(std::string(), &pane_, nullptr, WithThumbnailer({"/bin/cp", "%i", "%o"}, 20000));
  ASSERT_TRUE(p.SetName(odd, false));
  auto* tv = dynamic_cast<ThumbnailViewer*>(p.CurrentViewer());
  ASSERT_NE(tv, nullptr);
  // Taken before the wait, since the folder is removed once the thumbnail has been read.
  const QString work = tv->WorkFolder();
  EXPECT_FALSE(work.isEmpty());
  ASSERT_TRUE(WaitFor([&] { return tv->Ready(); }));
  EXPECT_EQ(p.Mode(), PreviewPane::kViewer);
  auto* view = qobject_cast<PictureView*>(tv->Widget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Image().size(), QSize(40, 20));
  EXPECT_FALSE(QDir(work).exists());  // the private folder is gone once the picture is read
}

TEST_F(PreviewPaneTest, ThumbnailerFailureFallsThrough) {
  struct Case {
    QStringList exec;
    int limitMs;
  };
  // The sleep of 30 s outlasts the 20 s that WaitFor allows, so the first row passes only if the
  // 200 ms limit really ends the program.
  const Case cases[] = {
      {{"/bin/sleep", "30"}, 200},                  // killed at the time limit
      {{"/bin/false"}, 20000},                      // fails
      {{"/nonexistent/thumbnailer", "%i"}, 20000},  // cannot start
      {{"/bin/true"}, 20000},                       // writes no picture
  };
  for (const auto& c : cases) {
    // A text file registered as the thumbnailer's type would be shown as text with All.
    PreviewPane p(std::string(), &pane_, nullptr, WithThumbnailer(c.exec, c.limitMs));
    // Stands for "no signal yet"; the wait below relies on the modes being zero or more.
    int changed = -1;
    QObject::connect(&p, &PreviewPane::Changed, [&](int mode) { changed = mode; });
    // True even for a program that cannot start, because that failure too is reported later,
    // through Changed.
    ASSERT_TRUE(p.SetName(png_, false)) << c.exec.join(' ').toStdString();
    ASSERT_TRUE(WaitFor([&] { return changed >= 0; })) << c.exec.join(' ').toStdString();
    EXPECT_EQ(changed, PreviewPane::kPicture);
    EXPECT_EQ(p.Mode(), PreviewPane::kPicture);
  }
}

TEST_F(PreviewPaneTest, DesktopThumbnailer) {
  // The desktop's own thumbnailer for PNG, when installed: its Exec line as the desktop
  // describes it (-s %s %u %o), with a name that is not UTF-8 passed as a URI.
  const auto all = LoadThumbnailers({"/usr/share/thumbnailers"});
  auto it = std::find_if(all.begin(), all.end(),
                         [](const Thumbnailer& t) { return t.mimeTypes.contains("image/png"); });
  if (it == all.end()) GTEST_SKIP() << "no thumbnailer for PNG installed";
  const std::string odd = dir_ / "odd\xfe.png";
  ASSERT_EQ(::rename(png_.c_str(), odd.c_str()), 0);
  auto reg = std::make_shared<ViewerRegistry>();
  // A copy, so that the factory does not depend on the list the iterator points into.
  const Thumbnailer th = *it;
  reg->Register("image/png", th.name, [th] { return std::make_unique<ThumbnailViewer>(th); });
  PreviewPane p(std::string(), &pane_, nullptr, reg);
  ASSERT_TRUE(p.SetName(odd, false));
  auto* tv = dynamic_cast<ThumbnailViewer*>(p.CurrentViewer());
  ASSERT_NE(tv, nullptr);
  bool finished = false, ok = false;
  // Connecting after SetName is early enough, as the result is delivered by the event loop, which
  // first runs in WaitFor.
  QObject::connect(tv, &ThumbnailViewer::Finished, [&](bool r) {
    finished = true;
    ok = r;
  });
  ASSERT_TRUE(WaitFor([&] { return finished; }));
  EXPECT_TRUE(ok);
  auto* view = qobject_cast<PictureView*>(tv->Widget());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->HasImage());
}

TEST_F(PreviewPaneTest, EmptyNameEndsARunningThumbnailer) {
  PreviewPane p(std::string(), &pane_, nullptr, WithThumbnailer({"/bin/sleep", "30"}, 60000));
  ASSERT_TRUE(p.SetName(png_, false));
  auto* tv = dynamic_cast<ThumbnailViewer*>(p.CurrentViewer());
  ASSERT_NE(tv, nullptr);
  // The process starts asynchronously, so its id is not there at once.
  ASSERT_TRUE(WaitFor([&] { return tv->ProcessId() > 0; }));
  // The id and the folder are noted while the viewer is current; after the empty name `tv` is not
  // touched again.
  const auto pid = static_cast<pid_t>(tv->ProcessId());
  const QString work = tv->WorkFolder();
  int changes = 0;
  QObject::connect(&p, &PreviewPane::Changed, [&](int) { ++changes; });

  EXPECT_FALSE(p.SetName(std::string(), false));
  errno = 0;
  // Signal 0 only asks whether the process exists. An ended child that nobody has waited for would
  // still be found, so ESRCH proves it was reaped before SetName returned.
  EXPECT_EQ(::kill(pid, 0), -1);  // ended and reaped
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(QDir(work).exists());
  EXPECT_FALSE(HeldOpen(png_));
  WaitFor([] { return false; }, 50);
  EXPECT_EQ(changes, 0);  // its result, if any, is dropped
  EXPECT_EQ(p.Mode(), PreviewPane::kNothing);
}

}  // namespace
