#pragma once
// The built tspot run as a separate process on small trees: standard input from /dev/null,
// standard output and error into files, LC_ALL=C, and a contents cache and a journal of its
// own (XDG_CACHE_HOME and XDG_STATE_HOME in a temporary folder), so that a run neither reads
// nor changes the user's.

#include <string>
#include <vector>

namespace tspot::test {

struct TspotRun {
  int status = -1;  // the exit status; -1 when it could not be started or did not exit
  std::string out, err;
};

// Whether the test build knows where tspot is (TSPOT_BIN); without it every run fails.
bool TspotBuilt();
TspotRun RunTspot(const std::vector<std::string>& args);

}  // namespace tspot::test
