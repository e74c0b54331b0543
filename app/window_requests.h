#pragma once
// The requests the interface raises for the window itself: F11 and View > Fullscreen toggle
// fullscreen. The window's answer is published back for the menu's tick, since the system (or
// a refused switch) has the last word on whether the window is fullscreen.
// Per frame on the UI thread, after the chrome pass.

#include "editor/app_state.h"
#include "platform/window.h"

namespace velmo {

void ServeWindowRequests(AppState& app, Window& window);

}  // namespace velmo
