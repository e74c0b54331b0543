/*
 * Looks up which cel the first cut shows at a layer and frame; a missing cut or track reads as -1,
 * like an empty cell.
 */
#include "harness/exposure_probe.h"

namespace velmo::harness {

std::int32_t ShownCel(const Document& doc, std::int32_t layer, std::int32_t frame) {
  const Cut* cut = doc.CutAt(0);
  const ExposureTrack* track = cut ? cut->Track(layer) : nullptr;
  return track ? track->At(frame) : -1;
}

// Both ends are included, and a range with first past last passes unread.
bool FramesShow(const Document& doc, std::int32_t layer, std::int32_t first, std::int32_t last, std::int32_t id) {
  for (std::int32_t f = first; f <= last; ++f)
    if (ShownCel(doc, layer, f) != id) return false;
  return true;
}

}  // namespace velmo::harness
