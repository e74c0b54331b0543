/*
 * Takes a layer out of the stack or puts it back together with its exposure tracks, so adding and
 * deleting are the same two steps in opposite order. TakeLayer refreshes the stored index, tracks,
 * layer and emptied group, and PutLayer inserts from them.
 */
#include "model/commands/layer_stack_command.h"

#include <utility>

#include "model/document.h"

namespace velmo {

LayerStackCommand::LayerStackCommand(bool add, std::int32_t index, Layer layer, std::vector<ExposureTrack> columns,
                                     LayerAddedAs addedAs)
    : add_(add), addedAs_(addedAs), index_(index), layer_(std::move(layer)), columns_(std::move(columns)) {}

Status LayerStackCommand::TakeLayer(Document& doc) {
  const std::int32_t index = doc.LayerIndexById(layer_.id);
  if (index < 0) return kStatusNotFound;
  index_ = index;
  columns_.clear();
  for (std::int32_t i = 0; i < doc.CutCount(); ++i)
    if (const ExposureTrack* t = doc.CutAt(i)->Track(index)) columns_.push_back(*t);
  layer_ = *doc.LayerAt(index);
  // Everything is copied before this call, because afterwards index no longer refers to this
  // layer.
  const Status s = doc.RemoveLayer(index);
  if (s == kOk) emptied_ = doc.TakeGroupIfEmpty(layer_.group);
  return s;
}

Status LayerStackCommand::PutLayer(Document& doc) {
  // The group returns first, so that the layer's group exists again when the layer is inserted.
  doc.PutGroupBack(emptied_);
  emptied_ = TakenGroup{};
  return doc.InsertLayerAt(index_, layer_, columns_);
}

std::uint64_t LayerStackCommand::Bytes() const {
  std::uint64_t bytes = 104 + layer_.name.size() + emptied_.group.name.size();
  for (const ExposureTrack& t : columns_) bytes += 4 * std::uint64_t(t.cels.size());
  return bytes;
}

void LayerStackCommand::CollectCelIds(std::vector<std::uint32_t>& out) const {
  for (const ExposureTrack& t : columns_)
    for (std::uint32_t id : t.cels)
      if (id != kNoCel) out.push_back(id);
}

}  // namespace velmo
