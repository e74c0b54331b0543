#pragma once
// Trace to New Layer: line art extracted from the drawings of a layer (scans or photos of
// drawings on paper) onto a new layer right above it, one traced cel per source drawing however
// often it is shown. One "New Layer" undo step.

#include <array>
#include <cstdint>

#include "paint/line_art.h"

namespace velmo {

struct AppState;

// A 0..1 paper fraction as the byte the line-art extraction reads: floor(f x 255 + 0.5).
std::uint8_t PaperByte(float fraction);
LineArtParams TraceParams(const std::array<float, 3>& paper, std::int32_t threshold);

// Samples the paper colour of the drawing at the playhead into the trace settings.
void PickTracePaper(AppState& app);
// Traces the active layer onto a new layer above it and reports in the trace message.
void TraceToNewLayer(AppState& app);

}  // namespace velmo
