#include "engine/FolderGroups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/FolderExclusion.h"
#include "engine/SizeFormat.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

namespace {

// What a folder's tree is made of, as compared: its files by name and contents id, its
// subfolders by name and class. Names are views into the catalogue (or into the folder
// paths kept below), valid for the whole run.
using Member = std::pair<std::string_view, int64_t>;

struct Folder {
  std::string path;  // ending in "/"
  int parent = -1;   // -1: a root (or a folder whose parent lies outside every root)
  int depth = 0;     // slashes in the path
  bool tainted = false;
  std::vector<int> files;     // catalogue entries right in it
  std::vector<int> children;  // subfolders
  int64_t treeFiles = 0;
  int64_t treeBytes = 0;
  int64_t ungrouped = 0;  // files of its tree in no group
  int cls = -1;           // equal trees share it
  bool counts = false;    // part of its parent's tree
  int countedDirs = 0;    // subfolders that are part of its tree
  int first = 0;          // pre-order number; its tree is [first, last]
  int last = 0;
};

// The name of the last component of a folder path ("/a/b/" -> "b").
std::string_view LastName(std::string_view folder) {
  folder.remove_suffix(1);
  const size_t slash = folder.rfind('/');
  return folder.substr(slash + 1);
}

// The parent of a folder path ("/a/b/" -> "/a/"), empty for "/".
std::string_view ParentOf(std::string_view folder) {
  if (folder.size() <= 1) return {};
  folder.remove_suffix(1);
  const size_t slash = folder.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash + 1);
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h;
}

uint64_t HashMembers(const std::vector<Member>& members, uint64_t h) {
  for (const Member& m : members) {
    h = Mix(h, std::hash<std::string_view>{}(m.first));
    h = Mix(h, static_cast<uint64_t>(m.second));
  }
  return Mix(h, members.size());
}

class FolderTree {
 public:
  FolderTree(const SearchResult& eng, const SearchOptions& opts) : eng_(eng) {
    for (const std::string& root : opts.Roots) {
      if (root.empty()) continue;
      std::string dir = platform::AbsoluteLexical(root);
      if (dir.back() != '/') dir += '/';
      roots_.push_back(std::move(dir));
    }
    includeEmpty_ = opts.IncludeEmpty;
    includeHidden_ = opts.IncludeHidden;
    subdirectories_ = opts.SubDirectories;
    excluded_ = FolderExclusion(opts.ExcludeFolders);
  }

  FolderGroups Run() {
    FolderGroups out;
    const size_t n = eng_.FileRecords.size();
    if (eng_.Cancelled || eng_.GroupOf.size() != n) {
      out.complete = false;
      return out;
    }
    entryFolder_.assign(n, -1);
    names_.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
      const auto [folder, name] = Pieces(eng_.FileRecords[i]);
      if (folder.empty()) continue;
      // The catalogue keeps each folder's path once: its address finds the folder without
      // hashing the path again for each of its files.
      auto [known, added] = byAddress_.try_emplace(folder.data(), -1);
      if (added) known->second = FolderOf(folder);
      const int f = known->second;
      if (f < 0) continue;
      entryFolder_[i] = f;
      names_[i] = name;
      folders_[static_cast<size_t>(f)].files.push_back(static_cast<int>(i));
    }
    if (includeEmpty_ && subdirectories_) AddFoldersWithoutFiles();
    Taint();
    Classify();
    Number();
    Groups(out);
    Contained(out);
    return out;
  }

 private:
  bool UnderRoot(std::string_view folder) const {
    return std::any_of(roots_.begin(), roots_.end(),
                       [&](const std::string& r) { return folder.starts_with(r); });
  }

  // The folder of a path ending in "/", made (with the folders between it and its root) when
  // first met; -1 when it lies under no root.
  int FolderOf(std::string_view path) {
    if (auto it = index_.find(path); it != index_.end()) return it->second;
    if (!UnderRoot(path)) return -1;
    const std::string_view up = ParentOf(path);
    const int parent = up.empty() || !UnderRoot(up) ? -1 : FolderOf(up);
    const int f = static_cast<int>(folders_.size());
    Folder& made = folders_.emplace_back();
    made.path = std::string(path);
    made.parent = parent;
    made.depth = static_cast<int>(std::count(path.begin(), path.end(), '/'));
    index_.emplace(std::string_view(made.path), f);
    if (parent >= 0) folders_[static_cast<size_t>(parent)].children.push_back(f);
    return f;
  }

  // An entry's folder (ending in "/") and name, as views valid for the whole run: into the
  // catalogue's store, or into a path kept here for an entry that has a Target of its own.
  std::pair<std::string_view, std::string_view> Pieces(const FileRecord& f) {
    if (!f.HasOwnTarget()) {
      const auto [folder, name] = f.TargetPieces();
      if (!name.empty()) return {folder, name};
    }
    const std::string_view path = paths_.emplace_back(f.Path());
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
  }

  // The catalogue knows a folder by its files; with empty files searched, empty folders are
  // part of a tree too, so every folder of the trees is listed for subfolders the catalogue
  // does not know (each under the walk's rules: hidden names, excluded folders; links to
  // folders are not followed). No file is read.
  void AddFoldersWithoutFiles() {
    for (size_t f = 0; f < folders_.size(); ++f) {
      const std::string dir = folders_[f].path;
      DIR* d = ::opendir(dir.c_str());
      if (!d) continue;  // the walk has told why, where it could not list it
      std::vector<std::string> subs;
      while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!includeHidden_ && name.front() == '.') continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
          struct stat st;
          isDir = ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISDIR(st.st_mode);
        }
        if (!isDir || (!excluded_.empty() && excluded_.Excludes(dir, name))) continue;
        subs.push_back(dir + std::string(name) + "/");
      }
      ::closedir(d);
      for (const std::string& sub : subs)
        if (Find(sub) < 0) FolderOf(sub);
    }
  }

  int Find(std::string_view path) const {
    const auto it = index_.find(path);
    return it == index_.end() ? -1 : it->second;
  }

  // A folder under which something could not be read holds more than the catalogue knows:
  // it and every folder above it equal nothing.
  void Taint() {
    for (const SearchResult::PathProblem& p : eng_.Unreadable) {
      std::string dir = p.path;
      if (dir.empty()) continue;
      if (dir.back() != '/') dir += '/';
      for (const std::string_view at : {std::string_view(dir), ParentOf(dir)}) {
        for (int f = at.empty() ? -1 : Find(at);
             f >= 0 && !folders_[static_cast<size_t>(f)].tainted;
             f = folders_[static_cast<size_t>(f)].parent)
          folders_[static_cast<size_t>(f)].tainted = true;
      }
    }
  }

  // The contents id of an entry: its group's, else its own; the kind of link apart.
  int64_t ContentsId(size_t i) const {
    const int g = eng_.GroupOf[i];
    const int64_t base = g >= 0 ? g : static_cast<int64_t>(eng_.GroupStart.size() + i);
    const int kind = eng_.FileRecords[i].Kind();
    const int tag = kind == kSymlink ? 2 : kind == kShortcut ? 1 : 0;
    return base * 4 + tag;
  }

  // Gives each folder the class of its tree, deepest folders first, so that a folder's
  // subfolders are classed before it. Equal classes come from equal members compared in
  // full, never from a hash alone.
  void Classify() {
    std::vector<int> order(folders_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return folders_[static_cast<size_t>(a)].depth > folders_[static_cast<size_t>(b)].depth;
    });
    // Class by hash; each hash's classes hold one folder as their sample.
    std::unordered_map<uint64_t, std::vector<int>> byHash;
    std::vector<std::vector<Member>> filesOf(folders_.size()), dirsOf(folders_.size());
    int classes = 0;
    for (int f : order) {
      Folder& d = folders_[static_cast<size_t>(f)];
      std::vector<Member>& files = filesOf[static_cast<size_t>(f)];
      std::vector<Member>& dirs = dirsOf[static_cast<size_t>(f)];
      for (int i : d.files) {
        const size_t e = static_cast<size_t>(i);
        files.emplace_back(names_[e], ContentsId(e));
        d.treeBytes += std::max<int64_t>(eng_.FileRecords[e].Size, 0);
        if (eng_.GroupOf[e] < 0) ++d.ungrouped;
      }
      d.treeFiles = static_cast<int64_t>(d.files.size());
      for (int c : d.children) {
        const Folder& sub = folders_[static_cast<size_t>(c)];
        d.treeFiles += sub.treeFiles;
        d.treeBytes += sub.treeBytes;
        d.ungrouped += sub.ungrouped;
        d.tainted = d.tainted || sub.tainted;
        if (sub.counts) dirs.emplace_back(LastName(sub.path), sub.cls);
      }
      d.counts = d.treeFiles > 0 || includeEmpty_;
      d.countedDirs = static_cast<int>(dirs.size());
      if (d.tainted) {
        d.cls = classes++;
        continue;
      }
      std::sort(files.begin(), files.end());
      std::sort(dirs.begin(), dirs.end());
      const uint64_t h = HashMembers(dirs, HashMembers(files, 0));
      std::vector<int>& samples = byHash[h];
      d.cls = -1;
      for (int s : samples)
        if (filesOf[static_cast<size_t>(s)] == files && dirsOf[static_cast<size_t>(s)] == dirs) {
          d.cls = folders_[static_cast<size_t>(s)].cls;
          break;
        }
      if (d.cls < 0) {
        d.cls = classes++;
        samples.push_back(f);
      }
    }
    members_.assign(static_cast<size_t>(classes), {});
    for (size_t f = 0; f < folders_.size(); ++f)
      members_[static_cast<size_t>(folders_[f].cls)].push_back(static_cast<int>(f));
  }

  // Pre-order numbers (children in byte order), so that a folder's tree is a range; and the
  // catalogue entries ordered by the number of their folder.
  void Number() {
    int next = 0;
    std::vector<std::pair<int, bool>> stack;
    std::vector<int> tops;
    for (size_t f = 0; f < folders_.size(); ++f)
      if (folders_[f].parent < 0) tops.push_back(static_cast<int>(f));
    auto byPath = [&](int a, int b) {
      return folders_[static_cast<size_t>(a)].path > folders_[static_cast<size_t>(b)].path;
    };
    std::sort(tops.begin(), tops.end(), byPath);
    for (int t : tops) stack.emplace_back(t, false);
    while (!stack.empty()) {
      auto [f, done] = stack.back();
      stack.pop_back();
      Folder& d = folders_[static_cast<size_t>(f)];
      if (done) {
        d.last = next - 1;
        continue;
      }
      d.first = next++;
      byNumber_.push_back(f);
      stack.emplace_back(f, true);
      std::vector<int> kids = d.children;
      std::sort(kids.begin(), kids.end(), byPath);
      for (int c : kids) stack.emplace_back(c, false);
    }
  }

  // A class of two folders or more, less those whose folders are exactly the same-named
  // subfolders of the folders of one class (one each): their parents' group tells them.
  bool Implied(const std::vector<int>& folders) const {
    const int p0 = folders_[static_cast<size_t>(folders.front())].parent;
    if (p0 < 0) return false;
    const int parentClass = folders_[static_cast<size_t>(p0)].cls;
    const std::vector<int>& parents = members_[static_cast<size_t>(parentClass)];
    if (parents.size() != folders.size() || parents.size() < 2) return false;
    std::vector<int> seen;
    for (int f : folders) {
      const int p = folders_[static_cast<size_t>(f)].parent;
      if (p < 0 || folders_[static_cast<size_t>(p)].cls != parentClass) return false;
      seen.push_back(p);
    }
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) == seen.end();
  }

  void Groups(FolderGroups& out) const {
    for (const std::vector<int>& folders : members_) {
      if (folders.size() < 2) continue;
      const Folder& sample = folders_[static_cast<size_t>(folders.front())];
      if (sample.tainted || sample.treeFiles == 0 || Implied(folders)) continue;
      FolderGroup g;
      for (int f : folders) g.folders.push_back(folders_[static_cast<size_t>(f)].path);
      std::sort(g.folders.begin(), g.folders.end());
      g.files = sample.treeFiles;
      g.bytes = sample.treeBytes;
      out.groups.push_back(std::move(g));
    }
    std::sort(out.groups.begin(), out.groups.end(), [](const FolderGroup& a, const FolderGroup& b) {
      if (a.bytes != b.bytes) return a.bytes > b.bytes;
      if (a.files != b.files) return a.files > b.files;
      return a.folders.front() < b.folders.front();
    });
  }

  // "Contained in": for each folder (top down; the folders under one found are not looked
  // at) whose files are all in groups and which is in no equal group, a folder elsewhere
  // whose tree holds a file of each of its contents (a folder holding nothing but one
  // subfolder is left to that subfolder). The candidates are the folders above
  // the copies of its rarest contents, tried from the nearest up; each try checks every file
  // of its tree by a binary search among the pre-order numbers of its group's folders.
  void Contained(FolderGroups& out) {
    const size_t n = eng_.FileRecords.size();
    // Entries in pre-order of their folders: a folder's tree is one range of them.
    std::vector<int> entries;
    entries.reserve(n);
    for (int f : byNumber_)
      for (int i : folders_[static_cast<size_t>(f)].files) entries.push_back(i);
    std::vector<size_t> startOf(byNumber_.size() + 1, 0);
    {
      size_t at = 0;
      for (size_t k = 0; k < byNumber_.size(); ++k) {
        startOf[k] = at;
        at += folders_[static_cast<size_t>(byNumber_[k])].files.size();
      }
      startOf[byNumber_.size()] = at;
    }
    // For each group row, the pre-order numbers of its files' folders, sorted.
    std::vector<std::vector<int>> placesOf(eng_.GroupStart.size());
    for (size_t g = 0; g < eng_.GroupStart.size(); ++g) {
      for (int i : eng_.EntriesOfGroup(g)) {
        const int f = entryFolder_[static_cast<size_t>(i)];
        if (f >= 0) placesOf[g].push_back(folders_[static_cast<size_t>(f)].first);
      }
      std::sort(placesOf[g].begin(), placesOf[g].end());
    }
    auto holds = [&](const Folder& y, int group) {
      const std::vector<int>& places = placesOf[static_cast<size_t>(group)];
      const auto it = std::lower_bound(places.begin(), places.end(), y.first);
      return it != places.end() && *it <= y.last;
    };
    // A few look-ups per catalogued file at most.
    int64_t budget = static_cast<int64_t>(n) * 32 + 100000;
    constexpr size_t kCandidates = 16;

    for (size_t k = 0; k < byNumber_.size();) {
      const Folder& x = folders_[static_cast<size_t>(byNumber_[k])];
      // A folder that only wraps one subfolder is told by that subfolder.
      const bool wrapper = x.files.empty() && x.countedDirs == 1;
      const bool candidate = !x.tainted && x.treeFiles > 0 && x.ungrouped == 0 && !wrapper &&
                             members_[static_cast<size_t>(x.cls)].size() == 1;
      if (!candidate) {
        ++k;
        continue;
      }
      const size_t begin = startOf[static_cast<size_t>(x.first)];
      const size_t end = startOf[static_cast<size_t>(x.last) + 1];
      // The rarest contents of the tree.
      int rarest = -1;
      size_t fewest = SIZE_MAX;
      for (size_t e = begin; e < end; ++e) {
        const int g = eng_.GroupOf[static_cast<size_t>(entries[e])];
        const size_t size = placesOf[static_cast<size_t>(g)].size();
        if (size < fewest) {
          fewest = size;
          rarest = g;
        }
      }
      budget -= static_cast<int64_t>(end - begin);
      const Folder* best = nullptr;
      size_t tried = 0;
      for (int i : eng_.EntriesOfGroup(static_cast<size_t>(rarest))) {
        if (tried >= kCandidates || budget <= 0) break;
        int y = entryFolder_[static_cast<size_t>(i)];
        if (y < 0) continue;
        const Folder* start = &folders_[static_cast<size_t>(y)];
        if (start->first >= x.first && start->first <= x.last) continue;  // inside x
        ++tried;
        for (; y >= 0; y = folders_[static_cast<size_t>(y)].parent) {
          const Folder& cand = folders_[static_cast<size_t>(y)];
          if (cand.first <= x.first && x.first <= cand.last) break;  // above x
          if (best && cand.treeFiles >= best->treeFiles) break;      // no nearer
          budget -= static_cast<int64_t>(end - begin);
          bool all = true;
          for (size_t e = begin; e < end && all; ++e)
            all = holds(cand, eng_.GroupOf[static_cast<size_t>(entries[e])]);
          if (all) {
            best = &cand;
            break;
          }
        }
      }
      if (budget <= 0) {
        out.containedCut = true;
        break;
      }
      if (best) {
        out.contained.push_back({x.path, best->path, x.treeFiles, x.treeBytes});
        k = static_cast<size_t>(x.last) + 1;  // its subfolders are contained as well
      } else {
        ++k;
      }
    }
    std::sort(out.contained.begin(), out.contained.end(),
              [](const ContainedFolder& a, const ContainedFolder& b) {
                if (a.bytes != b.bytes) return a.bytes > b.bytes;
                return a.folder < b.folder;
              });
  }

  const SearchResult& eng_;
  std::vector<std::string> roots_;
  bool includeEmpty_ = false;
  bool includeHidden_ = false;
  bool subdirectories_ = true;
  FolderExclusion excluded_;
  std::deque<std::string> paths_;        // paths of entries with a Target of their own
  std::vector<std::string_view> names_;  // each entry's name
  std::deque<Folder> folders_;           // a deque: the index keys view the paths in place
  std::unordered_map<std::string_view, int> index_;
  std::unordered_map<const char*, int> byAddress_;  // a folder path's first byte -> folder
  std::vector<int> entryFolder_;
  std::vector<std::vector<int>> members_;  // folders of each class
  std::vector<int> byNumber_;              // folders in pre-order
};

}  // namespace

FolderGroups FindFolderGroups(const SearchResult& eng, const SearchOptions& opts) {
  return FolderTree(eng, opts).Run();
}

std::string FolderSummaryText(const FolderGroups& found) {
  int64_t folders = 0, first = 0, further = 0;
  for (const FolderGroup& g : found.groups) {
    folders += static_cast<int64_t>(g.folders.size());
    first += g.bytes;
    further += g.bytes * static_cast<int64_t>(g.folders.size() - 1);
  }
  std::string text = std::to_string(found.groups.size()) +
                     (found.groups.size() == 1 ? " group" : " groups") + " of equal folders, " +
                     std::to_string(folders) + " folders, " + FormatSizePair(first, further);
  if (!found.contained.empty()) {
    text += ", ";
    text += std::to_string(found.contained.size()) + " contained in other folders";
  }
  if (found.containedCut) text += " (the look for contained folders stopped at its bound)";
  return text;
}

}  // namespace tspot::engine
