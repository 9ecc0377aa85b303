/*
 * Opens windows on a settings file in the test's own directory, fills their catalogue by hand and
 * waits for their work to end. The waits sleep until an event arrives and have no time limit, so a
 * search or action that never ends hangs the test.
 */
#include "tests/ui/FormFixture.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <fstream>

#include "ui/GroupListModel.h"

namespace tspot::test {

std::string IniText(std::initializer_list<const char*> lines) {
  std::string s = "\xEF\xBB\xBF";
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

int AddEntry(engine::SearchResult& eng, const std::string& path, int64_t size, int kind,
             const std::string& target) {
  engine::FileRecord f(path);
  struct stat st;
  // A path that cannot be read by stat, such as an invented one, gets the size passed in.
  f.Size = ::stat(path.c_str(), &st) == 0 ? st.st_size : size;
  f.SetKind(kind);
  if (!target.empty()) f.SetTarget(target);
  eng.FileRecords.push_back(std::move(f));
  // The total is kept equal to the number of records; the index returned is one less, 0 for the
  // first entry.
  eng.TotalEntries = static_cast<int>(eng.FileRecords.size());
  return eng.TotalEntries - 1;
}

void WaitForSearch(ui::MainWindow& form) {
  while (form.Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WaitForAction(ui::MainWindow& form) {
  while (form.ActionRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void RunSearch(ui::MainWindow& form) {
  form.StartSearch();
  WaitForSearch(form);
}

std::unique_ptr<ui::MainWindow> MakeDefaultForm(const TempDir& dir, const std::string& ini) {
  const std::string file = dir / "tspot.ini";
  // With no text given, a settings file already there is left alone, so a second window can read
  // it.
  if (!ini.empty()) std::ofstream(file, std::ios::binary) << ini;
  return std::make_unique<ui::MainWindow>(file);
}

std::unique_ptr<ui::MainWindow> MakeForm(const TempDir& dir, const std::string& ini) {
  auto form = MakeDefaultForm(dir, ini);
  form->GroupHeaderClicked(ui::GroupListModel::kGroup);  // ascending: the order found
  return form;
}

}  // namespace tspot::test
