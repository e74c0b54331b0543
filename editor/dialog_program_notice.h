#pragma once
// A file dialog that could not be shown (no dialog program on this machine) is told in the
// window, naming the program to install, instead of looking like a cancel; so is a page or a
// folder that nothing could open.

#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace velmo {

struct AppState;

// The notice's text: which program to install, and how on the common Linux systems.
std::string MissingDialogProgramText();

// Once per frame, after the actions that ask for files: shows the notice when any of their
// dialogs could not be shown since the last frame.
void TellMissingDialogProgram(AppState& app);

// The notice when nothing could open a page or a folder: each by its address or path, so the
// user can go there by hand, and the package to install when the opener itself is missing
// (`toInstall`, empty where the system has its own).
std::string ShellOpenFailureText(const std::vector<ShellOpenFailure>& failures, const std::string& toInstall);

// Once per frame: shows that notice when any page or folder could not be opened since the last.
void TellShellOpenFailures(AppState& app);

}  // namespace velmo
