/*
 * Checks a record against the disk and keeps the host's OwnChanges, so that effects of the
 * action's own steps are not taken for foreign changes. NoteOwnStep writes deletions, replacements
 * and new change times there; CheckUnchanged reads them, and RefuseChanged and WhyNotListed turn
 * its verdict into a message. NoteOwnStep has to run after the step has changed the disk and
 * before the next check, because it reads the new change times from the disk.
 */
#include "actions/Recheck.h"

#include <sys/stat.h>

#include <optional>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/LinkNames.h"
#include "engine/IsEqual.h"
#include "engine/Scanner.h"

namespace tspot::actions {

using engine::FileRecord;

Recheck CheckUnchanged(const FileRecord& info, const OwnChanges* ours) {
  auto own = platform::LStat(info.Path());
  if (!own) return Recheck::Vanished;
  std::optional<struct stat> file;
  switch (info.Kind()) {
    case engine::kSymlink:
      if (!S_ISLNK(own->st_mode)) return Recheck::Changed;
      file = platform::Stat(info.Path());
      break;
    case engine::kShortcut: {
      if (!S_ISREG(own->st_mode)) return Recheck::Changed;
      // An empty target leaves `file` unset, so the shortcut is judged below like a symbolic link
      // that leads nowhere.
      std::string target = engine::ResolveShortcutTarget(info.Path());
      if (!target.empty()) file = platform::Stat(target);
      break;
    }
    default:
      // A real file's name must still hold a regular file (a link put in its place is a
      // change).
      if (!S_ISREG(own->st_mode)) return Recheck::Changed;
      file = own;
      break;
  }
  const bool isLink = info.Kind() == engine::kSymlink || info.Kind() == engine::kShortcut;
  if (!file) {
    // A link whose file we deleted ourselves leads nowhere now, and holds nothing to lose.
    return isLink && ours && ours->deleted.count(info.Id) ? Recheck::Same : Recheck::Changed;
  }
  if (!info.Id.valid()) return Recheck::Changed;
  const platform::FileId now = platform::IdOf(*file);
  if (!(now == info.Id)) {
    // A link whose file we replaced by a link to the kept file leads to the kept file now,
    // which was proven equal to it; the kept file's own check tells whether it changed since.
    if (isLink && ours) {
      // Times are not compared here: `file` is now the kept file, whose times differ from those
      // recorded for the replaced one.
      if (ours->Replaced(info.Id, now) && file->st_size == info.Size) return Recheck::Same;
    }
    return Recheck::Changed;
  }
  if (file->st_size != info.Size || platform::MTimeNs(*file) != info.MTime) return Recheck::Changed;
  const int64_t ctime = platform::CTimeNs(*file);
  if (ctime != info.CTime) {
    if (!ours) return Recheck::Changed;
    // Only the exact time our step left is let through: with 100 recorded and 250 noted, 250
    // passes, but 300 means a later change.
    auto it = ours->ctimeAfter.find(now);
    if (it == ours->ctimeAfter.end() || it->second != ctime) return Recheck::Changed;
  }
  return Recheck::Same;
}

std::string WhyNotListed(ActionHost& host, const engine::FileRecord& f) {
  switch (CheckUnchanged(f, &host.Own())) {
    case Recheck::Vanished:
      return "no longer exists";
    case Recheck::Changed:
      return "has changed since the search";
    case Recheck::Same:
      break;
  }
  return "no longer has an equal file";
}

bool RefuseChanged(ActionHost& host, const FileRecord& info, bool kept) {
  Recheck r = CheckUnchanged(info, &host.Own());
  if (r == Recheck::Same) return false;
  std::string path = info.Path();
  if (kept)
    ShowError(host, "The file to keep\n" + path +
                        "\nno longer exists or has changed since the search" +
                        (host.PassOverChanged ? "; its group was left as it is" : ""));
  else if (r == Recheck::Vanished)
    ShowError(host, path + "\nno longer exists");
  else
    ShowError(host, path + "\nhas changed since the search and was left as it is");
  // Even when no stop is requested the result is true, so the caller still has to skip this item.
  if (!host.PassOverChanged) host.StopRequested = true;
  return true;
}

void NoteOwnCTime(ActionHost& host, const platform::FileId& id) {
  if (!id.valid()) return;
  // Rows whose name is gone or now leads to another file are passed over; the first one that still
  // reaches `id` is enough.
  for (int i = 0; i < host.RowCount(); ++i) {
    const FileRecord& f = RowInfo(host, i);
    if (!(f.Id == id)) continue;
    auto st = platform::Stat(engine::ContentName(f));
    if (st && platform::IdOf(*st) == id) {
      host.Own().ctimeAfter[id] = platform::CTimeNs(*st);
      return;
    }
  }
}

void NoteOwnStep(ActionHost& host, const FileRecord& item, const FileRecord& kept, bool deleted) {
  OwnChanges& own = host.Own();
  // A link's record carries the identity of the file it leads to, which outlives the link; noting
  // that as deleted would excuse other links that break later.
  if (item.Id.valid() && IsTrueFile(item.Kind())) {
    if (deleted)
      own.deleted.insert(item.Id);
    else if (kept.Id.valid())
      own.replacedBy.emplace(item.Id, kept.Id);
  }
  // Removing or adding a hard-linked name changes the change time of the file itself, so its
  // remaining names would otherwise look changed.
  NoteOwnCTime(host, item.Id);
  NoteOwnCTime(host, kept.Id);
}

}  // namespace tspot::actions
