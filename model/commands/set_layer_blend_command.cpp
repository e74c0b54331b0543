/*
 * Writes the layer's blend mode, finding the layer afresh on each call because its index may have
 * changed between Apply and Revert.
 */
#include "model/commands/set_layer_blend_command.h"

#include "model/document.h"

namespace velmo {

Status SetLayerBlendCommand::Apply(Document& doc) {
  // An unknown id becomes index -1, which LayerAt turns into null.
  Layer* layer = doc.LayerAt(doc.LayerIndexById(layerId_));
  if (layer == nullptr) return kStatusNotFound;
  layer->blend = to_;
  return kOk;
}

Status SetLayerBlendCommand::Revert(Document& doc) {
  Layer* layer = doc.LayerAt(doc.LayerIndexById(layerId_));
  if (layer == nullptr) return kStatusNotFound;
  layer->blend = from_;
  return kOk;
}

}  // namespace velmo
