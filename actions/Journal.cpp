#include "actions/Journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/FileMeta.h"
#include "actions/UndoProof.h"
#include "platform/UniqueFd.h"

namespace tspot::actions {

namespace {

// Creates `dir` and its missing parents (mode 0700, as the state folder is private).
int MakeDirs(const std::string& dir) {
  if (dir.empty()) return 0;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0)
    if (int err = MakeDirs(dir.substr(0, slash))) return err;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A file as the search saw it; `path` is a name of it, whose folder tells its file system
// (empty when that name may lie on another one: the file system is then known by its device).
void PutFile(JournalLine& rec, const std::string& prefix, const StepFile& f,
             const std::string& path) {
  rec.SetInt(prefix + "Dev", static_cast<int64_t>(f.id.dev));
  rec.SetInt(prefix + "Ino", static_cast<int64_t>(f.id.ino));
  if (!path.empty() && f.id.valid()) rec.Set(prefix + "Fs", FileSystemOf(path, f.id.dev));
  rec.SetInt(prefix + "Size", f.size);
  rec.SetInt(prefix + "MTime", f.mtime);
  rec.SetInt(prefix + "CTime", f.ctime);
}

// The name of the item whose folder tells the item's file system: its own name when that
// holds the file the search saw (not a link to a file elsewhere).
std::string ItemName(const Step& step) {
  auto st = platform::LStat(step.path);
  return st && platform::IdOf(*st) == step.item.id ? step.path : std::string();
}

// Opens the journal for appending under an exclusive lock, reopening when a prune replaced
// the file between the open and the lock (an append to the old file would be lost).
int OpenLocked(const std::string& path, platform::UniqueFd& fd) {
  for (int tries = 0; tries < 8; ++tries) {
    fd = platform::UniqueFd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (fd.get() < 0) return errno;
    while (::flock(fd.get(), LOCK_EX) != 0)
      if (errno != EINTR) return errno;
    struct stat a, b;
    if (::fstat(fd.get(), &a) != 0) return errno;
    if (::stat(path.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev) return 0;
  }
  return EAGAIN;
}

int ReadAll(int fd, std::string& data) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    data.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

const char* OpName(int op) {
  switch (op) {
    case Step::Delete:
      return "delete";
    case Step::HardLink:
      return "hardlink";
    case Step::SymLink:
      return "symlink";
    case Step::Shortcut:
      return "shortcut";
    case Step::Copy:
      return "copy";
    case Step::Clone:
      return "clone";
    case Step::Move:
      return "move";
    case Step::CopyInto:
      return "copyinto";
  }
  return "?";
}

const char* OpTitle(int op) {
  switch (op) {
    case Step::Delete:
      return "Delete";
    case Step::HardLink:
      return "Hard link";
    case Step::SymLink:
      return "Symbolic link";
    case Step::Shortcut:
      return "Shortcut";
    case Step::Copy:
      return "Copy";
    case Step::Clone:
      return "Clone";
    case Step::Move:
      return "Move";
    case Step::CopyInto:
      return "Copy into the reference folder";
  }
  return "?";
}

std::string Journal::DefaultPath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    base = std::string(home) + "/.local/state";
  }
  return base + "/Orlivane/journal.jsonl";
}

const char* Journal::NoPlaceText() {
  return "there is no folder for the journal of actions: neither XDG_STATE_HOME nor HOME is set "
         "to an absolute path";
}

int64_t Journal::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

// The fields an intent and its outcome share, in the order both are written.
JournalLine StepHead(const char* type, const std::string& run, int64_t seq, const Step& step) {
  JournalLine rec;
  rec.Set("type", type);
  rec.Set("run", run);
  rec.SetInt("seq", seq);
  rec.SetInt("time", Journal::Now());
  rec.Set("op", OpName(step.op));
  rec.Set("path", step.path);
  rec.Set("newPath", step.newPath);
  rec.Set("target", step.target);
  rec.Set("kept", step.kept);
  return rec;
}

}  // namespace

void Journal::BeginRun(const std::string& label) {
  if (depth_++ == 0) {
    label_ = label;
    run_.clear();
    headerWritten_ = false;
    seq_ = 0;
  } else if (label_.empty()) {
    label_ = label;
  }
}

void Journal::EndRun() {
  if (depth_ > 0 && --depth_ == 0) {
    SettlePending();
    run_.clear();
  }
}

void Journal::SettlePending() {
  if (!hasPending_) return;
  hasPending_ = false;
  // The step failed after its intent was written (its outcome never came). When its name still
  // holds the very file the intent saw, the step changed nothing or was put back: say so, so
  // that neither the listing nor an undo takes it for an interrupted step. Otherwise (a file
  // that could not be put back) the intent stays open for the undo, which works from the disk.
  auto st = platform::LStat(pending_.Str("path"));
  if (!st || static_cast<int64_t>(st->st_dev) != pending_.Int("entryDev", -1) ||
      static_cast<int64_t>(st->st_ino) != pending_.Int("entryIno", -1))
    return;
  JournalLine rec;
  rec.Set("type", "abandoned");
  rec.Set("run", pending_.Str("run"));
  rec.SetInt("seq", pending_.Int("seq"));
  rec.SetInt("time", Now());
  rec.Set("path", pending_.Str("path"));
  std::string ignored;  // a journal that cannot take it leaves the intent open: undo checks it
  Write(rec.Text() + "\n", &ignored);
}

int Journal::StartRun(std::string* error) {
  if (!run_.empty()) return 0;
  // A new run id: time, process and a counter, unique among the writers of one journal.
  static int counter = 0;
  run_ = std::to_string(Now()) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  headerWritten_ = false;
  hasPending_ = false;
  seq_ = 0;
  if (path_.empty()) return 0;  // Write says why nothing can be written
  return Prune(path_, Now(), kPruneAgeNs, kPruneBytes, error);
}

std::string Journal::Header(const Step& step) const {
  if (headerWritten_) return {};
  JournalLine head;
  head.Set("type", "run");
  head.Set("run", run_);
  head.SetInt("time", Now());
  head.Set("action", label_.empty() ? OpTitle(step.op) : label_);
  head.Set("from", from_);
  return head.Text() + "\n";
}

int Journal::Intent(const Step& step, std::string* error) {
  SettlePending();
  if (int err = StartRun(error)) return err;
  JournalLine rec = StepHead("intent", run_, seq_ + 1, step);
  PutFile(rec, "item", step.item, ItemName(step));
  if (!step.kept.empty()) PutFile(rec, "kept", step.keptFile, step.kept);
  // The name itself as it is now: what an undo gives back when it has to make the file again.
  if (auto st = platform::LStat(step.path)) {
    rec.SetInt("entryDev", static_cast<int64_t>(st->st_dev));
    rec.SetInt("entryIno", static_cast<int64_t>(st->st_ino));
    rec.Set("entryFs", FileSystemOf(step.path, st->st_dev));
    if (auto meta = ReadMeta(step.path)) PutMeta(rec, "entry", *meta);
  }
  // Header and intent go in one write: a run header is never written without its first step.
  if (int err = Write(Header(step) + rec.Text() + "\n", error)) return err;
  headerWritten_ = true;
  ++seq_;
  pending_ = std::move(rec);
  hasPending_ = true;
  return 0;
}

int Journal::Record(const Step& step, std::string* error) {
  if (int err = StartRun(error)) return err;
  const bool fromIntent = hasPending_ && pending_.Str("path") == step.path;
  JournalLine rec = StepHead("step", run_, fromIntent ? pending_.Int("seq") : seq_ + 1, step);
  PutFile(rec, "item", step.item, fromIntent ? std::string() : ItemName(step));
  if (fromIntent && pending_.Has("itemFs")) rec.Set("itemFs", pending_.Str("itemFs"));
  if (!step.kept.empty()) PutFile(rec, "kept", step.keptFile, step.kept);
  if (step.op != Step::Delete) {
    // What stands under the new name now: the link, shortcut or copy this step made.
    if (auto st = platform::LStat(step.newPath)) {
      rec.SetInt("madeDev", static_cast<int64_t>(st->st_dev));
      rec.SetInt("madeIno", static_cast<int64_t>(st->st_ino));
      rec.Set("madeFs", FileSystemOf(step.newPath, st->st_dev));
      // A copy is taken back only while unchanged since: any change moves its change time.
      if (step.op == Step::CopyInto)
        rec.SetInt("madeCTime",
                   static_cast<int64_t>(st->st_ctim.tv_sec) * 1000000000 + st->st_ctim.tv_nsec);
    }
  }
  rec.SetBool("trashed", step.trashed);
  if (step.trash.found()) {
    rec.Set("trashFile", step.trash.file);
    rec.Set("trashInfo", step.trash.info);
    rec.SetInt("trashDev", static_cast<int64_t>(step.trash.id.dev));
    rec.SetInt("trashIno", static_cast<int64_t>(step.trash.id.ino));
    rec.Set("trashFs", FileSystemOf(step.trash.file, step.trash.id.dev));
  }
  if (!step.backupLeft.empty()) rec.Set("backupLeft", step.backupLeft);
  if (step.op == Step::Clone) rec.SetInt("bytes", step.bytes);
  if (fromIntent) {
    // The file as it was before the step, from its intent: the outcome stands on its own.
    for (const char* key : {"entryDev", "entryIno", "entryFs", "entryMode", "entryUid", "entryGid",
                            "entryATime", "entryMTime", "entryXattrs", "entryXattrsMissing"})
      rec.CopyField(pending_, key);
  }
  const std::string text = Header(step) + rec.Text() + "\n";
  hasPending_ = false;
  if (int err = Write(text, error)) return err;
  headerWritten_ = true;
  if (!fromIntent) ++seq_;
  if (depth_ == 0) run_.clear();
  return 0;
}

int Journal::Append(const JournalLine& record, std::string* error) {
  return Write(record.Text() + "\n", error);
}

int Journal::Write(const std::string& line, std::string* error) {
  auto fail = [&](int err, const char* what) {
    if (error) *error = std::string(what) + " " + path_ + ": " + std::strerror(err);
    return err;
  };
  if (path_.empty()) {
    if (error) *error = NoPlaceText();
    return ENOENT;
  }
  const std::string dir = Folder(path_);
  if (int err = MakeDirs(dir)) return fail(err, "cannot create the folder of");
  const bool existed = ::access(path_.c_str(), F_OK) == 0;
  platform::UniqueFd fd;
  if (int err = OpenLocked(path_, fd)) return fail(err, "cannot open");
  // A line cut short by a crash would swallow the next record: start on a fresh line (the
  // file is opened for reading too, to look at its last byte).
  std::string text = line;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fail(errno, "cannot look at");
  if (st.st_size > 0) {
    char last = '\n';
    if (::pread(fd.get(), &last, 1, st.st_size - 1) == 1 && last != '\n') text.insert(0, "\n");
  }
  // One write: with O_APPEND the whole record lands at the end at once, never interleaved.
  const ssize_t n = ::write(fd.get(), text.data(), text.size());
  if (n < 0) return fail(errno, "cannot write to");
  if (static_cast<size_t>(n) != text.size()) {
    // A part of the record went in: cut it off again, so that no half line stays behind.
    if (::ftruncate(fd.get(), st.st_size) != 0) return fail(errno, "cannot cut a half record from");
    return fail(ENOSPC, "cannot write all of a record to");
  }
  if (::fsync(fd.get()) != 0) return fail(errno, "cannot flush");
  if (int err = fd.close()) return fail(err, "cannot close");
  if (!existed) {
    // The new file's name must be on disk too.
    platform::UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() < 0 || ::fsync(d.get()) != 0) return fail(errno, "cannot flush the folder of");
  }
  return 0;
}

int Journal::Prune(const std::string& path, int64_t now, int64_t maxAgeNs, int64_t maxBytes,
                   std::string* error) {
  auto fail = [&](int err, const std::string& what) {
    if (error) *error = what + " " + path + ": " + std::strerror(err);
    return err;
  };
  if (::access(path.c_str(), F_OK) != 0) return 0;
  platform::UniqueFd fd;
  if (int err = OpenLocked(path, fd)) return fail(err, "cannot open");
  // Most runs find nothing to drop: the first record is the oldest run's header, and the
  // file is small. Only then is the whole journal read.
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fail(errno, "cannot look at");
  if (st.st_size <= maxBytes) {
    char head[4096];
    const ssize_t n = ::pread(fd.get(), head, sizeof head, 0);
    if (n < 0) return fail(errno, "cannot read");
    const std::string_view text(head, static_cast<size_t>(n));
    const auto rec = JournalLine::Parse(text.substr(0, text.find('\n')));
    if (rec && rec->Str("type") == "run" && rec->Int("time") >= now - maxAgeNs) return 0;
  }
  std::string data;
  if (::lseek(fd.get(), 0, SEEK_SET) < 0) return fail(errno, "cannot read");
  if (int err = ReadAll(fd.get(), data)) return fail(err, "cannot read");

  // The lines of each run, in the order the runs began; lines that name no run (damaged
  // ones) stay where they are.
  struct Line {
    std::string_view text;
    std::string run;
  };
  std::vector<Line> lines;
  std::vector<std::pair<std::string, int64_t>> runs;  // id, start time
  for (size_t start = 0; start < data.size();) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    const std::string_view text(data.data() + start, end - start);
    start = end + 1;
    std::string run;
    if (auto rec = JournalLine::Parse(text)) {
      run = rec->Str("run");
      if (rec->Str("type") == "run") runs.emplace_back(run, rec->Int("time"));
    }
    lines.push_back({text, std::move(run)});
  }
  std::set<std::string> drop;
  int64_t size = static_cast<int64_t>(data.size());
  std::map<std::string, int64_t> bytes;
  for (const auto& l : lines) bytes[l.run] += static_cast<int64_t>(l.text.size()) + 1;
  for (size_t k = 0; k + 1 < runs.size(); ++k) {
    const bool old = runs[k].second < now - maxAgeNs;
    if (!old && size <= maxBytes) break;
    drop.insert(runs[k].first);
    size -= bytes[runs[k].first];
  }
  if (drop.empty()) return 0;

  std::string kept;
  for (const auto& l : lines)
    if (l.run.empty() || !drop.count(l.run)) {
      kept.append(l.text);
      kept += '\n';
    }
  // Written beside the journal and renamed over it: a crash leaves the old journal or the new
  // one, never a part. The lock is held until the rename, so that no append is lost.
  const std::string tmp = path + ".prune-" + std::to_string(::getpid());
  platform::UniqueFd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (out.get() < 0) return fail(errno, "cannot create the pruned copy of");
  auto drop_tmp = [&](int err, const char* what) {
    ::unlink(tmp.c_str());
    return fail(err, what);
  };
  if (::write(out.get(), kept.data(), kept.size()) != static_cast<ssize_t>(kept.size()))
    return drop_tmp(errno != 0 ? errno : ENOSPC, "cannot write the pruned copy of");
  if (::fsync(out.get()) != 0) return drop_tmp(errno, "cannot flush the pruned copy of");
  if (int err = out.close()) return drop_tmp(err, "cannot close the pruned copy of");
  if (::rename(tmp.c_str(), path.c_str()) != 0) return drop_tmp(errno, "cannot replace");
  platform::UniqueFd d(::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.get() < 0 || ::fsync(d.get()) != 0) return fail(errno, "cannot flush the folder of");
  return 0;
}

Journal::Contents Journal::Read(const std::string& path) {
  Contents c;
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT) c.err = errno;
    return c;
  }
  std::string data;
  if (int err = ReadAll(fd.get(), data)) {
    c.err = err;
    return c;
  }
  size_t lineNo = 0;
  for (size_t start = 0; start < data.size();) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    ++lineNo;
    const std::string_view line(data.data() + start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (auto rec = JournalLine::Parse(line);
        rec && !rec->Str("type").empty() && !rec->Str("run").empty())
      c.records.push_back(std::move(*rec));
    else
      c.warnings.push_back("line " + std::to_string(lineNo) + " of " + path +
                           " is damaged and was skipped");
  }
  return c;
}

JournalRun::JournalRun(ActionHost& host, const std::string& label) : journal_(host.GetJournal()) {
  if (journal_) journal_->BeginRun(label);
}

JournalRun::~JournalRun() {
  if (journal_) journal_->EndRun();
}

}  // namespace tspot::actions
