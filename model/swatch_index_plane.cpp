#include "model/swatch_index_plane.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "model/large_pages.h"

namespace velmo {

Status SwatchIndexPlane::Allocate(std::int32_t w, std::int32_t h) {
  if (w < 0 || h < 0) return kStatusInvalid;
  const std::uint64_t entries = std::uint64_t(w) * std::uint64_t(h);
  if (entries * 4 > kMaxImageBytes) return kStatusBadFormat;
  // Released before it grows: entries added without a value are zero (kNoSwatch) only in
  // fresh capacity, and the point is that nothing writes them.
  SwatchIds().swap(stored);
  stored.resize(std::size_t(entries));
  width = w;
  height = h;
  return kOk;
}

std::uint16_t SwatchIndexPlane::Get(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || stored.empty()) return kNoSwatch;
  return SwatchFromStored(stored[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
}

void SwatchIndexPlane::Set(std::int32_t x, std::int32_t y, std::int32_t id) {
  if (x < 0 || y < 0 || x >= width || y >= height || stored.empty()) return;
  const std::uint16_t v = (id < 0 || id > kNoSwatch) ? kNoSwatch : std::uint16_t(id);
  stored[std::size_t(y) * std::size_t(width) + std::size_t(x)] = StoredSwatch(v);
}

// Pages never written hold kNoSwatch and are not read: where the system has no shared zero page a
// read would make the whole plane resident (model/large_pages.h). Pieces end on page boundaries,
// which never split an entry of a plane on an even address.
bool SwatchIndexPlane::IsEmpty() const {
  static_assert(kStoredNoSwatch == 0, "never-written pages must read as no swatch");
  const std::uint16_t* data = stored.data();
  const std::size_t bytes = stored.size() * sizeof(std::uint16_t);
  const UntouchedPages untouched(data, bytes);
  const bool known = untouched.Known() && reinterpret_cast<std::uintptr_t>(data) % 2 == 0;
  for (std::size_t at = 0; at < bytes;) {
    const std::size_t end = known ? untouched.PieceEnd(at) : bytes;
    if (!(known && untouched.Untouched(at, end - at)) &&
        !std::all_of(data + at / 2, data + end / 2, [](std::uint16_t v) { return v == kStoredNoSwatch; }))
      return false;
    at = end;
  }
  return true;
}

void SwatchIndexPlane::Release() {
  stored.clear();
  stored.shrink_to_fit();
  width = 0;
  height = 0;
}

namespace {

// Clamps to a w x h image; false when nothing is left.
bool ClampRect(PixelRect& r, std::int32_t w, std::int32_t h) {
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, w - 1);
  r.y1 = std::min(r.y1, h - 1);
  return !r.Empty();
}

}  // namespace

void ChangedPixelMask(const Image* before, const Image& after, PixelRect rect, std::vector<std::uint8_t>& mask) {
  const std::int32_t w = after.width;
  const std::int32_t h = after.height;
  if (w < 1 || h < 1) return;
  const std::size_t count = std::size_t(w) * std::size_t(h);
  if (after.pixels.size() < count * 4) return;
  if (mask.size() < count)
    mask.assign(count, 0);
  else
    std::fill(mask.begin(), mask.begin() + std::ptrdiff_t(count), std::uint8_t{0});
  if (!ClampRect(rect, w, h)) return;
  const bool useBefore =
      before != nullptr && before->width == w && before->height == h && before->pixels.size() >= count * 4;
  for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
    const std::uint8_t* a = after.Row(y);
    const std::uint8_t* b = useBefore ? before->Row(y) : nullptr;
    std::uint8_t* m = mask.data() + std::size_t(y) * std::size_t(w);
    for (std::int32_t x = rect.x0; x <= rect.x1; ++x) {
      const std::size_t o = std::size_t(x) * 4;
      bool changed;
      if (b != nullptr)
        changed = std::memcmp(a + o, b + o, 4) != 0;
      else
        changed = (a[o] | a[o + 1] | a[o + 2] | a[o + 3]) != 0;
      m[x] = changed ? 255 : 0;
    }
  }
}

void StampSwatchIndex(SwatchIndexPlane& plane, std::int32_t w, std::int32_t h, const std::vector<std::uint8_t>& mask,
                      PixelRect rect, const SelectionCoverage* selection, std::int32_t swatchId) {
  if (w < 0 || h < 0) return;
  const std::size_t count = std::size_t(w) * std::size_t(h);
  // The plane and the mask are indexed with w as their row length: anything of another
  // shape would be read or written out of bounds.
  if (plane.HasStorage() && (plane.width != w || plane.height != h || plane.stored.size() != count)) return;
  if (mask.size() < count) return;
  const std::uint16_t id = (swatchId < 0 || swatchId >= kNoSwatch) ? kNoSwatch : std::uint16_t(swatchId);
  if (!plane.HasStorage()) {
    if (id == kNoSwatch || count == 0) return;
    if (plane.Allocate(w, h) != kOk) return;
  }
  // Only a stamp that takes the last id away gives the plane back: one with no id before it (a
  // canvas change may leave one so) stays the cel's, as the undo and redo of the stamp leave it.
  const bool hadIds = id == kNoSwatch && !plane.IsEmpty();
  const std::uint16_t value = StoredSwatch(id);
  const bool useSelection = selection != nullptr && !selection->all && selection->coverage != nullptr &&
                            selection->width == w && selection->height == h;
  if (ClampRect(rect, w, h)) {
    for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
      const std::size_t row = std::size_t(y) * std::size_t(w);
      for (std::int32_t x = rect.x0; x <= rect.x1; ++x) {
        if (mask[row + std::size_t(x)] == 0) continue;
        if (useSelection && selection->coverage[row + std::size_t(x)] == 0) continue;
        plane.stored[row + std::size_t(x)] = value;
      }
    }
  }
  // Erasing the last coloured pixel gives the cel back its free, empty plane.
  if (hadIds && plane.IsEmpty()) plane.Release();
}

}  // namespace velmo
