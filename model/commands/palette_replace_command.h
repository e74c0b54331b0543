#pragma once
// The whole palette swapped, as by loading a colour model or a palette-card edit.

#include "model/command.h"
#include "model/palette.h"

namespace velmo {

class PaletteReplaceCommand : public Command {
 public:
  // `label` must outlive the command (a string literal).
  PaletteReplaceCommand(Palette before, Palette after, const char* label);

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return label_; }
  std::uint64_t Bytes() const override;

 private:
  Palette before_;
  Palette after_;
  const char* label_;
};

}  // namespace velmo
