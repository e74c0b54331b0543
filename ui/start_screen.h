#pragma once
// The start screen: a small card over the blank sheet when the editor starts without a project,
// with New and Open, the recent projects and a switch to the interactive lessons. It is a plain
// popup, not a modal: a click anywhere else dismisses it and the user simply starts drawing.
// Shown while the start-screen flag of the application state is set; every way out clears it.

#include "editor/app_state.h"

namespace velmo {

void DrawStartScreen(AppState& app);
// True while the card was drawn in the last interface frame.
bool StartScreenShowing();

// Names under which the start screen publishes its controls in the named-rect registry.
inline constexpr const char* kStartNewRect = "start.new";
inline constexpr const char* kStartOpenRect = "start.open";
inline constexpr const char* kStartSwitchRect = "start.tutorials";
// "start.row0" .. "start.row5": the first six rows of the list shown.
inline constexpr int kStartPublishedRows = 6;

}  // namespace velmo
