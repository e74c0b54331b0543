/*
 * Writes one cel id into a layer's exposure track at a given frame of a cut: the new id on Apply,
 * the old one on Revert. Cut and layer are looked up by id on every run, so a changed layer order
 * does not misdirect the write.
 */
#include "model/commands/set_exposure_command.h"

#include <utility>

#include "model/document.h"

namespace velmo {

SetExposureCommand::SetExposureCommand(std::uint32_t cutId, std::uint32_t layerId, std::int32_t frame,
                                       std::uint32_t oldCel, std::uint32_t newCel, std::string label)
    : cutId_(cutId), layerId_(layerId), frame_(frame), oldCel_(oldCel), newCel_(newCel), label_(std::move(label)) {}

Status SetExposureCommand::Write(Document& doc, std::uint32_t celId) const {
  Cut* cut = doc.CutById(cutId_);
  if (cut == nullptr) return kStatusNotFound;
  ExposureTrack* track = cut->Track(doc.LayerIndexById(layerId_));
  if (track == nullptr) return kStatusNotFound;
  track->Expose(frame_, celId);
  return kOk;
}

Status SetExposureCommand::Apply(Document& doc) { return Write(doc, newCel_); }
Status SetExposureCommand::Revert(Document& doc) { return Write(doc, oldCel_); }

// Both ids are reported because undo or redo can expose either cel again; kNoCel stands for no cel
// and is left out.
void SetExposureCommand::CollectCelIds(std::vector<std::uint32_t>& out) const {
  if (oldCel_ != kNoCel) out.push_back(oldCel_);
  if (newCel_ != kNoCel) out.push_back(newCel_);
}

}  // namespace velmo
