#pragma once
// The line that says why a shortcut did nothing (ui/shortcut_gate.h): shown for a few seconds at
// the foot of the dialog in front (or of the window when none shows), and published in the
// named-rect registry while it shows, so a walk can find it.

#include <string>

#include "editor/app_state.h"

namespace velmo {

inline constexpr const char* kShortcutRefusalRect = "shortcut.refused";
inline constexpr double kShortcutRefusalSeconds = 3.0;

// Replaces the line shown; `now` is the interface clock (ImGui::GetTime()).
void ShowShortcutRefusal(std::string text, double now);
// Takes the line down: a key that acted since has made it stale.
void HideShortcutRefusal();
// The line while it shows, else empty.
std::string ShortcutRefusalShown(double now);
// Draws the line over everything and asks for the frame that takes it down.
void DrawShortcutRefusal(AppState& app);

}  // namespace velmo
