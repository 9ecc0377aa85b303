/*
 * Carries listed files into another folder tree, or deletes them once their copy there is proven.
 * Each of the three runs walks the catalogue entries in the order given, maps the path with
 * MovedPath, and for one entry at a time goes through checks, StepStarts, the file call and
 * StepDone. RemoveCopied computes the copy's path afresh, so it needs the same reference and roots
 * that CopyIntoReference was given. A taken name passes over one entry; another failure of the
 * file call sets host.StopRequested, which the loops test before each entry.
 */
#include "actions/CopyInto.h"

#include <sys/stat.h>

#include <cerrno>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/MoveAction.h"
#include "actions/OpResult.h"
#include "actions/Proof.h"
#include "actions/Recheck.h"
#include "actions/SetAside.h"
#include "actions/StepLock.h"
#include "engine/IsEqual.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

namespace {

// Makes the folders of `path` above its name that are missing; 0 or the errno of the first
// that could not be made.
int MakeParents(const std::string& path) {
  // The search starts at 1 to skip the root's slash: "/r/a/x" makes "/r", then "/r/a", and leaves
  // the name "x" alone. Parents come first, as mkdir makes one level at a time.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    // EEXIST is the usual answer for the upper folders. Folders made before a later failure stay.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

// A dry run makes no folders: a name in a folder still to be made is taken as free.
bool FolderToBeMade(const Ops& ops, const std::string& path) {
  // Without this the pretend copy or rename would answer ENOENT, because its table finds the
  // folder neither on disk nor among those it has noted.
  return ops.pretend && !platform::Stat(std::string(platform::DirPart(path)));
}

std::string NotCopied(const std::string& from) {
  return "\n" + from + "\nwas not copied";
}

}  // namespace

CopyIntoOutcome CopyIntoReference(ActionHost& host, const std::vector<int>& entries,
                                  const std::string& reference,
                                  const std::vector<std::string>& roots) {
  // An entry ends in copied or counts as refused; when stopped is set, the failing entry and those
  // after it may be in neither.
  CopyIntoOutcome outcome;
  const Ops& ops = host.FileOps();
  for (int e : entries) {
    if (host.StopRequested) {
      outcome.stopped = true;
      break;
    }
    // A copy of the record: the catalogue may be changed by the host while the step runs.
    const engine::FileRecord item = host.Result().FileRecords[static_cast<size_t>(e)];
    const std::string from = item.Path();
    const std::string to = MovedPath(from, reference, roots);
    ActionHost::HeldMessages held(host);
    if (CheckUnchanged(item, &host.Own()) != Recheck::Same) {
      ShowError(host, from + "\nhas changed or gone since the search and was not copied");
      ++outcome.refused;
      continue;
    }
    // LStat does not follow links, so a dangling symbolic link also counts as a taken name.
    if (platform::LStat(to)) {
      ShowError(host, to + "\nexists already;" + NotCopied(from));
      ++outcome.refused;
      continue;
    }
    if (!ops.pretend)
      if (int err = MakeParents(to)) {
        ShowError(host, "Couldn't make the folders of\n" + to, OpResult::From(err));
        outcome.stopped = host.StopRequested = true;
        break;
      }
    if (!host.StepStarts(Step::CopyInto, item, nullptr, to)) {
      outcome.stopped = true;
      break;
    }
    platform::FileId made;
    // The null third argument means that nothing may be replaced: a name taken since the LStat
    // above comes back as EEXIST. In a dry run with the folder still to be made, the call is
    // skipped and counts as success.
    if (int err = FolderToBeMade(ops, to) ? 0 : ops.copy(from, to, nullptr, &made)) {
      if (err == EEXIST) {  // taken between the look and the copy
        ShowError(host, to + "\nexists already;" + NotCopied(from));
        ++outcome.refused;
        continue;
      }
      ShowError(host, "Couldn't copy\n" + from + "\nto\n" + to, OpResult::From(err));
      outcome.stopped = host.StopRequested = true;
      break;
    }
    // Changed while it was read: the copy may hold a mix of old and new bytes.
    if (!ops.pretend && CheckUnchanged(item, &host.Own()) != Recheck::Same) {
      auto st = platform::LStat(to);
      // The name is removed only while it still leads to the file this step made; one that another
      // process put there meanwhile stays.
      if (st && platform::IdOf(*st) == made) ops.remove(to);
      ShowError(host, from + "\nchanged while it was copied;" + NotCopied(from));
      ++outcome.refused;
      continue;
    }
    Step step{Step::CopyInto, from, to, from};
    step.item = FileOf(item);
    // Noted before StepDone, so that a copy already on disk is returned even when the report stops
    // the run.
    outcome.copied.push_back(e);
    if (!host.StepDone(step)) {
      outcome.stopped = true;
      break;
    }
  }
  return outcome;
}

std::vector<int> RemoveCopied(ActionHost& host, const std::vector<int>& entries,
                              const std::string& reference, const std::vector<std::string>& roots) {
  std::vector<int> removed;
  host.ReleasePreview();
  for (int e : entries) {
    if (host.StopRequested) break;
    const engine::FileRecord item = host.Result().FileRecords[static_cast<size_t>(e)];
    const std::string from = item.Path();
    const std::string copyPath = MovedPath(from, reference, roots);
    // The copy as it is now: the search never saw it, so what it holds is read below.
    engine::FileRecord copy(copyPath);
    // Stat follows links, and the type test turns away folders and devices. The fields filled here
    // give ProveCopy and StepLock a record like those the search makes.
    if (auto st = platform::Stat(copyPath); st && S_ISREG(st->st_mode)) {
      copy.Size = st->st_size;
      copy.Id = platform::IdOf(*st);
      copy.MTime = static_cast<int64_t>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec;
      copy.CTime = static_cast<int64_t>(st->st_ctim.tv_sec) * 1000000000 + st->st_ctim.tv_nsec;
    } else {
      ShowError(host, from + "\nhas no copy at\n" + copyPath + "\nand was not deleted");
      continue;
    }
    // Declared before the lock, and so destroyed after it: the files are let go before the boxes
    // of this step appear.
    ActionHost::HeldMessages held(host);
    StepLock lock(&item, &copy);
    const Proof proof = ProveCopy(host, item, copy);
    if (proof == Proof::Refused) continue;
    if (proof == Proof::Stop) break;
    // Runs while the lock is held and right before the deletion, since equal sizes and times alone
    // would not show that the copy holds the same bytes.
    if (!engine::IsEqual(copy, item, engine::CompareOptions{false, -1})) {
      ShowError(host,
                copyPath + "\ndoes not hold the same contents;\n" + from + "\nwas not deleted");
      continue;
    }
    // Read once, so that the deletion, the error text and the journaled step agree on whether the
    // trash was used.
    const bool recycle = host.UseTrash();
    platform::TrashEntry where;
    if (!host.StepStarts(Step::Delete, item, &copy)) break;
    if (OpResult res = DelFile(host.FileOps(), from, recycle, &where); !res.ok()) {
      ShowError(host, (recycle ? "Couldn't move to the trash\n" : "Couldn't delete\n") + from, res);
      host.StopRequested = true;
      break;
    }
    removed.push_back(e);
    Step step{Step::Delete, from, from, {}};
    step.item = FileOf(item);
    // The step names the copy as the kept file, with its identity as read above, beside the file
    // that went.
    step.kept = copyPath;
    step.keptFile = FileOf(copy);
    step.trashed = recycle;
    step.trash = where;
    if (!host.StepDone(step)) break;
  }
  return removed;
}

std::vector<int> MoveListed(ActionHost& host, const std::vector<int>& entries,
                            const std::string& folder, const std::vector<std::string>& roots) {
  std::vector<int> moved;
  host.ReleasePreview();
  for (int e : entries) {
    if (host.StopRequested) break;
    const engine::FileRecord item = host.Result().FileRecords[static_cast<size_t>(e)];
    const std::string from = item.Path();
    const std::string to = MovedPath(from, folder, roots);
    ActionHost::HeldMessages held(host);
    StepLock lock(&item, nullptr);
    if (RefuseKeepFolder(host, from)) continue;
    if (RefuseChanged(host, item, false)) break;
    if (platform::LStat(to)) {
      ShowError(host, to + "\nexists already; " + from + "\nwas left as it is");
      continue;
    }
    // A dry run must leave the disk alone, so the folders are not made and FolderToBeMade covers
    // for them below.
    if (!host.FileOps().pretend)
      if (int err = MakeParents(to)) {
        ShowError(host, "Couldn't make the folders of\n" + to, OpResult::From(err));
        host.StopRequested = true;
        break;
      }
    if (!host.StepStarts(Step::Move, item, nullptr, to)) break;
    if (int err = FolderToBeMade(host.FileOps(), to) ? 0 : host.FileOps().rename(from, to)) {
      // Taken after the LStat above: only this file is passed over, while other errors end the
      // run.
      if (err == EEXIST) {
        ShowError(host, to + "\nexists already; " + from + "\nwas left as it is");
        continue;
      }
      // EXDEV gets its own explanation, since there is no fallback to copying and deleting across
      // file systems.
      ShowError(host, "Couldn't move\n" + from + "\nto\n" + to,
                err == EXDEV ? OpResult::From(err,
                                              "They are on different file systems; a move "
                                              "here only renames")
                             : OpResult::From(err));
      host.StopRequested = true;
      break;
    }
    moved.push_back(e);
    Step step{Step::Move, from, to, {}};
    step.item = FileOf(item);
    if (!host.StepDone(step)) break;
  }
  return moved;
}

}  // namespace tspot::actions
