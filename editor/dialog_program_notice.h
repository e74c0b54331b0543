#pragma once
// A file dialog that could not be shown (no dialog program on this machine) is told in the
// window, naming the program to install, instead of looking like a cancel.

#include <string>

namespace velmo {

struct AppState;

// The notice's text: which program to install, and how on the common Linux systems.
std::string MissingDialogProgramText();

// Once per frame, after the actions that ask for files: shows the notice when any of their
// dialogs could not be shown since the last frame.
void TellMissingDialogProgram(AppState& app);

}  // namespace velmo
