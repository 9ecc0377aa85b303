/*
 * Applies one file operation to the groups of a result from the console, and turns the outcome
 * into printed lines and an exit status. RunConsoleBatch flushes the report, asks through AskYes
 * unless --yes or a dry run makes that needless, then hands a PrintingHost to actions::RunBatch.
 * During the run the host prints finished steps in ItemDone and message boxes in onMessage, and
 * both turn a caught signal into StopRequested. Afterwards the steps and failures gathered in the
 * host are counted for the summary and the status.
 */
#include "cli/ConsoleBatch.h"

#include <unistd.h>

#include <cctype>
#include <csignal>
#include <memory>
#include <string>

#include "actions/ErrorBox.h"
#include "actions/Journal.h"
#include "actions/ListActionHost.h"
#include "actions/Proof.h"
#include "cli/InterruptCatch.h"
#include "cli/TerminalText.h"

namespace tspot::cli {

using actions::Answer;
using actions::BatchMode;
using actions::Buttons;
using actions::Step;

// The match is exact and case counts: "Delete" gives None, which the --batch option refuses and
// RunConsoleBatch takes as nothing to do.
BatchMode ParseBatchMode(const std::string& text) {
  if (text == "delete") return BatchMode::Delete;
  if (text == "shortcut") return BatchMode::Shortcut;
  if (text == "symlink") return BatchMode::SymLink;
  if (text == "hardlink") return BatchMode::HardLink;
  if (text == "copy") return BatchMode::Copy;
  if (text == "clone") return BatchMode::Clone;
  return BatchMode::None;
}

namespace {

// One line per file: what was done (or would be), and the name a file took when it changed.
std::string Describe(const Step& s) {
  std::string line;
  // A case that breaks can change the file's name or leave a backup, so it goes on to the suffixes
  // below; a case that returns has its whole line already.
  switch (s.op) {
    case Step::Delete:
      return "delete: " + s.path;
    case Step::HardLink:
      line = "hard link: " + s.path + " -> " + s.target;
      break;
    case Step::SymLink:
      line = "symbolic link: " + s.path + " -> " + s.target;
      break;
    case Step::Shortcut:
      line = "shortcut: " + s.path + " -> " + s.target;
      break;
    case Step::Copy:
      line = "copy: " + s.path + " <- " + s.target;
      break;
    case Step::Clone:
      return "clone: " + s.path + " -> " + s.target + " (" + std::to_string(s.bytes) +
             " bytes shared)";
    case Step::Move:
      return "move: " + s.path + " -> " + s.newPath;
    case Step::CopyInto:
      return "copy into: " + s.path + " -> " + s.newPath;
  }
  // An operation that keeps the name must leave newPath equal to path, not empty, or the line
  // would end in "(now )". A shortcut that turns /d/a into /d/a.desktop with /d/b as target reads
  // "shortcut: /d/a -> /d/b (now /d/a.desktop)".
  if (s.newPath != s.path) line += " (now " + s.newPath + ")";
  if (!s.backupLeft.empty()) line += " (its backup stays at " + s.backupLeft + ")";
  return line;
}

// A message box's text on one line: "text: system text", names separated by blanks.
std::string OneLine(const std::string& text) {
  // A double line break becomes ": " and a single one a blank: "Cannot delete\n/d/a\n\nNo space"
  // gives "Cannot delete /d/a: No space".
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      line += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\n') {
      line += ": ";
      // Steps over the second break of the pair, which would otherwise add a blank of its own.
      ++i;
    } else {
      line += ' ';
    }
  }
  return line;
}

// The window's action host on the console: each changed file is printed as it is done, and
// every message box is printed with its caption; error boxes count as failed steps.
class PrintingHost : public actions::ListActionHost {
 public:
  // `io` is kept by reference and onMessage captures `this`, so the streams must outlive the host,
  // and the host must not be copied or moved once built.
  PrintingHost(engine::SearchResult& eng, actions::ResultLists& list, const BatchStreams& io,
               bool dryRun)
      : ListActionHost(eng, list), io_(io), dryRun_(dryRun) {
    onMessage = [this](const std::string& caption, const std::string& text, Buttons buttons) {
      // Checked here as well as in ItemDone, so that a batch whose steps bring up only messages
      // can be stopped too.
      if (InterruptCatch::Caught() != 0) StopRequested = true;
      // A failure is recognised by its caption alone: a box under another caption is printed but
      // does not count towards exit status 1.
      const bool error = caption == actions::kErrorCaption;
      if (error) ++failures;
      if (dryRun_ && error) {
        // A dry run's list of steps names each step that would fail or be refused.
        std::fprintf(io_.out, "would fail: %s\n", OneLine(text).c_str());
        std::fflush(io_.out);
      } else {
        std::fprintf(io_.err, "%s:\n%s\n", caption.c_str(), text.c_str());
      }
      // Nobody answers in the middle of a batch: a question is declined.
      return buttons == Buttons::Ok
                 ? Answer::Ok
                 : (buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No);
    };
  }
  void ItemDone(const Step& step) override {
    // The base class gets the step with its exact names; the quoting for a terminal is done
    // further down on a copy.
    ListActionHost::ItemDone(step);
    // Ctrl+C or SIGTERM: the batch stops once this step is reported.
    if (InterruptCatch::Caught() != 0) StopRequested = true;
    // On a terminal the names are shown as the report shows them there.
    Step shown = step;
    // Into a pipe or a file the names go out byte for byte, so that a program reading the lines
    // gets the real paths.
    if (::isatty(::fileno(io_.out)) == 1)
      for (std::string* name : {&shown.path, &shown.newPath, &shown.target, &shown.backupLeft})
        if (!name->empty()) *name = TerminalText(*name);
    // These three outcomes leave the file as it is, so they read the same in a dry run and carry
    // no "would".
    if (shown.alreadyShared)
      std::fprintf(io_.out, "already shared: %s -> %s\n", shown.path.c_str(), shown.target.c_str());
    else if (shown.nothingToGain)
      std::fprintf(io_.out, "nothing to share: %s -> %s\n", shown.path.c_str(),
                   shown.target.c_str());
    else if (shown.alreadyLinked)
      std::fprintf(io_.out, "already linked: %s -> %s\n", shown.path.c_str(), shown.target.c_str());
    else
      std::fprintf(io_.out, "%s%s\n", dryRun_ ? "would " : "", Describe(shown).c_str());
    // A stream into a pipe or file is usually fully buffered; flushing after each step lets a
    // reader follow the batch as it goes.
    std::fflush(io_.out);
  }
  int failures = 0;

 private:
  const BatchStreams& io_;
  bool dryRun_;
};

}  // namespace

bool AskYes(const BatchStreams& io, const std::string& question) {
  std::fprintf(io.err, "%s [y/N] ", question.c_str());
  std::fflush(io.err);
  std::string answer;
  // `c` is an int so that EOF stays distinct from every byte. End of input ends the answer like a
  // line break does, and an empty answer is a no.
  for (int c; (c = std::fgetc(io.in)) != EOF && c != '\n';) answer += static_cast<char>(c);
  // std::tolower is undefined for negative values, which a plain char above 127 can be, hence the
  // cast to unsigned char.
  for (char& ch : answer) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r')) answer.pop_back();
  return answer == "y" || answer == "yes";
}

int RunConsoleBatch(engine::SearchResult& eng, actions::ResultLists& lists,
                    const BatchRequest& request, const BatchStreams& io) {
  if (request.mode == BatchMode::None) return 0;
  // The report comes first on the screen, before any question.
  std::fflush(stdout);
  std::fflush(io.out);
  const std::string question = actions::BatchQuestion(
      request.mode, eng.PartialLimit, eng.DigestGroupCount > 0, eng.FromSavedResult);
  if (!request.yes && !request.dryRun) {
    if (!io.interactive) {
      std::fprintf(io.err,
                   "tspot: %s\ntspot: refused: there is no terminal to ask on; give --yes to "
                   "run the batch, or --dry-run to see what it would do\n",
                   question.c_str());
      return 2;
    }
    if (!AskYes(io, question)) {
      std::fprintf(io.err, "tspot: nothing changed\n");
      return 1;
    }
  }

  // At most one note is printed, the saved result taking precedence over a partial comparison and
  // that over digests. Only a dry run needs them here, as it skips the question.
  if (request.dryRun && eng.FromSavedResult && request.mode != BatchMode::Copy)
    std::fprintf(io.out,
                 "note: the groups come from a saved result; each file is compared in full with "
                 "the kept file before it is changed\n");
  else if (request.dryRun && eng.PartialLimit >= 0 && request.mode != BatchMode::Copy)
    std::fprintf(io.out,
                 "note: the groups were compared over%s only; each file is compared in full "
                 "with the kept file before it is changed\n",
                 actions::ComparedPart(eng.PartialLimit).c_str());
  else if (request.dryRun && eng.DigestGroupCount > 0 && request.mode != BatchMode::Copy)
    std::fprintf(io.out,
                 "note: %d %s matched by digests kept from an earlier search; each file is "
                 "compared in full with the kept file before it is changed\n",
                 eng.DigestGroupCount, eng.DigestGroupCount == 1 ? "group was" : "groups were");
  // Up to here no journal is set up and no step is run, so a batch that is refused or declined
  // returns before either.
  PrintingHost ah(eng, lists, io, request.dryRun);
  ah.recycle = request.trash;
  ah.PassOverChanged = request.passOverChanged;
  // Every step of a real run goes to the journal, so that `tspot --undo` can take it back.
  if (!request.dryRun)
    ah.SetJournal(std::make_shared<actions::Journal>(actions::Journal::DefaultPath(), "console"));
  if (request.ops) ah.SetFileOps(*request.ops);
  actions::BatchResult r;
  int signal = 0;
  {
    // From here a signal stops the batch between two steps (the question before could be
    // left with Ctrl+C at once: nothing had changed).
    InterruptCatch interrupt;
    r = actions::RunBatch(ah, request.mode, request.dryRun);
    // Read while `interrupt` still exists; the exit status below is built from this copy.
    signal = InterruptCatch::Caught();
  }
  size_t n = 0, backups = 0, alreadyShared = 0, nothingToGain = 0;
  int64_t sharedBytes = 0;
  for (const Step& s : ah.steps) {
    backups += s.backupLeft.empty() ? 0 : 1;
    alreadyShared += s.alreadyShared ? 1 : 0;
    nothingToGain += s.nothingToGain ? 1 : 0;
    // Counts only steps that change a file: of five steps, two already shared and one with nothing
    // to gain, n is 2.
    n += s.alreadyShared || s.alreadyLinked || s.nothingToGain ? 0 : 1;
    sharedBytes += s.bytes;
  }
  std::fprintf(io.err, "tspot: %d group%s, %zu file%s %s%s\n", r.groups, r.groups == 1 ? "" : "s",
               n, n == 1 ? "" : "s", request.dryRun ? "would be changed" : "changed",
               request.dryRun ? " (dry run: nothing was touched)" : "");
  if (request.mode == BatchMode::Clone)
    std::fprintf(io.err, "tspot: %lld bytes %s shared (freed); %zu file%s already shared%s\n",
                 static_cast<long long>(sharedBytes), request.dryRun ? "would be" : "were",
                 alreadyShared, alreadyShared == 1 ? "" : "s",
                 alreadyShared == 1 ? " its data" : " their data");
  if (request.mode == BatchMode::Clone && nothingToGain > 0)
    std::fprintf(io.err,
                 "tspot: %zu file%s had nothing to share (data stored inline, or no data "
                 "blocks)\n",
                 nothingToGain, nothingToGain == 1 ? "" : "s");
  if (r.leftAlone > 0)
    std::fprintf(io.err,
                 "tspot: %d group%s left alone: %s files changed since the search (named above)\n",
                 r.leftAlone, r.leftAlone == 1 ? "" : "s", r.leftAlone == 1 ? "its" : "their");
  if (backups > 0)
    std::fprintf(io.err,
                 "tspot: %zu replaced file%s left a backup beside the replacement (named above)\n",
                 backups, backups == 1 ? "" : "s");
  // Tested before the failures, so a batch that had a failed step and was then interrupted returns
  // the signal's status, not 1.
  if (signal != 0) {
    std::fprintf(io.err,
                 "tspot: %s: the batch stopped after the step under way; later groups were not "
                 "touched\n",
                 signal == SIGINT ? "interrupted" : "terminated");
    return InterruptCatch::ExitStatus(signal);
  }
  if (ah.failures > 0 || r.stopped) {
    std::fprintf(io.err, "tspot: %s\n",
                 r.stopped ? "the batch stopped at a failure; later groups were not touched"
                 : request.passOverChanged
                     ? "some files were refused and left as they are (named "
                       "above); the others were acted on"
                     : "some files were passed over (see the messages above)");
    return 1;
  }
  return 0;
}

}  // namespace tspot::cli
