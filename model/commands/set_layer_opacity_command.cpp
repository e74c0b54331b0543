/*
 * Stores the new or old opacity exactly as given, without clamping. The layer is looked up on each
 * call, so a reorder between the two does not matter.
 */
#include "model/commands/set_layer_opacity_command.h"

#include "model/document.h"

namespace velmo {

Status SetLayerOpacityCommand::Apply(Document& doc) {
  Layer* layer = doc.LayerAt(doc.LayerIndexById(layerId_));
  if (layer == nullptr) return kStatusNotFound;
  layer->opacity = to_;
  return kOk;
}

Status SetLayerOpacityCommand::Revert(Document& doc) {
  Layer* layer = doc.LayerAt(doc.LayerIndexById(layerId_));
  if (layer == nullptr) return kStatusNotFound;
  layer->opacity = from_;
  return kOk;
}

}  // namespace velmo
