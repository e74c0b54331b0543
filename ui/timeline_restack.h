#pragma once
// Where a layer or a group dragged in the layer column would land: plain functions over the
// film and the row list, so the drop rules are tested without a window. The drag itself and
// its drawing are in the layer column.

#include <cstdint>

#include "ui/timeline_layout.h"

namespace velmo {

class Document;

inline constexpr std::uint32_t kRestackLineColour = 0xFFEAB66Fu;
inline constexpr std::uint32_t kRestackRowFill = 0x2DD68F3Du;
inline constexpr std::uint32_t kRestackGroupFill = 0x1ED68F3Du;

struct LayerRestackTarget {
  std::int32_t index = -1;  // the dragged layer's new place in the stack
  std::int32_t group = -1;  // group index it ends in, -1 none
  std::int32_t row = -1;    // row list index under the pointer
  float lineY = 0.0f;       // window y of the drop slot's line
};

// The layer `dragged` dropped at window y. Over a layer row: that layer's place and the row's
// group. Over a group header: the upper half leaves every group, the lower half joins that
// group, and either way the layer goes to the top of the group.
LayerRestackTarget LayerRestackTargetAt(const Document& doc, const TimelineLayout& layout, std::int32_t dragged,
                                        float mouseY);

struct GroupRestackTarget {
  std::int32_t target = -1;  // layer index the group gathers right above; -1 the bottom
  std::int32_t slot = 0;     // row list boundary (the slot lies above row `slot`)
  float lineY = 0.0f;
};

// The group at `groupIndex` dropped at window y: the slot snaps out of any run of grouped rows;
// the target is the first row at or below it outside the dragged group (a layer gives its
// index, another group's header that group's highest layer).
GroupRestackTarget GroupRestackTargetAt(const Document& doc, const TimelineLayout& layout, std::int32_t groupIndex,
                                        float mouseY);

}  // namespace velmo
