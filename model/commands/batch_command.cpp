/*
 * Applies its children in the order added and reverts them in reverse, since a later child may
 * build on what an earlier one changed. When a step fails, the finished ones are taken back the
 * opposite way and that step's error is returned; the results of the rollback are ignored.
 */
#include "model/commands/batch_command.h"

#include <utility>

namespace velmo {

BatchCommand::BatchCommand(std::string label) : label_(std::move(label)) {}

void BatchCommand::Add(std::unique_ptr<Command> child) {
  if (child) children_.push_back(std::move(child));
}

Status BatchCommand::Apply(Document& doc) {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const Status s = children_[i]->Apply(doc);
    if (s == kOk) continue;
    // Take back what already went in, so a failed step leaves the film as it was.
    for (std::size_t j = i; j-- > 0;) (void)children_[j]->Revert(doc);
    return s;
  }
  return kOk;
}

Status BatchCommand::Revert(Document& doc) {
  for (std::size_t i = children_.size(); i-- > 0;) {
    const Status s = children_[i]->Revert(doc);
    if (s == kOk) continue;
    // With three children, a failure at index 1 re-applies index 2 alone, as index 0 was not yet
    // reverted.
    for (std::size_t j = i + 1; j < children_.size(); ++j) (void)children_[j]->Apply(doc);
    return s;
  }
  return kOk;
}

std::uint64_t BatchCommand::Bytes() const {
  std::uint64_t bytes = label_.size();
  for (const auto& c : children_) bytes += c->Bytes();
  return bytes;
}

void BatchCommand::CollectCelIds(std::vector<std::uint32_t>& out) const {
  for (const auto& c : children_) c->CollectCelIds(out);
}

}  // namespace velmo
