#pragma once
// A layer added (pushed after the fact) or deleted (applied through Apply). Taking the layer
// out records it exactly as it was, with its track from every cut and the group it was the last
// layer of (which goes with it), so putting it back is exact.

#include <vector>

#include "model/command.h"
#include "model/exposure_track.h"
#include "model/layer.h"

namespace velmo {

// What an added layer is to the user, for the name of its undo step.
enum class LayerAddedAs { kNew, kDuplicate };

class LayerStackCommand : public Command {
 public:
  LayerStackCommand(bool add, std::int32_t index, Layer layer, std::vector<ExposureTrack> columns,
                    LayerAddedAs addedAs = LayerAddedAs::kNew);

  Status Apply(Document& doc) override { return add_ ? PutLayer(doc) : TakeLayer(doc); }
  Status Revert(Document& doc) override { return add_ ? TakeLayer(doc) : PutLayer(doc); }
  const char* Label() const override {
    if (!add_) return "Delete Layer";
    return addedAs_ == LayerAddedAs::kDuplicate ? "Duplicate Layer" : "New Layer";
  }
  std::uint64_t Bytes() const override;
  void CollectCelIds(std::vector<std::uint32_t>& out) const override;

  // kStatusNotFound when the layer is gone; else records it and removes it.
  Status TakeLayer(Document& doc);
  Status PutLayer(Document& doc);

 private:
  bool add_;
  LayerAddedAs addedAs_;
  std::int32_t index_;
  Layer layer_;
  std::vector<ExposureTrack> columns_;
  TakenGroup emptied_;
};

}  // namespace velmo
