#pragma once
// File systems whose files are not stored data (the kernel's views of processes, devices and
// settings): their sizes lie (/proc/cpuinfo has size 0) and some are endless, so a search
// never descends into them unless the user names one as a root.

#include <string_view>

namespace tspot::platform {

// By statfs() f_type: proc, sysfs, devpts, cgroup/cgroup2, securityfs, debugfs, tracefs,
// configfs, pstore, bpf, fusectl, mqueue, hugetlbfs, efivarfs, binfmt_misc, autofs, nsfs,
// selinuxfs, smackfs, rpc_pipefs.
bool IsPseudoFileSystemType(long fsType);

// By the type name of the mount table, for those that share f_type with a real file system:
// devtmpfs reports tmpfs's. Also knows every name of the list above.
bool IsPseudoFileSystemName(std::string_view name);

}  // namespace tspot::platform
