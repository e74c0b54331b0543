/*
 * Sets the length of a cut found by id, with one helper serving both directions.
 */
#include "model/commands/set_cut_length_command.h"

#include <algorithm>

#include "model/document.h"

namespace velmo {

Status SetCutLengthCommand::SetLength(Document& doc, std::int32_t length) const {
  Cut* cut = doc.CutById(cutId_);
  if (cut == nullptr) return kStatusNotFound;
  cut->length = std::max(length, 1);
  // The document's frame count has to follow the new length, on undo as well.
  doc.RecountFrames();
  return kOk;
}

Status SetCutLengthCommand::Apply(Document& doc) { return SetLength(doc, newLength_); }
Status SetCutLengthCommand::Revert(Document& doc) { return SetLength(doc, oldLength_); }

}  // namespace velmo
