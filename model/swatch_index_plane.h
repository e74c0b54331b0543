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

// Its memory comes as a pixel buffer's does.
using SwatchIds = std::vector<std::uint16_t, PixelAllocator<std::uint16_t>>;

struct SwatchIndexPlane {
  std::int32_t width = 0;
  std::int32_t height = 0;
  SwatchIds ids;  // row-major

  // Every entry kNoSwatch at the new size; old content dropped. kStatusInvalid for a negative
  // size, kStatusBadFormat when the plane would exceed the largest image the program allocates.
  Status Allocate(std::int32_t w, std::int32_t h);
  std::uint16_t Get(std::int32_t x, std::int32_t y) const;
  // Outside positions are ignored; a negative or too large id stores kNoSwatch.
  void Set(std::int32_t x, std::int32_t y, std::int32_t id);
  // True without storage or when every entry is kNoSwatch.
  bool IsEmpty() const;
  bool HasStorage() const { return !ids.empty(); }
  void Release();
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
// A plane left all kNoSwatch after erasing is released.
void StampSwatchIndex(SwatchIndexPlane& plane, std::int32_t w, std::int32_t h, const std::vector<std::uint8_t>& mask,
                      PixelRect rect, const SelectionCoverage* selection, std::int32_t swatchId);

}  // namespace velmo
