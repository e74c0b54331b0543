/*
 * Holds a cut's id and its length on both sides of a change.
 */
#pragma once
// A cut lengthened or shortened; lengths below 1 become 1.

#include "model/command.h"

namespace velmo {

class SetCutLengthCommand : public Command {
 public:
  // oldLength is taken from the caller and not read from the document, so it must be the length
  // before the change for undo to restore it.
  SetCutLengthCommand(std::uint32_t cutId, std::int32_t oldLength, std::int32_t newLength)
      : cutId_(cutId), oldLength_(oldLength), newLength_(newLength) {}

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Cut Length"; }
  std::uint64_t Bytes() const override { return 24; }

 private:
  Status SetLength(Document& doc, std::int32_t length) const;

  std::uint32_t cutId_;
  std::int32_t oldLength_;
  std::int32_t newLength_;
};

}  // namespace velmo
