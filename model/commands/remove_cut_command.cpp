#include "model/commands/remove_cut_command.h"

#include "model/document.h"
#include "model/switches.h"

namespace velmo {

Status RemoveCutCommand::Apply(Document& doc) {
  const Cut* cut = doc.CutAt(index_);
  if (cut == nullptr) return kStatusUnavailable;
  // A redo keeps the first copy, the cut as the user had it, with the switches it has now.
  if (!captured_) {
    cut_ = *cut;
    captured_ = true;
  } else {
    KeepSwitches(*cut, cut_);
  }
  return doc.RemoveCut(index_);
}

Status RemoveCutCommand::Revert(Document& doc) {
  if (!captured_) return kStatusNotFound;
  return doc.InsertCut(index_, cut_);
}

void RemoveCutCommand::CollectCelIds(std::vector<std::uint32_t>& out) const {
  if (!captured_) return;
  for (const ExposureTrack& t : cut_.tracks)
    for (std::uint32_t id : t.cels)
      if (id != kNoCel) out.push_back(id);
}

}  // namespace velmo
