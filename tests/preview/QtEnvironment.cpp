// A QApplication for every test of this executable, on the offscreen platform, with the
// desktop's data and configuration folders pointed at a private fixture: one application
// that opens text files (the default for text/plain), so that the context menu has a known
// application to offer and launch.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <fstream>
#include <memory>

#include "tests/preview/QtEnvironment.h"
#include "tests/support/TempDir.h"

namespace tspot::test {

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Before anything reads them (Qt, GIO): a private XDG layout.
    dir_ = std::make_unique<TempDir>();
    const std::string data = dir_->mkdir("data");
    const std::string config = dir_->mkdir("config");
    dir_->mkdir("data/applications");
    opened_ = dir_->path() + "/opened";
    dir_->write("data/applications/tspot-test-viewer.desktop",
                "[Desktop Entry]\nType=Application\nName=Test Viewer\n"
                "Exec=/bin/cp %f " +
                    opened_ +
                    "\n"
                    "MimeType=text/plain;\nNoDisplay=false\n");
    dir_->write("data/applications/mimeinfo.cache",
                "[MIME Cache]\ntext/plain=tspot-test-viewer.desktop;\n");
    dir_->write("config/mimeapps.list",
                "[Default Applications]\ntext/plain=tspot-test-viewer.desktop\n");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", "/usr/share", 1);
    if (!::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    dir_.reset();
  }

  static std::string opened_;

 private:
  int argc_ = 1;
  char name_[16] = "preview_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<TempDir> dir_;
};

std::string QtEnvironment::opened_;

[[maybe_unused]] ::testing::Environment* const kEnv =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

const std::string& OpenedMarker() {
  return QtEnvironment::opened_;
}

}  // namespace tspot::test
