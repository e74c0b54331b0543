#pragma once
// Deleting a cut; applied through Apply, so the first Apply captures the cut it removes.

#include "model/command.h"
#include "model/cut.h"

namespace velmo {

class RemoveCutCommand : public Command {
 public:
  explicit RemoveCutCommand(std::int32_t index) : index_(index) {}

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Delete Cut"; }
  std::uint64_t Bytes() const override { return 128; }
  void CollectCelIds(std::vector<std::uint32_t>& out) const override;

 private:
  std::int32_t index_;
  Cut cut_;
  bool captured_ = false;
};

}  // namespace velmo
