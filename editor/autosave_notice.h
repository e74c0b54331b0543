#pragma once
// An autosave that cannot write leaves the film unprotected, and only the user can mend that (free
// space, a folder they may write): the window says so once a run, naming the folder and why.

#include <string>

#include "io/project_io.h"

namespace velmo {

struct AppState;

// "Autosave can't write to <folder>: <reason>" and what it means for the work. `detail`: what
// disagreed when the written snapshot read back otherwise (kNotReadBack).
std::string AutosaveTroubleText(const std::string& folder, SaveFault fault, const std::string& detail = {});

// Per frame, after the autosave's tick: the first failed write of the run becomes a notice.
void TellAutosaveTrouble(AppState& app);

}  // namespace velmo
