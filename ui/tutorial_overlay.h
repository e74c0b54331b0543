#pragma once
// The running lesson over the live editor: a small "Tutorial" window with the step's paragraphs
// and Back / Next, at the bottom right of the canvas where that leaves the paper free (else where
// ui/lesson_card_place.h finds room), and a pulsing frame around the control the step points at.
// Also the Help menu's list of lessons. The step logic is editor/lesson_runner.h.

#include <imgui.h>

#include "editor/app_state.h"

namespace velmo {

void DrawTutorialOverlay(AppState& app);
// The "Tutorials" submenu; called inside the Help menu.
void DrawTutorialsMenu(AppState& app);

// Names under which the overlay publishes its buttons in the named-rect registry.
inline constexpr const char* kTutorialBackRect = "tutorial.back";
inline constexpr const char* kTutorialNextRect = "tutorial.next";
inline constexpr const char* kTutorialDoneRect = "tutorial.done";
// The control the pulsing frame is drawn around, and the card's line that says where to find a
// control scrolled out of sight; each registered only while it shows.
inline constexpr const char* kTutorialPointerRect = "tutorial.pointer";
inline constexpr const char* kTutorialHintRect = "tutorial.hint";
// The card's line saying what to do first when the step cannot be done from where the user stands
// (editor/lesson_step_hint.h); registered only while it shows.
inline constexpr const char* kTutorialStepHintRect = "tutorial.stephint";
// The pulsing frame itself, as drawn.
inline constexpr const char* kTutorialFrameRect = "tutorial.frame";
// The whole card, and its line saying where the toolbar's folded controls went (only while it shows).
inline constexpr const char* kTutorialCardRect = "tutorial.card";
inline constexpr const char* kTutorialFoldedRect = "tutorial.folded";

// Where the pulsing frame around the control [min, max] is drawn, grown by `grow` on every side:
// kept inside the strip of `strips` that holds the control's centre (the smallest, when strips
// overlap) and inside the display, each 1 px in so the 2 px line shows whole. A strip framed
// itself is framed along its own edges.
void TutorialFrameRect(ImVec2 min, ImVec2 max, float grow, const FloatRect* strips, int stripCount, ImVec2 display,
                       ImVec2& frameMin, ImVec2& frameMax);

}  // namespace velmo
