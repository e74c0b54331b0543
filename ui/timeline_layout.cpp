/*
 * Builds one TimelineLayout from the panel rectangle, the document and the lasting TimelineView,
 * then answers zoom, scroll and hit questions from it. ComputeTimelineLayout settles the bands
 * first and calls CollectTimelineRows last, because the row window depends on rowsTop and
 * rowsBottom. The layout holds copies of the view's scroll, cell width and first row.
 * ClampTimelineScroll and ScrollTimelineRows change only the view, so their effect reaches a
 * layout at the next compute, while SetCellWidth and FollowPlayhead update both.
 */
#include "ui/timeline_layout.h"

#include <algorithm>
#include <cmath>

#include "model/document.h"

namespace velmo {

TimelineView& TimelineViewState() {
  static TimelineView view;
  return view;
}

void ComputeTimelineLayout(const Document* doc, std::int32_t currentFrame, TimelineView& view, float x, float y,
                           float w, float h, TimelineLayout& out) {
  out = TimelineLayout{};
  out.x = x;
  out.y = y;
  out.w = w;
  out.h = h;
  out.hasDocument = doc != nullptr;
  if (doc) out.segments = SheetSegments(*doc);
  for (const SheetSegment& s : out.segments) out.totalFrames += s.length;
  // Without frames the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  out.currentFrame = out.totalFrames < 1 ? 0 : std::clamp(currentFrame, 0, out.totalFrames - 1);
  out.currentSegment = SegmentAtFrame(out.segments, out.currentFrame);
  if (view.animatic) {
    // At the largest band, h - 93, exactly 30 px remain between rowsTop and rowsBottom, one row. A
    // strip too low for a 48 px band keeps the default bandHeight and the stored height; otherwise
    // the clamped height is stored, so enlarging a shrunken strip does not bring the old band
    // back.
    const float space = h - 93.0f;
    if (space > 48.0f) {
      const float stored = view.animaticBand > 0.0f ? view.animaticBand : std::min(space, 132.0f);
      view.animaticBand = std::clamp(stored, 48.0f, space);
      out.bandHeight = view.animaticBand;
    }
  }
  view.cellWidth = std::clamp(view.cellWidth, kTlMinCellWidth, kTlMaxCellWidth);
  out.cellWidth = view.cellWidth;
  out.scroll = view.scroll;
  out.contentWidth = float(out.totalFrames) * out.cellWidth;
  out.cellsLeft = x + kTlLayerColumnWidth;
  out.bandTop = y + kTlHeaderHeight;
  out.rulerTop = out.bandTop + out.bandHeight;
  out.rowsTop = out.rulerTop + kTlRulerHeight;
  out.rowsBottom = y + h - kTlScrollbarSize;
  out.cellsRight = x + w - 1.0f - (doc ? kTlScrollbarSize : 0.0f);
  out.cellsWidth = out.cellsRight - out.cellsLeft;
  if (doc) CollectTimelineRows(*doc, out, view);
}

void CollectTimelineRows(const Document& doc, TimelineLayout& layout, TimelineView& view) {
  layout.rows.clear();
  std::int32_t previousGroup = -1;
  for (std::int32_t l = doc.LayerCount() - 1; l >= 0; --l) {
    const Layer* layer = doc.LayerAt(l);
    // Stays -1 for a group id the document does not hold, so such a layer is listed as ungrouped.
    std::int32_t g = -1;
    for (std::int32_t i = 0; i < doc.LayerGroupCount(); ++i)
      if (layer->group != kNoGroup && doc.LayerGroupAt(i)->id == layer->group) g = i;
    if (g < 0) {
      layout.rows.push_back({l, -1});
      previousGroup = -1;
      continue;
    }
    // A header opens each run of adjacent layers of one group, so a group without layers gets no
    // row. With layers 1 and 2 in unfolded group 0 and layer 0 ungrouped, the rows are (-1, 0),
    // (2, 0), (1, 0), (0, -1).
    if (g != previousGroup) layout.rows.push_back({-1, g});
    previousGroup = g;
    if (!doc.LayerGroupAt(g)->folded) layout.rows.push_back({l, g});
  }
  const float space = layout.rowsBottom - layout.rowsTop;
  layout.fullRows = std::max(1, std::int32_t(std::floor(space / kTlRowHeight)));
  // A partial last row counts only when more than 4 px of it fit: 100 px give 3 full and 4 shown
  // rows, 92 px give 3 and 3.
  layout.shownRows = layout.fullRows + (space - float(layout.fullRows) * kTlRowHeight > 4.0f ? 1 : 0);
  layout.audioRowCount = std::max<std::int32_t>(1, std::int32_t(doc.audioTracks.size()));
  const std::int32_t listRows = std::int32_t(layout.rows.size());
  layout.totalRows = listRows + 1 + layout.audioRowCount;
  // With 10 list rows, the camera row, 2 sound rows and 5 full rows, firstRow stops at 8; the
  // camera row then sits at position 2 below 2 list rows.
  view.firstRow = std::clamp(view.firstRow, 0, std::max(0, layout.totalRows - layout.fullRows));
  layout.firstRow = view.firstRow;
  layout.cameraRowPos = listRows - layout.firstRow;
  layout.listRowsDrawn = std::clamp(layout.cameraRowPos, 0, layout.shownRows);
}

void SetCellWidth(TimelineLayout& layout, TimelineView& view, float factor, float anchorX) {
  const float old = view.cellWidth;
  const float next = std::clamp(old * factor, kTlMinCellWidth, kTlMaxCellWidth);
  if (next == old) return;
  // Fractional, so the exact point stays put: 260 px into the cells at scroll 0 and width 26 is
  // frame 10, and widening to 39 gives scroll 390 - 260 = 130.
  const float frame = old > 0.0f ? (anchorX - layout.cellsLeft + view.scroll) / old : 0.0f;
  view.cellWidth = next;
  view.scroll = next * frame - (anchorX - layout.cellsLeft);
  layout.cellWidth = next;
  layout.scroll = view.scroll;
  layout.contentWidth = float(layout.totalFrames) * next;
}

void ScrollTimelineRows(TimelineView& view, float steps, bool pixelStep, float fontSize) {
  const float delta = pixelStep ? std::trunc(fontSize * 5.0f) * steps / kTlRowHeight : steps;
  // Three steps of 0.4 move one row and carry 0.2. Positive steps lower firstRow; its upper limit
  // is applied by CollectTimelineRows, which knows the row count.
  view.wheelRemainder += delta;
  const float whole = std::trunc(view.wheelRemainder);
  view.wheelRemainder -= whole;
  view.firstRow -= std::int32_t(whole);
  if (view.firstRow < 0) view.firstRow = 0;
}

void ClampTimelineScroll(const TimelineLayout& layout, TimelineView& view) {
  view.scroll = std::clamp(view.scroll, 0.0f, std::max(0.0f, layout.contentWidth - layout.cellsWidth));
}

void FollowPlayhead(TimelineLayout& layout, TimelineView& view, std::int32_t frame) {
  const float cw = layout.cellWidth;
  view.scroll = std::min(view.scroll, float(frame) * cw);
  // Runs second, so a cell wider than the area ends up aligned by its right edge.
  if (float(frame + 1) * cw > view.scroll + layout.cellsWidth) view.scroll = float(frame + 1) * cw - layout.cellsWidth;
  layout.scroll = view.scroll;
}

float TimelineHeightForSeam(float windowHeight, float mouseY) {
  // The inner max keeps the upper bound from falling below 165 in windows under 300 px.
  return std::clamp(windowHeight - 34.0f - mouseY, 165.0f, std::max(165.0f, 0.55f * windowHeight));
}

float ColumnX(const TimelineLayout& layout, std::int32_t filmFrame) {
  return float(filmFrame) * layout.cellWidth + layout.cellsLeft - layout.scroll;
}

bool PlayheadHeadSpan(const TimelineLayout& layout, float& left, float& right) {
  if (layout.totalFrames < 1) return false;
  const float x = ColumnX(layout, layout.currentFrame) + layout.cellWidth * 0.5f;
  // Tests the centre only, so the returned span can reach 5 px past either edge of the cells.
  if (x < layout.cellsLeft || x > layout.cellsRight) return false;
  left = x - 5.0f;
  right = x + 5.0f;
  return true;
}

std::int32_t FrameAtX(const TimelineLayout& layout, float mouseX) {
  if (layout.totalFrames < 1 || layout.cellWidth <= 0.0f) return 0;
  const auto f = std::int32_t(std::floor((mouseX - layout.cellsLeft + layout.scroll) / layout.cellWidth));
  return std::clamp(f, 0, layout.totalFrames - 1);
}

std::int32_t RowAtY(const TimelineLayout& layout, float mouseY) {
  if (mouseY < layout.rowsTop) return -1;
  const auto pos = std::int32_t(std::floor((mouseY - layout.rowsTop) / kTlRowHeight));
  // Camera and sound rows lie past listRowsDrawn and give -1.
  if (pos >= layout.listRowsDrawn) return -1;
  return pos + layout.firstRow;
}

bool InCellsArea(const TimelineLayout& layout, float mouseX, float mouseY) {
  return mouseX >= layout.cellsLeft && mouseX < layout.cellsRight && mouseY >= layout.rowsTop &&
         mouseY < layout.rowsBottom;
}

bool HitTestSheetCell(const TimelineLayout& layout, float mouseX, float mouseY, std::int32_t& layer,
                      std::int32_t& filmFrame) {
  layer = 0;
  filmFrame = FrameAtX(layout, mouseX);
  const auto count = std::int32_t(layout.rows.size());
  if (count == 0) return false;
  // Unlike RowAtY this clamps, so a point over the camera or sound rows takes the last list row,
  // and one above rowsTop can reach rows scrolled out of view.
  std::int32_t row = std::int32_t(std::floor((mouseY - layout.rowsTop) / kTlRowHeight)) + layout.firstRow;
  row = std::clamp(row, 0, count - 1);
  if (layout.rows[std::size_t(row)].layer < 0) {
    // A group header: the next layer row below it, else the nearest above.
    std::int32_t pick = -1;
    for (std::int32_t r = row + 1; r < count && pick < 0; ++r)
      if (layout.rows[std::size_t(r)].layer >= 0) pick = r;
    for (std::int32_t r = row - 1; r >= 0 && pick < 0; --r)
      if (layout.rows[std::size_t(r)].layer >= 0) pick = r;
    if (pick < 0) return false;
    row = pick;
  }
  layer = layout.rows[std::size_t(row)].layer;
  return true;
}

}  // namespace velmo
