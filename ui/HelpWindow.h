#pragma once
// The program's help: a window of its own that shows the HTML pages installed with the program,
// opened at their table of contents, with back, forward and home.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

class QAction;
class QTextBrowser;

namespace tspot::ui {

class HelpWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Shows the pages of `helpDir` (the folder holding index.html); an empty `helpDir` means
  // HelpDir(). Without a parent the window stands on its own on the desktop.
  explicit HelpWindow(const QString& helpDir = {}, QWidget* parent = nullptr);

  // The folders where the pages may be, in the order they are tried: beside the installed
  // program (../share/tspot/help from its folder), the source tree's docs/help (a program run
  // from its build folder), and the configured install prefix.
  static QStringList HelpDirCandidates();
  // The first candidate that holds index.html, or an empty string.
  static QString HelpDir();

  // Opens the program's one help window at the table of contents, creating it on first use,
  // and brings it to the front. The window is owned by no other window, deletes itself when
  // closed and never keeps the program running after the main window has closed.
  static HelpWindow* ShowHelp();

  // The table of contents (index.html of the help folder); empty when no pages were found.
  QUrl contentsUrl() const { return contents_; }
  QTextBrowser* browser() const { return browser_; }

 public slots:
  // Shows the table of contents again.
  void home();

 private:
  void showMissing();
  void updateTitle();

  QUrl contents_;
  QTextBrowser* browser_ = nullptr;
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  QAction* home_ = nullptr;
};

}  // namespace tspot::ui
