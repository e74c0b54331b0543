#pragma once
// A button that can take the place of another one: Export becomes Cancel once the export runs,
// Export becomes Overwrite with a warning, a dialog's answer gives way to a progress card's
// Cancel, Next becomes Skip on the lesson card, the start screen's list switch changes sides.
// Such a button does not take the rest of a double click made on the one it replaced.
//
// The rule, from the pointer alone (no clock): a button that appears (or moves, or changes what
// it stands for) under a pointer still standing where the last press was is not armed. It arms
// once the pointer moves away from that spot (past the interface's double-click distance), or
// once a press on it has been let go, which used up that double click. A press that began
// unarmed never clicks it. A button that appears anywhere else, or under a pointer that has
// moved since its last press, is armed at once.

#include <imgui.h>

#include <cstdint>

namespace velmo {

// ImGui::Button with the rule above. `meaning` tells a button of the same label that now does
// something else (a different step); 0 when the label says it all.
bool AppearingButton(const char* label, ImVec2 size = ImVec2(0.0f, 0.0f), std::uint32_t meaning = 0);

}  // namespace velmo
