/*
 * Reads the window's search controls into plain values and fills its two history boxes. Options()
 * gathers the single getters into one SearchOptions. Nothing is cached here, so each call sees the
 * controls as they are at that moment. Text leaves the widgets through BytesFromText and enters
 * them through TextFromBytes. A size getter gives -1 both for an empty field and for a bad one;
 * SizeProblem() tells them apart.
 */
#include "ui/WindowHost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <utility>

#include "engine/SizeText.h"
#include "ui/DirectoryText.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"

namespace tspot::ui {

namespace {

// Lists the drop-down's entries from the top; text typed in the box but not added to the list is
// not among them.
std::vector<std::string> Items(const QComboBox* box) {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(box->count()));
  for (int i = 0; i < box->count(); ++i) items.push_back(BytesFromText(box->itemText(i)));
  return items;
}

}  // namespace

// Must run on the window's thread, since it reads widgets. The returned value is a snapshot: later
// edits to the controls do not reach it.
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
  o.IncludeHidden = IncludeHidden();
  o.MinSize = MinSize();
  o.MaxSize = MaxSize();
  o.ExcludeFolders = ExcludeFolders();
  o.AcrossRoots = AcrossRoots();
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

bool WindowHost::IncludeHidden() {
  return form_.IncludeHiddenCheck->isChecked();
}
bool WindowHost::AcrossRoots() {
  return form_.AcrossRootsCheck->isChecked();
}

namespace {

// The size in a field; -1 when it is empty or no size.
int64_t SizeIn(const QLineEdit* field) {
  return engine::ParseSizeText(BytesFromText(field->text())).value_or(-1);
}

}  // namespace

int64_t WindowHost::MinSize() {
  return SizeIn(form_.MinSizeEdit);
}
int64_t WindowHost::MaxSize() {
  return SizeIn(form_.MaxSizeEdit);
}

std::vector<std::string> WindowHost::ExcludeFolders() {
  std::vector<std::string> out;
  const std::string text = BytesFromText(form_.ExcludeEdit->text());
  size_t start = 0;
  // "a; b ;" gives "a", then "b", then an empty piece at the end of the text, which is dropped;
  // start then passes the size and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    // Without this, the npos of the last piece would wrap to 0 in end + 1 and the loop would start
    // over.
    if (end == std::string::npos) end = text.size();
    size_t a = start, b = end;
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    if (b > a) out.push_back(text.substr(a, b - a));
    start = end + 1;
  }
  return out;
}

std::string WindowHost::SizeProblem() {
  for (const auto& [field, name] :
       {std::pair{form_.MinSizeEdit, "Min size"}, std::pair{form_.MaxSizeEdit, "Max size"}}) {
    const std::string text = BytesFromText(field->text());
    // A field of blanks sets no limit, so it is passed over before the parser can refuse it.
    if (text.find_first_not_of(" \t") != std::string::npos && !engine::ParseSizeText(text))
      return std::string(name) + " \"" + text + "\" is no size: it takes " +
             std::string(engine::kSizeTextHint) + ".";
  }
  // Here each field is blank or a valid size. The order matters only when both are set: a minimum
  // with an empty maximum (-1) passes, and so do equal sizes.
  const int64_t min = MinSize(), max = MaxSize();
  if (min >= 0 && max >= 0 && min > max)
    return "Min size is larger than Max size: no file could be found.";
  return {};
}

std::vector<std::string> WindowHost::DirectoryHistory() {
  return Items(form_.DirectoryBox);
}

void WindowHost::SetDirectoryHistory(const std::vector<std::string>& items) {
  // The earlier value is put back rather than false, so a call made during another program write
  // leaves that one still marked.
  const bool was = form_.programWrite_;
  // Raised before clear(), because emptying, filling and selecting can each emit the box's change
  // signals.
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
