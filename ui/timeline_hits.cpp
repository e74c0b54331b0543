/*
 * Narrows the pointer down in steps: cells area, layer row, film frame, segment, then the key run
 * around that frame. A failed step returns what has been filled so far, so the part is kNone until
 * a segment is found and kCell until a key or hold end matches. The document and the layout are
 * only read.
 */
#include "ui/timeline_hits.h"

#include <cmath>

#include "editor/key_drag.h"
#include "model/document.h"

namespace velmo {

SheetHit HitTestSheet(const Document& doc, const TimelineLayout& layout, float mouseX, float mouseY) {
  SheetHit hit;
  if (!InCellsArea(layout, mouseX, mouseY) || layout.totalFrames < 1) return hit;
  const std::int32_t row = RowAtY(layout, mouseY);
  if (row < 0 || layout.rows[std::size_t(row)].layer < 0) return hit;
  // With cellsLeft 200, scroll 30 and cells 20 px wide, a pointer at 265 gives 4.75: film frame 4.
  const float raw = (mouseX - layout.cellsLeft + layout.scroll) / layout.cellWidth;
  if (raw < 0.0f || raw >= float(layout.totalFrames)) return hit;
  hit.layer = layout.rows[std::size_t(row)].layer;
  hit.filmFrame = std::int32_t(std::floor(raw));
  hit.segment = SegmentAtFrame(layout.segments, hit.filmFrame);
  if (hit.segment < 0) return hit;
  const SheetSegment& seg = layout.segments[std::size_t(hit.segment)];
  hit.cutIndex = seg.cutIndex;
  hit.cutFrame = hit.filmFrame - seg.start;
  hit.part = SheetPart::kCell;
  const ExposureTrack* track = doc.CutAt(seg.cutIndex)->Track(hit.layer);
  if (track == nullptr || track->At(hit.cutFrame) < 0) return hit;
  const float rowMid = RowY(layout, row - layout.firstRow) + kTlRowHeight * 0.5f;
  // The key of this run: the marker sits at its column's centre.
  std::int32_t key = hit.cutFrame;
  while (key > 0 && track->At(key - 1) == track->At(hit.cutFrame)) --key;
  std::int32_t end = 0;
  if (!KeyHold(doc, seg.cutIndex, hit.layer, key, end)) return hit;
  end = std::min(end, seg.length);
  const float keyMid = ColumnX(layout, seg.start + key) + layout.cellWidth * 0.5f;
  const float endX = ColumnX(layout, seg.start + end);
  // The key is tested before the hold end, so where a short hold makes both areas overlap, the key
  // wins.
  if (std::fabs(mouseX - keyMid) <= kKeyHitHalf && std::fabs(mouseY - rowMid) <= kKeyHitHalf) {
    hit.part = SheetPart::kKey;
    hit.cutFrame = key;
  } else if (mouseX >= endX - kHoldEndHitWidth && std::fabs(mouseY - rowMid) <= 7.0f) {
    hit.part = SheetPart::kHoldEnd;
    hit.cutFrame = key;
  }
  return hit;
}

}  // namespace velmo
