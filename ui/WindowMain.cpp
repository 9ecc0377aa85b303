#include "ui/WindowMain.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tspot/Version.h"
#include "ui/MainWindow.h"

namespace tspot::ui {

namespace {

// An exception's text may quote a file name: it is shown as plain text.
void ShowFailure(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Twinspot"), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tspot"));
  QApplication::setApplicationDisplayName(QStringLiteral("Twinspot"));
  QApplication::setApplicationVersion(QString::fromLatin1(version::kVersion));
  // Ties the window to the installed desktop entry (its icon and name in the task bar).
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.twinspot.Twinspot"));
  try {
    // The roots keep the bytes they came with: a name that is not valid UTF-8 must survive.
    // "--open FILE" (or "--open=FILE") before a "--" names a saved result to show instead.
    std::vector<std::string> roots;
    std::string open;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (options && arg == "--") {
        options = false;
      } else if (options && arg == "--open" && i + 1 < argc) {
        open = argv[++i];
      } else if (options && arg.rfind("--open=", 0) == 0) {
        open = arg.substr(7);
      } else {
        roots.push_back(arg);
      }
    }
    if (!open.empty() && !roots.empty()) {
      std::fprintf(stderr, "tspot: --open takes no folder to search\n");
      return 2;
    }
    MainWindow form;
    form.show();
    if (!open.empty())
      form.StartWithResultFile(std::move(open));
    else
      form.StartWithRoots(std::move(roots));
    QApplication::exec();
  } catch (const std::exception& e) {
    ShowFailure(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowFailure(QString());
  }
  return 0;
}

}  // namespace tspot::ui
