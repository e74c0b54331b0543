#include "model/commands/merge_down_command.h"

#include <utility>

#include "model/document.h"
#include "model/switches.h"

namespace velmo {
namespace {

std::vector<ExposureTrack> TracksOf(const Document& doc, std::int32_t layerIndex) {
  std::vector<ExposureTrack> out;
  for (std::int32_t i = 0; i < doc.CutCount(); ++i)
    if (const ExposureTrack* t = doc.CutAt(i)->Track(layerIndex)) out.push_back(*t);
  return out;
}

std::uint64_t EntryBytes(const std::vector<ExposureTrack>& tracks) {
  std::uint64_t bytes = 0;
  for (const ExposureTrack& t : tracks) bytes += 4 * std::uint64_t(t.cels.size());
  return bytes;
}

}  // namespace

MergeDownCommand::MergeDownCommand(std::uint32_t upperId, std::uint32_t lowerId, std::vector<ExposureTrack> mergedTracks)
    : upperId_(upperId), lowerId_(lowerId), merged_(std::move(mergedTracks)) {}

Status MergeDownCommand::Apply(Document& doc) {
  const std::int32_t lower = doc.LayerIndexById(lowerId_);
  const std::int32_t upper = doc.LayerIndexById(upperId_);
  if (lower < 0 || upper != lower + 1) return kStatusNotFound;
  // Whole tracks are replaced below, which a background reader may be walking.
  GuardMutation("MergeDownCommand::Apply");
  lower_ = *doc.LayerAt(lower);
  lowerColumns_ = TracksOf(doc, lower);
  for (std::int32_t i = 0; i < doc.CutCount() && std::size_t(i) < merged_.size(); ++i)
    if (ExposureTrack* t = doc.CutAt(i)->Track(lower)) *t = merged_[std::size_t(i)];
  // The first time the merged layer is drawn at full strength (the upper layer's opacity is in its
  // cels now); a redo gives back the record the undo found, with the switches as they are now.
  if (undone_) {
    KeepSwitches(*doc.LayerAt(lower), mergedRecord_);
    *doc.LayerAt(lower) = mergedRecord_;
  } else {
    doc.LayerAt(lower)->opacity = 1.0f;
  }
  upperIndex_ = upper;
  upper_ = *doc.LayerAt(upper);
  upperColumns_ = TracksOf(doc, upper);
  const Status s = doc.RemoveLayer(upper);
  if (s == kOk) emptied_ = doc.TakeGroupIfEmpty(upper_.group);
  return s;
}

Status MergeDownCommand::Revert(Document& doc) {
  // Look before putting the upper layer back: a retry after a failure would otherwise insert
  // a second layer with the same id.
  const std::int32_t merged = doc.LayerIndexById(lowerId_);
  if (merged < 0) return kStatusNotFound;
  mergedRecord_ = *doc.LayerAt(merged);
  undone_ = true;
  doc.PutGroupBack(emptied_);
  emptied_ = TakenGroup{};
  const Status s = doc.InsertLayerAt(upperIndex_, upper_, upperColumns_);
  if (s != kOk) return s;
  const std::int32_t lower = doc.LayerIndexById(lowerId_);
  if (lower < 0) return kStatusNotFound;
  GuardMutation("MergeDownCommand::Revert");
  KeepSwitches(*doc.LayerAt(lower), lower_);
  *doc.LayerAt(lower) = lower_;
  for (std::int32_t i = 0; i < doc.CutCount() && std::size_t(i) < lowerColumns_.size(); ++i)
    if (ExposureTrack* t = doc.CutAt(i)->Track(lower)) *t = lowerColumns_[std::size_t(i)];
  return kOk;
}

std::uint64_t MergeDownCommand::Bytes() const {
  return 224 + upper_.name.size() + lower_.name.size() + mergedRecord_.name.size() + emptied_.group.name.size() +
         EntryBytes(merged_) +
         EntryBytes(upperColumns_) + EntryBytes(lowerColumns_);
}

void MergeDownCommand::CollectCelIds(std::vector<std::uint32_t>& out) const {
  for (const auto* list : {&merged_, &upperColumns_, &lowerColumns_})
    for (const ExposureTrack& t : *list)
      for (std::uint32_t id : t.cels)
        if (id != kNoCel) out.push_back(id);
}

std::unique_ptr<Command> MakeMergeDownCommand(std::uint32_t upperId, std::uint32_t lowerId,
                                              std::vector<ExposureTrack> mergedTracks) {
  return std::make_unique<MergeDownCommand>(upperId, lowerId, std::move(mergedTracks));
}

}  // namespace velmo
