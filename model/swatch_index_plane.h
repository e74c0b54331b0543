#pragma once
// One 16-bit swatch id per cel pixel, so recolouring a swatch recolours what was painted with
// it. Empty (no storage) until something is coloured from the palette; kNoSwatch = no swatch.

#include <cstdint>
#include <vector>

#include "model/ids.h"
#include "model/image.h"
#include "model/pixel_buffer.h"
#include "model/pixel_rect.h"
#include "model/status.h"

namespace velmo {

// Its memory comes as a pixel buffer's does: zeroed, and a stored 0 is kNoSwatch (below).
using SwatchIds = PixelVector<std::uint16_t>;

// A plane keeps each entry as id + 1 (mod 65536): stored 0 is kNoSwatch, stored k + 1 is id k.
// Fresh zeroed memory is then a plane with no swatch anywhere, and the pages of rows nothing
// was coloured on are never touched. Copies and comparisons of whole planes work on stored
// values as they are; anything that reads or writes an id goes through these.
inline constexpr std::uint16_t kStoredNoSwatch = 0;
constexpr std::uint16_t StoredSwatch(std::uint16_t id) { return std::uint16_t(id + 1u); }
constexpr std::uint16_t SwatchFromStored(std::uint16_t stored) { return std::uint16_t(stored - 1u); }

struct SwatchIndexPlane {
  std::int32_t width = 0;
  std::int32_t height = 0;
  SwatchIds stored;  // row-major, each entry StoredSwatch(id)

  // Every entry kNoSwatch at the new size; old content dropped. Writes nothing: the storage is
  // released first, so the new entries are fresh zeroed memory. kStatusInvalid for a negative
  // size, kStatusBadFormat when the plane would exceed the largest image the program allocates.
  Status Allocate(std::int32_t w, std::int32_t h);
  std::uint16_t Get(std::int32_t x, std::int32_t y) const;
  // Outside positions are ignored; a negative or too large id stores kNoSwatch.
  void Set(std::int32_t x, std::int32_t y, std::int32_t id);
  // True without storage or when every entry is kNoSwatch.
  bool IsEmpty() const;
  bool HasStorage() const { return !stored.empty(); }
  void Release();
  // Row y's stored entries (width of them); y must be inside a plane with storage.
  std::uint16_t* StoredRow(std::int32_t y) { return stored.data() + std::size_t(y) * std::size_t(width); }
  const std::uint16_t* StoredRow(std::int32_t y) const {
    return stored.data() + std::size_t(y) * std::size_t(width);
  }
};

// A selection's coverage as the stamp reads it: width x height bytes, any non-zero byte lets a
// write through; `all` (or no coverage) means no selection, i.e. the whole canvas.
struct SelectionCoverage {
  const std::uint8_t* coverage = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool all = true;
};

// Marks (255) the pixels of the rectangle that differ between before and after; without a
// usable before image, the non-transparent pixels of after. The mask is grown, never shrunk.
void ChangedPixelMask(const Image* before, const Image& after, PixelRect rect, std::vector<std::uint8_t>& mask);

// Writes one swatch id (kNoSwatch for a negative id) where the mask is set and the selection
// allows. Does nothing unless the plane is empty or exactly w x h and the mask covers w x h.
// A plane the stamp left all kNoSwatch, having found an id on it, is released.
void StampSwatchIndex(SwatchIndexPlane& plane, std::int32_t w, std::int32_t h, const std::vector<std::uint8_t>& mask,
                      PixelRect rect, const SelectionCoverage* selection, std::int32_t swatchId);

}  // namespace velmo
