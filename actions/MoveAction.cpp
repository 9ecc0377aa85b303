/*
 * Renames the selected files of the listed group to their places under another folder. For each
 * file MoveSelected works out the target with MovedPath, proves the file a copy of the kept one,
 * makes the parent folders, announces the step, renames and reports it. A refusal passes to the
 * next file, while a failed call sets StopRequested and ends the loop. Rows of moved files are
 * removed after the loop.
 */
#include "actions/MoveAction.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/OpResult.h"
#include "actions/Proof.h"
#include "actions/Recheck.h"
#include "actions/StepLock.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

using engine::FileRecord;

namespace {

// A lone "/" is kept, so the root folder does not become an empty string.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void RemoveRows(ActionHost& host, const std::vector<int>& rows) {
  // Goes from the highest row down, so a removal does not shift the rows still to be removed; this
  // relies on the rows being in ascending order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) host.RemoveRow(*it);
}

}  // namespace

std::string MovedPath(const std::string& path, const std::string& folder,
                      const std::vector<std::string>& roots) {
  std::string best;
  for (const std::string& r : roots) {
    const std::string root = WithoutTrailingSlash(r);
    // The "/" after the root must be there: "/data" holds "/data/x" but not "/database/x".
    const bool holds = root == "/" ? path.size() > 1
                                   : path.size() > root.size() + 1 &&
                                         path.compare(0, root.size(), root) == 0 &&
                                         path[root.size()] == '/';
    if (holds && root.size() > best.size()) best = root;
  }
  // With roots "/data" and "/data/a/", the path "/data/a/b.txt" takes "/data/a" and leaves
  // "b.txt", which goes to "/backup/b.txt" for the folder "/backup".
  std::string rel = best.empty() || best == "/" ? path : path.substr(best.size());
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  const std::string base = WithoutTrailingSlash(folder);
  return (base == "/" ? std::string() : base) + "/" + rel;
}

void MoveSelected(ActionHost& host, const std::string& folder,
                  const std::vector<std::string>& roots) {
  if (host.RowCount() == 0 || AllSelected(host)) return;
  const int keptRow = FindKeptRow(host);
  if (keptRow < 0) return;
  const FileRecord kept = RowInfo(host, keptRow);
  host.ReleasePreview();

  std::vector<int> moved;
  for (int i = 0; i < host.RowCount(); ++i) {
    if (!host.RowSelected(i)) continue;
    const FileRecord item = RowInfo(host, i);
    const std::string from = item.Path();
    const std::string to = MovedPath(from, folder, roots);
    ActionHost::HeldMessages held(host);
    StepLock lock(&item, &kept);
    const Proof proof = ProveCopy(host, item, kept);
    if (proof == Proof::Refused) continue;
    if (proof == Proof::Stop) break;
    // LStat also sees a dangling link as a taken name. Checking before makeParents avoids making
    // folders for a file that will be refused.
    if (platform::LStat(to)) {
      ShowError(host, to + "\nexists already; " + from + "\nwas left as it is");
      continue;
    }
    // Through the host's table: a dry run only notes the folders, making none.
    const Ops& ops = host.FileOps();
    if (int err = ops.makeParents ? ops.makeParents(to) : 0) {
      ShowError(host, "Couldn't make the folders of\n" + to, OpResult::From(err));
      host.StopRequested = true;
      break;
    }
    if (!host.StepStarts(Step::Move, item, &kept, to)) break;
    if (int err = host.FileOps().rename(from, to)) {
      // The name can be taken after the check above; the rename never replaces, so this is one
      // refusal and not a stop.
      if (err == EEXIST) {
        ShowError(host, to + "\nexists already; " + from + "\nwas left as it is");
        continue;
      }
      ShowError(host,
                err == EXDEV ? "Couldn't move\n" + from + "\nto\n" + to +
                                   "\n\nThey are on different file systems; a move here only "
                                   "renames"
                             : "Couldn't move\n" + from + "\nto\n" + to,
                err == EXDEV ? OpResult{} : OpResult::From(err));
      host.StopRequested = true;
      break;
    }
    // Noted before StepDone, which may end the loop, so that the row of a file already moved still
    // goes.
    moved.push_back(i);
    // The file left its group's folder: links that led to its name lead nowhere now.
    NoteOwnStep(host, item, kept, true);
    Step step{Step::Move, from, to, {}};
    step.item = FileOf(item);
    step.kept = kept.Path();
    step.keptFile = FileOf(kept);
    if (!host.StepDone(step)) break;
  }
  RemoveRows(host, moved);
  if (!host.StopRequested) Epilogue(host);
}

}  // namespace tspot::actions
