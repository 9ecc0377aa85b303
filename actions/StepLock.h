#pragma once
// Holds the files one step of an action has proven, against the steps of our other processes
// (two batches, a window and a batch, two windows), from before the proof until the change and
// its report are done: an exclusive flock on the file whose contents count for the item and
// for the kept file. Every step of ours that removes, replaces or relies on a file takes this
// lock first and proves afterwards, so a step never acts on what another of our processes is
// changing, and each proof sees the disk as the other process left it.
//
// The locks are advisory: programs that do not take them (a shell, a file manager) are not
// held back. A volume that takes no locks (some network file systems) leaves the step
// unlocked; a file that cannot be opened (gone, not readable by this user) is not held, and
// the proof that follows finds what became of it.
//
// flock belongs to an open file: two StepLocks on one file in the same process exclude each
// other too, so an action holds one StepLock at a time and never across a message box.

#include <vector>

#include "engine/FileRecord.h"

namespace tspot::actions {

class StepLock {
 public:
  // Locks the files of `a` and `b` (either may be null; one file reached through both is
  // locked once), waiting for any other holder. Files are locked in (st_dev, st_ino) order, so
  // two processes locking the same two files in opposite roles cannot deadlock.
  StepLock(const engine::FileRecord* a, const engine::FileRecord* b);
  // Lets go of the files.
  ~StepLock();
  StepLock(const StepLock&) = delete;
  StepLock& operator=(const StepLock&) = delete;

 private:
  std::vector<int> fds_;
};

}  // namespace tspot::actions
