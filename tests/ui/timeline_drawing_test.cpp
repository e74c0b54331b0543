// What the timeline panel shows, read back from its draw list in a private interface context:
// the cells, the onion range and the selection stay inside the cells area when the view is
// scrolled past the start of a hold, and a cut-end drag's length label lies over the ruler.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/ui/draw_list_probe.h"
#include "tests/ui/timeline_test_steps.h"
#include "tests/ui/ui_test_support.h"
#include "ui/theme.h"
#include "ui/timeline_layout.h"

namespace velmo {
namespace {

struct TimelineDrawing : ::testing::Test {
  test::ImGuiScope scope;
  std::unique_ptr<AppState> app = test::FilmApp();
  void SetUp() override {
    ApplyTheme(kThemeDark);
    TimelineViewState() = TimelineView{};
  }
  void TearDown() override { TimelineViewState() = TimelineView{}; }
  TimelineLayout Layout() {
    TimelineLayout layout;
    ComputeTimelineLayout(&app->editor.document, app->editor.playhead, TimelineViewState(), 0, test::kSheetTop, 800,
                          300, layout);
    return layout;
  }
};

// A hold from frame 0 on every layer, the view scrolled five columns in: whatever began left of
// the view is cut at the cells' edge, never drawn over the layer names and toggles.
TEST_F(TimelineDrawing, NothingOfTheCellsReachesIntoTheLayerColumn) {
  for (std::int32_t layer = 0; layer < 3; ++layer) test::PutHold(*app, layer, 0, 20);
  app->editor.playhead = 6;
  app->requests.onion.on = true;
  app->requests.onion.framesBefore = 3;
  app->requests.onion.framesAfter = 3;
  app->requests.timeline.sheetBlock = SheetBlock{0, 3, 0, 12};
  TimelineViewState().cellWidth = 40.0f;
  TimelineViewState().scroll = 200.0f;  // five columns
  test::SheetStep(*app, 10, 10);
  test::SheetStep(*app, 10, 10);
  const TimelineLayout layout = Layout();
  ASSERT_GT(layout.scroll, 150.0f) << "the view did not scroll";
  const std::vector<test::DrawnVertex> drawn = test::DrawnVertices("##timeline");
  struct Fill {
    std::uint32_t colour;
    const char* what;
  };
  for (const Fill f : {Fill{Theme().raised, "a hold"}, Fill{0x0FD68F3Du, "the onion range"},
                       Fill{0x30D68F3Du, "the selection"}}) {
    int across = 0, seen = 0;
    for (std::size_t i = 0; i + 2 < drawn.size(); i += 3) {
      if (drawn[i].colour != f.colour || drawn[i + 1].colour != f.colour || drawn[i + 2].colour != f.colour) continue;
      if (drawn[i].pos.y < layout.rowsTop || drawn[i].pos.y > layout.rowsBottom) continue;
      ++seen;
      across += test::ShowsAcrossLeftOf(drawn, i, layout.cellsLeft);
    }
    EXPECT_GT(seen, 0) << f.what << " was not drawn at all";
    EXPECT_EQ(across, 0) << f.what << " shows over the layer column";
  }
}

// 52 px cells scrolled by a fraction of a column: the sound's waveform and the dashes between
// camera keys that begin left of the view are cut at the cells' edge, never drawn over the
// track's name, its delete button or the camera row's label.
TEST_F(TimelineDrawing, CameraAndSoundRowsStopAtTheCellsEdge) {
  Document& doc = app->editor.document;
  AudioTrack track;
  ASSERT_EQ(track.SetPcm("voice", 24000, 1, std::vector<std::int16_t>(24000, 20000)), kOk);
  doc.audioTracks.push_back(std::move(track));
  SetCameraKey(doc.CutAt(0)->cameraKeys, CameraKey{20, 0, 0, 64, 48});
  TimelineViewState().cellWidth = 52.0f;
  TimelineViewState().scroll = 52.0f * 3 + 31.0f;
  test::SheetStep(*app, 10, 10);
  test::SheetStep(*app, 10, 10);
  const TimelineLayout layout = Layout();
  ASSERT_GT(layout.scroll, 52.0f * 3) << "the view did not scroll";
  ASSERT_GE(layout.cameraRowPos, 0);
  ASSERT_LT(layout.cameraRowPos + 1, layout.shownRows) << "the sound row is not in view";
  const std::vector<test::DrawnVertex> drawn = test::DrawnVertices("##timeline");
  struct Mark {
    std::uint32_t colour;
    const char* what;
  };
  for (const Mark mark : {Mark{Theme().green, "the waveform"}, Mark{0xFF505C5Au, "the camera dashes"}}) {
    int left = 0, seen = 0;
    for (std::size_t i = 0; i + 2 < drawn.size(); i += 3) {
      if (drawn[i].colour != mark.colour || drawn[i + 1].colour != mark.colour || drawn[i + 2].colour != mark.colour)
        continue;
      if (drawn[i].pos.y < layout.rowsTop || drawn[i].pos.y > layout.rowsBottom) continue;
      ++seen;
      left += test::ShowsLeftOf(drawn, i, layout.cellsLeft);
    }
    EXPECT_GT(seen, 0) << mark.what << " was not drawn at all";
    EXPECT_EQ(left, 0) << mark.what << " shows over the layer column";
  }
}

// The playhead's head at the band's top never covers a cut's name: on the first frames, where
// it would lie over "C 01", the name steps aside; the head itself stays where the playhead is.
TEST_F(TimelineDrawing, PlayheadHeadLeavesTheCutNameReadable) {
  for (const std::int32_t frame : {0, 1, 2, 5}) {
    SCOPED_TRACE(frame);
    app->editor.playhead = frame;
    test::SheetStep(*app, 10, 10);
    test::SheetStep(*app, 10, 10);
    const TimelineLayout layout = Layout();
    float h0 = 0.0f, h1 = 0.0f;
    ASSERT_TRUE(PlayheadHeadSpan(layout, h0, h1));
    const std::vector<test::DrawnVertex> v = test::DrawnVertices("##timeline");
    std::vector<ImVec4> heads, letters;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
      const bool glyph = v[i].glyph && v[i + 1].glyph && v[i + 2].glyph;
      const ImVec4 box = test::ShownBox(v, i);
      if (glyph && v[i].colour == 0xFFE8B77Du && box.w <= layout.rulerTop) letters.push_back(box);
      if (!glyph && v[i].colour == Theme().accent && v[i + 1].colour == Theme().accent &&
          v[i + 2].colour == Theme().accent && std::fabs(box.y - layout.bandTop) < 1.5f &&
          std::fabs(box.w - (layout.bandTop + 6.0f)) < 1.5f)
        heads.push_back(box);
    }
    ASSERT_FALSE(letters.empty()) << "no cut name drawn";
    ASSERT_FALSE(heads.empty()) << "no playhead head drawn";
    int covered = 0;
    for (const ImVec4& h : heads)
      for (const ImVec4& l : letters) covered += test::Overlap(h, l);
    EXPECT_EQ(covered, 0);
  }
}

// Cut 0 of 6 frames then a cut of 12: while cut 0's end is held, its "6 f" label covers the
// numbers of the next cut and is not covered by them.
TEST_F(TimelineDrawing, CutEndLabelLiesOverTheRulerNumbers) {
  Document& doc = app->editor.document;
  doc.CutAt(0)->length = 6;
  ASSERT_NE(doc.AddCut("02", 12, 0), nullptr);
  doc.RecountFrames();
  test::SheetStep(*app, 10, 10);
  const TimelineLayout layout = Layout();
  // The left half of the end handle, over the cut's last frame.
  const float x = ColumnX(layout, 6) - 2.0f, y = layout.rulerTop + kTlRulerHeight * 0.5f;
  test::SheetStep(*app, x, y);
  test::SheetStep(*app, x, y, 0, true);
  test::SheetStep(*app, x, y);  // held still: the length stays, the label shows
  const std::vector<test::DrawnVertex> drawn = test::DrawnVertices("##timeline");
  test::SheetStep(*app, x, y, 0, false);
  test::SheetStep(*app, x, y);
  EXPECT_EQ(doc.CutAt(0)->length, 6);

  std::size_t label = drawn.size();
  float left = 1e9f, right = -1e9f;
  for (const test::DrawnVertex& v : drawn) {
    if (v.colour != 0xEB1E1815u || v.pos.y < layout.rulerTop - 0.5f || v.pos.y > layout.rulerTop + kTlRulerHeight + 0.5f)
      continue;
    label = std::min(label, v.order);
    left = std::min(left, v.pos.x);
    right = std::max(right, v.pos.x);
  }
  ASSERT_LT(label, drawn.size()) << "no length label while the end is held";
  int under = 0, over = 0;
  for (const test::DrawnVertex& v : drawn) {
    if (v.colour != Theme().text && v.colour != Theme().dimText) continue;
    if (v.pos.x < left || v.pos.x > right || v.pos.y < layout.rulerTop || v.pos.y > layout.rulerTop + kTlRulerHeight)
      continue;
    (v.order < label ? under : over) += 1;
  }
  EXPECT_GT(under, 0) << "no ruler number lies under the label";
  // After its fill come only the label's own two glyphs ("6" and "f", six indices each).
  EXPECT_EQ(over, 2 * 6) << "ruler numbers are drawn over the label";
}

}  // namespace
}  // namespace velmo
