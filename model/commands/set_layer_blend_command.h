#pragma once
// A layer's blend mode from one mode to another, the layer named by its id.

#include <cstdint>

#include "model/command.h"

namespace velmo {

class SetLayerBlendCommand : public Command {
 public:
  SetLayerBlendCommand(std::uint32_t layerId, std::int32_t from, std::int32_t to)
      : layerId_(layerId), from_(from), to_(to) {}

  // kStatusNotFound when no layer has the id.
  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Blend Mode"; }
  std::uint64_t Bytes() const override { return 32; }

 private:
  std::uint32_t layerId_;
  std::int32_t from_;
  std::int32_t to_;
};

}  // namespace velmo
