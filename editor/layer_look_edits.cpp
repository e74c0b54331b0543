/*
 * Changes a layer's blend mode in one call and its opacity in a gesture of three: the begin notes
 * the layer's id and opacity, the live calls write to the document, and the end pushes a single
 * step. The gesture holds an id, not an index, so it still finds its layer after a restack.
 */
#include "editor/layer_look_edits.h"

#include <algorithm>
#include <memory>

#include "editor/editor.h"
#include "model/commands/set_layer_blend_command.h"
#include "model/commands/set_layer_opacity_command.h"
#include "model/document.h"

namespace velmo {

bool SetLayerBlend(Editor& ed, std::int32_t layer, std::int32_t blend) {
  const Layer* l = ed.document.LayerAt(layer);
  if (l == nullptr || blend < kBlendNormal || blend > kBlendColor || l->blend == blend) return false;
  ed.StandDownWriter();
  if (ed.ApplyAndPush(std::make_unique<SetLayerBlendCommand>(l->id, l->blend, blend)) != kOk) return false;
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

void BeginLayerOpacityDrag(const Editor& ed, LayerOpacityDrag& drag, std::int32_t layer) {
  const Layer* l = ed.document.LayerAt(layer);
  drag.layerId = l != nullptr ? l->id : kNoId;
  drag.startOpacity = l != nullptr ? l->opacity : 1.0f;
}

bool SetLayerOpacityLive(Editor& ed, const LayerOpacityDrag& drag, float opacity) {
  Layer* l = ed.document.LayerAt(ed.document.LayerIndexById(drag.layerId));
  // Clamped before the comparison, so dragging on past the end, say to 1.2 when the layer is at
  // 1.0, counts as no change.
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (l == nullptr || l->opacity == opacity) return false;
  ed.StandDownWriter();
  l->opacity = opacity;
  ed.MarkChangedLive();
  ed.MarkRedraw();
  return true;
}

bool EndLayerOpacityDrag(Editor& ed, LayerOpacityDrag& drag) {
  const std::uint32_t layerId = drag.layerId;
  // Cleared first, so the gesture is over whichever way the function returns.
  drag.layerId = kNoId;
  const Layer* l = ed.document.LayerAt(ed.document.LayerIndexById(layerId));
  if (layerId == kNoId || l == nullptr || l->opacity == drag.startOpacity) {
    ed.EndLiveChange();
    return false;
  }
  // The layer already shows the new value: the step is pushed as it stands, as a cut length is.
  ed.history.Push(std::make_unique<SetLayerOpacityCommand>(layerId, drag.startOpacity, l->opacity));
  ed.MarkChanged();
  return true;
}

}  // namespace velmo
