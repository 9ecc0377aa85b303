#pragma once
// Extended attributes of an open file, copied to another: user attributes, access control
// lists (system.posix_acl_*), and the security and trusted namespaces where the process may
// set them, as `cp -a` keeps them.

namespace tspot::platform {

// Copies every extended attribute of `from` to `to`. Returns 0, or the errno value of the first
// attribute that could not be read or set. Attributes only a privileged process may set
// (trusted.*, security.*) are passed over when setting them is not permitted; an attribute the
// destination's file system cannot hold (ENOTSUP) fails the copy, so that nothing is dropped
// without a word. A source without attributes, or on a file system without them, gives 0.
int CopyXattrs(int from, int to);

}  // namespace tspot::platform
