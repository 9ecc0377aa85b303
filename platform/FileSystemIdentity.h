#pragma once
// A name for a file system that outlives the device number the kernel gives it. Device numbers
// (st_dev) are handed out at mount time: a disk plugged in another order, or a Btrfs
// subvolume mounted after another, gets a different one after the next boot. Anything kept
// from one run to the next (the contents cache) names the file system by this instead.

#include <sys/types.h>

#include <string>

namespace tspot::platform {

// The identity of the file system that holds `path`, whose files have st_dev `dev`:
//  - "uuid:<UUID>" when the file system lives on a block device listed in /dev/disk/by-uuid
//    (ext4, XFS, FAT, ...: the UUID is written in the file system itself);
//  - else "fsid:<type>:<f_fsid>" from statfs() when the kernel gives a non-zero f_fsid (Btrfs
//    derives it from the file system's UUID and the subvolume, tmpfs from a UUID made at
//    mount time, so a new tmpfs never matches an old one);
//  - else "dev:<major>:<minor>", the device number itself.
// Empty when `path` cannot be looked at (statfs fails), and for the kernel's pseudo file
// systems (IsPseudoFileSystemType): their files are no stored data, and their contents change
// without their times moving.
std::string FileSystemIdentity(const std::string& path, dev_t dev);

}  // namespace tspot::platform
