#include "ui/WindowMain.h"

#include <QApplication>
#include <QMessageBox>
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
    std::vector<std::string> roots;
    for (int i = 1; i < argc; ++i) roots.emplace_back(argv[i]);
    MainWindow form;
    form.show();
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
