#pragma once
// A structural edit of cuts and scenes, recorded as the whole structure before and after.
// The builder captures `before`, edits the film, then makes the command (which captures after).
// Whether a cut is in the timeline and whether a scene is folded are no steps: undo and redo leave
// them as they are on every cut and scene still in the film.

#include "model/command.h"
#include "model/document.h"

namespace velmo {

class StructureCommand : public Command {
 public:
  // `label` must outlive the command (a string literal).
  StructureCommand(const char* label, StructureSnapshot before, const Document& doc);

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return label_; }
  std::uint64_t Bytes() const override { return bytes_; }
  void CollectCelIds(std::vector<std::uint32_t>& out) const override;

 private:
  const char* label_;
  StructureSnapshot before_;
  StructureSnapshot after_;
  std::uint64_t bytes_ = 0;
};

// What a snapshot weighs for the history budget.
std::uint64_t SnapshotBytes(const StructureSnapshot& snapshot);

}  // namespace velmo
