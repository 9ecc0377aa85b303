#pragma once
// A name for a file system that belongs to the file system itself, not to where or when it was
// mounted. Device numbers (st_dev) are handed out at mount time: a disk plugged in another
// order, or a Btrfs subvolume mounted after another, gets a different one after the next boot,
// and one loop device carries one image after another under the same number. Anything kept
// from one run to the next (the contents cache, the action journal) names the file system by
// this instead, and keeps nothing for a file system that has no such name.

#include <sys/types.h>

#include <string>

namespace tspot::platform {

// The identity of the file system that holds `path`, whose files have st_dev `dev`:
//  - "uuid:<UUID>" for ext2/3/4 and XFS: the UUID written in the file system, from the
//    kernel (FS_IOC_GETFSUUID, Linux 6.5 and later) or else from /dev/disk/by-uuid;
//  - else, for ext2/3/4, "ext-fsid:<f_fsid>": statfs() folds the same UUID into 64 bits;
//  - "btrfs:<UUID>:<subvolume id>" for Btrfs: each subvolume numbers its inodes from the
//    same start, so the file system's UUID alone would mix them up.
// Empty when the file system has no identity known to be stable: squashfs, overlay, FUSE,
// network file systems, tmpfs, the FAT family (a serial number that copies share), the
// kernel's pseudo file systems, anything else; and when `path` cannot be looked at (or lies on
// another device than `dev`). Empty means: keep nothing of its files from one run to the
// next.
std::string FileSystemIdentity(const std::string& path, dev_t dev);
// The same; `settled` is set when the answer holds for every file of `dev` (the file system
// was looked at), and cleared when `path` could not be looked at (another file of `dev` may
// give an identity).
std::string FileSystemIdentity(const std::string& path, dev_t dev, bool& settled);

}  // namespace tspot::platform
