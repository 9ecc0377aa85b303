#include "cli/ConsoleFrom.h"

#include <cstdio>

#include "actions/ResultLists.h"
#include "cli/ReportReader.h"
#include "engine/CompareOptions.h"
#include "engine/Reclaimable.h"

namespace tspot::cli {

engine::KeepPolicy KeepForSavedResult(const engine::KeepPolicy& saved, const FromRequest& request) {
  engine::KeepPolicy keep;
  keep.keepFolders = request.keepFoldersGiven ? request.keep.keepFolders : saved.keepFolders;
  keep.rule = request.keepRuleGiven ? request.keep.rule : saved.rule;
  return keep;
}

int RunBatchFromSavedResult(const FromRequest& request, const BatchStreams& io) {
  OpenedReport report;
  if (std::string err = ReadReportFile(request.file, report); !err.empty()) {
    std::fprintf(io.err, "tspot: cannot act on the saved result %s\n", err.c_str());
    return 2;
  }
  engine::SearchResult& eng = report.result;
  // A keep folder that cannot be found would protect nothing: the run stops before it starts,
  // also for one saved with the result (the folder may have moved since).
  eng.Keep = KeepForSavedResult(report.options.Keep, request);
  if (std::string err = eng.Keep.Resolve(); !err.empty()) {
    std::fprintf(io.err, "tspot: %s%s\n", err.c_str(),
                 request.keepFoldersGiven
                     ? ""
                     : " (a keep folder saved with the result; --keep names the keep folders "
                       "of this run instead)");
    return 2;
  }
  eng.ReclaimableBytes = engine::Reclaimable(eng);
  if (report.earlier)
    std::fprintf(io.err,
                 "tspot: note: %s was saved by an earlier version of tspot, which did not record "
                 "the files' identities and times: each file is taken as it is now and compared "
                 "in full with the kept file before it is changed\n",
                 request.file.c_str());
  if (eng.GroupStart.empty()) {
    std::fprintf(io.err, "tspot: %s holds no group of equal files: nothing to do\n",
                 request.file.c_str());
    return 0;
  }
  // Each group is listed again from the files as they are now, with the saved search's "Same
  // name" and "Compare first"; the proof of each step compares in full whatever the listing
  // compared.
  actions::ResultLists lists(eng);
  lists.compare = engine::ReadCompareOptions(report.options);
  lists.ShowGroups();
  BatchRequest batch = request.batch;
  batch.passOverChanged = true;
  return RunConsoleBatch(eng, lists, batch, io);
}

}  // namespace tspot::cli
