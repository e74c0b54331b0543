#pragma once
// A linework cel's stroke list before and after. Apply draws the raster from the strokes; Revert
// puts back the pixels the cel had before, bit for bit, rather than drawing the old strokes
// again: strokes moved with the paper (Canvas Size, Crop) land a hair apart from where they were
// drawn, and their anti-aliasing would differ from the picture the cel held.

#include <string>
#include <vector>

#include "model/command.h"
#include "model/image.h"
#include "model/line_stroke.h"
#include "model/pixel_rect.h"

namespace velmo {

class LineworkCommand : public Command {
 public:
  LineworkCommand(std::uint32_t celId, StrokeList before, StrokeList after, std::string label);

  // The cel's raster before the change, for a caller whose cel no longer shows it when the command
  // is first applied (a pen stroke's raster carries the engine's dabs by then). Without it, the
  // raster the first Apply finds is the one before.
  void KeepRasterBefore(const Image& raster) { heldBefore_ = raster; }

  // For a command pushed after the change was made: the cel's raster before and after it, as
  // the first Apply would have recorded them.
  void RecordRasters(const Image& before, const Image& after);

  // The first Apply records which pixels the change alters and what they were.
  Status Apply(Document& doc) override;
  // Puts back the recorded pixels; a command pushed with neither an Apply nor RecordRasters (or
  // a cel whose size has changed under it) has its old strokes drawn again instead.
  Status Revert(Document& doc) override;
  const char* Label() const override { return label_.c_str(); }
  std::uint64_t Bytes() const override;
  void CollectCelIds(std::vector<std::uint32_t>& out) const override { out.push_back(celId_); }

 private:
  std::uint32_t celId_;
  StrokeList before_;
  StrokeList after_;
  std::string label_;
  Image heldBefore_;
  // What the first Apply changed: the box of altered pixels on a raster of this size, and their
  // bytes before, row by row.
  bool recorded_ = false;
  std::int32_t rasterWidth_ = 0;
  std::int32_t rasterHeight_ = 0;
  PixelRect changed_;
  std::vector<std::uint8_t> pixelsBefore_;
};

// What a stroke list weighs for the history budget: 32 per stroke, 12 per point.
std::uint64_t StrokeListBytes(const StrokeList& strokes);

}  // namespace velmo
