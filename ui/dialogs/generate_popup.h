#pragma once
// The "GENERATE INBETWEENS" popup: a plain popup that grows upward from the control that opened
// it, with the back end, model, prompt, timing and the Generate button.

#include <cstdint>
#include <string>

#include "editor/app_state.h"

namespace velmo {

void DrawGeneratePopup(AppState& app);  // "###generate-pop"

// The back end the combo shows: the active one's index, 0 when that lies past the list.
std::int32_t CurrentBackendIndex(const AiBackendRegistry& registry);
// "(default)" for 0 or an index past the model list, else the model's name.
std::string ModelPreview(const AiBackend& backend, std::int32_t model);
// The in-betweens the timing preview draws: the gap's count clamped to 1..24, or a sample of 6.
std::int32_t TimingSampleCount(std::int32_t gapCount);
// "5 inbetweens in this gap" or "no gap under the playhead - sample of 6".
std::string TimingLine(std::int32_t gapCount);

}  // namespace velmo
