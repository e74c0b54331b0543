#pragma once
// What lies under the pointer in the dope sheet's cells: a key marker, a hold's end handle or a
// plain cell, from geometry and the film alone.

#include <cstdint>

#include "ui/timeline_layout.h"

namespace velmo {

class Document;

enum class SheetPart : std::int32_t { kNone = 0, kCell = 1, kKey = 2, kHoldEnd = 3 };

struct SheetHit {
  SheetPart part = SheetPart::kNone;
  std::int32_t layer = -1;
  std::int32_t segment = -1;
  std::int32_t cutIndex = -1;
  std::int32_t cutFrame = 0;   // of the cell; for a hold end, the hold's key
  std::int32_t filmFrame = 0;
};

inline constexpr float kKeyHitHalf = 6.0f;      // the 12 x 12 key button
inline constexpr float kHoldEndHitWidth = 8.0f;  // the 8 px handle just before the end column

SheetHit HitTestSheet(const Document& doc, const TimelineLayout& layout, float mouseX, float mouseY);

}  // namespace velmo
