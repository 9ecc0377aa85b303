/*
 * Reads a saved search result back from its JSON report, and saves chosen groups of a result as
 * such a report. ReadReportFile loads the file, ReadReport parses the text, and Read checks format
 * and version and hands unversioned reports to ReadEarlier. Both ways gather groups of records,
 * from which Assemble rebuilds the catalogue, the index lists and the counters. A field that does
 * not fit throws Refused, which ReadReport turns into the text it returns; an empty text means
 * success. SaveReportFile goes the other way, through Assemble and a ReportWriter.
 */
#include "cli/ReportReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "actions/ResultLists.h"
#include "cli/ReportWriter.h"
#include "engine/IsEqual.h"
#include "engine/Reclaimable.h"
#include "engine/Search.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorText.h"
#include "platform/JsonText.h"

namespace tspot::cli {

namespace {

using Json = nlohmann::ordered_json;

// A report that cannot be read as it is; the text says why.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The typed readers below fetch their values here. The key must be tested first, because
// operator[] on a const object has no defined result for a missing key. `where` names the place
// for the message, such as "file 2 of group 5".
const Json& Field(const Json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key))
    throw Refused("it is damaged: " + where + " has no \"" + key + "\"");
  return object[key];
}

std::string String(const Json& object, const char* key, const std::string& where) {
  const Json& v = Field(object, key, where);
  if (!v.is_string()) throw Refused("it is damaged: \"" + std::string(key) + "\" of " + where);
  return v.get<std::string>();
}

bool Bool(const Json& object, const char* key, const std::string& where) {
  const Json& v = Field(object, key, where);
  if (!v.is_boolean()) throw Refused("it is damaged: \"" + std::string(key) + "\" of " + where);
  return v.get<bool>();
}

int64_t Int(const Json& object, const char* key, const std::string& where) {
  const Json& v = Field(object, key, where);
  // A number above INT64_MAX would turn negative in the conversion: 9223372036854775808 would come
  // out as the lowest int64_t. Negative numbers pass, as times before 1970 need them; callers
  // check the range where it matters.
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT64_MAX}))
    throw Refused("it is damaged: \"" + std::string(key) + "\" of " + where);
  return v.get<int64_t>();
}

// A number >= 0, or null (-1).
int64_t Bound(const Json& object, const char* key, const std::string& where) {
  if (Field(object, key, where).is_null()) return -1;
  const int64_t v = Int(object, key, where);
  // -1 is this function's answer for null, so a negative number in the file must not pass for it.
  if (v < 0) throw Refused("it is damaged: \"" + std::string(key) + "\" of " + where);
  return v;
}

// For device and inode numbers, which may use all 64 bits and so cannot go through Int. The JSON
// parser stores whole numbers from 0 up as unsigned, so -5 and 5.0 are refused.
std::optional<uint64_t> Unsigned(const Json& object, const char* key, const std::string& where) {
  const Json& v = Field(object, key, where);
  if (v.is_null()) return std::nullopt;
  if (!v.is_number_unsigned())
    throw Refused("it is damaged: \"" + std::string(key) + "\" of " + where);
  return v.get<uint64_t>();
}

std::vector<std::string> Strings(const Json& object, const char* key, const std::string& where) {
  const Json& v = Field(object, key, where);
  std::vector<std::string> out;
  if (!v.is_array()) throw Refused("it is damaged: \"" + std::string(key) + "\" of " + where);
  for (const Json& item : v) {
    if (!item.is_string()) throw Refused("it is damaged: \"" + std::string(key) + "\" of " + where);
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Each key is required, so a key added here makes reports saved without it unreadable, unless the
// format version is raised with it.
engine::SearchOptions ReadOptions(const Json& o) {
  const std::string where = "the options";
  engine::SearchOptions s;
  s.Roots = Strings(o, "roots", where);
  s.MaskPatterns = String(o, "mask", where);
  s.SubDirectories = Bool(o, "subdirectories", where);
  // The report stores the opposite of the field: "check_links" true means that links are examined.
  s.LeaveLinksUnexamined = !Bool(o, "check_links", where);
  s.IgnoreLinks = Bool(o, "ignore_links", where);
  s.IncludeEmpty = Bool(o, "include_empty", where);
  s.SameName = Bool(o, "same_name", where);
  s.CompareFirstMib = String(o, "compare_first_mib", where);
  s.UseCache = Bool(o, "cache", where);
  s.IncludeHidden = Bool(o, "hidden", where);
  s.MinSize = Bound(o, "min_size", where);
  s.MaxSize = Bound(o, "max_size", where);
  s.ExcludeFolders = Strings(o, "exclude", where);
  s.AcrossRoots = Bool(o, "across", where);
  s.Keep.keepFolders = Strings(o, "keep_folders", where);
  if (!engine::ParseKeepRule(String(o, "keep_rule", where), s.Keep.rule))
    throw Refused("it is damaged: \"keep_rule\" of the options");
  return s;
}

// The reverse of KindName, found by trying the kinds in turn. A new kind must be added to this
// list, or reports that name it are refused.
int KindOf(const std::string& name, const std::string& where) {
  for (int kind : {engine::kPlain, engine::kShortcut, engine::kSymlink, engine::kHardLink})
    if (name == KindName(kind)) return kind;
  throw Refused("it is damaged: \"kind\" of " + where);
}

engine::FileRecord ReadFile(const Json& f, const std::string& where) {
  engine::FileRecord rec(String(f, "path", where));
  rec.SetKind(KindOf(String(f, "kind", where), where));
  const std::string target = String(f, "target", where);
  if (target != rec.Path()) rec.SetTarget(target);
  rec.Size = Int(f, "size", where);
  // -1 is let through as a size; Assemble counts it as 0 bytes.
  if (rec.Size < -1) throw Refused("it is damaged: \"size\" of " + where);
  const std::optional<uint64_t> dev = Unsigned(f, "dev", where), ino = Unsigned(f, "ino", where);
  // A device or an inode number alone identifies no file. Both may be null, and the record then
  // keeps the identity it was constructed with.
  if (dev.has_value() != ino.has_value())
    throw Refused("it is damaged: \"dev\" and \"ino\" of " + where);
  if (dev) rec.Id = {static_cast<dev_t>(*dev), static_cast<ino_t>(*ino)};
  rec.MTime = Int(f, "mtime_ns", where);
  rec.CTime = Int(f, "ctime_ns", where);
  return rec;
}

// The groups as a result: the catalogue in its order (by size, then target), each group's
// entries in it, and the counters. Nothing of the files' contents is known (ClassOf -2).
struct Groups {
  // files[g] and byDigest[g] belong to the same group, so the two vectors must grow together.
  std::vector<std::vector<engine::FileRecord>> files;
  std::vector<char> byDigest;
};

// Expects groups that are not empty, as it takes the front of each; the callers drop those with
// fewer than two files. It also expects a result without records or groups, because it appends to
// the lists and adds to the counters. The records are moved out of `groups`.
void Assemble(Groups groups, engine::SearchResult& eng) {
  struct Item {
    engine::FileRecord rec;
    size_t group;
  };
  std::vector<Item> items;
  for (size_t g = 0; g < groups.files.size(); ++g)
    for (engine::FileRecord& rec : groups.files[g]) items.push_back({std::move(rec), g});
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Indexes are sorted instead of the records, and the sort is stable, so entries that compare
  // equal keep the order of the report.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return engine::Compare(items[a].rec, items[b].rec) < 0;
  });
  std::vector<std::vector<int>> entries(groups.files.size());
  // Files b, d in group 0 and a, c in group 1, all of one size, sort as a, b, c, d. That gives
  // entries[0] = {1, 3} and entries[1] = {0, 2}. Group 1 has the lower front and becomes row 0, so
  // GroupEntries is {0, 2, 1, 3} and GroupStart is {0, 2}. As k rises, each list is ascending and
  // its front is its lowest index.
  for (size_t k = 0; k < order.size(); ++k) {
    entries[items[order[k]].group].push_back(static_cast<int>(k));
    eng.FileRecords.push_back(std::move(items[order[k]].rec));
  }
  eng.TotalEntries = static_cast<int>(eng.FileRecords.size());
  eng.GroupOf.assign(eng.FileRecords.size(), -1);
  eng.ClassOf.assign(eng.FileRecords.size(), -2);
  // Rows in the order of their anchors (each group's first entry in the catalogue), as the
  // group finder records them.
  std::vector<size_t> rows(entries.size());
  std::iota(rows.begin(), rows.end(), size_t{0});
  std::sort(rows.begin(), rows.end(),
            [&](size_t a, size_t b) { return entries[a].front() < entries[b].front(); });
  for (size_t g : rows) {
    const int row = static_cast<int>(eng.GroupStart.size());
    // Just the start is recorded: a row ends where the next one starts, or at the end of
    // GroupEntries. No closing offset may be added, since the size of GroupStart is used as the
    // number of rows.
    eng.GroupStart.push_back(static_cast<int>(eng.GroupEntries.size()));
    eng.GroupByDigest.push_back(groups.byDigest[g]);
    if (groups.byDigest[g]) ++eng.DigestGroupCount;
    const int64_t size =
        std::max<int64_t>(eng.FileRecords[static_cast<size_t>(entries[g].front())].Size, 0);
    ++eng.GroupsRecorded;
    eng.FilesInGroups += static_cast<int>(entries[g].size());
    // Three files of 100 bytes add 100 to the first files and 200 to the further ones.
    eng.FirstFilesBytes += size;
    eng.FurtherFilesBytes += size * static_cast<int64_t>(entries[g].size() - 1);
    for (int e : entries[g]) {
      eng.GroupOf[static_cast<size_t>(e)] = row;
      eng.GroupEntries.push_back(e);
    }
  }
  // Must come last, as it works on the finished result.
  eng.ReclaimableBytes = engine::Reclaimable(eng);
}

// A field the report of an earlier version must have; its absence is named.
const Json& EarlierField(const Json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key))
    throw Refused("it was written by an earlier version of tspot and " + where + " has no \"" +
                  key + "\", which acting on it needs: search again");
  return object[key];
}

// The unversioned report of earlier versions: {"groups": [{"number", "size",
// ["compared_bytes"], ["by_digest"], "files": [{"path", "kind", "target"}]}], "summary",
// ["unreadable"]}. It records no identity, times or options. What it names is taken as the
// disk holds it now: each file's identity and times are those it has at this moment, so that
// every action proves the file against them and compares it in full with the kept file; a
// file whose size is not its group's keeps no identity, and counts as changed.
OpenedReport ReadEarlier(const Json& doc) {
  OpenedReport r;
  r.earlier = true;
  const Json& list = EarlierField(doc, "groups", "the file");
  if (!list.is_array()) throw Refused("it is damaged: \"groups\"");
  Groups groups;
  int64_t partial = -1;
  std::unordered_set<std::string> paths;
  for (size_t g = 0; g < list.size(); ++g) {
    const std::string where = "group " + std::to_string(g + 1);
    const Json& files = EarlierField(list[g], "files", where);
    if (!files.is_array()) throw Refused("it is damaged: \"files\" of " + where);
    // Asked for ahead of Int, so that a missing size is answered with the advice to search again
    // and not with the message about damage.
    EarlierField(list[g], "size", where);
    const int64_t size = Int(list[g], "size", where);
    if (size < 0) throw Refused("it is damaged: \"size\" of " + where);
    const int64_t compared =
        list[g].contains("compared_bytes") ? Bound(list[g], "compared_bytes", where) : -1;
    const bool byDigest = list[g].contains("by_digest") && Bool(list[g], "by_digest", where);
    std::vector<engine::FileRecord> records;
    for (size_t k = 0; k < files.size(); ++k) {
      const std::string at = "file " + std::to_string(k + 1) + " of " + where;
      for (const char* key : {"path", "kind", "target"}) EarlierField(files[k], key, at);
      engine::FileRecord rec(String(files[k], "path", at));
      rec.SetKind(KindOf(String(files[k], "kind", at), at));
      const std::string target = String(files[k], "target", at);
      if (target != rec.Path()) rec.SetTarget(target);
      rec.Size = size;
      if (auto st = platform::Stat(engine::ContentName(rec));
          st && S_ISREG(st->st_mode) && static_cast<int64_t>(st->st_size) == size) {
        rec.Id = platform::IdOf(*st);
        rec.MTime = platform::MTimeNs(*st);
        rec.CTime = platform::CTimeNs(*st);
      }
      // A path listed twice would let a file count as a copy of itself. The check comes before
      // small groups are dropped, so a repeat of a path in a dropped group is refused too.
      if (!paths.insert(rec.Path()).second)
        throw Refused("it is damaged: " + at + " is listed twice");
      records.push_back(std::move(rec));
    }
    // A single file has no copy, and an empty group would break Assemble.
    if (records.size() < 2) continue;
    // Keeps the smallest limit that really cut a comparison short. With a limit of 1000 bytes, a
    // group of 5000-byte files counts, while one of 800-byte files was compared whole and does
    // not.
    if (compared >= 0 && compared < size && (partial < 0 || compared < partial)) partial = compared;
    groups.files.push_back(std::move(records));
    groups.byDigest.push_back(byDigest ? 1 : 0);
  }
  // Optional in this form, and passed over when it is not an array; Read insists on it for the
  // versioned form.
  if (doc.contains("unreadable") && doc["unreadable"].is_array()) {
    const Json& bad = doc["unreadable"];
    for (size_t k = 0; k < bad.size(); ++k) {
      const std::string where = "unreadable path " + std::to_string(k + 1);
      r.result.Unreadable.push_back(
          {String(bad[k], "path", where), String(bad[k], "error", where)});
    }
  }
  Assemble(std::move(groups), r.result);
  r.result.PartialLimit = partial;
  return r;
}

// `out` is assigned once the whole document has been checked, so a refused report leaves it as it
// was.
void Read(const Json& doc, OpenedReport& out) {
  if (!doc.is_object()) throw Refused("it is not a saved result of tspot");
  if (!doc.contains("format")) {
    // The reports of earlier versions began with the groups and ended with the summary.
    if (doc.contains("groups") && doc.contains("summary")) {
      out = ReadEarlier(doc);
      out.result.FromSavedResult = true;
      return;
    }
    throw Refused("it is not a saved result of tspot");
  }
  if (!doc["format"].is_string() || doc["format"].get<std::string>() != kReportFormat)
    throw Refused("it is not a saved result of tspot");
  const Json& version = Field(doc, "version", "the file");
  // The version must match exactly. For a higher number the message adds that a newer tspot wrote
  // the file; for a lower one, or for something that is no whole number, it does not.
  if (!version.is_number_integer() || version.get<int64_t>() != kReportVersion)
    throw Refused(
        "it is in format version " +
        (version.is_number() ? version.dump() : std::string("unknown")) +
        ", and this version of tspot reads version " + std::to_string(kReportVersion) + " only" +
        (version.is_number_integer() && version.get<int64_t>() > kReportVersion
             ? std::string(" (and the unversioned reports before it): it was saved by a newer "
                           "version of tspot, which can act on it")
             : std::string()));
  OpenedReport r;
  r.options = ReadOptions(Field(doc, "options", "the file"));
  const Json& list = Field(doc, "groups", "the file");
  if (!list.is_array()) throw Refused("it is damaged: \"groups\"");
  Groups groups;
  int64_t partial = -1;
  std::unordered_set<std::string> paths;
  for (size_t g = 0; g < list.size(); ++g) {
    const std::string where = "group " + std::to_string(g + 1);
    const Json& files = Field(list[g], "files", where);
    if (!files.is_array()) throw Refused("it is damaged: \"files\" of " + where);
    const bool byDigest = Bool(list[g], "by_digest", where);
    const int64_t compared = Bound(list[g], "compared_bytes", where);
    std::vector<engine::FileRecord> records;
    for (size_t k = 0; k < files.size(); ++k) {
      const std::string at = "file " + std::to_string(k + 1) + " of " + where;
      records.push_back(ReadFile(files[k], at));
      // The group finder puts a file in one group at most, and only with files of its size.
      if (!paths.insert(records.back().Path()).second)
        throw Refused("it is damaged: " + at + " is listed twice");
      if (records.back().Size != records.front().Size)
        throw Refused("it is damaged: the files of " + where + " differ in size");
    }
    if (records.size() < 2) continue;
    // The same rule as in ReadEarlier: a limit counts when it is below the size of the group's
    // files.
    if (compared >= 0 && compared < records.front().Size && (partial < 0 || compared < partial))
      partial = compared;
    groups.files.push_back(std::move(records));
    groups.byDigest.push_back(byDigest ? 1 : 0);
  }
  if (const Json& bad = Field(doc, "unreadable", "the file"); bad.is_array()) {
    for (size_t k = 0; k < bad.size(); ++k) {
      const std::string where = "unreadable path " + std::to_string(k + 1);
      r.result.Unreadable.push_back(
          {String(bad[k], "path", where), String(bad[k], "error", where)});
    }
  } else {
    throw Refused("it is damaged: \"unreadable\"");
  }
  // Set before Assemble, because that ends by computing the reclaimable bytes from the result as
  // it then stands.
  r.result.Keep = r.options.Keep;
  Assemble(std::move(groups), r.result);
  r.result.PartialLimit = partial;
  r.result.FromSavedResult = true;
  out = std::move(r);
}

}  // namespace

std::string ReadReport(std::string_view text, OpenedReport& out) {
  const std::optional<Json> doc = platform::JsonRead(text);
  if (!doc) return "it is not a saved result of tspot (not JSON)";
  try {
    Read(*doc, out);
  } catch (const Refused& e) {
    return e.what();
  } catch (const Json::exception& e) {
    return std::string("it is damaged: ") + e.what();
  }
  return {};
}

std::string ReadReportFile(const std::string& path, OpenedReport& out) {
  constexpr size_t kMost = size_t{1} << 30;
  // Cleared so that a failure that sets no errno is told in plain words and not with an older
  // error.
  errno = 0;
  // One byte more than the limit is asked for, to tell a file of exactly 1 GiB, which is accepted,
  // from a larger one.
  const std::optional<std::string> text = platform::ReadRegularFile(path, kMost + 1);
  if (!text)
    return path + ": " +
           (errno != 0 ? platform::ErrorText(errno) : std::string("not a file that can be read"));
  if (text->size() > kMost) return path + ": too large for a saved result";
  const std::string err = ReadReport(*text, out);
  return err.empty() ? err : path + ": " + err;
}

// Saves the groups named by `rows` and returns an empty string, or the path with the reason. It
// checks the files on disk first, rebuilds a smaller result from those left, has the report
// written to memory, and then puts it in place of the file.
std::string SaveReportFile(const std::string& path, const engine::SearchResult& eng,
                           const engine::SearchOptions& opts, const std::vector<size_t>& rows) {
  // Only what still holds is saved: a file changed since the search is no longer proven equal.
  auto unchanged = [](const engine::FileRecord& f) {
    struct stat own;
    // The listed entry itself must still exist; the tests that follow look at the file ContentName
    // gives, which can be another path.
    if (::lstat(f.Path().c_str(), &own) != 0) return false;
    auto st = platform::Stat(engine::ContentName(f));
    // The change time also moves when a file's mode or owner is changed, so such a file is left
    // out although its contents may be the same.
    return st && S_ISREG(st->st_mode) && platform::IdOf(*st) == f.Id &&
           static_cast<int64_t>(st->st_size) == f.Size && platform::MTimeNs(*st) == f.MTime &&
           platform::CTimeNs(*st) == f.CTime;
  };
  Groups groups;
  for (size_t row : rows) {
    // A row number past the last group is skipped without an error.
    if (row >= eng.GroupStart.size()) continue;
    std::vector<engine::FileRecord> records;
    for (int e : eng.EntriesOfGroup(row))
      if (const engine::FileRecord& f = eng.FileRecords[static_cast<size_t>(e)]; unchanged(f))
        records.push_back(f);
    // A group of three with one changed file is saved with two; a pair with one changed file is
    // dropped.
    if (records.size() < 2) continue;
    groups.files.push_back(std::move(records));
    groups.byDigest.push_back(row < eng.GroupByDigest.size() ? eng.GroupByDigest[row] : 0);
  }
  // A fresh result, so that its counters describe the saved groups and not the whole search. Keep
  // is copied before Assemble for the same reason as in Read.
  engine::SearchResult saved;
  saved.Keep = eng.Keep;
  saved.Unreadable = eng.Unreadable;
  Assemble(std::move(groups), saved);
  saved.PartialLimit = eng.PartialLimit;

  // The report is written to memory first, so a failure while it is composed leaves an existing
  // file untouched.
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* memory = ::open_memstream(&buffer, &length);
  if (!memory) return path + ": " + platform::ErrorText(errno);
  ReportWriter writer(memory, OutputFormat::kJson, true);
  writer.Begin(opts);
  for (size_t row = 0; row < saved.GroupStart.size(); ++row) {
    const std::span<const int> in = saved.EntriesOfGroup(row);
    std::vector<int> entries(in.begin(), in.end());
    // Within a group the report lists files by path, while Assemble left them in catalogue order.
    actions::SortByPath(saved.FileRecords, entries);
    writer.Group(saved, entries);
  }
  writer.End(saved);
  const int writeError = writer.Error();
  // The buffer and its length are sure to be final after fclose. The memory then belongs to this
  // function, which copies it by length and frees it.
  std::fclose(memory);
  const std::string text(buffer ? buffer : "", length);
  std::free(buffer);
  if (writeError != 0) return path + ": " + platform::ErrorText(writeError);
  // The text goes to a temporary name beside the target and is then renamed over it, so the old
  // report stays until the new one is written whole.
  const int err = platform::WriteThenRename(
      path, path + ".XXXXXX",
      [&](int fd) {
        // write may take fewer bytes than offered, so the loop goes on from `done`. A call
        // interrupted by a signal is repeated; other errors are returned as their errno.
        for (size_t done = 0; done < text.size();) {
          const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
          if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
          }
          done += static_cast<size_t>(n);
        }
        return 0;
      },
      platform::RenameMode::kReplace);
  return err == 0 ? std::string() : path + ": " + platform::ErrorText(err);
}

}  // namespace tspot::cli
