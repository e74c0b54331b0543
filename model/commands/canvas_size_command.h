#pragma once
// Resizing the paper with an offset (where the old top-left corner lands). Every cel keeps
// exactly the pixels and swatch ids the new paper cuts away, and the command keeps the stroke
// nodes and camera keys as they were, so undo restores all of it bit for bit: moving a float
// coordinate there and back rounds it.

#include <cstdint>
#include <utility>
#include <vector>

#include "model/camera_key.h"
#include "model/command.h"
#include "model/image.h"
#include "model/line_stroke.h"
#include "model/swatch_index_plane.h"

namespace velmo {

// What a resize cut away from one cel, in the cel's old coordinates.
struct CelStrips {
  std::uint32_t celId = 0;
  // Raster: the kept block and the strips around it (top and bottom at full width).
  std::int32_t sx = 0, sy = 0, kw = 0, kh = 0;
  std::int32_t oldWidth = 0, oldHeight = 0;
  Image top, bottom, left, right;
  // Index plane, the same way.
  struct IdStrip {
    std::int32_t width = 0;
    std::int32_t height = 0;
    SwatchIds stored;  // as the plane stores them
  };
  IdStrip planeTop, planeBottom, planeLeft, planeRight;
  std::int32_t psx = 0, psy = 0, pkw = 0, pkh = 0;
  std::int32_t oldPlaneWidth = 0, oldPlaneHeight = 0;
  bool hadPlane = false;
  // The cel's linework strokes before they moved with the paper.
  StrokeList strokes;
};

class CanvasSizeCommand : public Command {
 public:
  CanvasSizeCommand(std::int32_t newWidth, std::int32_t newHeight, std::int32_t offsetX, std::int32_t offsetY)
      : newWidth_(newWidth), newHeight_(newHeight), dx_(offsetX), dy_(offsetY) {}

  // kStatusInvalid for a size below 1; the same size at offset (0, 0) does nothing.
  Status Apply(Document& doc) override;
  // kStatusInvalid before any Apply recorded the old size.
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Resize Canvas"; }
  std::uint64_t Bytes() const override;
  void CollectCelIds(std::vector<std::uint32_t>& out) const override;

 private:
  std::int32_t newWidth_;
  std::int32_t newHeight_;
  std::int32_t dx_;
  std::int32_t dy_;
  std::int32_t oldWidth_ = 0;
  std::int32_t oldHeight_ = 0;
  std::vector<CelStrips> strips_;
  // Cels made after the resize: what undo cut from them, kept for redo.
  std::vector<CelStrips> laterStrips_;
  // Each cut's camera keys before they moved with the paper, by cut id.
  std::vector<std::pair<std::uint32_t, CameraKeyList>> keysBefore_;
};

}  // namespace velmo
