#pragma once
// The interface's pass over each frame: keymap upkeep and shortcut dispatch, the menu bar, the
// dock columns, toolbar, timeline strip and transport laid out by hand from the window size, the
// canvas hole and its scrollbars, and the dialogs. Everything here only reads the application
// state and sets its request fields; the frame's actions do the work.

#include "app/frame_context.h"

namespace velmo {

void DrawChrome(FrameContext& ctx);
// The same pass over a window of width x height logical pixels.
void DrawChromePass(AppState& app, float width, float height);

}  // namespace velmo
