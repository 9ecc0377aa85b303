#include "actions/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "actions/ActionHost.h"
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

void PutFile(JournalLine& rec, const std::string& prefix, const StepFile& f) {
  rec.SetInt(prefix + "Dev", static_cast<int64_t>(f.id.dev));
  rec.SetInt(prefix + "Ino", static_cast<int64_t>(f.id.ino));
  rec.SetInt(prefix + "Size", f.size);
  rec.SetInt(prefix + "MTime", f.mtime);
  rec.SetInt(prefix + "CTime", f.ctime);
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
  }
  return "?";
}

std::string Journal::DefaultPath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] == '/' ? home : "") + "/.local/state";
  }
  return base + "/Orlivane/journal.jsonl";
}

int64_t Journal::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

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
  if (depth_ > 0 && --depth_ == 0) run_.clear();
}

int Journal::Record(const Step& step, std::string* error) {
  if (run_.empty()) {
    // A new run id: time, process and a counter, unique among the writers of one journal.
    static int counter = 0;
    run_ =
        std::to_string(Now()) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    headerWritten_ = false;
    seq_ = 0;
  }
  std::string text;
  if (!headerWritten_) {
    JournalLine head;
    head.Set("type", "run");
    head.Set("run", run_);
    head.SetInt("time", Now());
    head.Set("action", label_.empty() ? OpTitle(step.op) : label_);
    head.Set("from", from_);
    text = head.Text() + "\n";
  }
  JournalLine rec;
  rec.Set("type", "step");
  rec.Set("run", run_);
  rec.SetInt("seq", seq_ + 1);
  rec.SetInt("time", Now());
  rec.Set("op", OpName(step.op));
  rec.Set("path", step.path);
  rec.Set("newPath", step.newPath);
  rec.Set("target", step.target);
  rec.Set("kept", step.kept);
  PutFile(rec, "item", step.item);
  if (!step.kept.empty()) PutFile(rec, "kept", step.keptFile);
  if (step.op != Step::Delete) {
    // What stands under the new name now: the link, shortcut or copy this step made.
    if (auto st = platform::LStat(step.newPath)) {
      rec.SetInt("madeDev", static_cast<int64_t>(st->st_dev));
      rec.SetInt("madeIno", static_cast<int64_t>(st->st_ino));
    }
  }
  rec.SetBool("trashed", step.trashed);
  if (step.trash.found()) {
    rec.Set("trashFile", step.trash.file);
    rec.Set("trashInfo", step.trash.info);
    rec.SetInt("trashDev", static_cast<int64_t>(step.trash.id.dev));
    rec.SetInt("trashIno", static_cast<int64_t>(step.trash.id.ino));
  }
  if (!step.backupLeft.empty()) rec.Set("backupLeft", step.backupLeft);
  if (step.op == Step::Clone) rec.SetInt("bytes", step.bytes);
  text += rec.Text() + "\n";
  // Header and step go in one write: a run header is never written without its first step.
  if (int err = Write(text, error)) return err;
  headerWritten_ = true;
  ++seq_;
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
  const std::string dir = Folder(path_);
  if (int err = MakeDirs(dir)) return fail(err, "cannot create the folder of");
  const bool existed = ::access(path_.c_str(), F_OK) == 0;
  platform::UniqueFd fd(::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail(errno, "cannot open");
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
  if (static_cast<size_t>(n) != text.size()) return fail(ENOSPC, "cannot write all of a record to");
  if (::fsync(fd.get()) != 0) return fail(errno, "cannot flush");
  if (int err = fd.close()) return fail(err, "cannot close");
  if (!existed) {
    // The new file's name must be on disk too.
    platform::UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() < 0 || ::fsync(d.get()) != 0) return fail(errno, "cannot flush the folder of");
  }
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
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      c.err = errno;
      return c;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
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
