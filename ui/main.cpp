// tspot: the window "Twinspot", or the console report with --list.
#include "cli/ConsoleReport.h"
#include "ui/WindowMain.h"

int main(int argc, char** argv) {
  // The console report runs before, and without, any Qt object.
  if (tspot::cli::WantsConsoleReport(argc, argv)) return tspot::cli::RunConsoleReport(argc, argv);
  return tspot::ui::RunWindow(argc, argv);
}
