#pragma once
// Several changes of one user action as one undo step.

#include <memory>
#include <string>
#include <vector>

#include "model/command.h"

namespace velmo {

class BatchCommand : public Command {
 public:
  explicit BatchCommand(std::string label);
  // Takes ownership; null is ignored.
  void Add(std::unique_ptr<Command> child);
  std::int32_t ChildCount() const { return std::int32_t(children_.size()); }

  // A failing child rolls back the ones before it, so a batch applies whole or not at all.
  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return label_.c_str(); }
  std::uint64_t Bytes() const override;
  void CollectCelIds(std::vector<std::uint32_t>& out) const override;

 private:
  std::vector<std::unique_ptr<Command>> children_;
  std::string label_;
};

}  // namespace velmo
