#pragma once
// The "GENERATE INBETWEENS" popup: a plain popup that grows upward from the control that opened
// it, with the back end, model, prompt, timing and the Generate button.

#include <cstdint>
#include <string>

#include "editor/app_state.h"

namespace velmo {

void DrawGeneratePopup(AppState& app);  // "###generate-pop"
// Opens the popup for an entry that is not a button of its own (the menu, the key, the bridge):
// it grows up from the canvas's lower-left corner.
void OpenGeneratePopupAtCanvas(AppState& app);
// Where the popup's bottom-left corner goes: 4 px above the anchor, moved as little as needed
// for `width` x `height` grown up from it to lie wholly inside a `displayW` x `displayH` display
// (its top-left stays on screen when it cannot fit).
CanvasPoint GeneratePopupCorner(CanvasPoint anchor, float width, float height, float displayW, float displayH);

// The back end the combo shows: the active one's index, 0 when that lies past the list.
std::int32_t CurrentBackendIndex(const AiBackendRegistry& registry);
// "(default)" for 0 or an index past the model list, else the model's name.
std::string ModelPreview(const AiBackend& backend, std::int32_t model);
// The in-betweens the timing preview draws: the gap's count clamped to 1..24, or a sample of 6.
std::int32_t TimingSampleCount(std::int32_t gapCount);
// "5 inbetweens in this gap" or "no gap under the playhead - sample of 6".
std::string TimingLine(std::int32_t gapCount);

}  // namespace velmo
