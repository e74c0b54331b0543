/*
 * Swaps a cel's stroke list and keeps its raster in step. Apply installs the new strokes and draws
 * them; the first time, it also stores the old bytes of the box where the picture changed. Revert
 * copies those bytes back when the raster still has the recorded size, and otherwise draws the old
 * strokes. A redo draws again but keeps the first recording.
 */
#include "editor/linework_command.h"

#include <cstring>
#include <utility>

#include "model/document.h"
#include "paint/linework.h"

namespace velmo {
namespace {

// Four bytes a pixel; the row copies and comparisons below rely on the buffer being at least this
// long.
bool HasPixels(const Image& img) {
  return img.width > 0 && img.height > 0 &&
         img.pixels.size() >= std::size_t(img.width) * std::size_t(img.height) * 4;
}

// The box of pixels that differ between two rasters of one size; empty when none do.
PixelRect DifferingBox(const Image& a, const Image& b) {
  // Both images must have the same size; RecordRasters checks that before calling.
  PixelRect box;
  const std::size_t rowBytes = std::size_t(a.width) * 4;
  for (std::int32_t y = 0; y < a.height; ++y) {
    const std::uint8_t* ra = a.Row(y);
    const std::uint8_t* rb = b.Row(y);
    if (std::memcmp(ra, rb, rowBytes) == 0) continue;
    // The row is known to differ, so both scans stop at a differing pixel without a bounds check.
    // If pixels 2 and 5 of 8 differ, x0 is 2 and x1 is 5, both inclusive.
    std::int32_t x0 = 0, x1 = a.width - 1;
    while (std::memcmp(ra + std::size_t(x0) * 4, rb + std::size_t(x0) * 4, 4) == 0) ++x0;
    while (std::memcmp(ra + std::size_t(x1) * 4, rb + std::size_t(x1) * 4, 4) == 0) --x1;
    box.Include(PixelRect{x0, y, x1, y});
  }
  return box;
}

}  // namespace

std::uint64_t StrokeListBytes(const StrokeList& strokes) {
  // Strokes of 10 and 3 points weigh 152 + 68 = 220.
  std::uint64_t bytes = 0;
  for (const LineStroke& s : strokes) bytes += 32 + 12 * std::uint64_t(s.points.size());
  return bytes;
}

LineworkCommand::LineworkCommand(std::uint32_t celId, StrokeList before, StrokeList after, std::string label)
    : celId_(celId), before_(std::move(before)), after_(std::move(after)), label_(std::move(label)) {}

Status LineworkCommand::Apply(Document& doc) {
  Cel* cel = doc.CelById(celId_);
  if (cel == nullptr) return kStatusNotFound;
  Image before;
  // Must come before Rasterize overwrites the raster. A held raster wins over the cel's own, and a
  // redo skips the copy.
  if (!recorded_) before = HasPixels(heldBefore_) ? std::move(heldBefore_) : cel->raster;
  heldBefore_ = Image();
  cel->strokes = after_;
  Linework::Rasterize(cel->strokes, cel->raster);
  if (!recorded_) RecordRasters(before, cel->raster);
  return kOk;
}

void LineworkCommand::RecordRasters(const Image& before, const Image& after) {
  // Set even when the sizes don't match: the width then stays 0, which sends Revert to redrawing,
  // and a later Apply won't record again.
  recorded_ = true;
  heldBefore_ = Image();
  rasterWidth_ = 0;
  rasterHeight_ = 0;
  changed_ = PixelRect{};
  if (!HasPixels(after) || !HasPixels(before) || before.width != after.width || before.height != after.height)
    return;  // nothing to compare with: Revert draws the old strokes
  rasterWidth_ = after.width;
  rasterHeight_ = after.height;
  changed_ = DifferingBox(before, after);
  pixelsBefore_.clear();
  if (changed_.Empty()) return;
  // The box is inclusive, hence the + 1: x 2 to 5 and y 1 to 3 take 16 bytes a row, 48 in all.
  const std::size_t rowBytes = std::size_t(changed_.x1 - changed_.x0 + 1) * 4;
  pixelsBefore_.resize(rowBytes * std::size_t(changed_.y1 - changed_.y0 + 1));
  for (std::int32_t y = changed_.y0; y <= changed_.y1; ++y)
    std::memcpy(pixelsBefore_.data() + std::size_t(y - changed_.y0) * rowBytes,
                before.Row(y) + std::size_t(changed_.x0) * 4, rowBytes);
}

Status LineworkCommand::Revert(Document& doc) {
  Cel* cel = doc.CelById(celId_);
  if (cel == nullptr) return kStatusNotFound;
  cel->strokes = before_;
  Image& raster = cel->raster;
  // The stored bytes fit only a raster of the recorded size.
  const bool sameRaster = recorded_ && rasterWidth_ > 0 && HasPixels(raster) && raster.width == rasterWidth_ &&
                          raster.height == rasterHeight_;
  if (!sameRaster) {
    Linework::Rasterize(cel->strokes, raster);
    return kOk;
  }
  // Outside the box the first Apply left every pixel as it was.
  if (changed_.Empty()) return kOk;
  const std::size_t rowBytes = std::size_t(changed_.x1 - changed_.x0 + 1) * 4;
  for (std::int32_t y = changed_.y0; y <= changed_.y1; ++y)
    std::memcpy(raster.Row(y) + std::size_t(changed_.x0) * 4,
                pixelsBefore_.data() + std::size_t(y - changed_.y0) * rowBytes, rowBytes);
  return kOk;
}

// Grows by the box's bytes once a changed raster has been recorded.
std::uint64_t LineworkCommand::Bytes() const {
  return StrokeListBytes(before_) + StrokeListBytes(after_) + pixelsBefore_.size();
}

}  // namespace velmo
