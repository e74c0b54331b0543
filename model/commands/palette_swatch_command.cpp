/*
 * Changes one swatch of the document's palette according to kind_. Recolouring sets the new or the
 * old colour by id, while adding and removing mirror each other: one inserts the stored swatch at
 * index_ where the other erases it by id. An unknown kind changes nothing and still returns kOk.
 */
#include "model/commands/palette_swatch_command.h"

#include "model/document.h"

namespace velmo {

Status PaletteSwatchCommand::Apply(Document& doc) {
  Palette& p = doc.palette;
  switch (kind_) {
    case kSwatchRecolor: p.SetColor(swatch_.id, swatch_.rgba); break;
    case kSwatchAdd: (void)p.Insert(index_, swatch_); break;
    case kSwatchRemove: p.EraseIndex(swatch_.id); break;
    default: break;
  }
  return kOk;
}

Status PaletteSwatchCommand::Revert(Document& doc) {
  Palette& p = doc.palette;
  switch (kind_) {
    case kSwatchRecolor: p.SetColor(swatch_.id, oldRgba_); break;
    case kSwatchAdd: p.EraseIndex(swatch_.id); break;
    case kSwatchRemove: (void)p.Insert(index_, swatch_); break;
    default: break;
  }
  return kOk;
}

const char* PaletteSwatchCommand::Label() const {
  switch (kind_) {
    case kSwatchRecolor: return "Recolor Swatch";
    case kSwatchAdd: return "Add Swatch";
    case kSwatchRemove: return "Remove Swatch";
    default: return "Swatch";
  }
}

}  // namespace velmo
