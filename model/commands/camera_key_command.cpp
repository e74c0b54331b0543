/*
 * Swaps a cut's whole key list for the stored after list on apply and the before list on revert,
 * finding the cut by id each time.
 */
#include "model/commands/camera_key_command.h"

#include <utility>

#include "model/document.h"

namespace velmo {

CameraKeyCommand::CameraKeyCommand(std::uint32_t cutId, CameraKeyList before, CameraKeyList after, std::string label)
    : cutId_(cutId), before_(std::move(before)), after_(std::move(after)), label_(std::move(label)) {}

Status CameraKeyCommand::SetKeys(Document& doc, const CameraKeyList& keys) const {
  Cut* cut = doc.CutById(cutId_);
  if (cut == nullptr) return kStatusNotFound;
  // The whole list is reallocated, which the exporter may be walking.
  GuardMutation("CameraKeyCommand::SetKeys");
  // Copied, not moved: the command needs its list again for the next undo or redo.
  cut->cameraKeys = keys;
  SortCameraKeys(cut->cameraKeys);
  return kOk;
}

std::uint64_t CameraKeyCommand::Bytes() const {
  // A key is seven 4-byte fields, hence 28.
  return 28 * std::uint64_t(before_.size() + after_.size()) + label_.size();
}

}  // namespace velmo
