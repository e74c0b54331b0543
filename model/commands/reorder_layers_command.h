#pragma once
// The stack re-ordered by a permutation (new layer i = old layer permutation[i]), as when a
// layer group is dragged.

#include <vector>

#include "model/command.h"

namespace velmo {

class ReorderLayersCommand : public Command {
 public:
  explicit ReorderLayersCommand(std::vector<std::int32_t> permutation) : permutation_(std::move(permutation)) {}

  Status Apply(Document& doc) override;
  // kStatusInvalid for an entry that cannot be inverted.
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Move Layer Group"; }
  std::uint64_t Bytes() const override { return 4 * permutation_.size() + 32; }

 private:
  std::vector<std::int32_t> permutation_;
};

}  // namespace velmo
