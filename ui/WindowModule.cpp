// The entry point of the window module: `tspot` loads this shared object only when it opens
// the window, so that the console report never maps the Qt libraries.
#include "ui/WindowMain.h"

extern "C" __attribute__((visibility("default"))) int tspot_run_window(int argc, char** argv) {
  return tspot::ui::RunWindow(argc, argv);
}
