#include "actions/FolderAction.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <unordered_set>

#include "actions/ActionHost.h"
#include "actions/Journal.h"
#include "engine/IsEqual.h"
#include "platform/ErrorText.h"
#include "platform/UniqueFd.h"

namespace tspot::actions {

namespace {

using platform::FileId;
using platform::UniqueFd;

// What a folder holds now: every name under it but folders, by relative path, with what lstat
// says; and the identities of its folders (itself included).
struct Listing {
  std::map<std::string, struct stat> entries;
  std::unordered_set<FileId, platform::FileIdHash> folders;
  std::string problem;  // why it could not be listed in full
};

void ListTree(int dirFd, const std::string& path, const std::string& rel, dev_t dev, Listing& out) {
  struct stat self;
  if (::fstat(dirFd, &self) != 0) {
    out.problem = path + ": " + platform::ErrorText(errno);
    return;
  }
  if (self.st_dev != dev) {
    out.problem = path + " is another volume mounted there";
    return;
  }
  if (!out.folders.insert(platform::IdOf(self)).second) {
    out.problem = path + " is reached twice";
    return;
  }
  DIR* d = ::fdopendir(::dup(dirFd));
  if (!d) {
    out.problem = path + ": " + platform::ErrorText(errno);
    return;
  }
  std::vector<std::string> subs;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      out.problem = path + name + ": " + platform::ErrorText(errno);
      break;
    }
    if (S_ISDIR(st.st_mode))
      subs.push_back(name);
    else
      out.entries.emplace(rel + name, st);
    errno = 0;
  }
  if (errno != 0 && out.problem.empty()) out.problem = path + ": " + platform::ErrorText(errno);
  ::closedir(d);
  for (const std::string& name : subs) {
    if (!out.problem.empty()) return;
    UniqueFd sub(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.ok()) {
      out.problem = path + name + "/: " + platform::ErrorText(errno);
      return;
    }
    ListTree(sub.get(), path + name + "/", rel + name + "/", dev, out);
  }
}

Listing ListFolder(const std::string& folder) {
  Listing out;
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0) {
    out.problem = folder + ": " + platform::ErrorText(errno);
    return out;
  }
  ListTree(fd.get(), folder, "", st.st_dev, out);
  return out;
}

std::string LinkText(const std::string& path) {
  std::string text(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
  if (n < 0) return {};
  text.resize(static_cast<size_t>(n));
  return text;
}

// Both files equal now, byte for byte, and still the files lstat saw.
std::string SameContents(const std::string& a, const struct stat& sa, const std::string& b,
                         const struct stat& sb) {
  if (sa.st_size != sb.st_size) return a + " and " + b + " differ in size now";
  UniqueFd fa(::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fa.ok()) return a + ": " + platform::ErrorText(errno);
  UniqueFd fb(::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fb.ok()) return b + ": " + platform::ErrorText(errno);
  struct stat na, nb;
  if (::fstat(fa.get(), &na) != 0 || ::fstat(fb.get(), &nb) != 0 ||
      platform::IdOf(na) != platform::IdOf(sa) || platform::IdOf(nb) != platform::IdOf(sb))
    return a + " or " + b + " changed while it was being compared";
  int error = 0;
  if (!engine::SameBytes(fa.get(), fb.get(), sa.st_size, nullptr, &error))
    return error != 0 ? a + " or " + b + " could not be read: " + platform::ErrorText(error)
                      : a + " and " + b + " differ now";
  return {};
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::string ProveDuplicateFolder(const engine::SearchResult& eng, const std::string& folderIn,
                                 const std::string& counterpartIn) {
  const std::string folder = WithSlash(folderIn), counterpart = WithSlash(counterpartIn);
  if (folder == "/" || folder.starts_with(counterpart) || counterpart.starts_with(folder))
    return folder + " and " + counterpart + " are not two separate folders";
  // Keep folders: in either direction, by name; by identity for every file below (looked at
  // now, through links and bind mounts).
  for (const std::string& keep : eng.Keep.keepFolders)
    if (WithSlash(keep).starts_with(folder) || folder.starts_with(WithSlash(keep)))
      return folder + " is or holds the keep folder " + keep;

  // What the search recorded under each folder, by relative path.
  std::map<std::string, int> recorded, theirs;
  for (size_t i = 0; i < eng.FileRecords.size(); ++i) {
    const std::string path = eng.FileRecords[i].Path();
    if (path.starts_with(folder))
      recorded.emplace(path.substr(folder.size()), static_cast<int>(i));
    else if (path.starts_with(counterpart))
      theirs.emplace(path.substr(counterpart.size()), static_cast<int>(i));
  }
  if (recorded.empty()) return std::string("the search recorded no file in ") + folder;

  const Listing mine = ListFolder(folder);
  if (!mine.problem.empty()) return mine.problem;
  const Listing other = ListFolder(counterpart);
  if (!other.problem.empty()) return other.problem;
  for (const FileId& id : mine.folders)
    if (other.folders.count(id))
      return folder + " and " + counterpart + " share a folder (a bind mount or a link)";

  for (const auto& [rel, st] : mine.entries) {
    const std::string path = folder + rel;
    const auto at = other.entries.find(rel);
    const std::string theirPath = counterpart + rel;
    const auto it = recorded.find(rel);
    if (it == recorded.end()) {
      // Links are left out of a search that does not examine them: one whose twin is the
      // same link loses nothing.
      if (S_ISLNK(st.st_mode) && at != other.entries.end()) {
        if (S_ISLNK(at->second.st_mode) && LinkText(path) == LinkText(theirPath)) continue;
        return path + " and " + theirPath + " are not the same link";
      }
      return path +
             " was not found by the search (added since, hidden or left out by the "
             "options)";
    }
    const engine::FileRecord& rec = eng.FileRecords[static_cast<size_t>(it->second)];
    if (eng.Keep.InKeepFolderNow(path)) return path + " is in a keep folder";
    const bool link = S_ISLNK(st.st_mode);
    if (!link && !S_ISREG(st.st_mode)) return path + " is neither a file nor a link";
    if (link != (rec.Kind() == engine::kSymlink))
      return path + " is not the kind of file the search found";
    // A plain or hard-linked file is its own contents; a link or a shortcut was looked at
    // through its target, so only its own comparison below counts for it.
    if (rec.Kind() == engine::kPlain || rec.Kind() == engine::kHardLink) {
      if (platform::IdOf(st) != rec.Id || st.st_size != rec.Size ||
          platform::MTimeNs(st) != rec.MTime || platform::CTimeNs(st) != rec.CTime)
        return path + " changed since the search";
    }
    if (at == other.entries.end()) return theirPath + " is gone";
    if (link) {
      if (!S_ISLNK(at->second.st_mode) || LinkText(path) != LinkText(theirPath))
        return path + " and " + theirPath + " are not the same link";
      continue;
    }
    if (!S_ISREG(at->second.st_mode)) return theirPath + " is no longer a file";
    if (platform::IdOf(st) == platform::IdOf(at->second)) continue;  // one file, two names
    if (std::string why = SameContents(path, st, theirPath, at->second); !why.empty()) return why;
  }
  for (const auto& [rel, entry] : recorded)
    if (!mine.entries.count(rel)) return folder + rel + " is gone since the search";
  return {};
}

FolderRemoval TrashDuplicateFolder(const engine::SearchResult& eng, const std::string& folder,
                                   const std::string& counterpart, Journal* journal) {
  FolderRemoval r;
  r.message = ProveDuplicateFolder(eng, folder, counterpart);
  if (!r.message.empty()) return r;
  std::string path = WithSlash(folder);
  path.pop_back();
  // The folder as it is now, for the journal: undo finds its trash entry by this identity (a
  // rename into the trash keeps it) and puts nothing back that is not this folder.
  Step step{Step::Delete, path, path, {}};
  step.trashed = true;
  if (journal) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      r.message = path + " is no longer a folder";
      return r;
    }
    step.item = StepFile{platform::IdOf(st), 0, platform::MTimeNs(st), platform::CTimeNs(st)};
    journal->BeginRun("Move folder to trash");
    std::string error;
    if (journal->Intent(step, &error) != 0) {
      journal->EndRun();
      r.message = "The journal could not record the step, so nothing was done: " + error;
      return r;
    }
  }
  std::string gio;
  if (const int err = platform::MoveToTrash(path, &gio, &r.trash); err != 0) {
    r.message = path + " could not be moved to the trash: " +
                (gio.empty() ? platform::ErrorText(err) : gio);
    // The intent stays without an outcome: the journal settles it from the disk, which still
    // holds the folder under its name.
    if (journal) journal->EndRun();
    return r;
  }
  r.done = true;
  if (journal) {
    step.trash = r.trash;
    std::string error;
    if (journal->Record(step, &error) != 0)
      r.message = "moved to the trash, but the journal could not record it: " + error;
    journal->EndRun();
  }
  return r;
}

}  // namespace tspot::actions
