#pragma once
// GIO, loaded the first time the trash is used. The console report and the search never need
// it, and linking it would map GIO, GObject, libmount, libblkid, libselinux and more into every
// run of `tspot --list`. The table holds the few calls the trash makes.

#include <gio/gio.h>
#include <gio/gunixmounts.h>

namespace tspot::platform {

struct GioCalls {
  GFile* (*file_new_for_path)(const char*);
  gboolean (*file_trash)(GFile*, GCancellable*, GError**);
  void (*object_unref)(gpointer);
  GQuark (*io_error_quark)();
  GUnixMountEntry* (*unix_mount_at)(const char*, guint64*);
  void (*unix_mount_free)(GUnixMountEntry*);
  gboolean (*unix_mount_is_system_internal)(GUnixMountEntry*);
};

// The calls, loaded once for the process (thread-safe); null when GIO cannot be loaded, with
// the loader's reason in `*why` when given.
const GioCalls* Gio(const char** why = nullptr);

}  // namespace tspot::platform
