#include "model/commands/palette_replace_command.h"

#include <utility>

#include "model/document.h"

namespace velmo {

PaletteReplaceCommand::PaletteReplaceCommand(Palette before, Palette after, const char* label)
    : before_(std::move(before)), after_(std::move(after)), label_(label) {}

Status PaletteReplaceCommand::Apply(Document& doc) {
  // A whole new swatch list: a background reader of the palette must not be walking it.
  GuardMutation("PaletteReplaceCommand::Apply");
  doc.palette = after_;
  return kOk;
}

Status PaletteReplaceCommand::Revert(Document& doc) {
  GuardMutation("PaletteReplaceCommand::Revert");
  doc.palette = before_;
  return kOk;
}

std::uint64_t PaletteReplaceCommand::Bytes() const {
  return 192 + 48 * std::uint64_t(before_.swatches.size() + after_.swatches.size());
}

}  // namespace velmo
