/*
 * Keeps one rectangle of a cel's pixels, and optionally its swatch ids, as they stood before and
 * after a change, and copies either side back into the document. The constructors clamp the
 * rectangle, then pack each side row by row with no padding. Apply and Revert differ only in which
 * packed side they hand to Write, which finds the cel by id, checks the bounds and then writes
 * pixels first and ids second. Both sides are laid out by the one clamped rect_, so it must not
 * change once the copies are taken.
 */
#include "model/commands/cel_patch_command.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/document.h"
#include "model/reader_guard.h"

namespace velmo {
namespace {

// Four bytes per pixel: a 10 x 5 image needs at least 200 bytes. The sign tests come first because
// a negative size cast to size_t would turn huge.
bool HasPixels(const Image& img) {
  return img.width > 0 && img.height > 0 &&
         img.pixels.size() >= std::size_t(img.width) * std::size_t(img.height) * 4;
}

std::vector<std::uint8_t> CopyRect(const Image& img, const PixelRect& r) {
  std::vector<std::uint8_t> out;
  if (r.Empty() || !HasPixels(img)) return out;
  // Both corners are inclusive, hence the + 1: x0 = 2 and x1 = 5 give 4 pixels, or 16 bytes a row.
  const std::size_t rowBytes = std::size_t(r.x1 - r.x0 + 1) * 4;
  out.resize(rowBytes * std::size_t(r.y1 - r.y0 + 1));
  for (std::int32_t y = r.y0; y <= r.y1; ++y)
    std::memcpy(out.data() + std::size_t(y - r.y0) * rowBytes, img.Row(y) + std::size_t(r.x0) * 4, rowBytes);
  return out;
}

// The entries as the plane stores them (kStoredNoSwatch for none).
std::vector<std::uint16_t> CopyIds(const SwatchIndexPlane& plane, const PixelRect& r) {
  std::vector<std::uint16_t> out;
  if (r.Empty()) return out;
  out.reserve(std::size_t(r.x1 - r.x0 + 1) * std::size_t(r.y1 - r.y0 + 1));
  // Get reads kNoSwatch outside the plane and for a plane without storage.
  for (std::int32_t y = r.y0; y <= r.y1; ++y)
    for (std::int32_t x = r.x0; x <= r.x1; ++x) out.push_back(StoredSwatch(plane.Get(x, y)));
  return out;
}

}  // namespace

CelPatchCommand::CelPatchCommand(std::uint32_t celId, PixelRect rect, const Image& before, const Image& after,
                                 std::string label)
    : celId_(celId), rect_(rect), label_(std::move(label)) {
  // Clamped to what both images hold, so neither copy reads past its image.
  rect_.x0 = std::max(rect_.x0, 0);
  rect_.y0 = std::max(rect_.y0, 0);
  for (const Image* img : {&before, &after}) {
    // An image without pixels does not shrink the rectangle; its copy comes out empty, and Write
    // returns early for that side.
    if (!HasPixels(*img)) continue;
    rect_.x1 = std::min(rect_.x1, img->width - 1);
    rect_.y1 = std::min(rect_.y1, img->height - 1);
  }
  before_ = CopyRect(before, rect_);
  after_ = CopyRect(after, rect_);
}

CelPatchCommand::CelPatchCommand(std::uint32_t celId, PixelRect rect, const Image& before, const Image& after,
                                 const SwatchIndexPlane& beforePlane, const SwatchIndexPlane& afterPlane,
                                 std::string label)
    : CelPatchCommand(celId, rect, before, after, std::move(label)) {
  withIndex_ = true;
  // One size serves both directions: the after plane's if it has storage, else the before plane's.
  // Write needs it to allocate a plane the cel no longer has.
  const SwatchIndexPlane& sized = afterPlane.HasStorage() ? afterPlane : beforePlane;
  planeWidth_ = sized.width;
  planeHeight_ = sized.height;
  // The delegated constructor has already clamped rect_, so ids and pixels cover the same
  // rectangle.
  beforeIds_ = CopyIds(beforePlane, rect_);
  afterIds_ = CopyIds(afterPlane, rect_);
  beforeKept_ = beforePlane.HasStorage();
  afterKept_ = afterPlane.HasStorage();
}

Status CelPatchCommand::Write(Document& doc, const std::vector<std::uint8_t>& pixels,
                              const std::vector<std::uint16_t>& ids, bool kept) const {
  Cel* cel = doc.CelById(celId_);
  if (cel == nullptr) return kStatusNotFound;
  if (rect_.Empty() || pixels.empty()) return kOk;
  Image& raster = cel->raster;
  // The raster may have another size by now. Only the far corner is tested, since x0 and y0 were
  // clamped to 0 or more.
  if (!HasPixels(raster) || rect_.x1 >= raster.width || rect_.y1 >= raster.height) return kStatusUnavailable;

  // Every bound is checked before anything is written, so a failure changes nothing.
  const bool withIds = withIndex_ && !ids.empty();
  SwatchIndexPlane& plane = cel->indexPlane;
  bool writeIds = withIds;
  bool allocate = false;
  if (withIds && !plane.HasStorage()) {
    // No plane on this side: the ids it holds are all kNoSwatch, which a missing plane reads as.
    if (!kept || planeWidth_ < 1 || planeHeight_ < 1)
      writeIds = false;
    else
      allocate = true;
  }
  if (writeIds) {
    const std::int32_t pw = allocate ? planeWidth_ : plane.width;
    const std::int32_t ph = allocate ? planeHeight_ : plane.height;
    if (rect_.x1 >= pw || rect_.y1 >= ph) return kStatusUnavailable;
    if (!allocate && plane.stored.size() < std::size_t(pw) * std::size_t(ph)) return kStatusUnavailable;
  }

  const std::size_t rowBytes = std::size_t(rect_.x1 - rect_.x0 + 1) * 4;
  for (std::int32_t y = rect_.y0; y <= rect_.y1; ++y)
    std::memcpy(raster.Row(y) + std::size_t(rect_.x0) * 4, pixels.data() + std::size_t(y - rect_.y0) * rowBytes,
                rowBytes);
  if (!writeIds) return kOk;

  if (allocate) {
    GuardMutation("CelPatchCommand (index plane)");
    if (plane.Allocate(planeWidth_, planeHeight_) != kOk) return kOk;
  }
  const std::size_t rw = std::size_t(rect_.x1 - rect_.x0 + 1);
  // The ids are packed rw to a row while the plane has its own row width, so each row is copied
  // separately.
  for (std::int32_t y = rect_.y0; y <= rect_.y1; ++y)
    std::memcpy(plane.StoredRow(y) + std::size_t(rect_.x0),
                ids.data() + std::size_t(y - rect_.y0) * rw, rw * sizeof(std::uint16_t));
  // This side had no plane, so an empty one is released again; a plane that still holds ids
  // elsewhere stays, or they would be lost.
  if (!kept && plane.IsEmpty()) {
    GuardMutation("CelPatchCommand (index plane)");
    plane.Release();
  }
  return kOk;
}

std::uint64_t CelPatchCommand::Bytes() const {
  return before_.size() + after_.size() + 2 * std::uint64_t(beforeIds_.size() + afterIds_.size());
}

}  // namespace velmo
