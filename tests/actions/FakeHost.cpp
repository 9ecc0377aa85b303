/*
 * Implements a host for the action tests that keeps everything in memory and counts what the
 * actions ask of it. Paths become catalogue records read from the disk, groups hold indices into
 * that catalogue, and selecting a group turns its indices into rows. Questions are answered from a
 * queue filled by the test beforehand, and each box is kept for later checks.
 */
#include "tests/actions/FakeHost.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/Scanner.h"
#include "platform/FileSystem.h"

namespace tspot::test {

using engine::FileRecord;

int FakeHost::Add(const std::string& path) {
  FileRecord info(path);
  auto l = platform::LStat(path);
  std::string ext(platform::Extension(path));
  // The extension is tested before the link type, so a symbolic link named "s.lnk" is recorded as
  // a shortcut. Only these two spellings count; ".Lnk" does not.
  if (ext == ".lnk" || ext == ".LNK") {
    info.SetKind(engine::kShortcut);
    info.SetTarget(engine::ResolveShortcutTarget(path));
  } else if (l && S_ISLNK(l->st_mode)) {
    info.SetKind(engine::kSymlink);
    info.SetTarget(engine::ResolveSymlinkTarget(path));
  } else if (l && engine::IsHardLink(*l)) {
    info.SetKind(engine::kHardLink);
  }
  if (info.Kind() == engine::kShortcut || info.Kind() == engine::kSymlink) {
    struct stat st;
    info.Size = engine::FileSizeOf(info.Target(), &st);
    // A negative size means the target could not be read, so st holds nothing usable. For a link,
    // the id and times describe the target, not the link itself.
    if (info.Size >= 0) {
      info.Id = platform::IdOf(st);
      info.MTime = platform::MTimeNs(st);
      info.CTime = platform::CTimeNs(st);
    }
  } else if (l) {
    info.Size = l->st_size;
    info.Id = platform::IdOf(*l);
    info.MTime = platform::MTimeNs(*l);
    info.CTime = platform::CTimeNs(*l);
  }
  eng.FileRecords.push_back(std::move(info));
  ++eng.TotalEntries;
  int index = static_cast<int>(eng.FileRecords.size()) - 1;
  // A hard-linked name stands for another name of its file in the catalogue, when there is one.
  if (eng.FileRecords[index].Kind() == engine::kHardLink) {
    // Adding h and then x, two names of one file, points x at h and h back at x. A third name
    // would also point at h, while h keeps x because it no longer points at itself.
    for (int i = 0; i < index; ++i) {
      auto& other = eng.FileRecords[static_cast<size_t>(i)];
      if (other.Kind() == engine::kHardLink && other.Id == eng.FileRecords[index].Id) {
        eng.FileRecords[index].SetTarget(other.Path());
        if (other.Target() == other.Path()) other.SetTarget(path);
        break;
      }
    }
  }
  return index;
}

int FakeHost::AddGroup(const std::vector<std::string>& paths) {
  std::vector<int> g;
  for (const auto& p : paths) g.push_back(Add(p));
  groups.push_back(g);
  return static_cast<int>(groups.size()) - 1;
}

void FakeHost::List(const std::vector<int>& entries) {
  rows.clear();
  for (int e : entries) {
    const FileRecord& f = eng.FileRecords.at(static_cast<size_t>(e));
    rows.push_back({e, false, f.Path(), f.Kind()});
  }
}

void FakeHost::Show(const std::vector<std::string>& paths, const std::vector<bool>& selected) {
  int g = AddGroup(paths);
  SelectGroup(g);
  // Rows beyond the end of the selected list stay unselected, and surplus flags are ignored.
  for (size_t i = 0; i < selected.size() && i < rows.size(); ++i) rows[i].selected = selected[i];
}

std::vector<std::string> FakeHost::Captions() const {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.caption);
  return out;
}

std::vector<std::string> FakeHost::Texts() const {
  std::vector<std::string> out;
  for (const auto& s : shown) out.push_back(s.text);
  return out;
}

Answer FakeHost::MessageBox(const std::string& caption, const std::string& text, Buttons b) {
  shown.push_back({caption, text, b});
  // The box is stored before the hook runs, so the hook can inspect it or change files while the
  // action waits for its answer.
  if (onBox) onBox(shown.back());
  if (b == Buttons::Ok) return Answer::Ok;
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return Answer::No;
  }
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

void FakeHost::NextGroup() {
  // Requests are counted even on the last group, so a test with a single group can still see that
  // an advance was asked for.
  ++nextGroups;
  if (selectedGroup + 1 < GroupCount()) SelectGroup(selectedGroup + 1);
}

void FakeHost::SelectGroup(int row) {
  // Choosing the current group again keeps its rows and their selection, and does not count as a
  // listing.
  if (row == selectedGroup) return;
  selectedGroup = row;
  ++listings;
  List(groups.at(static_cast<size_t>(row)));
}

void FakeHost::SetBatchRunning(bool running) {
  batchRunning = running;
  ++(running ? batchStarts : batchEnds);
}

}  // namespace tspot::test
