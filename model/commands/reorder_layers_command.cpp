/*
 * Reorders the layers by a permutation and undoes that by applying its inverse.
 */
#include "model/commands/reorder_layers_command.h"

#include "model/document.h"

namespace velmo {

Status ReorderLayersCommand::Apply(Document& doc) { return doc.ReorderLayers(permutation_); }

Status ReorderLayersCommand::Revert(Document& doc) {
  const std::size_t n = permutation_.size();
  std::vector<std::int32_t> inverse(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t p = permutation_[i];
    if (p < 0 || std::size_t(p) >= n) return kStatusInvalid;
    // {2, 0, 1} inverts to {1, 2, 0}: old layer 2 went to place 0, so inverse[2] is 0.
    inverse[std::size_t(p)] = std::int32_t(i);
  }
  return doc.ReorderLayers(inverse);
}

}  // namespace velmo
