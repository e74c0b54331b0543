#pragma once
// How a layer looks in the film: its opacity and blend mode, as the layer menu edits them. The
// blend mode is one "Blend Mode" step per change; the opacity slider changes the layer live
// while it is held and letting go records one "Layer Opacity" step from the value at the press
// (a drag back to where it began records nothing). Both stand a running autosave write down
// before they touch the film; a choice that changes nothing records nothing.

#include <cstdint>

#include "model/ids.h"

namespace velmo {

class Editor;

// One "Blend Mode" step when the layer's mode differs; false when nothing changed.
bool SetLayerBlend(Editor& ed, std::int32_t layer, std::int32_t blend);

// The opacity slider's gesture, from the press to the release.
struct LayerOpacityDrag {
  std::uint32_t layerId = kNoId;  // kNoId: no gesture
  float startOpacity = 1.0f;
};
void BeginLayerOpacityDrag(const Editor& ed, LayerOpacityDrag& drag, std::int32_t layer);
// The layer shows `opacity` (clamped to 0..1) at once; false when nothing changed.
bool SetLayerOpacityLive(Editor& ed, const LayerOpacityDrag& drag, float opacity);
// Ends the gesture: one "Layer Opacity" step when the layer's opacity is not the one at the
// press. Answers whether a step was pushed; the gesture is over either way.
bool EndLayerOpacityDrag(Editor& ed, LayerOpacityDrag& drag);

}  // namespace velmo
