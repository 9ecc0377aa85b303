#pragma once
// Ctrl+C (SIGINT) and SIGTERM while the console searches or runs a batch: caught, so that the
// search is cancelled through its observer like the window's Cancel (the digests of the files
// read whole so far are written to the contents cache, and the next search of the same
// folders reads only what was left), and a batch stops between two steps, never inside one.
// The process then ends with 128 + the signal's number (130, 143).
//
// Only the first signal is caught: the handler is reset by it, so that a second Ctrl+C ends a
// process that does not stop soon enough (a read held up by a stalled network mount) at
// once, as without the catch. Interrupted system calls are restarted: no read of a file fails
// because of the signal.

namespace tspot::cli {

class InterruptCatch {
 public:
  // Catches SIGINT and SIGTERM from now on; forgets a signal caught before.
  InterruptCatch();
  // Puts back what SIGINT and SIGTERM did before.
  ~InterruptCatch();
  InterruptCatch(const InterruptCatch&) = delete;
  InterruptCatch& operator=(const InterruptCatch&) = delete;

  // The signal caught while a catch was in place (and not forgotten since), else 0. Any
  // thread may ask.
  static int Caught();
  // The exit status for a caught signal: 128 + its number.
  static int ExitStatus(int signal) { return 128 + signal; }
};

}  // namespace tspot::cli
