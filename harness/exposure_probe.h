#pragma once
// What the first cut of a self-test's film shows: the cel id on a layer at a frame.

#include <cstdint>

#include "model/document.h"

namespace velmo::harness {

// The cel id exposed on `layer` at `frame` of cut 0, or -1 when there is no such track.
std::int32_t ShownCel(const Document& doc, std::int32_t layer, std::int32_t frame);
// True when every frame from first to last (inclusive) of that track shows `id`.
bool FramesShow(const Document& doc, std::int32_t layer, std::int32_t first, std::int32_t last, std::int32_t id);

}  // namespace velmo::harness
