#pragma once
// A sound track slid along the film: its start frame from one value to another. The track is
// named by its place in the list, as the add and remove steps name it, so a step recorded before
// a later add or delete still finds it after their undo.

#include <cstdint>

#include "model/command.h"

namespace velmo {

class MoveAudioTrackCommand : public Command {
 public:
  MoveAudioTrackCommand(std::int32_t index, std::int32_t fromFrame, std::int32_t toFrame)
      : index_(index), from_(fromFrame), to_(toFrame) {}

  // kStatusNotFound when no track stands at the index.
  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Move Sound"; }
  std::uint64_t Bytes() const override { return 64; }

 private:
  std::int32_t index_;
  std::int32_t from_;
  std::int32_t to_;
};

}  // namespace velmo
