/*
 * Works out where a dragged layer or a dragged group would land for a given mouse y, and where to
 * draw the insertion line. Both entry points read the row list and row window of a computed
 * TimelineLayout and look up group members in the document, so the two must describe the same
 * state. They change neither; the result is only a target.
 */
#include "ui/timeline_restack.h"

#include <algorithm>
#include <cmath>

#include "model/document.h"

namespace velmo {
namespace {

std::uint32_t GroupId(const Document& doc, std::int32_t groupIndex) {
  const LayerGroup* g = doc.LayerGroupAt(groupIndex);
  return g ? g->id : kNoGroup;
}

// The highest layer index in the group other than `skip`, -1 when there is none.
std::int32_t TopMember(const Document& doc, std::int32_t groupIndex, std::int32_t skip) {
  const std::uint32_t id = GroupId(doc, groupIndex);
  // Without this return, kNoGroup would match the ungrouped layers.
  if (id == kNoGroup) return -1;
  for (std::int32_t l = doc.LayerCount() - 1; l >= 0; --l)
    if (l != skip && doc.LayerAt(l)->group == id) return l;
  return -1;
}

}  // namespace

LayerRestackTarget LayerRestackTargetAt(const Document& doc, const TimelineLayout& layout, std::int32_t dragged,
                                        float mouseY) {
  LayerRestackTarget t;
  t.index = dragged;
  const Layer* layer = doc.LayerAt(dragged);
  if (layer == nullptr || layout.listRowsDrawn < 1 || layout.rows.empty()) return t;
  for (std::int32_t g = 0; g < doc.LayerGroupCount(); ++g)
    if (doc.LayerGroupAt(g)->id == layer->group) t.group = g;
  // Points above or below the drawn list rows count as the first or last of them.
  const auto pos = std::clamp(std::int32_t(std::floor((mouseY - layout.rowsTop) / kTlRowHeight)), 0,
                              layout.listRowsDrawn - 1);
  t.row = std::min(pos + layout.firstRow, std::int32_t(layout.rows.size()) - 1);
  const TimelineRow& row = layout.rows[std::size_t(t.row)];
  const float top = RowY(layout, t.row - layout.firstRow);
  if (row.layer >= 0) {
    t.index = row.layer;
    t.group = row.group;
    t.lineY = t.index < dragged ? top + kTlRowHeight : top;  // the layer lands below or above that row
    return t;
  }
  // Both halves of a header give the same index and differ in group: the upper half places the
  // layer outside, the lower half inside as top member.
  const bool upper = mouseY < top + kTlRowHeight * 0.5f;
  t.group = upper ? -1 : row.group;
  const std::int32_t member = TopMember(doc, row.group, dragged);
  // The index counts with the dragged layer already taken out. Above member 3, layer 5 goes to 4,
  // while layer 1 goes to 3 because the member itself drops to 2.
  if (member >= 0) t.index = member + (dragged > member ? 1 : 0);
  t.lineY = upper ? top : top + kTlRowHeight;
  return t;
}

GroupRestackTarget GroupRestackTargetAt(const Document& doc, const TimelineLayout& layout, std::int32_t groupIndex,
                                        float mouseY) {
  GroupRestackTarget t;
  const auto count = std::int32_t(layout.rows.size());
  const float at = (mouseY - layout.rowsTop) / kTlRowHeight + float(layout.firstRow);  // in rows
  // A slot is the gap above the row with that index, so 2.4 rows rounds to slot 2 and 2.6 to slot
  // 3.
  t.slot = std::int32_t(std::lround(at));
  t.slot = std::clamp(t.slot, layout.firstRow, layout.firstRow + layout.listRowsDrawn);
  t.slot = std::clamp(t.slot, 0, count);
  // Inside a run of grouped rows (a header and its members) the slot goes to the run's nearer edge.
  if (t.slot > 0 && t.slot < count) {
    const TimelineRow& above = layout.rows[std::size_t(t.slot - 1)];
    const TimelineRow& below = layout.rows[std::size_t(t.slot)];
    if (above.group >= 0 && below.group == above.group && below.layer >= 0) {
      std::int32_t start = t.slot - 1;
      while (start > 0 && layout.rows[std::size_t(start)].layer >= 0 &&
             layout.rows[std::size_t(start - 1)].group == above.group)
        --start;
      std::int32_t end = t.slot;
      while (end < count && layout.rows[std::size_t(end)].group == above.group &&
             layout.rows[std::size_t(end)].layer >= 0)
        ++end;
      // For a header at row 2 with members at 3 to 5, start is 2 and end is 6: 3.4 goes to 2, 4.2
      // goes to 6, and a tie goes to start.
      t.slot = (at - float(start) <= float(end) - at) ? start : end;
    }
  }
  for (std::int32_t i = t.slot; i < count; ++i) {
    const TimelineRow& r = layout.rows[std::size_t(i)];
    // The dragged group's own rows cannot serve as its target, so the search passes over them.
    if (r.group == groupIndex && groupIndex >= 0) continue;
    // A header stands for its group's highest layer, which also works when the group is folded and
    // its layers have no rows.
    t.target = r.layer >= 0 ? r.layer : TopMember(doc, r.group, -1);
    break;
  }
  t.lineY = RowY(layout, t.slot - layout.firstRow);
  return t;
}

}  // namespace velmo
