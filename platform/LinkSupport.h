#pragma once
// Whether a volume can hold hard and symbolic links, known before an action touches a file:
// from the file system's type where the type settles it, else from a probe in a temporary
// name, made once per mount. FUSE volumes (exFAT, FAT, NTFS through ntfs-3g) and network
// shares (NFS, SMB) all report one type each, whatever lies behind them.

#include <string>

namespace tspot::platform {

struct LinkSupport {
  bool hard = true;
  bool symbolic = true;
  // True when a probe made the answer (the type alone did not settle it).
  bool probed = false;
};

// What the volume holding the folder `folder` can hold. Types known to lack links (FAT family,
// exFAT, ISO 9660, UDF) answer no; local types known to hold them answer yes; any other type
// (FUSE, NFS, SMB, ...) is probed: a file made with a temporary name in `folder` gets a hard
// link and a symbolic link, and all three are removed at once. The answer is remembered for
// the mount (its id) while the process runs. Where the probe cannot make its file (a folder
// not writable, a read-only volume), the answer is yes: the action's own calls then report.
LinkSupport LinksOn(const std::string& folder);

// The answer the statfs type `fsType` alone gives; `needsProbe` is set when the type does not
// settle it (the answer is then yes until a probe says otherwise).
LinkSupport LinksOfType(long fsType, bool& needsProbe);

}  // namespace tspot::platform
