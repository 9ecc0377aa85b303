/*
 * Opens GIO with dlopen on the first call to Gio() and fills a table of function pointers by
 * symbol name; success or failure is kept for the process, so a failed load is not tried again.
 */
#include "platform/GioLoader.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace tspot::platform {

namespace {

struct Loaded {
  GioCalls calls{};
  bool ok = false;
  std::string why;
};

// F is deduced from the table field, so `name` must be the function that field declares.
template <typename F>
bool Resolve(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  return fn != nullptr;
}

Loaded Load() {
  Loaded l;
  // Never unloaded: GIO registers types and threads that must outlive any caller.
  void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = ::dlerror();
    l.why = e ? e : "libgio-2.0.so.0 cannot be loaded";
    return l;
  }
  GioCalls& c = l.calls;
  // Stops at the first missing symbol, leaving later fields null; Gio() then returns null rather
  // than a partly filled table.
  l.ok = Resolve(lib, "g_file_new_for_path", c.file_new_for_path) &&
         Resolve(lib, "g_file_trash", c.file_trash) &&
         Resolve(lib, "g_object_unref", c.object_unref) &&
         Resolve(lib, "g_io_error_quark", c.io_error_quark) &&
         Resolve(lib, "g_unix_mount_at", c.unix_mount_at) &&
         Resolve(lib, "g_unix_mount_free", c.unix_mount_free) &&
         Resolve(lib, "g_unix_mount_is_system_internal", c.unix_mount_is_system_internal);
  if (!l.ok) l.why = "libgio-2.0.so.0 lacks a call the trash needs";
  return l;
}

}  // namespace

const GioCalls* Gio(const char** why) {
  static const Loaded loaded = Load();  // initialised once, thread-safe
  // The text belongs to the static, so callers must not free it; on success `*why` is left
  // untouched.
  if (!loaded.ok && why) *why = loaded.why.c_str();
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace tspot::platform
