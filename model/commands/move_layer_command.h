#pragma once
// One layer moved in the stack, its exposures with it in every cut.

#include "model/command.h"

namespace velmo {

class MoveLayerCommand : public Command {
 public:
  MoveLayerCommand(std::int32_t from, std::int32_t to) : from_(from), to_(to) {}

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Move Layer"; }
  std::uint64_t Bytes() const override { return 16; }

 private:
  std::int32_t from_;
  std::int32_t to_;
};

}  // namespace velmo
