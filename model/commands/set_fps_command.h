/*
 * Switches the document's frame rate between two values fixed at construction. Apply and Revert
 * depend on nothing else, so repeating either changes nothing further.
 */
#pragma once
// A frame-rate change.

#include "model/command.h"

namespace velmo {

class SetFpsCommand : public Command {
 public:
  SetFpsCommand(float oldFps, float newFps) : oldFps_(oldFps), newFps_(newFps) {}

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Frame Rate"; }
  std::uint64_t Bytes() const override { return 16; }

 private:
  float oldFps_;
  float newFps_;
};

}  // namespace velmo
