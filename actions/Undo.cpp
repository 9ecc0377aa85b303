#include "actions/Undo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>

#include "actions/ActionHost.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

namespace {

platform::FileId IdIn(const JournalLine& rec, const std::string& prefix) {
  return platform::FileId{static_cast<dev_t>(rec.Int(prefix + "Dev")),
                          static_cast<ino_t>(rec.Int(prefix + "Ino"))};
}

UndoStep::Kind KindOf(const JournalLine& rec) {
  const std::string op = rec.Str("op");
  if (op == "delete") {
    if (!rec.Bool("trashed")) return UndoStep::Lost;
    return rec.Str("trashFile").empty() ? UndoStep::TrashUnknown : UndoStep::FromTrash;
  }
  if (op == "copy") return UndoStep::Kept;
  return UndoStep::Separate;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The lstat identity of a name, invalid when it does not exist.
platform::FileId IdNow(const std::string& path) {
  auto st = platform::LStat(path);
  return st ? platform::IdOf(*st) : platform::FileId{};
}

UndoOutcome FromTrash(const JournalLine& rec, const Ops& ops) {
  UndoOutcome out{rec.Str("path")};
  const std::string file = rec.Str("trashFile");
  if (!(IdNow(file) == IdIn(rec, "trash"))) {
    out.text = "its trash entry " + file + " is gone or is another file now; left alone";
    return out;
  }
  if (platform::LStat(out.path)) {
    out.text = "the name is taken since; the file stays in the trash at " + file;
    return out;
  }
  if (int err = ops.rename(file, out.path)) {
    out.text = err == EEXIST ? "the name is taken since; the file stays in the trash at " + file
                             : "couldn't put it back from " + file + ": " + std::strerror(err);
    return out;
  }
  out.done = true;
  // The info file would make the trash list a file that is no longer there.
  if (int err = ops.remove(rec.Str("trashInfo")))
    out.text = "back from the trash; its trash info " + rec.Str("trashInfo") +
               " could not be removed: " + std::strerror(err);
  return out;
}

UndoOutcome Separate(const JournalLine& rec, const Ops& ops, bool pretend) {
  UndoOutcome out{rec.Str("path")};
  const std::string& path = out.path;
  const std::string made = rec.Str("newPath");
  const std::string kept = rec.Str("kept");
  const platform::FileId madeId = IdIn(rec, "made");
  if (!madeId.valid() || !(IdNow(made) == madeId)) {
    out.text = made + " is no longer what the action made; left alone";
    return out;
  }
  // The contents the copy takes. A hard link is the kept file itself: it is its own source,
  // whatever has become of the kept file's name since. A clone is a file of its own that
  // shares its blocks: it is copied onto itself, with blocks of its own. A symbolic link or
  // shortcut leads to the kept file, which must still be what the action saw.
  const std::string op = rec.Str("op");
  const std::string source = op == "hardlink" || op == "clone" ? made : kept;
  if (op != "hardlink" && op != "clone") {
    auto st = platform::Stat(kept);
    if (!st || !(platform::IdOf(*st) == IdIn(rec, "kept")) || st->st_size != rec.Int("keptSize") ||
        platform::MTimeNs(*st) != rec.Int("keptMTime")) {
      out.text = "the kept file " + kept + " has changed since; left alone";
      return out;
    }
  }
  platform::FileId copy;
  if (made == path) {
    // Over the link (or the clone) in one rename, and only while it is still that file.
    const int err = op == "clone" && !pretend
                        ? platform::CopyFile(source, path, &madeId, &copy, /*ownBlocks=*/true)
                        : ops.copy(source, path, &madeId, &copy);
    if (err) {
      out.text = err == EEXIST ? "the name is another file now; left alone"
                               : std::string("couldn't copy the kept file: ") + std::strerror(err);
      return out;
    }
  } else {
    // A shortcut beside the old name: the copy takes the old name, which must be free, and
    // then the shortcut goes.
    if (int err = ops.copy(source, path, nullptr, &copy)) {
      out.text = err == EEXIST ? "the name is taken since; left alone, and so is " + made
                               : std::string("couldn't copy the kept file: ") + std::strerror(err);
      return out;
    }
    if (IdNow(made) == madeId) {
      if (int err = ops.remove(made))
        out.text = "the shortcut " + made + " could not be removed: " + std::strerror(err);
    }
  }
  out.done = true;
  // The file had its own modification time before; the copy took the kept file's.
  if (!pretend && rec.Int("itemMTime") != 0) {
    const int64_t ns = rec.Int("itemMTime");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
    auto now = platform::LStat(path);
    if (now && platform::IdOf(*now) == copy &&
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
      out.text =
          std::string("its modification time could not be put back: ") + std::strerror(errno);
  }
  return out;
}

}  // namespace

int UndoPlan::Count(UndoStep::Kind kind) const {
  int n = 0;
  for (const auto& s : steps) n += s.kind == kind ? 1 : 0;
  return n;
}

std::optional<UndoPlan> LastRun(const Journal::Contents& journal) {
  std::map<std::string, bool> undone;
  for (const auto& rec : journal.records)
    if (rec.Str("type") == "undone") undone[rec.Str("run")] = true;
  const JournalLine* head = nullptr;
  for (auto it = journal.records.rbegin(); it != journal.records.rend(); ++it)
    if (it->Str("type") == "run" && !undone.count(it->Str("run"))) {
      head = &*it;
      break;
    }
  if (!head) return std::nullopt;
  UndoPlan plan;
  plan.run = head->Str("run");
  plan.action = head->Str("action");
  plan.from = head->Str("from");
  plan.time = head->Int("time");
  for (auto it = journal.records.rbegin(); it != journal.records.rend(); ++it)
    if (it->Str("type") == "step" && it->Str("run") == plan.run)
      plan.steps.push_back({KindOf(*it), *it});
  return plan;
}

std::string RunTitle(const UndoPlan& plan) {
  char when[64] = "";
  const time_t secs = static_cast<time_t>(plan.time / 1000000000);
  struct tm local;
  if (localtime_r(&secs, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  return plan.action + " (" + plan.from + ", " + when + ", " +
         Plural(static_cast<int>(plan.steps.size()), "file", "files") + ")";
}

std::string UndoQuestion(const UndoPlan& plan) {
  std::string q = "Undo " + RunTitle(plan) + "?\n";
  if (int n = plan.Count(UndoStep::FromTrash))
    q += "\n" + Plural(n, "file comes", "files come") + " back from the trash.";
  if (int n = plan.Count(UndoStep::Separate))
    q += "\n" + Plural(n, "link or clone becomes", "links or clones become") +
         " again a separate file with the kept file's contents.";
  if (int n = plan.Count(UndoStep::Lost))
    q += "\n" + Plural(n, "file was", "files were") + " deleted for good and cannot come back.";
  if (int n = plan.Count(UndoStep::TrashUnknown))
    q += "\n" + Plural(n, "file", "files") +
         " went to the trash at a place that is not known; restore them from the trash.";
  if (int n = plan.Count(UndoStep::Kept))
    q += "\n" + Plural(n, "copy", "copies") + " of link targets stay as they are.";
  q += "\n\nNothing is overwritten: a name taken since is reported and left alone.";
  return q;
}

UndoResult RunUndo(const UndoPlan& plan, Journal* journal, const Ops& ops,
                   const std::function<void(const UndoOutcome&)>& report) {
  UndoResult result;
  for (const UndoStep& step : plan.steps) {
    UndoOutcome out;
    switch (step.kind) {
      case UndoStep::FromTrash:
        out = FromTrash(step.record, ops);
        break;
      case UndoStep::Separate:
        out = Separate(step.record, ops, ops.pretend);
        break;
      case UndoStep::Lost:
        out = {step.record.Str("path"), false, "deleted for good; it cannot come back"};
        break;
      case UndoStep::TrashUnknown:
        out = {step.record.Str("path"), false,
               "its place in the trash is not known; restore it from the trash"};
        break;
      case UndoStep::Kept:
        out = {step.record.Str("newPath"), false, "a copy of the link's target; it stays"};
        break;
    }
    const bool undoable = step.kind == UndoStep::FromTrash || step.kind == UndoStep::Separate;
    (out.done ? result.done : undoable ? result.left : result.cannot) += 1;
    if (journal) {
      JournalLine rec;
      rec.Set("type", "undo");
      rec.Set("run", plan.run);
      rec.SetInt("seq", step.record.Int("seq"));
      rec.SetInt("time", Journal::Now());
      rec.Set("path", out.path);
      rec.Set("result", out.done ? "restored" : "left");
      if (!out.text.empty()) rec.Set("note", out.text);
      if (journal->Append(rec, &result.journalError) != 0) {
        report(out);
        return result;
      }
    }
    report(out);
  }
  if (journal) {
    JournalLine rec;
    rec.Set("type", "undone");
    rec.Set("run", plan.run);
    rec.SetInt("time", Journal::Now());
    journal->Append(rec, &result.journalError);
  }
  return result;
}

}  // namespace tspot::actions
