#include "actions/Proof.h"

#include <sys/stat.h>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/FileSystemChecks.h"
#include "actions/LinkNames.h"
#include "actions/OpResult.h"
#include "actions/Recheck.h"
#include "engine/FileReader.h"
#include "engine/IsEqual.h"
#include "platform/ErrorText.h"
#include "platform/MountPoint.h"

namespace tspot::actions {

using engine::FileRecord;

namespace {

// Refuses an item whose own directory entry is the kept file itself: one file shown under two
// names by a bind mount, or a second hard-linked name. Deleting it frees nothing, and for a
// bind mount it deletes the only real name of the data.
bool RefuseSameFile(ActionHost& host, const FileRecord& item, const FileRecord& kept) {
  if (!IsTrueFile(item.Kind()) || !kept.Id.valid()) return false;
  auto own = platform::LStat(item.Path());
  if (!own || !(platform::IdOf(*own) == kept.Id)) return false;
  ShowError(host, item.Path() + "\nis the file to keep itself, under another name" +
                      (own->st_nlink > 1 ? " (a hard link)" : "") + ", and was left as it is");
  return true;
}

bool RefuseMountPoint(ActionHost& host, const FileRecord& item, const FileRecord& kept) {
  const std::string itemPath = item.Path();
  const std::string keptPath = kept.Path();
  for (const std::string* path : {&itemPath, &keptPath}) {
    if (!platform::IsMountRoot(*path)) continue;
    ShowError(host, *path + "\nis a mount point; " +
                        (path == &itemPath ? std::string("it") : itemPath) + " was left as it is");
    return true;
  }
  return false;
}

// Opens the file whose contents count for `f` and checks it is the one the search saw.
engine::Fd OpenContents(const FileRecord& f, int& err) {
  struct stat st;
  engine::Fd fd = engine::OpenForReading(engine::ContentName(f), st);
  if (!fd.ok()) {
    err = errno ? errno : EINVAL;
    return fd;
  }
  if (!(platform::IdOf(st) == f.Id) && f.Id.valid()) {
    err = ESTALE;
    return engine::Fd();
  }
  return fd;
}

// Reads both files to their ends and compares them, when the search compared a leading part
// only, or matched files by digests kept from an earlier search without reading them.
Proof ProveContents(ActionHost& host, const FileRecord& item, const FileRecord& kept) {
  const int64_t limit = host.Result().PartialLimit;
  const bool byDigest = host.Result().DigestGroupCount > 0;
  // A saved result's groups are claims of an earlier search: compared in full now.
  const bool saved = host.Result().FromSavedResult;
  if (limit < 0 && !byDigest && !saved) return Proof::Proven;  // the search compared every byte
  if (!item.Id.valid() || item.Id == kept.Id) return Proof::Proven;  // nothing, or one file
  const OwnChanges& own = host.Own();
  if (!IsTrueFile(item.Kind())) {
    // A link to a file that our own step deleted, or replaced by a link to the kept file.
    if (own.deleted.count(item.Id) && !platform::Stat(item.Target())) return Proof::Proven;
    if (own.Replaced(item.Id, kept.Id)) return Proof::Proven;
  }
  if (item.Size != kept.Size) {
    ShowError(host, item.Path() + "\ndiffers in size from the kept file and was left as it is");
    return Proof::Refused;
  }
  int err = 0;
  engine::Fd a = OpenContents(item, err);
  engine::Fd b = a.ok() ? OpenContents(kept, err) : engine::Fd();
  bool same = false;
  int failed = 0;
  if (a.ok() && b.ok())
    same = engine::SameBytes(a.get(), b.get(), kept.Size, nullptr, &err, &failed);
  if (same) return Proof::Proven;
  if (err != 0 && failed != 0)
    // A file of a group matched by digests (or compared in part) that cannot be read to its
    // end now: nothing is proven, and the file that failed is named.
    ShowError(host,
              "Couldn't read\n" + (failed == 1 ? item.Path() : kept.Path()) + "\nto compare\n" +
                  item.Path() + "\nwith the kept file; it was left as it is",
              OpResult::From(err));
  else if (err != 0)
    ShowError(host, "Couldn't compare\n" + item.Path() + "\nwith\n" + kept.Path(),
              OpResult::From(err));
  else if (limit >= 0)
    ShowError(host, item.Path() + "\ndiffers from the kept file after" + ComparedPart(limit) +
                        " and was left as it is");
  else if (saved && !byDigest)
    ShowError(host, item.Path() + "\ndiffers from the kept file and was left as it is");
  else
    ShowError(host, item.Path() +
                        "\ndiffers from the kept file, although the digests kept from an earlier "
                        "search matched, and was left as it is");
  return Proof::Refused;
}

}  // namespace

std::string ComparedPart(int64_t bytes) {
  const int64_t mib = bytes >> 20;
  if (mib << 20 == bytes) return " the first " + std::to_string(mib) + " MiB";
  return " the first " + std::to_string(bytes) + " bytes";
}

Proof ProveCopy(ActionHost& host, const FileRecord& item, const FileRecord& kept) {
  if (RefuseKeepFolder(host, item.Path())) return Proof::Refused;
  if (RefuseSameEntry(host, item.Path(), kept.Path())) return Proof::Refused;
  if (RefuseSameFile(host, item, kept)) return Proof::Refused;
  if (RefuseMountPoint(host, item, kept)) return Proof::Refused;
  // A changed item is one file refused when the host passes over changed files; a changed
  // kept file ends the group's action either way (nothing of it can be proven now).
  if (RefuseChanged(host, item, false)) return host.PassOverChanged ? Proof::Refused : Proof::Stop;
  if (RefuseChanged(host, kept, true)) return Proof::Stop;
  return ProveContents(host, item, kept);
}

}  // namespace tspot::actions
