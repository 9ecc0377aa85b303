#include "ui/WindowHost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "ui/DirectoryText.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"

namespace tspot::ui {

namespace {

std::vector<std::string> Items(const QComboBox* box) {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(box->count()));
  for (int i = 0; i < box->count(); ++i) items.push_back(BytesFromText(box->itemText(i)));
  return items;
}

}  // namespace

engine::SearchOptions WindowHost::Options() {
  engine::SearchOptions o;
  o.Roots = Roots();
  o.MaskPatterns = MaskText();
  o.SubDirectories = SubDirectories();
  o.LeaveLinksUnexamined = LeaveLinksUnexamined();
  o.IgnoreLinks = IgnoreLinks();
  o.IncludeEmpty = IncludeEmpty();
  o.SameName = SameName();
  o.CompareFirstMib = MbText();
  o.UseCache = UseContentsCache();
  o.Keep = form_.Result().Keep;
  return o;
}

std::string WindowHost::DirectoryText() {
  return BytesFromText(form_.DirectoryBox->currentText());
}
std::vector<std::string> WindowHost::Roots() {
  return SplitDirectoryText(DirectoryText());
}
std::string WindowHost::MaskText() {
  return BytesFromText(form_.MaskBox->currentText());
}
bool WindowHost::SubDirectories() {
  return form_.SubfoldersCheck->isChecked();
}
bool WindowHost::LeaveLinksUnexamined() {
  return form_.SkipLinkCheck->isChecked();
}
bool WindowHost::IgnoreLinks() {
  return form_.IgnoreLinksCheck->isChecked();
}
bool WindowHost::IncludeEmpty() {
  return form_.IncludeEmptyCheck->isChecked();
}
bool WindowHost::SameName() {
  return form_.SameNameCheck->isChecked();
}
std::string WindowHost::MbText() {
  return BytesFromText(form_.CompareFirstEdit->text());
}

bool WindowHost::UseContentsCache() {
  return form_.UseCacheAction->isChecked();
}

std::vector<std::string> WindowHost::DirectoryHistory() {
  return Items(form_.DirectoryBox);
}

void WindowHost::SetDirectoryHistory(const std::vector<std::string>& items) {
  const bool was = form_.programWrite_;
  form_.programWrite_ = true;
  form_.DirectoryBox->clear();
  for (const std::string& s : items) form_.DirectoryBox->addItem(TextFromBytes(s));
  if (!items.empty()) form_.DirectoryBox->setCurrentIndex(0);
  form_.programWrite_ = was;
}

std::vector<std::string> WindowHost::MaskHistory() {
  return Items(form_.MaskBox);
}

void WindowHost::SetMaskHistory(const std::vector<std::string>& items) {
  form_.MaskBox->clear();
  for (const std::string& s : items) form_.MaskBox->addItem(TextFromBytes(s));
  if (!items.empty()) form_.MaskBox->setCurrentIndex(0);
}

}  // namespace tspot::ui
