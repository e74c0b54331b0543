#pragma once
// The interface's pass over each frame: the menu bar and the strips around the canvas, the
// questions the program asks, and the canvas hole the film is drawn in. Everything here only
// reads the application state and sets its request fields; the frame's actions do the work.

#include "app/frame_context.h"

namespace velmo {

void DrawChrome(FrameContext& ctx);

}  // namespace velmo
