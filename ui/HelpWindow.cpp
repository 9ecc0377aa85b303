#include "ui/HelpWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>

#include "platform/ExecutablePath.h"
#include "tspot/HelpPaths.h"
#include "tspot/Version.h"

namespace tspot::ui {
namespace {

constexpr const char* kIndexPage = "index.html";

QString HelpTitle() {
  return QString::fromUtf8(version::kProduct) + QStringLiteral(" Help");
}

bool HoldsPages(const QString& dir) {
  return !dir.isEmpty() && QFileInfo(QDir(dir).filePath(QString::fromLatin1(kIndexPage))).isFile();
}

// The one window opened by ShowHelp(); it clears itself when the window is deleted.
QPointer<HelpWindow>& SharedWindow() {
  static QPointer<HelpWindow> window;
  return window;
}

}  // namespace

QStringList HelpWindow::HelpDirCandidates() {
  QStringList dirs;
  if (const std::string exeDir = platform::ExecutableDir(); !exeDir.empty()) {
    const QString beside =
        QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(exeDir)) + QLatin1Char('/') +
                        QString::fromUtf8(help::kFromProgramDir));
    dirs << beside;
  }
  dirs << QDir::cleanPath(QString::fromUtf8(help::kSourceDir))
       << QDir::cleanPath(QString::fromUtf8(help::kInstalledDir));
  dirs.removeDuplicates();
  return dirs;
}

QString HelpWindow::HelpDir() {
  for (const QString& dir : HelpDirCandidates()) {
    if (HoldsPages(dir)) return QFileInfo(dir).absoluteFilePath();
  }
  return {};
}

HelpWindow::HelpWindow(const QString& helpDir, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("HelpWindow"));
  // Closing the main window ends the program even while the help is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(780, 620);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  // Pages link each other by relative names; mail and web links go to the desktop's programs.
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(true);
  setCentralWidget(browser_);

  QToolBar* bar = addToolBar(tr("Navigation"));
  bar->setObjectName(QStringLiteral("HelpNavigation"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The desktop theme's pictures where it has them, else the style's own.
  const QStyle* st = style();
  const auto icon = [st](const char* themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(themeName), st->standardIcon(fallback));
  };
  back_ = bar->addAction(icon("go-previous", QStyle::SP_ArrowBack), tr("Back"));
  back_->setShortcut(QKeySequence::Back);
  back_->setEnabled(false);
  forward_ = bar->addAction(icon("go-next", QStyle::SP_ArrowForward), tr("Forward"));
  forward_->setShortcut(QKeySequence::Forward);
  forward_->setEnabled(false);
  home_ = bar->addAction(icon("go-home", QStyle::SP_DirHomeIcon), tr("Contents"));
  home_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
  home_->setToolTip(tr("Table of contents"));

  auto* close = new QAction(tr("Close"), this);
  close->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
  addAction(close);
  connect(close, &QAction::triggered, this, &QWidget::close);

  connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(home_, &QAction::triggered, this, &HelpWindow::home);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::updateTitle);

  const QString dir = helpDir.isEmpty() ? HelpDir() : helpDir;
  if (HoldsPages(dir)) {
    contents_ = QUrl::fromLocalFile(
        QDir(QFileInfo(dir).absoluteFilePath()).filePath(QString::fromLatin1(kIndexPage)));
    browser_->setSource(contents_);
  } else {
    showMissing();
  }
  updateTitle();
}

void HelpWindow::home() {
  if (contents_.isEmpty()) return;
  // Going to the page already shown would only add a duplicate step to the history.
  if (browser_->source() != contents_) browser_->setSource(contents_);
  browser_->verticalScrollBar()->setValue(0);
}

void HelpWindow::showMissing() {
  // The pages are missing from this installation: say so in the window itself, and where
  // they were looked for.
  QString places;
  for (const QString& dir : HelpDirCandidates()) {
    places += QStringLiteral("<li><code>%1</code></li>").arg(dir.toHtmlEscaped());
  }
  browser_->setHtml(tr("<h1>%1</h1><p>The help pages were not found. They are installed with the "
                       "program, in <code>share/tspot/help</code> beside its <code>bin</code> "
                       "folder. These folders were searched:</p><ul>%2</ul>")
                        .arg(HelpTitle().toHtmlEscaped(), places));
  home_->setEnabled(false);
}

void HelpWindow::updateTitle() {
  const QString page = browser_->documentTitle();
  if (page.isEmpty() || page == HelpTitle()) {
    setWindowTitle(HelpTitle());
  } else {
    setWindowTitle(page + QStringLiteral(" - ") + HelpTitle());
  }
}

HelpWindow* HelpWindow::ShowHelp() {
  QPointer<HelpWindow>& window = SharedWindow();
  if (window.isNull()) {
    window = new HelpWindow();
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    // An open help window ends with the program rather than outliving the event loop.
    if (QCoreApplication::instance() != nullptr) {
      QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window.data(),
                       [w = window.data()] { delete w; });
    }
  } else {
    window->home();
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window.data();
}

}  // namespace tspot::ui
