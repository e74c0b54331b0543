#pragma once
// Geometry of the timeline panel, recomputed every frame from the strip rectangle: the bands,
// the rows (layer rows, group headers, the camera row and the sound rows), the cells area,
// zoom and scrolling, and the hit test from a window point to (layer, film frame). Plain
// functions over the film and the view state, so they are tested without a window.

#include <cstdint>
#include <vector>

#include "editor/timeline_edits.h"

namespace velmo {

class Document;

inline constexpr float kTlHeaderHeight = 24.0f;
inline constexpr float kTlLayerColumnWidth = 148.0f;
inline constexpr float kTlRulerHeight = 22.0f;
inline constexpr float kTlRowHeight = 30.0f;
inline constexpr float kTlScrollbarSize = 17.0f;
inline constexpr float kTlBandHeight = 14.0f;
inline constexpr float kTlMinCellWidth = 9.0f;
inline constexpr float kTlMaxCellWidth = 52.0f;
inline constexpr float kTlZoomStep = 1.15f;
inline constexpr float kTlZoomStepOut = 0.86956525f;  // 1 / 1.15

// The panel's view state, kept between frames for the whole run.
struct TimelineView {
  float cellWidth = 26.0f;     // px, within [9, 52]
  float scroll = 0.0f;         // content x at the cells area's left edge
  std::int32_t firstRow = 0;   // whole-row scrolling
  float wheelRemainder = 0.0f; // fractional row steps carried to the next event
  bool animatic = false;
  float animaticBand = 0.0f;   // 0: not set yet
  std::int32_t activeSheetLayer = -1;
  std::int32_t clickedFrame = 0;
};

TimelineView& TimelineViewState();

// (-1, g) is the header of group g; (l, g) a layer in group g; (l, -1) an ungrouped layer.
struct TimelineRow {
  std::int32_t layer = -1;
  std::int32_t group = -1;
};

struct TimelineLayout {
  float x = 0, y = 0, w = 0, h = 0;
  float bandHeight = kTlBandHeight;
  float cellWidth = 26.0f;
  float scroll = 0.0f;
  float contentWidth = 0.0f;
  float cellsLeft = 0, cellsRight = 0, cellsWidth = 0;
  float rowsTop = 0, rowsBottom = 0;
  float bandTop = 0, rulerTop = 0;
  bool hasDocument = false;
  std::vector<SheetSegment> segments;
  std::int32_t totalFrames = 0;
  std::int32_t currentFrame = 0;
  std::int32_t currentSegment = -1;
  std::vector<TimelineRow> rows;
  std::int32_t fullRows = 1;
  std::int32_t shownRows = 1;
  std::int32_t totalRows = 0;
  std::int32_t firstRow = 0;
  std::int32_t cameraRowPos = 0;   // window position of the camera row (shown when 0 <= p < shownRows)
  std::int32_t audioRowCount = 1;  // max(1, sound tracks)
  std::int32_t listRowsDrawn = 0;
};

// The layout of a strip; `doc` may be null. Row list and row window included.
void ComputeTimelineLayout(const Document* doc, std::int32_t currentFrame, TimelineView& view, float x, float y,
                           float w, float h, TimelineLayout& out);
void CollectTimelineRows(const Document& doc, TimelineLayout& layout, TimelineView& view);

// Zoom about a window x: the frame under it stays under it. Scroll is clamped on the next pass.
void SetCellWidth(TimelineLayout& layout, TimelineView& view, float factor, float anchorX);
void ScrollTimelineRows(TimelineView& view, float steps, bool pixelStep, float fontSize);
void ClampTimelineScroll(const TimelineLayout& layout, TimelineView& view);
// While playing, the view follows the playhead's cell.
void FollowPlayhead(TimelineLayout& layout, TimelineView& view, std::int32_t frame);

// The strip height a drag of its top seam to window y gives in a window `windowHeight` tall.
float TimelineHeightForSeam(float windowHeight, float mouseY);

float ColumnX(const TimelineLayout& layout, std::int32_t filmFrame);
// The playhead's head, the triangle at the band's top: its left and right x. False when no
// playhead is drawn (no frames, or its column out of view).
bool PlayheadHeadSpan(const TimelineLayout& layout, float& left, float& right);
// The film frame under a window x, clamped to the film (0 without frames).
std::int32_t FrameAtX(const TimelineLayout& layout, float mouseX);
// Window y of the row at window position `pos`.
inline float RowY(const TimelineLayout& layout, std::int32_t pos) { return layout.rowsTop + float(pos) * kTlRowHeight; }
// The row list index under a window y, or -1 outside the drawn list rows.
std::int32_t RowAtY(const TimelineLayout& layout, float mouseY);
bool InCellsArea(const TimelineLayout& layout, float mouseX, float mouseY);
// (layer, film frame) under the point: a group header gives the next layer row below it.
bool HitTestSheetCell(const TimelineLayout& layout, float mouseX, float mouseY, std::int32_t& layer,
                      std::int32_t& filmFrame);

}  // namespace velmo
