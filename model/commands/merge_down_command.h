#pragma once
// A layer merged into the one below it: the lower layer takes the merged tracks (whose cels
// the compositor already drew), the upper layer goes. Applied through Apply.
//
// The undo gives the lower layer back its record from before the merge and keeps the merged
// layer's record as it stands then for the redo; both keep the switches (eye, lock, alpha lock,
// clip) as they are in the film when they run (model/switches.h): a merged layer hidden or
// locked after the merge stays so through undo and redo. A group the upper layer was the last
// layer of goes with it and comes back with the undo.

#include <memory>
#include <vector>

#include "model/command.h"
#include "model/exposure_track.h"
#include "model/layer.h"

namespace velmo {

class MergeDownCommand : public Command {
 public:
  MergeDownCommand(std::uint32_t upperId, std::uint32_t lowerId, std::vector<ExposureTrack> mergedTracks);

  // kStatusNotFound unless the lower layer exists with the upper one directly above it.
  Status Apply(Document& doc) override;
  // kStatusNotFound (changing nothing) when the lower layer is gone; else records the merged
  // layer as it stands for the redo.
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Merge Down"; }
  std::uint64_t Bytes() const override;
  void CollectCelIds(std::vector<std::uint32_t>& out) const override;

 private:
  std::uint32_t upperId_;
  std::uint32_t lowerId_;
  std::vector<ExposureTrack> merged_;
  std::int32_t upperIndex_ = 0;
  Layer upper_;
  std::vector<ExposureTrack> upperColumns_;
  Layer lower_;
  std::vector<ExposureTrack> lowerColumns_;
  bool undone_ = false;  // once undone, mergedRecord_ holds the merged layer as the undo found it
  Layer mergedRecord_;
  TakenGroup emptied_;
};

// The merge of the layer `upperId` into `lowerId`, with the merged tracks in cut order.
std::unique_ptr<Command> MakeMergeDownCommand(std::uint32_t upperId, std::uint32_t lowerId,
                                              std::vector<ExposureTrack> mergedTracks);

}  // namespace velmo
