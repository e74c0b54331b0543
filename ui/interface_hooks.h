#pragma once
// What the interface hands the shell when the program starts: its pass over each frame and what
// the remote-control bridge may ask of it. The shell sits below the interface, so it only sees
// these as callables.

#include "app/run_app.h"

namespace velmo {

void AttachInterface(RunAppOptions& options);

}  // namespace velmo
