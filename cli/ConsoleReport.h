#pragma once
// The console report: `tspot --list [options] ROOT...` searches like the window and prints
// the groups of equal files on standard output. No Qt object is ever created for it.

namespace tspot::cli {

// True when the command line asks for the console (any of --list, -h, --help, --version
// before a "--"); otherwise main() opens the window.
bool WantsConsoleReport(int argc, char** argv);

// Runs the report; returns the process exit status: 0 done (also when a root was missing and
// only warned about), 1 a batch step failed or was refused, 2 bad usage, 3 done but some
// folder or file could not be read (each named on standard error).
int RunConsoleReport(int argc, char** argv);

}  // namespace tspot::cli
