/*
 * Both directions only store the rate and cannot fail; no frame index is rescaled.
 */
#include "model/commands/set_fps_command.h"

#include "model/document.h"

namespace velmo {

Status SetFpsCommand::Apply(Document& doc) {
  doc.fps = newFps_;
  return kOk;
}

Status SetFpsCommand::Revert(Document& doc) {
  doc.fps = oldFps_;
  return kOk;
}

}  // namespace velmo
