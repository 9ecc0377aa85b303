#pragma once
// Starting the window "Twinspot" from main().

namespace tspot::ui {

// Creates the application and the main window, runs it until the window closes, and saves
// the settings. Arguments other than the program name are root directories to search at once.
int RunWindow(int argc, char** argv);

}  // namespace tspot::ui
