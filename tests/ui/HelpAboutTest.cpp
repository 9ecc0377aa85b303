// The About box and the help window, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <vector>

#include "tspot/HelpPaths.h"
#include "tspot/Version.h"
#include "ui/AboutBox.h"
#include "ui/HelpWindow.h"

namespace tspot::ui {
namespace {

QString SourceHelpDir() {
  return QFileInfo(QString::fromUtf8(help::kSourceDir)).absoluteFilePath();
}

// Sends a press and a release straight to the widgets. With a real mouse Qt gives the release to
// the widget that was pressed; here `releaseOn` can receive it instead, which lets a test split a
// click over two widgets.
void Click(QWidget* target, QWidget* releaseOn = nullptr) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QWidget* up = releaseOn != nullptr ? releaseOn : target;
  // The button that changed is still the left one, but none is held any more once it is up.
  QMouseEvent release(QEvent::MouseButtonRelease, at, up->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(up, &release);
}

TEST(AboutBoxTest, ShowsTheBuildsTextsAndLinks) {
  AboutBox box;
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About ") + QString::fromUtf8(version::kProduct));
  EXPECT_EQ(box.Name->text(), QStringLiteral("Twinspot"));
  EXPECT_EQ(box.Version->text(), QString::fromUtf8(version::kVersion));
  const AboutTexts build = AboutTexts::FromBuild();
  EXPECT_FALSE(build.legalCopyright.isEmpty());
  EXPECT_EQ(box.Copyright->text(), build.legalCopyright);
  EXPECT_EQ(box.CommentsLabel->text(), build.comments);
  EXPECT_TRUE(box.CommentsLabel->wordWrap());
  EXPECT_EQ(box.BugReportsLabel->text(), QStringLiteral("Bug reports and suggestions:"));

  // The links are the build's own addresses, or none at all: never a placeholder.
  EXPECT_EQ(box.email->text(), QString::fromUtf8(version::kContactMail));
  EXPECT_EQ(box.homepage->text(), QString::fromUtf8(version::kHomePage));
  for (QLabel* link : {box.email, box.homepage}) {
    EXPECT_FALSE(link->text().contains(QStringLiteral("example."))) << link->text().toStdString();
    // The box has not been shown yet, so isVisible would be false for every label. isVisibleTo
    // tells whether the label would appear along with the box.
    EXPECT_EQ(link->isVisibleTo(&box), !link->text().isEmpty());
  }
  // The line above the links is shown as soon as one of the two has a text.
  EXPECT_EQ(box.BugReportsLabel->isVisibleTo(&box),
            !box.email->text().isEmpty() || !box.homepage->text().isEmpty());
  EXPECT_EQ(box.email->toolTip(), QStringLiteral("Click to send me a message"));
  EXPECT_EQ(box.homepage->toolTip(), QStringLiteral("Click to open my home page"));
  for (QLabel* link : {box.email, box.homepage}) {
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->statusTip().isEmpty());
    EXPECT_TRUE(link->alignment() & Qt::AlignRight);
    EXPECT_TRUE(link->font().underline());
  }

  EXPECT_FALSE(box.Icon->pixmap().isNull());  // the program's icon
  EXPECT_EQ(box.OkButton->text(), QStringLiteral("OK"));
  EXPECT_TRUE(box.OkButton->isDefault());
  EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(box.windowFlags() & Qt::WindowMinMaxButtonsHint);
  box.show();
  // Lower bounds and not exact sizes, since the fonts of the machine may need more room.
  EXPECT_GE(box.width(), 414);
  EXPECT_GE(box.height(), 192);
  EXPECT_EQ(box.minimumSize(), box.maximumSize());  // not resizable
  // The box is on the stack and is read after it closes, so accepting it may hide it but not
  // delete it.
  box.OkButton->click();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(AboutBoxTest, MissingTextsKeepTheDesignTexts) {
  struct Case {
    AboutTexts texts;
    const char* caption;
    const char* name;
    const char* version;
    const char* copyright;
    const char* notice;
  };
  const char* kNotice = "This program is free to use and to share.";
  const std::vector<Case> cases = {
      {{}, "About ", "Product Name", "Version", "Copyright", kNotice},
      {{QString(), QString(), QString(), QStringLiteral("A comment"), QString(), QString()},
       "About ",
       "Product Name",
       "Version",
       "Copyright",
       "A comment"},
      {{QStringLiteral("Tw"), QStringLiteral("9.8.7"), QString(), QString(), QString(), QString()},
       "About Tw",
       "Tw",
       "9.8.7",
       "Copyright",
       kNotice},
  };
  for (const Case& c : cases) {
    AboutBox box(c.texts);
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(box.Name->text(), QString::fromUtf8(c.name));
    EXPECT_EQ(box.Version->text(), QString::fromUtf8(c.version));
    EXPECT_EQ(box.Copyright->text(), QString::fromUtf8(c.copyright));
    EXPECT_EQ(box.CommentsLabel->text(), QString::fromUtf8(c.notice));
  }
}

TEST(AboutBoxTest, LongProductNameIsCutInTheCaptionOnly) {
  const QString name(300, QLatin1Char('x'));
  AboutBox box(AboutTexts{name, {}, {}, {}, {}, {}});
  // "About " takes 6 characters, so 121 of the 300 letters fit into the 127 of the caption.
  EXPECT_EQ(box.windowTitle().size(), 127);
  EXPECT_TRUE(box.windowTitle().startsWith(QStringLiteral("About xxx")));
  EXPECT_EQ(box.Name->text(), name);
}

TEST(AboutBoxTest, LinksOpenMailAndWebPage) {
  // Starts from the build's texts and replaces the two addresses, so the test does not depend on
  // whether the build has any.
  AboutTexts texts = AboutTexts::FromBuild();
  texts.mailAddress = QStringLiteral("bugs@twinspot.test");
  texts.homePage = QStringLiteral("https://twinspot.test/");
  AboutBox box(texts);
  EXPECT_TRUE(box.email->isVisibleTo(&box));
  EXPECT_TRUE(box.homepage->isVisibleTo(&box));
  EXPECT_TRUE(box.BugReportsLabel->isVisibleTo(&box));
  std::vector<QUrl> opened;
  // The opener collects the addresses, so the test can compare them and no mail program or browser
  // has to start.
  box.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });
  box.show();

  Click(box.email);
  ASSERT_EQ(opened.size(), 1u);
  // The text holds the bare address, and the box puts "mailto:" in front. The home page is opened
  // as it stands.
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:bugs@twinspot.test")));
  Click(box.homepage);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://twinspot.test/")));

  // Pressed on one link and released on the other: no click.
  Click(box.email, box.homepage);
  EXPECT_EQ(opened.size(), 2u);
  // Clicking elsewhere opens nothing, and a link click leaves the box open.
  Click(box.BugReportsLabel);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(box.isVisible());
}

// --- Help window ---

struct PageLinks {
  QSet<QString> anchors;       // names a link may jump to with "#name"
  std::vector<QString> hrefs;  // every link on the page, as written
  QString title;
};

// Reads a page with Qt's own rich text parser, the one behind the help browser, so the names and
// links found are those the browser sees and not those of the raw HTML.
PageLinks ReadPage(const QString& path) {
  QFile file(path);
  // A fatal check is not possible in a function that returns a value. After a failure the page is
  // read as empty and the tests go on with no title and no links.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(file.readAll()));
  PageLinks page;
  page.title = doc.metaInformation(QTextDocument::DocumentTitle);
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    // A link whose text changes format halfway is made of several fragments and is listed once for
    // each. That only repeats the same check later.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      for (const QString& name : format.anchorNames()) page.anchors.insert(name);
      // A fragment that is merely a jump target also counts as an anchor but has no address, hence
      // the second condition.
      if (format.isAnchor() && !format.anchorHref().isEmpty()) {
        page.hrefs.push_back(format.anchorHref());
      }
    }
  }
  return page;
}

TEST(HelpWindowTest, FindsThePagesOfTheSourceTreeWhenNotInstalled) {
  // The test program is not installed, so the pages come from the source tree.
  EXPECT_EQ(QDir(HelpWindow::HelpDir()).canonicalPath(), QDir(SourceHelpDir()).canonicalPath());
  // The place relative to the program is tried first, so installed pages are preferred to those of
  // the source tree.
  const QStringList candidates = HelpWindow::HelpDirCandidates();
  ASSERT_FALSE(candidates.isEmpty());
  EXPECT_EQ(candidates.first(),
            QDir::cleanPath(QApplication::applicationDirPath() + QStringLiteral("/") +
                            QString::fromUtf8(help::kFromProgramDir)));
}

TEST(HelpWindowTest, OpensAtTheTableOfContentsAndNavigates) {
  HelpWindow window;
  QTextBrowser* browser = window.browser();
  EXPECT_EQ(browser->source(), window.contentsUrl());
  EXPECT_EQ(window.contentsUrl().fileName(), QStringLiteral("index.html"));
  EXPECT_EQ(browser->documentTitle(), QStringLiteral("Twinspot Help"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Twinspot Help"));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Contents")));
  EXPECT_TRUE(browser->openExternalLinks());
  EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));

  // The address is resolved against the contents page, so it stays in the same folder. The part
  // after "#" is not in fileName, which is why the next check names the page alone.
  browser->setSource(window.contentsUrl().resolved(QUrl(QStringLiteral("actions.html#batch"))));
  EXPECT_EQ(browser->source().fileName(), QStringLiteral("actions.html"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Acting on duplicates - Twinspot Help"));
  EXPECT_TRUE(browser->isBackwardAvailable());
  browser->backward();
  EXPECT_EQ(browser->source(), window.contentsUrl());
  // Leaves the contents page again, so that home() has a way to go and the last check proves
  // something.
  browser->forward();
  window.home();
  EXPECT_EQ(browser->source(), window.contentsUrl());
}

TEST(HelpWindowTest, EveryLinkBetweenPagesResolves) {
  const QDir dir(SourceHelpDir());
  const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
  // With a wrong or empty folder the loops below would run over nothing and pass.
  ASSERT_GE(pages.size(), 5);
  // All pages are read before any link is checked, because a link may name a section of a page
  // that comes later in the list.
  QMap<QString, PageLinks> read;
  for (const QString& page : pages) read.insert(page, ReadPage(dir.filePath(page)));

  QSet<QString> reachedFromIndex;
  for (auto it = read.cbegin(); it != read.cend(); ++it) {
    EXPECT_FALSE(it.value().title.isEmpty()) << it.key().toStdString() << " has no title";
    const QUrl base = QUrl::fromLocalFile(dir.filePath(it.key()));
    for (const QString& href : it.value().hrefs) {
      // A bare "#batch" in actions.html becomes actions.html with the fragment "batch", and a
      // plain file name becomes its neighbour in the folder. Links within a page and between pages
      // then go through the same checks.
      const QUrl url = base.resolved(QUrl(href));
      const std::string where = it.key().toStdString() + ": " + href.toStdString();
      if (url.scheme() == QLatin1String("mailto") || url.scheme() == QLatin1String("https") ||
          url.scheme() == QLatin1String("http")) {
        continue;  // leaves the help
      }
      ASSERT_TRUE(url.isLocalFile()) << where;
      const QFileInfo target(url.toLocalFile());
      ASSERT_TRUE(target.isFile()) << where << " leads to a missing page";
      // absolutePath is the folder the file lies in, so a page in a subfolder would be refused as
      // well.
      EXPECT_EQ(target.absolutePath(), dir.absolutePath()) << where << " leaves the help";
      if (url.hasFragment()) {
        // Has to come before the look-up: operator[] on a QMap inserts an empty entry for an
        // unknown key, here into the very map being walked.
        ASSERT_TRUE(read.contains(target.fileName())) << where;
        EXPECT_TRUE(read[target.fileName()].anchors.contains(url.fragment()))
            << where << " names a missing section";
      }
      // Gathers only what the contents page links to directly; a page reached through another page
      // does not count.
      if (it.key() == QLatin1String("index.html")) reachedFromIndex.insert(target.fileName());
    }
  }
  // The table of contents leads to every page.
  for (const QString& page : pages) {
    if (page != QLatin1String("index.html")) {
      EXPECT_TRUE(reachedFromIndex.contains(page))
          << page.toStdString() << " is not in the contents";
    }
  }
}

TEST(HelpWindowTest, MissingPagesAreReportedInTheWindow) {
  HelpWindow window(QStringLiteral("/nonexistent/help"));
  // With no pages there is no address to open, and the window itself has to say so.
  EXPECT_TRUE(window.contentsUrl().isEmpty());
  EXPECT_TRUE(window.browser()->toPlainText().contains(QStringLiteral("not found")));
  window.home();  // nothing to go to; must not fail
}

TEST(HelpWindowTest, ShowHelpReusesOneWindowThatDeletesItselfWhenClosed) {
  // A QPointer turns null when its object is deleted, which makes the window's end visible to the
  // test.
  QPointer<HelpWindow> first = HelpWindow::ShowHelp();
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(first->isVisible());
  // Without a parent no other widget deletes the window, so it has to do that itself when closed.
  EXPECT_EQ(first->parentWidget(), nullptr);
  // Moves off the contents first; otherwise the second call's return to them could not be told
  // from doing nothing.
  first->browser()->setSource(first->contentsUrl().resolved(QUrl(QStringLiteral("kinview.html"))));
  HelpWindow* second = HelpWindow::ShowHelp();
  EXPECT_EQ(second, first.data());
  EXPECT_EQ(second->browser()->source(), second->contentsUrl());  // back at the contents

  first->close();
  // Closing only queues the deletion, and no event loop runs here to carry it out, so the queued
  // deletions are delivered by hand. From here on `second` points at a deleted window and must not
  // be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  // The call after a close has to make a new window and not hand out the deleted one. It is closed
  // as well, so none is left for the tests that follow.
  QPointer<HelpWindow> third = HelpWindow::ShowHelp();
  ASSERT_FALSE(third.isNull());
  third->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(third.isNull());
}

}  // namespace
}  // namespace tspot::ui
