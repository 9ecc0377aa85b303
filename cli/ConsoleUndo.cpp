/*
 * Undoes the latest run in the action journal, or prints the journal as text or as JSON. Both jobs
 * load the journal through the same helper and end with status 1 when it cannot be read. An undo
 * turns the loaded records into a plan, needs a dry run, a yes option or a typed answer to go on,
 * and then reports each file through a callback while the plan runs. Lines about single files go
 * to `io.out`, warnings and the closing count to `io.err`.
 */
#include "cli/ConsoleUndo.h"

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <utility>

#include "actions/DryRun.h"
#include "actions/Journal.h"
#include "actions/Undo.h"
#include "cli/TerminalText.h"

namespace tspot::cli {

using actions::Journal;

namespace {

// Reads the journal, naming each damaged line on `err`; false (said on `err`) when the
// journal cannot be read at all.
bool Load(Journal::Contents& c, std::FILE* err) {
  const std::string path = Journal::DefaultPath();
  if (path.empty()) {
    std::fprintf(err, "tspot: %s\n", Journal::NoPlaceText());
    return false;
  }
  c = Journal::Read(path);
  // Damaged lines only give warnings; the load fails on `c.err` alone, so the records that could
  // be read stay usable.
  for (const auto& w : c.warnings) std::fprintf(err, "tspot: warning: %s\n", w.c_str());
  if (c.err != 0) {
    std::fprintf(err, "tspot: cannot read the journal %s: %s\n", path.c_str(),
                 std::strerror(c.err));
    return false;
  }
  return true;
}

// The test is made for the stream written to: a terminal gets the name through TerminalText, a
// pipe or a file gets its bytes unchanged.
std::string Shown(std::FILE* f, const std::string& name) {
  return ::isatty(::fileno(f)) == 1 ? TerminalText(name) : name;
}

// Nanoseconds since the epoch as local time, cut to whole seconds: 2500000000 gives second 2. The
// text stays empty when the time cannot be converted.
std::string When(int64_t ns) {
  char text[64] = "";
  const time_t secs = static_cast<time_t>(ns / 1000000000);
  struct tm local;
  if (localtime_r(&secs, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

int RunConsoleUndo(bool dryRun, bool yes, const BatchStreams& io) {
  Journal::Contents contents;
  if (!Load(contents, io.err)) return 1;
  const auto plan = actions::LastRun(contents);
  if (!plan) {
    std::fprintf(io.err, "tspot: the journal holds nothing to undo\n");
    return 0;
  }
  const std::string question = actions::UndoQuestion(*plan);
  // A dry run is tested first, so it wins over `yes` and never asks. With `yes` alone the question
  // is not printed here.
  if (dryRun) {
    std::fprintf(io.err, "%s\n", question.c_str());
  } else if (!yes) {
    if (!io.interactive) {
      std::fprintf(io.err,
                   "tspot: %s\ntspot: refused: there is no terminal to ask on; give --yes to "
                   "undo, or --dry-run to see what it would do\n",
                   question.c_str());
      return 2;
    }
    if (!AskYes(io, question)) {
      std::fprintf(io.err, "tspot: nothing changed\n");
      return 1;
    }
  }
  Journal journal(Journal::DefaultPath(), "console");
  // A dry run differs in two places that must agree: it gets the dry-run operations, and a null
  // journal so that nothing is recorded.
  const actions::Ops ops = dryRun ? actions::DryRunOps() : actions::SystemOps();
  const actions::UndoResult r =
      actions::RunUndo(*plan, dryRun ? nullptr : &journal, ops, [&](const actions::UndoOutcome& o) {
        const std::string name = Shown(io.out, o.path);
        if (o.done)
          std::fprintf(io.out, "%s: %s%s%s\n", dryRun ? "would restore" : "restored", name.c_str(),
                       o.text.empty() ? "" : ": ", o.text.c_str());
        else
          std::fprintf(io.out, "%s: %s: %s\n", o.forGood ? "left for good" : "left", name.c_str(),
                       o.text.c_str());
        // Flushed for each file, so that a piped reader sees the outcome before the undo goes on.
        std::fflush(io.out);
      });
  std::fprintf(io.err,
               "tspot: %d file%s %s, %d left alone (a later --undo tries them again), %d left for "
               "good, %d cannot come back%s\n",
               r.done, r.done == 1 ? "" : "s", dryRun ? "would be restored" : "restored", r.left,
               r.gone, r.cannot, dryRun ? " (dry run: nothing was touched)" : "");
  // Tested before the counts: an undo that could not be recorded ends with 1 even when every file
  // was restored.
  if (!r.journalError.empty()) {
    std::fprintf(io.err, "tspot: the journal could not record the undo: %s\n",
                 r.journalError.c_str());
    return 1;
  }
  // Files that cannot come back do not count as a failure: left 0, gone 0, cannot 3 gives 0, while
  // left 1 gives 1.
  return r.left + r.gone > 0 ? 1 : 0;
}

int PrintJournal(bool json, std::FILE* out, std::FILE* err) {
  Journal::Contents c;
  if (!Load(c, err)) return 1;
  if (json) {
    std::fputs("[", out);
    // The comma goes before every record but the first, and an empty journal prints "[]".
    for (size_t i = 0; i < c.records.size(); ++i)
      std::fprintf(out, "%s\n  %s", i ? "," : "", c.records[i].Text().c_str());
    std::fputs(c.records.empty() ? "]\n" : "\n]\n", out);
    return 0;
  }
  // Steps whose outcome is recorded; an intent without one is shown.
  std::set<std::pair<std::string, int64_t>> outcomes;
  // Collected in a pass of its own, because an outcome may stand after its intent. The key holds
  // the run too, so that equal `seq` values of two runs are not mixed up.
  for (const auto& rec : c.records)
    if (rec.Str("type") == "step" || rec.Str("type") == "abandoned")
      outcomes.insert({rec.Str("run"), rec.Int("seq")});
  for (const auto& rec : c.records) {
    const std::string type = rec.Str("type");
    if (type == "intent" && !outcomes.count({rec.Str("run"), rec.Int("seq")})) {
      std::fprintf(out, "  begun, no outcome recorded: %s: %s\n", rec.Str("op").c_str(),
                   Shown(out, rec.Str("path")).c_str());
    } else if (type == "run") {
      std::fprintf(out, "run %s  %s  %s: %s\n", rec.Str("run").c_str(),
                   When(rec.Int("time")).c_str(), rec.Str("from").c_str(),
                   rec.Str("action").c_str());
    } else if (type == "step") {
      std::string line = "  " + rec.Str("op") + ": " + Shown(out, rec.Str("path"));
      if (!rec.Str("kept").empty()) line += " (kept " + Shown(out, rec.Str("kept")) + ")";
      if (rec.Str("newPath") != rec.Str("path"))
        line += " (now " + Shown(out, rec.Str("newPath")) + ")";
      // For a delete, `trashed` decides first and an empty `trashFile` means only that the place
      // is unknown. For other operations a `trashFile` names the data that was replaced.
      if (rec.Str("op") == "delete")
        line += !rec.Bool("trashed") ? " (deleted for good)"
                : rec.Str("trashFile").empty()
                    ? " (to the trash, place unknown)"
                    : " (trash: " + Shown(out, rec.Str("trashFile")) + ")";
      else if (!rec.Str("trashFile").empty())
        line += " (its old data in the trash: " + Shown(out, rec.Str("trashFile")) + ")";
      if (!rec.Str("backupLeft").empty())
        line += " (its backup stays at " + Shown(out, rec.Str("backupLeft")) + ")";
      std::fprintf(out, "%s\n", line.c_str());
    } else if (type == "undo") {
      std::fprintf(out, "  undo %s: %s%s%s\n", rec.Str("result").c_str(),
                   Shown(out, rec.Str("path")).c_str(), rec.Str("note").empty() ? "" : ": ",
                   rec.Str("note").c_str());
    } else if (type == "undone") {
      std::fprintf(out, "run %s undone %s\n", rec.Str("run").c_str(),
                   When(rec.Int("time")).c_str());
    }
  }
  return 0;
}

}  // namespace tspot::cli
