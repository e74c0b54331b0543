// The timeline's geometry without a window: rows, the row window, zoom about the pointer, row
// scrolling, hit tests, cut boxes and the loop marks.
#include <gtest/gtest.h>

#include "editor/key_drag.h"
#include "model/document.h"
#include "ui/timeline_hits.h"
#include "ui/timeline_layout.h"
#include "ui/timeline_ruler.h"

namespace velmo {
namespace {

// Three layers, cuts of 10 and 6 frames; the strip at (0, 500), 1000 x 300.
struct LayoutSheet {
  Document doc;
  TimelineView view;
  TimelineLayout layout;
  LayoutSheet() {
    doc.AddLayer("bg");
    doc.AddLayer("color");
    doc.AddLayer("line");
    doc.AddCut("01", 10, 0);
    doc.AddCut("02", 6, 0);
    doc.RecountFrames();
    Lay();
  }
  // The layout is a snapshot of the film: a test that changes `doc` has to call this again before
  // it reads rows or frames. `view` is kept between calls, and `frame` is the current frame
  // counted over the whole film.
  void Lay(std::int32_t frame = 0) { ComputeTimelineLayout(&doc, frame, view, 0, 500, 1000, 300, layout); }
};

TEST(TimelineLayout, GeometryFollowsTheStrip) {
  LayoutSheet s;
  EXPECT_EQ(s.layout.totalFrames, 16);
  EXPECT_FLOAT_EQ(s.layout.cellsLeft, 148.0f);
  // The strip starts at y 500 and three bands of 24, 14 and 22 px lie above the rows, so the first
  // row begins at 560.
  EXPECT_FLOAT_EQ(s.layout.rowsTop, 500.0f + 24 + 14 + 22);
  EXPECT_FLOAT_EQ(s.layout.rowsBottom, 800.0f - 17);
  EXPECT_FLOAT_EQ(s.layout.cellsRight, 1000.0f - 1 - 17);
  ASSERT_EQ(s.layout.rows.size(), 3u);
  EXPECT_EQ(s.layout.rows[0].layer, 2);  // the top of the stack first
  EXPECT_EQ(s.layout.totalRows, 3 + 1 + 1);
  // Counted from zero, so the camera row comes straight after the three layer rows.
  EXPECT_EQ(s.layout.cameraRowPos, 3);
}

TEST(TimelineLayout, NoIncludedCutsGivesNoFrames) {
  LayoutSheet s;
  for (auto& c : s.doc.cuts) c->inTimeline = false;
  // Asks for frame 5 of a film that now has none: the current frame falls back to 0 and the
  // segment to -1.
  s.Lay(5);
  EXPECT_EQ(s.layout.totalFrames, 0);
  EXPECT_EQ(s.layout.currentFrame, 0);
  EXPECT_EQ(s.layout.currentSegment, -1);
}

TEST(TimelineLayout, SplitGroupGetsOneHeaderPerRunAndFoldedShowsOnlyHeader) {
  LayoutSheet s;
  // The new layer gets index 3. Grouping 1 and 3 leaves the ungrouped 2 between them, which splits
  // the group into two runs.
  s.doc.AddLayer("top");
  LayerGroup* g = s.doc.AddLayerGroup("G");
  s.doc.LayerAt(1)->group = g->id;
  s.doc.LayerAt(3)->group = g->id;
  s.Lay();
  // From the top: header, 3, 2 (ungrouped), header, 1, 0.
  ASSERT_EQ(s.layout.rows.size(), 6u);
  EXPECT_EQ(s.layout.rows[0].layer, -1);
  EXPECT_EQ(s.layout.rows[1].layer, 3);
  EXPECT_EQ(s.layout.rows[2].layer, 2);
  EXPECT_EQ(s.layout.rows[3].layer, -1);
  s.doc.LayerGroupAt(0)->folded = true;
  s.Lay();
  // Both runs fold together: header, layer 2, header, layer 0.
  EXPECT_EQ(s.layout.rows.size(), 4u);
}

TEST(TimelineLayout, ZoomKeepsTheFrameUnderThePointerAndStopsAtBounds) {
  LayoutSheet s;
  // The x of the middle of frame 40 at the starting width of 26 px. It lies past the 16 frames of
  // the film, so zooming there must work as well.
  const float anchor = s.layout.cellsLeft + 40.5f * 26.0f - s.view.scroll;
  SetCellWidth(s.layout, s.view, 1.15f, anchor);
  // Turns the same x back into a frame at the new width. It stays 40.5 only if the scroll grew by
  // 40.5 times the gain in width.
  EXPECT_NEAR((anchor - s.layout.cellsLeft + s.view.scroll) / s.view.cellWidth, 40.5f, 1e-3f);
  // 52 px is the widest cell. Zooming in further must leave the scroll alone too, or the sheet
  // would slide with no change in size.
  s.view.cellWidth = 52.0f;
  const float before = s.view.scroll;
  SetCellWidth(s.layout, s.view, 1.15f, anchor);
  EXPECT_FLOAT_EQ(s.view.cellWidth, 52.0f);
  EXPECT_FLOAT_EQ(s.view.scroll, before);
}

TEST(TimelineLayout, SeamDragClampsTheStripHeight) {
  // The 400 px below the seam less 34 gives 366, which is within both limits.
  EXPECT_FLOAT_EQ(TimelineHeightForSeam(1000.0f, 600.0f), 366.0f);
  EXPECT_FLOAT_EQ(TimelineHeightForSeam(1000.0f, 100.0f), 550.0f);  // at most 0.55 of the window
  EXPECT_FLOAT_EQ(TimelineHeightForSeam(1000.0f, 900.0f), 165.0f);  // at least 165
  EXPECT_FLOAT_EQ(TimelineHeightForSeam(200.0f, 0.0f), 165.0f);     // 0.55 x 200 is below 165
}

TEST(TimelineLayout, FractionalWheelStepsCarryOver) {
  TimelineView v;
  v.firstRow = 5;
  // Three steps add up to 0.9, short of a whole row. The fourth makes 1.2, which moves one row up
  // and keeps 0.2 for later.
  for (int i = 0; i < 3; ++i) ScrollTimelineRows(v, 0.3f, false, 15.0f);
  EXPECT_EQ(v.firstRow, 5);
  ScrollTimelineRows(v, 0.3f, false, 15.0f);
  EXPECT_EQ(v.firstRow, 4);
  EXPECT_NEAR(v.wheelRemainder, 0.2f, 1e-4f);
}

struct HitCase {
  float x, y;
  std::int32_t layer, frame;
};

TEST(TimelineLayout, HitTestTable) {
  LayoutSheet s;
  const float top = s.layout.rowsTop, left = s.layout.cellsLeft;
  const HitCase cases[] = {
      {left + 1, top + 1, 2, 0},      {left + 26 * 3 + 2, top + 31, 1, 3}, {left + 26 * 15 + 5, top + 61, 0, 15},
      {left + 26 * 40, top + 61, 0, 15},  // past the film: the last frame
      {left - 30, top + 200, 0, 0},       // below the rows: the last row, before the cells: frame 0
  };
  for (const HitCase& c : cases) {
    // Starts at -1, which no case expects, so an output left unwritten fails the checks.
    std::int32_t layer = -1, frame = -1;
    EXPECT_TRUE(HitTestSheetCell(s.layout, c.x, c.y, layer, frame));
    EXPECT_EQ(layer, c.layer) << c.x << "," << c.y;
    EXPECT_EQ(frame, c.frame) << c.x << "," << c.y;
  }
}

TEST(TimelineLayout, SheetHitsFindKeysAndHoldEnds) {
  LayoutSheet s;
  Cel* cel = s.doc.NewCel("a");
  for (int f = 2; f < 5; ++f) s.doc.CutAt(0)->Track(2)->Expose(f, cel->id);
  s.Lay();
  const float mid = s.layout.rowsTop + 15.0f;
  const SheetHit key = HitTestSheet(s.doc, s.layout, s.layout.cellsLeft + 26 * 2 + 13, mid);
  EXPECT_EQ(key.part, SheetPart::kKey);
  EXPECT_EQ(key.cutFrame, 2);
  // 3 px left of the border where the hold on frames 2-4 ends. The hit names the hold by its first
  // frame, 2, not by frame 4 under the pointer.
  const SheetHit end = HitTestSheet(s.doc, s.layout, s.layout.cellsLeft + 26 * 5 - 3, mid);
  EXPECT_EQ(end.part, SheetPart::kHoldEnd);
  EXPECT_EQ(end.cutFrame, 2);
  const SheetHit cell = HitTestSheet(s.doc, s.layout, s.layout.cellsLeft + 26 * 3 + 13, mid + 10);
  EXPECT_EQ(cell.part, SheetPart::kCell);
  // Film frame 12 less the 10 frames of the first cut is frame 2 of the second: this hit test
  // answers in cut frames, while `HitTestSheetCell` gives film frames.
  const SheetHit second = HitTestSheet(s.doc, s.layout, s.layout.cellsLeft + 26 * 12 + 13, mid);
  EXPECT_EQ(second.cutIndex, 1);
  EXPECT_EQ(second.cutFrame, 2);
}

TEST(TimelineRuler, CutBoxesSwapsAndEndLengths) {
  LayoutSheet s;
  const CutBox b = CutBoxAt(s.layout, 1);
  EXPECT_FLOAT_EQ(b.x0, s.layout.cellsLeft + 260.0f);
  // The second cut is 6 x 26 = 156 px wide with its middle at 78, so 10 px in is too little for a
  // swap and 80 is enough.
  EXPECT_EQ(CutSwapStep(s.layout, 0, b.x0 + 10), 0);
  EXPECT_EQ(CutSwapStep(s.layout, 0, b.x0 + 80), 1);
  EXPECT_EQ(CutSwapStep(s.layout, 1, s.layout.cellsLeft + 100), -1);
  EXPECT_EQ(CutEndDragLength(s.layout, 0, s.layout.cellsLeft - 500), 1);
  // 79 px in is frame 3, and the frame under the pointer is included, so the length is 4. The
  // lengths stay within 1 and 999.
  EXPECT_EQ(CutEndDragLength(s.layout, 0, s.layout.cellsLeft + 26 * 3 + 1), 4);
  EXPECT_EQ(CutEndDragLength(s.layout, 0, 1e7f), 999);
}

TEST(TimelineRuler, LoopMarks) {
  LayoutSheet s;
  PlaybackState p;
  EXPECT_FALSE(LoopMarksSet(p));
  MarkLoopStart(p, 8);
  EXPECT_EQ(p.loopMode, LoopMode::kCustom);
  // An end before the start is kept as set, not reordered, so the handles trade sides on screen.
  MarkLoopEnd(p, 3);
  EXPECT_TRUE(LoopHandlesSwapped(p));
  DragLoopHandle(p, s.layout, true, s.layout.cellsLeft + 26 * 2 + 1);  // the left handle moves the end mark
  EXPECT_EQ(p.loopEnd, 2);
  EXPECT_EQ(p.loopStart, 8);
  ClearLoopMarks(p);
  EXPECT_EQ(p.loopStart, -1);
  EXPECT_EQ(p.loopEnd, -1);
  EXPECT_EQ(p.loopMode, LoopMode::kCut);
}

}  // namespace
}  // namespace velmo
