// tspot: the window "Twinspot", or the console report with --list.
#include "ui/WindowMain.h"

int main(int argc, char** argv) {
  return tspot::ui::RunWindow(argc, argv);
}
