// The settings that survive between runs: read once when the window is built, written once
// when it is destroyed. Sections "Options", "Directories" and "Patterns" of the settings file.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <array>
#include <string>

#include "engine/KeepPolicy.h"
#include "settings/IniFile.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/WindowPlacement.h"

namespace tspot::ui {

namespace {

constexpr const char* kOptions = "Options";

struct BoolSetting {
  const char* key;
  QCheckBox* MainWindow::*box;
  bool def;
};

// In the order they are read and written.
constexpr std::array<BoolSetting, 11> kBools{{
    {"recycle", &MainWindow::UseTrashCheck, true},
    {"auto", &MainWindow::AutoAdvanceCheck, true},
    {"subdirectories", &MainWindow::SubfoldersCheck, true},
    {"Ignore links", &MainWindow::IgnoreLinksCheck, false},
    {"Do not check links", &MainWindow::SkipLinkCheck, true},
    {"Preview all", &MainWindow::PreviewAllCheck, false},
    {"Include empty", &MainWindow::IncludeEmptyCheck, false},
    {"Same name", &MainWindow::SameNameCheck, false},
    {"View", &MainWindow::PreviewCheck, true},
    {"Include hidden", &MainWindow::IncludeHiddenCheck, false},
    {"Only across", &MainWindow::AcrossRootsCheck, false},
}};

// The texts of the "Options" drop-down, empty by default.
struct TextSetting {
  const char* key;
  QLineEdit* MainWindow::*edit;
};
constexpr std::array<TextSetting, 3> kTexts{{
    {"Min size", &MainWindow::MinSizeEdit},
    {"Max size", &MainWindow::MaxSizeEdit},
    {"Exclude", &MainWindow::ExcludeEdit},
}};

// Keys "0", "1", ... up to the first missing or empty one.
std::vector<std::string> ReadHistory(const settings::IniFile& ini, const char* section) {
  std::vector<std::string> items;
  for (int n = 0;; ++n) {
    std::string s = ini.ReadString(section, std::to_string(n), "");
    if (s.empty()) break;
    items.push_back(std::move(s));
  }
  return items;
}

void WriteHistory(settings::IniFile& ini, const char* section, const QComboBox* box) {
  for (int n = 0; n < box->count(); ++n)
    ini.WriteString(section, std::to_string(n), BytesFromText(box->itemText(n)));
}

}  // namespace

void MainWindow::LoadSettings() {
  settings::IniFile ini(settingsFile_);
  settingsFile_ = ini.FileName();

  // The geometry is placed on a screen once the layout is complete (PlaceOnScreen).
  savedGeometry_.x = ini.ReadInteger(kOptions, "x", this->x());
  savedGeometry_.y = ini.ReadInteger(kOptions, "y", this->y());
  savedGeometry_.cx = ini.ReadInteger(kOptions, "cx", width());
  savedGeometry_.cy = ini.ReadInteger(kOptions, "cy", height());
  infoHeight_ = ini.ReadInteger(kOptions, "Info height", infoHeight_);
  const int left = ini.ReadInteger(kOptions, "Left width", -1);
  leftWidthSaved_ = left >= 0;
  if (leftWidthSaved_) leftWidth_ = left;

  // Setting a box runs its handler when the state changes ("Do not check links" enables
  // "Ignore links", "Preview files" creates the preview).
  for (const BoolSetting& b : kBools)
    (this->*b.box)->setChecked(ini.ReadBool(kOptions, b.key, b.def));

  const bool was = programWrite_;
  programWrite_ = true;
  const std::vector<std::string> dirs = ReadHistory(ini, "Directories");
  for (const std::string& s : dirs) DirectoryBox->addItem(TextFromBytes(s));
  DirectoryBox->setEditText(
      TextFromBytes(ini.ReadString(kOptions, "last", dirs.empty() ? "" : dirs.front())));
  programWrite_ = was;

  const std::vector<std::string> masks = ReadHistory(ini, "Patterns");
  for (const std::string& s : masks) MaskBox->addItem(TextFromBytes(s));
  MaskBox->setEditText(
      TextFromBytes(ini.ReadString(kOptions, "Mask", masks.empty() ? "" : masks.front())));

  CompareFirstEdit->setText(
      TextFromBytes(ini.ReadString(kOptions, "Mb", BytesFromText(CompareFirstEdit->text()))));
  for (const TextSetting& t : kTexts)
    (this->*t.edit)->setText(TextFromBytes(ini.ReadString(kOptions, t.key, "")));

  const std::vector<std::string> keep = ReadHistory(ini, "Keep folders");
  for (const std::string& s : keep) KeepFoldersBox->addItem(TextFromBytes(s));
  KeepFoldersBox->setEditText(TextFromBytes(ini.ReadString(kOptions, "Keep", "")));
  engine::KeepRule rule = engine::KeepRule::First;
  // An unknown name keeps the first file, as before the rule existed.
  if (!engine::ParseKeepRule(ini.ReadString(kOptions, "Keep rule", "first"), rule))
    rule = engine::KeepRule::First;
  KeepRule->setCurrentIndex(static_cast<int>(rule));
  UseCacheAction->setChecked(ini.ReadBool(kOptions, "Contents cache", true));
  // The store was only read: destroying it leaves the file untouched.
}

void MainWindow::PlaceOnScreen() {
  // The file may hold any number: a window placed as read could be lost off every screen, or
  // so large that it can hardly be handled or closed. It is kept wholly on the screen that
  // holds most of it, at least as large as the layout needs.
  if (QLayout* l = layout()) l->activate();
  std::vector<QRect> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) screens.push_back(primary->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) screens.push_back(screen->availableGeometry());
  const QRect shown =
      PlaceWindow(savedGeometry_, screens, minimumSize().expandedTo(minimumSizeHint()),
                  frameGeometry().size() - size());
  move(shown.topLeft());
  resize(shown.size());
}

void MainWindow::SaveSettings() {
  settings::IniFile ini(settingsFile_);
  ini.WriteInteger(kOptions, "x", x());
  ini.WriteInteger(kOptions, "y", y());
  ini.WriteInteger(kOptions, "cx", width());
  ini.WriteInteger(kOptions, "cy", height());
  ini.WriteInteger(kOptions, "Info height", shown_ ? FileInfoPane->height() : infoHeight_);
  ini.WriteInteger(kOptions, "Left width",
                   shown_ ? ColumnSplitter->sizes().value(0, leftWidth_) : leftWidth_);
  for (const BoolSetting& b : kBools) ini.WriteBool(kOptions, b.key, (this->*b.box)->isChecked());
  ini.WriteString(kOptions, "Mb", BytesFromText(CompareFirstEdit->text()));
  for (const TextSetting& t : kTexts)
    ini.WriteString(kOptions, t.key, BytesFromText((this->*t.edit)->text()));
  ini.WriteBool(kOptions, "Contents cache", UseCacheAction->isChecked());

  ini.EraseSection("Directories");
  WriteHistory(ini, "Directories", DirectoryBox);
  ini.WriteString(kOptions, "last", BytesFromText(DirectoryBox->currentText()));

  // Not erased first: keys beyond the current count keep their values and come back at the
  // next start.
  WriteHistory(ini, "Patterns", MaskBox);
  ini.WriteString(kOptions, "Mask", BytesFromText(MaskBox->currentText()));

  ini.EraseSection("Keep folders");
  WriteHistory(ini, "Keep folders", KeepFoldersBox);
  ini.WriteString(kOptions, "Keep", BytesFromText(KeepFoldersBox->currentText()));
  ini.WriteString(kOptions, "Keep rule",
                  engine::KeepRuleName(static_cast<engine::KeepRule>(KeepRule->currentIndex())));
  // Destroying the store saves the file; a failure is not reported.
}

}  // namespace tspot::ui
