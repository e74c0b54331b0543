#pragma once
// A layer's opacity from one value to another, the layer named by its id.

#include <cstdint>

#include "model/command.h"

namespace velmo {

class SetLayerOpacityCommand : public Command {
 public:
  SetLayerOpacityCommand(std::uint32_t layerId, float from, float to) : layerId_(layerId), from_(from), to_(to) {}

  // kStatusNotFound when no layer has the id.
  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Layer Opacity"; }
  std::uint64_t Bytes() const override { return 32; }

 private:
  std::uint32_t layerId_;
  float from_;
  float to_;
};

}  // namespace velmo
