#pragma once
// A table of file calls that changes nothing: it keeps the names it pretends to have created
// and removed on top of what is really on disk, so that a dry run meets the same refusals a
// real run would (a taken name, a vanished file, a link across file systems).

#include "actions/Ops.h"

namespace tspot::actions {

// A fresh pretend table; each call of DryRunOps has its own view of the disk.
Ops DryRunOps();

}  // namespace tspot::actions
