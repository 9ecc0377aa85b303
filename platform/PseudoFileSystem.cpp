/*
 * Recognises kernel-provided file systems by exact match, either on the statfs type number or on
 * the mount table's type name.
 */
#include "platform/PseudoFileSystem.h"

namespace tspot::platform {

bool IsPseudoFileSystemType(long fsType) {
  // The mask drops the upper half of a sign-extended value: with a 64-bit long, 0xffffffff958458f6
  // becomes 0x958458f6 and matches its case.
  switch (static_cast<unsigned long>(fsType) & 0xFFFFFFFFul) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x73636673:  // securityfs
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x62656570:  // configfs
    case 0x6165676c:  // pstore
    case 0xcafe4a11:  // bpf
    case 0x65735543:  // fusectl
    case 0x19800202:  // mqueue
    case 0x958458f6:  // hugetlbfs
    case 0xde5e81e4:  // efivarfs
    case 0x42494e4d:  // binfmt_misc
    case 0x0187:      // autofs
    case 0x6e736673:  // nsfs
    case 0xf97cff8c:  // selinuxfs
    case 0x43415d53:  // smackfs
    case 0x67596969:  // rpc_pipefs
      return true;
    default:
      return false;
  }
}

bool IsPseudoFileSystemName(std::string_view name) {
  // Whole names are compared, case included, so "fuse" does not match "fusectl" and an ordinary
  // FUSE mount is not taken for a pseudo one.
  for (std::string_view n :
       {"proc",       "sysfs",     "devtmpfs",  "devpts",    "cgroup",      "cgroup2",
        "securityfs", "debugfs",   "tracefs",   "configfs",  "pstore",      "bpf",
        "fusectl",    "mqueue",    "hugetlbfs", "efivarfs",  "binfmt_misc", "autofs",
        "nsfs",       "selinuxfs", "smackfs",   "rpc_pipefs"})
    if (name == n) return true;
  return false;
}

}  // namespace tspot::platform
