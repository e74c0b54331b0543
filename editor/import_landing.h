#pragma once
// Imported drawings landing on a layer's track as one undo step. Each exposure and each
// lengthening of the cut is made at once through its own command and kept in one batch, which
// the import pushes (already applied) when it is done, so Undo takes the whole import back.
// The cels themselves stay in the film's cel table, as every new cel does.

#include <cstdint>
#include <memory>
#include <string>

#include "model/commands/batch_command.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

class ImportLanding {
 public:
  explicit ImportLanding(std::string label);

  // Lengthens the cut to `length` frames when it is shorter; kStatusNotFound without the cut.
  Status GrowCut(Document& doc, std::uint32_t cutId, std::int32_t length);
  // Shows the cel on a frame of the layer's track in the cut.
  Status Expose(Document& doc, std::uint32_t cutId, std::uint32_t layerId, std::int32_t frame, std::uint32_t celId);

  bool Empty() const { return batch_->ChildCount() == 0; }
  // The batch, already applied; null when nothing landed. The landing is empty afterwards.
  std::unique_ptr<Command> Take();

 private:
  Status Keep(Document& doc, std::unique_ptr<Command> change);

  std::string label_;
  std::unique_ptr<BatchCommand> batch_;
};

}  // namespace velmo
