#include "actions/UndoSteps.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "actions/FileMeta.h"
#include "actions/UndoProof.h"
#include "platform/FileSystem.h"
#include "platform/Gcc12StringWarning.h"
#include "platform/Trash.h"

namespace tspot::actions {

namespace {

platform::FileId IdNow(const std::string& path) {
  auto st = platform::LStat(path);
  return st ? platform::IdOf(*st) : platform::FileId{};
}

UndoOutcome Done(const std::string& path, std::string text = {}) {
  return UndoOutcome{path, true, false, std::move(text)};
}
// Left, for a later undo to try again.
UndoOutcome Failed(const std::string& path, std::string text) {
  return UndoOutcome{path, false, false, std::move(text)};
}
// Left for good: what the step made is no longer there to take back.
UndoOutcome Gone(const std::string& path, std::string text) {
  return UndoOutcome{path, false, true, std::move(text) + "; left alone"};
}

std::string ErrorText(int err) {
  return std::strerror(err);
}

// True when `name` is `path` + ".backup" or `path` + ".backup.N": the names a step sets a file
// aside under (RenFile).
bool IsBackupName(const std::string& name, const std::string& path) {
  const std::string base = path + ".backup";
  if (name == base) return true;
  if (name.size() <= base.size() + 1 || name.compare(0, base.size() + 1, base + ".") != 0)
    return false;
  return name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
}

// A free name beside `path` to park a file under for a moment, claimed by the rename itself.
int ParkBeside(const Ops& ops, const std::string& from, const std::string& path,
               std::string& parked) {
  int err = EEXIST;
  for (int n = 0; n < 1000 && err == EEXIST; ++n) {
    TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
    parked = path + ".undo" + (n ? "." + std::to_string(n) : std::string());
    TSPOT_GCC12_STRING_WARNING_ON
    err = ops.rename(from, parked);
  }
  return err;
}

// The file at `at` (proven to be what the step made, with identity `made`) is taken away and
// `from` takes the name `path` in its place, never replacing anything else. When `at` is
// `path` itself, `from` is parked beside it first, so that a failure leaves every file
// somewhere it is named.
UndoOutcome PutBackOver(const JournalLine& rec, const Ops& ops, const std::string& from,
                        const std::string& at, const platform::FileId& made) {
  const std::string path = rec.Str("path");
  if (at != path) {
    if (int err = ops.rename(from, path))
      return Failed(path, err == EEXIST
                              ? "the name is taken since; it stays at " + from
                              : "couldn't put it back from " + from + ": " + ErrorText(err));
    if (!ops.pretend && !(IdNow(at) == made))
      return Done(path, at + " changed meanwhile and stays");
    if (int err = ops.remove(at))
      return Done(path,
                  "what the action made at " + at + " could not be removed: " + ErrorText(err));
    return Done(path);
  }
  std::string parked;
  if (int err = ParkBeside(ops, from, path, parked))
    return Failed(path, "couldn't take it from " + from + ": " + ErrorText(err));
  // Before what the step made is gone, the file goes back where it was on any failure.
  auto unpark = [&](const std::string& why) {
    if (int err = ops.rename(parked, from))
      return Failed(path, why + "; the file is at " + parked + " (" + ErrorText(err) + ")");
    return Failed(path, why);
  };
  if (!ops.pretend && !(IdNow(at) == made)) return unpark("the name changed meanwhile");
  if (int err = ops.remove(at))
    return unpark("couldn't remove what the action made: " + ErrorText(err));
  if (int err = ops.rename(parked, path))
    return Failed(
        path, "couldn't give it its name back: " + ErrorText(err) + "; the file is at " + parked);
  return Done(path);
}

// Whether the contents of the kept file (or, for a hard link, of the file the names share now)
// have changed since the step: its size or modification time differs from the record.
bool ChangedSince(const JournalLine& rec, const std::string& name) {
  auto st = platform::Stat(name);
  return !st || st->st_size != rec.Int("keptSize") ||
         platform::MTimeNs(*st) != rec.Int("keptMTime");
}

// Removes the info file of a trash entry just taken back, which would make the trash list a
// file that is no longer there.
void DropInfo(const Ops& ops, const std::string& info, UndoOutcome& out) {
  if (!out.done) return;
  if (int err = ops.remove(info)) {
    if (!out.text.empty()) out.text += "; ";
    out.text += "its trash info " + info + " could not be removed: " + ErrorText(err);
  }
}

UndoOutcome Unshare(const JournalLine& rec, const Ops& ops) {
  const std::string path = rec.Str("path");
  if (std::string why = ProveMade(rec, "clone", path, {}); !why.empty()) return Gone(path, why);
  if (int err = ops.unshare(path, IdNow(path)))
    return Failed(path, "couldn't give it blocks of its own: " + ErrorText(err));
  return Done(path);
}

}  // namespace

UndoOutcome UndoFromTrash(const JournalLine& rec, const Ops& ops) {
  const std::string path = rec.Str("path");
  const std::string file = rec.Str("trashFile");
  const std::string info = rec.Str("trashInfo");
  if (std::string why =
          ProveTrashEntry(rec, file, info, [&](const std::string& o) { return o == path; });
      !why.empty())
    return Gone(path, why);
  if (platform::LStat(path))
    return Failed(path, "the name is taken since; the file stays in the trash at " + file);
  if (int err = ops.rename(file, path))
    return Failed(path, err == EEXIST
                            ? "the name is taken since; the file stays in the trash at " + file
                            : "couldn't put it back from " + file + ": " + ErrorText(err));
  UndoOutcome out = Done(path);
  DropInfo(ops, info, out);
  return out;
}

UndoOutcome UndoSeparate(const JournalLine& rec, const Ops& ops) {
  const std::string path = rec.Str("path");
  const std::string op = rec.Str("op");
  if (op == "clone") return Unshare(rec, ops);
  const std::string made = rec.Str("newPath");
  const std::string kept = rec.Str("kept");
  if (std::string why = ProveMade(rec, op, made, kept); !why.empty()) return Gone(path, why);
  // The contents the copy takes. A hard link is the kept file itself: it is its own source.
  // A symbolic link or shortcut leads to the kept file, which must still be what the action saw.
  const bool hard = op == "hardlink";
  const std::string source = hard ? made : kept;
  if (!hard) {
    auto st = platform::LStat(kept);
    if (!st || !IsRecordedFile(rec, "kept", kept, *st) || ChangedSince(rec, kept))
      return Gone(path, "the kept file " + kept + " has changed since");
  }
  // Contents written since the step through either name are newer than the file's recorded
  // time: the separate file takes them with their own times, never the older one.
  const bool newer = hard && ChangedSince(rec, made);
  const platform::FileId madeId = IdNow(made);
  platform::FileId copy;
  if (made == path) {
    // Over the link in one rename, and only while it is still that file.
    if (int err = ops.copy(source, path, &madeId, &copy))
      return Failed(path, err == EEXIST ? "the name is another file now"
                                        : "couldn't copy the kept file: " + ErrorText(err));
  } else {
    // A link or shortcut under another name: the copy takes the old name, which must be free,
    // and then what the step made goes.
    if (int err = ops.copy(source, path, nullptr, &copy))
      return Failed(path, err == EEXIST ? "the name is taken since, and " + made + " stays"
                                        : "couldn't copy the kept file: " + ErrorText(err));
    if (!ops.pretend && !(IdNow(made) == madeId))
      return Done(path, made + " changed meanwhile and stays");
    if (int err = ops.remove(made))
      return Done(path, made + " could not be removed: " + ErrorText(err));
  }
  UndoOutcome out = Done(path);
  if (newer) out.text = "its contents changed since the action: it keeps their current times";
  if (ops.pretend) return out;
  // The copy took the kept file's owner, mode and attributes: it gets the file's own back.
  const auto meta = MetaIn(rec, "entry");
  std::string what;
  if (meta && S_ISREG(meta->mode)) {
    if (ApplyMeta(path, copy, *meta, !newer, &what) != 0)
      out.text = what;
    else if (meta->xattrsMissing)
      out.text = "its extended attributes were not recorded and are the kept file's";
  } else if (!newer && rec.Int("itemMTime") != 0) {
    // Older records hold the file's modification time only.
    const int64_t ns = rec.Int("itemMTime");
    auto now = platform::LStat(path);
    if (now && platform::IdOf(*now) == copy) {
      const struct timespec ts[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
      if (::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0)
        out.text = "its modification time could not be put back: " + ErrorText(errno);
    }
  }
  return out;
}

UndoOutcome UndoReplaced(const JournalLine& rec, const Ops& ops) {
  const std::string path = rec.Str("path");
  const std::string op = rec.Str("op");
  const std::string made = rec.Str("newPath");
  const std::string kept = rec.Str("kept");
  if (std::string why = ProveMade(rec, op, made, kept); !why.empty()) return Gone(path, why);
  // Written to since through the link's other name: the old file from the trash would take
  // those contents away from this name. It becomes a separate file with them instead, and the
  // old one stays in the trash.
  if (op == "hardlink" && ChangedSince(rec, made)) {
    UndoOutcome out = UndoSeparate(rec, ops);
    if (out.done)
      out.text += std::string(out.text.empty() ? "" : "; ") +
                  "its old contents stay in the trash at " + rec.Str("trashFile");
    return out;
  }
  const std::string file = rec.Str("trashFile");
  if (std::string why =
          ProveTrashEntry(rec, file, rec.Str("trashInfo"),
                          [&](const std::string& o) { return IsBackupName(o, path); });
      !why.empty())
    return Gone(path, why);
  UndoOutcome out = PutBackOver(rec, ops, file, made, IdNow(made));
  DropInfo(ops, rec.Str("trashInfo"), out);
  return out;
}

namespace {

// Moves the file at `at`, proven to be the moved file, back to `path`, which must be free.
UndoOutcome MoveBack(const std::string& path, const std::string& at, const Ops& ops) {
  if (platform::LStat(path))
    return Failed(path, "the name is taken since; the file stays at " + at);
  if (int err = ops.rename(at, path))
    return Failed(path, err == EEXIST ? "the name is taken since; the file stays at " + at
                                      : "couldn't move it back from " + at + ": " + ErrorText(err));
  return Done(path);
}

}  // namespace

UndoOutcome UndoMoved(const JournalLine& rec, const Ops& ops) {
  const std::string path = rec.Str("path");
  const std::string at = rec.Str("newPath");
  // A rename keeps the file's identity: the name it went to must still hold that file.
  auto st = platform::LStat(at);
  const std::string prefix = rec.Has("madeIno") ? "made" : "item";
  if (!st || !IsRecordedFile(rec, prefix, at, *st))
    return Gone(path, at + " no longer holds the file moved there");
  return MoveBack(path, at, ops);
}

UndoOutcome UndoCopiedInto(const JournalLine& rec, const Ops& ops) {
  const std::string at = rec.Str("newPath");
  auto st = platform::LStat(at);
  if (!st || !rec.Has("madeIno") || !IsRecordedFile(rec, "made", at, *st))
    return Gone(at, "no longer holds the copy made there");
  const int64_t ctime = static_cast<int64_t>(st->st_ctim.tv_sec) * 1000000000 + st->st_ctim.tv_nsec;
  if (ctime != rec.Int("madeCTime", -1)) return Gone(at, "the copy has changed since");
  if (int err = ops.remove(at)) return Failed(at, "couldn't remove the copy: " + ErrorText(err));
  return Done(at, "the copy was removed");
}

UndoOutcome UndoInterrupted(const JournalLine& rec, const Ops& ops) {
  const std::string path = rec.Str("path");
  const std::string op = rec.Str("op");
  // The file copied was never changed; a copy half made is not known to be ours.
  if (op == "copyinto")
    return Gone(rec.Str("newPath"), "a copy into the reference folder, begun; it stays as it is");
  if (op == "copy") return Gone(path, "a copy of a link's target, begun; it stays as it is");
  if (op == "move") {
    if (HoldsRecordedFile(rec, "entry", path)) return Done(path, "the step had not changed it");
    const std::string at = rec.Str("newPath");
    if (!HoldsRecordedFile(rec, "entry", at))
      return Gone(path, "neither its name nor " + at + " holds the file");
    return MoveBack(path, at, ops);
  }
  if (op == "clone") return Unshare(rec, ops);
  if (HoldsRecordedFile(rec, "entry", path)) return Done(path, "the step had not changed it");
  if (op == "delete") {
    // Gone from its name: it may be in the trash, on the file system of its folder (whose
    // device number may have changed since the record, when its lasting identity has not).
    dev_t dev = static_cast<dev_t>(rec.Int("entryDev"));
    if (auto folder = platform::LStat(std::string(platform::DirPart(path)) + ".");
        folder && FileSystemOf(path, folder->st_dev) == rec.Str("entryFs"))
      dev = folder->st_dev;
    platform::TrashEntry e = platform::FindTrashEntry(
        path, platform::FileId{dev, static_cast<ino_t>(rec.Int("entryIno"))});
    if (!e.found()) return Gone(path, "deleted, and not found in the trash");
    JournalLine withTrash = rec;
    withTrash.Set("trashFile", e.file);
    withTrash.Set("trashInfo", e.info);
    withTrash.SetInt("trashDev", static_cast<int64_t>(e.id.dev));
    withTrash.SetInt("trashIno", static_cast<int64_t>(e.id.ino));
    if (rec.Has("entryFs")) withTrash.Set("trashFs", rec.Str("entryFs"));
    return UndoFromTrash(withTrash, ops);
  }
  // A replacement: the file may still be under a backup name beside its own.
  const std::string made = rec.Str("newPath");
  const std::string kept = rec.Str("kept");
  for (int n = 0; n < 1000; ++n) {
    TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
    const std::string backup = path + ".backup" + (n ? "." + std::to_string(n) : std::string());
    TSPOT_GCC12_STRING_WARNING_ON
    if (!HoldsRecordedFile(rec, "entry", backup)) continue;
    if (!platform::LStat(path)) {
      if (int err = ops.rename(backup, path))
        return Failed(path, "couldn't put it back from " + backup + ": " + ErrorText(err));
      UndoOutcome out = Done(path);
      if (made != path && ProveMade(rec, op, made, kept).empty())
        if (int err = ops.remove(made))
          out.text = made + " could not be removed: " + ErrorText(err);
      return out;
    }
    if (std::string why = ProveMade(rec, op, path, kept); !why.empty())
      return Failed(path, "the name is taken since; the file stays at " + backup);
    return PutBackOver(rec, ops, backup, path, IdNow(path));
  }
  // No backup left: the step went through, only its outcome is missing.
  if (ProveMade(rec, op, made, kept).empty()) return UndoSeparate(rec, ops);
  return Gone(path, "neither the file nor what the step made is there");
}

}  // namespace tspot::actions
