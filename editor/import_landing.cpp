/*
 * Turns each change into a command built from the document's present state, so it carries the old
 * value, then applies and batches it through Keep until Take hands the batch over.
 */
#include "editor/import_landing.h"

#include <utility>

#include "model/commands/set_cut_length_command.h"
#include "model/commands/set_exposure_command.h"

namespace velmo {

// The batch reads label_, not the moved-from parameter; this relies on label_ being declared
// before batch_.
ImportLanding::ImportLanding(std::string label)
    : label_(std::move(label)), batch_(std::make_unique<BatchCommand>(label_)) {}

Status ImportLanding::Keep(Document& doc, std::unique_ptr<Command> change) {
  const Status s = change->Apply(doc);
  // A command that fails is dropped, so the batch holds only changes that were applied.
  if (s == kOk) batch_->Add(std::move(change));
  return s;
}

Status ImportLanding::GrowCut(Document& doc, std::uint32_t cutId, std::int32_t length) {
  const Cut* cut = doc.CutById(cutId);
  if (cut == nullptr) return kStatusNotFound;
  if (length < 1) length = 1;
  // Never shortens: a 24-frame cut asked for 12 stays at 24, with nothing batched.
  if (cut->length >= length) return kOk;
  return Keep(doc, std::make_unique<SetCutLengthCommand>(cutId, cut->length, length));
}

Status ImportLanding::Expose(Document& doc, std::uint32_t cutId, std::uint32_t layerId, std::int32_t frame,
                             std::uint32_t celId) {
  Cut* cut = doc.CutById(cutId);
  if (cut == nullptr || frame < 0) return kStatusNotFound;
  const ExposureTrack* track = cut->Track(doc.LayerIndexById(layerId));
  if (track == nullptr) return kStatusNotFound;
  const std::int32_t old = track->At(frame);
  const std::uint32_t oldCel = old < 0 ? kNoCel : std::uint32_t(old);
  return Keep(doc, std::make_unique<SetExposureCommand>(cutId, layerId, frame, oldCel, celId, label_));
}

std::unique_ptr<Command> ImportLanding::Take() {
  if (Empty()) return nullptr;
  std::unique_ptr<Command> done = std::move(batch_);
  // Empty() dereferences batch_, so it must not stay null after the move.
  batch_ = std::make_unique<BatchCommand>(label_);
  return done;
}

}  // namespace velmo
