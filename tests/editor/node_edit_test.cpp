/*
 * Drives node editing on linework strokes: BeginNodeEdit picks a target from a screen point,
 * UpdateNodeEdit follows the drag, and CommitNodeEdit writes the result as one history step. The
 * pending edit sits in the app's requests, apart from the document's strokes, which stay as they
 * were until the commit. NodeFilm wraps the three calls in canvas coordinates; they run in that
 * order, each relying on the state the one before left. The later tests pull the target away or
 * ask for undo in mid-drag and expect the edit to end with nothing recorded.
 */
#include "editor/node_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/app_state.h"
#include "editor/undo_requests.h"
#include "model/commands/canvas_size_command.h"
#include "paint/linework.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

constexpr std::int32_t kW = 200;
constexpr std::int32_t kH = 120;

LineStroke Stroke(std::initializer_list<LinePoint> points) {
  LineStroke s;
  s.points = points;
  s.SetRgba(0xFF203040u);
  return s;
}

// Layer 0 "lines" (linework) and layer 1 "paper"; one cut of 4 frames. The cel on frame 0 holds
// a three-node stroke along y = 20 (radius 2) and a two-node stroke along y = 36 (radius 3).
struct NodeFilm {
  // Declared before ed, which is a reference into it: members are initialised in this order.
  std::unique_ptr<AppState> app = std::make_unique<AppState>();
  Editor& ed = app->editor;
  std::int32_t celId = -1;

  // Every frame listed exposes the same cel, so {0, 2} gives one drawing held in two places.
  explicit NodeFilm(std::initializer_list<int> frames = {0}) {
    test::BuildFilm(ed, {"lines", "paper"}, {4}, kW, kH);
    ed.document.LayerAt(0)->kind = kLayerLinework;
    Cel* cel = ed.document.NewCel("A");
    cel->raster = Image(kW, kH);
    cel->strokes = {Stroke({{20, 20, 2}, {60, 20, 2}, {100, 20, 2}}), Stroke({{20, 36, 3}, {100, 36, 3}})};
    Linework::Rasterize(cel->strokes, cel->raster);
    celId = std::int32_t(cel->id);
    for (int f : frames) ed.document.CutAt(0)->Track(0)->Expose(f, cel->id);
  }
  // Returns the live strokes by reference, so a test that compares later has to copy them first. A
  // negative id stands for the fixture's own cel.
  StrokeList& Strokes(std::int32_t id = -1) { return ed.document.CelAt(id < 0 ? celId : id)->strokes; }
  NodeEditState& Edit() { return app->requests.nodeEdit; }
  // Press at canvas point `from` with the default view, drag to `to`.
  bool Press(CanvasPoint from, bool retaper = false) {
    return BeginNodeEdit(Edit(), ed, app->View(), app->View().CanvasToScreen({from.x, from.y}), retaper);
  }
  void DragTo(CanvasPoint to) { UpdateNodeEdit(Edit(), ed, app->View(), app->View().CanvasToScreen({to.x, to.y})); }
  bool Gesture(CanvasPoint from, CanvasPoint to, bool retaper = false) {
    if (!Press(from, retaper)) return false;
    DragTo(to);
    return CommitNodeEdit(*app);
  }
};

// An ASSERT here returns from this helper alone, before a mismatched size could be indexed; the
// caller goes on. Colours are not compared.
void ExpectSameStrokes(const StrokeList& a, const StrokeList& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t s = 0; s < a.size(); ++s) {
    ASSERT_EQ(a[s].points.size(), b[s].points.size()) << "stroke " << s;
    for (std::size_t n = 0; n < a[s].points.size(); ++n) {
      EXPECT_FLOAT_EQ(a[s].points[n].x, b[s].points[n].x) << s << "/" << n;
      EXPECT_FLOAT_EQ(a[s].points[n].y, b[s].points[n].y) << s << "/" << n;
      EXPECT_FLOAT_EQ(a[s].points[n].radius, b[s].points[n].radius) << s << "/" << n;
    }
  }
}

TEST(NodeEdit, APressPicksANodeARetaperTheLineOrNothing) {
  struct Case {
    CanvasPoint at;
    float zoom;
    bool retaper;
    NodeEditMode mode;
    std::int32_t stroke;
    std::int32_t node;
  };
  // The reach is 9 screen pixels, divided by the zoom to get canvas pixels, and ink distance is
  // taken from the stroke's edge. At (24, 27) stroke 0's ink is 7 - 2 = 5 away and stroke 1's is 9
  // - 3 = 6, so stroke 0 wins. At (134, 20) with zoom 0.25 the node is 34 px off, under 9 / 0.25 =
  // 36.
  const Case cases[] = {
      {{61, 22}, 1, false, NodeEditMode::kMoveNode, 0, 1},
      {{61, 22}, 1, true, NodeEditMode::kRetaperNode, 0, 1},
      {{24, 27}, 1, false, NodeEditMode::kMoveNode, 0, 0},      // both strokes in reach: the nearer ink wins
      {{24, 29}, 1, false, NodeEditMode::kMoveNode, 1, 0},      // ...and just below, the lower one's node
      {{80, 27}, 1, false, NodeEditMode::kMoveStroke, 0, -1},   // on the line, no node within 9
      {{80, 29}, 1, true, NodeEditMode::kMoveStroke, 1, -1},    // a retaper needs a node
      {{80, 60}, 1, false, NodeEditMode::kNone, -1, -1},        // 21 px below the ink
      {{140, 20}, 1, false, NodeEditMode::kNone, -1, -1},       // past the end: 38 px off
      {{108, 20}, 1, false, NodeEditMode::kMoveNode, 0, 2},     // 6 px off the ink, 8 from the node
      {{108, 20}, 2, false, NodeEditMode::kNone, -1, -1},       // zoomed in, 9 screen px is 4.5 canvas px
      {{104, 20}, 2, false, NodeEditMode::kMoveNode, 0, 2},
      {{134, 20}, 0.25f, false, NodeEditMode::kMoveNode, 0, 2},  // zoomed out, 36 canvas px
  };
  for (const Case& c : cases) {
    NodeFilm f;
    f.app->View().zoom = c.zoom;
    EXPECT_EQ(f.Press(c.at, c.retaper), c.mode != NodeEditMode::kNone) << c.at.x << "," << c.at.y;
    EXPECT_EQ(f.Edit().mode, c.mode) << c.at.x << "," << c.at.y << " zoom " << c.zoom;
    EXPECT_EQ(f.Edit().strokeIndex, c.stroke) << c.at.x << "," << c.at.y;
    EXPECT_EQ(f.Edit().nodeIndex, c.node) << c.at.x << "," << c.at.y;
    EXPECT_EQ(f.Edit().targetLayer, c.mode != NodeEditMode::kNone ? 0 : -1);
  }
}

TEST(NodeEdit, PressesOffLineworkFindNothing) {
  NodeFilm f;
  f.ed.activeLayer = 1;  // a cel layer
  EXPECT_FALSE(f.Press({60, 20}));
  // Back on the linework layer, so that the empty frame alone can make the second press fail.
  f.ed.activeLayer = 0;
  f.ed.playhead = 2;  // no drawing on this frame
  EXPECT_FALSE(f.Press({60, 20}));
  EXPECT_EQ(f.Edit().mode, NodeEditMode::kNone);
}

TEST(NodeEdit, EachGestureCommitsItsChangeAsOneUndoStep) {
  struct Case {
    const char* label;
    CanvasPoint from;
    CanvasPoint to;
    bool retaper;
    StrokeList expected;
  };
  const LineStroke lower = Stroke({{20, 36, 3}, {100, 36, 3}});
  // A node or stroke moves by the drag's offset: (40, 22) to (45, 32) adds (5, 10) to all three
  // nodes. A retaper uses just the vertical part: going up from y = 20 to 16 makes the radius 2 +
  // 4 = 6, whatever the 30 px sideways.
  const Case cases[] = {
      {"Move Node", {60, 20}, {70, 15}, false, {Stroke({{20, 20, 2}, {70, 15, 2}, {100, 20, 2}}), lower}},
      {"Retaper Node", {60, 20}, {90, 16}, true, {Stroke({{20, 20, 2}, {60, 20, 6}, {100, 20, 2}}), lower}},
      {"Move Stroke", {40, 22}, {45, 32}, false, {Stroke({{25, 30, 2}, {65, 30, 2}, {105, 30, 2}}), lower}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NodeFilm f;
    const StrokeList before = f.Strokes();
    const std::int32_t steps = f.ed.history.Count();
    ASSERT_TRUE(f.Gesture(c.from, c.to, c.retaper));
    EXPECT_EQ(f.Edit().mode, NodeEditMode::kNone);
    ExpectSameStrokes(f.Strokes(), c.expected);
    EXPECT_EQ(f.ed.history.Count(), steps + 1);
    EXPECT_STREQ(f.ed.history.UndoLabel(), c.label);
    EXPECT_TRUE(f.app->Unsaved());
    Image bake(kW, kH);
    Linework::Rasterize(c.expected, bake);
    EXPECT_EQ(f.ed.document.CelAt(f.celId)->raster.pixels, bake.pixels) << "the raster is the new strokes' bake";

    ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
    ExpectSameStrokes(f.Strokes(), before);
    ASSERT_EQ(f.ed.history.Redo(f.ed.document), kOk);
    ExpectSameStrokes(f.Strokes(), c.expected);
  }
}

TEST(NodeEdit, TheRedrawCoversTheStrokeBeforeAndAfterInsideTheCanvas) {
  NodeFilm f;
  f.app->damage = CanvasDamage{};
  ASSERT_TRUE(f.Gesture({60, 20}, {70, 10}));  // the node moves up 10
  EXPECT_EQ(f.app->damage.x0, 17);              // floor(20 - 2) - 1
  EXPECT_EQ(f.app->damage.y0, 7);               // floor(10 - 2) - 1
  // The right edge is 100 + 2 + 1 = 103 and the bottom 20 + 2 + 1 = 23, both from the end nodes
  // that stay put.
  EXPECT_EQ(f.app->damage.x1, 103);
  EXPECT_EQ(f.app->damage.y1, 23);

  f.app->damage = CanvasDamage{};
  ASSERT_TRUE(f.Gesture({40, 21}, {-10, 80}));  // the whole stroke, dragged off the left edge
  // The offset (-50, 59) takes the nodes to (-30, 79), (20, 69) and (50, 79). The new left edge is
  // cut to 0, while the top of 7 and the right edge of 103 still come from where the stroke was.
  EXPECT_EQ(f.app->damage.x0, 0);
  EXPECT_EQ(f.app->damage.y0, 7);
  EXPECT_EQ(f.app->damage.x1, 103);
  EXPECT_LE(f.app->damage.y1, kH - 1);
}

// A node moved on a cropped in-between and both steps undone give back the picture the cel
// had, bit for bit: the undo puts back its pixels rather than drawing the old strokes again at
// the cropped place, where the rasteriser's float arithmetic lands a few edge pixels apart.
TEST(NodeEdit, UndoAfterACropGivesBackTheCelExactly) {
  const auto wavy = [](float phase) {
    StrokeList strokes(3);
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i <= 80; ++i)
        strokes[std::size_t(k)].points.push_back({300.3f + float(i) * 3.17f,
                                                  260.7f + 40.0f * float(k) + 37.3f * std::sin(float(i) * 0.23f + phase),
                                                  1.6f + 0.9f * std::sin(float(i) * 0.5f)});
      strokes[std::size_t(k)].SetRgba(0xFF203040u);
    }
    return strokes;
  };
  NodeFilm f;
  // Builds a larger film over the fixture's own, so the layer kind, the exposure and celId have to
  // be set up again.
  test::BuildFilm(f.ed, {"lines"}, {4}, 900, 600);
  f.ed.document.LayerAt(0)->kind = kLayerLinework;
  Cel* cel = f.ed.document.NewCel("A");
  // Both inputs have 3 strokes of 81 points with the same x and radius, and differ only in the
  // phase of y; 0.5 asks for the halfway shape.
  BlendLinework(cel->strokes, wavy(0.0f), wavy(1.3f), 0.5f);
  Linework::Rasterize(cel->strokes, cel->raster);
  f.celId = std::int32_t(cel->id);
  f.ed.document.CutAt(0)->Track(0)->Expose(0, cel->id);
  f.ed.activeLayer = 0;
  const Image held = cel->raster;

  ASSERT_EQ(f.ed.ApplyAndPush(std::make_unique<CanvasSizeCommand>(320, 200, -331, -207)), kOk);
  // Read after the crop and by value: the point is in cropped coordinates, x = 300.3 + 20 x 3.17 -
  // 331 = 32.7, and has to outlast the gesture that changes the strokes.
  const LinePoint node = f.Strokes()[1].points[20];
  ASSERT_TRUE(f.Gesture({node.x, node.y}, {node.x + 6.0f, node.y + 4.0f}));
  ASSERT_EQ(f.ed.history.Count(), 2);
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  const Image& back = f.ed.document.CelAt(f.celId)->raster;
  ASSERT_EQ(back.width, held.width);
  ASSERT_EQ(back.height, held.height);
  std::int32_t differing = 0;
  for (std::int32_t y = 0; y < held.height; ++y)
    for (std::int32_t x = 0; x < held.width; ++x) differing += back.GetPixel(x, y) != held.GetPixel(x, y);
  EXPECT_EQ(differing, 0) << "pixels that differ from the cel before the crop";
}

TEST(NodeEdit, DragsUnderAQuarterPixelRecordNothing) {
  struct Case {
    CanvasPoint to;
    bool retaper;
    bool records;
  };
  // A move is judged by its squared length against 0.25 squared, 0.0625: (0.2, 0.1) gives 0.05 and
  // is dropped, (0.3, 0) gives 0.09 and is kept.
  const Case cases[] = {
      {{60.2f, 20.1f}, false, false},  // 0.05 squared
      {{60.0f, 19.96f}, true, false},  // a width change of 0.04
      {{60.3f, 20.0f}, false, true},   // 0.09 squared: a real move
      {{60.0f, 19.9f}, true, true},    // a width change of 0.1
  };
  for (const Case& c : cases) {
    NodeFilm f;
    const StrokeList before = f.Strokes();
    const std::uint32_t pushes = f.ed.history.PushCount();
    EXPECT_EQ(f.Gesture({60, 20}, c.to, c.retaper), c.records) << c.to.x << "," << c.to.y;
    EXPECT_EQ(f.ed.history.PushCount(), pushes + (c.records ? 1u : 0u));
    EXPECT_EQ(f.Edit().mode, NodeEditMode::kNone) << "the edit ends either way";
    if (!c.records) {
      ExpectSameStrokes(f.Strokes(), before);
    }
  }
}

TEST(NodeEdit, RetaperingFollowsTheScreenAndNeverGoesBelowATenth) {
  NodeFilm f;
  f.app->View().zoom = 2.0f;
  ASSERT_TRUE(f.Press({60, 20}, true));
  UpdateNodeEdit(f.Edit(), f.ed, f.app->View(), f.app->View().CanvasToScreen({60, 16}));  // 8 screen px up
  // 8 screen px divided by the zoom of 2 is 4, which added to the stored radius of 2 gives 6.
  EXPECT_FLOAT_EQ(f.Edit().widthDelta, 4.0f);
  StrokeList preview = f.Strokes();
  ApplyNodeEdit(f.Edit(), preview);
  EXPECT_FLOAT_EQ(preview[0].points[1].radius, 6.0f);
  EXPECT_FLOAT_EQ(preview[0].points[1].x, 60.0f) << "a retaper leaves the node where it is";

  // 70 canvas px down asks for 2 - 70, so the radius stops at kMinNodeWidth, and the stroke's
  // first node keeps its own.
  f.DragTo({60, 90});  // far down
  ASSERT_TRUE(CommitNodeEdit(*f.app));
  EXPECT_FLOAT_EQ(f.Strokes()[0].points[1].radius, kMinNodeWidth);
  EXPECT_FLOAT_EQ(f.Strokes()[0].points[0].radius, 2.0f);
}

TEST(NodeEdit, AnEditWhoseTargetIsGoneCommitsNothing) {
  // The stroke disappears under the drag (an undo of its drawing, say): the drag ends itself.
  {
    NodeFilm f;
    const std::uint32_t pushes = f.ed.history.PushCount();
    ASSERT_TRUE(f.Press({60, 36}));
    // The press took stroke 1, the last one, so its index is now past the end of the list.
    f.Strokes().pop_back();
    f.DragTo({70, 40});
    EXPECT_EQ(f.Edit().mode, NodeEditMode::kNone);
    EXPECT_FALSE(CommitNodeEdit(*f.app));
    EXPECT_EQ(f.ed.history.PushCount(), pushes);
  }
  // A node of the stroke goes between the last move and the release.
  {
    NodeFilm f;
    ASSERT_TRUE(f.Press({100, 20}));
    f.DragTo({110, 30});
    // The press took node 2, whose index no longer exists. No update follows, so the commit itself
    // has to notice.
    f.Strokes()[0].points.pop_back();
    const StrokeList before = f.Strokes();
    EXPECT_FALSE(CommitNodeEdit(*f.app));
    ExpectSameStrokes(f.Strokes(), before);
  }
  // Another linework layer, with a drawing of the same shape, became the active one.
  {
    NodeFilm f;
    f.ed.document.LayerAt(1)->kind = kLayerLinework;
    Cel* twin = f.ed.document.NewCel("B");
    // With equal strokes the stored stroke and node indices fit the twin too, so the remembered
    // layer has to tell the two apart.
    twin->strokes = f.Strokes();
    f.ed.document.CutAt(0)->Track(1)->Expose(0, twin->id);
    const std::int32_t twinId = std::int32_t(twin->id);
    const std::uint32_t pushes = f.ed.history.PushCount();
    ASSERT_TRUE(f.Press({60, 20}));
    f.DragTo({80, 30});
    f.ed.activeLayer = 1;
    const StrokeList before = f.Strokes();
    EXPECT_FALSE(CommitNodeEdit(*f.app));
    ExpectSameStrokes(f.Strokes(), before);
    ExpectSameStrokes(f.Strokes(twinId), before);
    EXPECT_EQ(f.ed.history.PushCount(), pushes);
    EXPECT_EQ(f.Edit().mode, NodeEditMode::kNone);
  }
}

TEST(NodeEdit, AHeldDrawingForksForTheEditAndOneUndoPutsItBack) {
  // The cel is exposed on frames 0 and 2, so changing it in place would alter both. The fork and
  // the edit share one history step, which is why one undo brings back the old exposure.
  NodeFilm f({0, 2});
  const StrokeList before = f.Strokes();
  const std::int32_t steps = f.ed.history.Count();
  ASSERT_TRUE(f.Gesture({60, 20}, {60, 50}));
  const std::int32_t fork = test::Shown(f.ed, 0, 0, 0);
  EXPECT_NE(fork, f.celId);
  EXPECT_EQ(test::Shown(f.ed, 0, 0, 2), f.celId) << "the other exposure keeps the old drawing";
  ExpectSameStrokes(f.Strokes(), before);
  EXPECT_FLOAT_EQ(f.Strokes(fork)[0].points[1].y, 50.0f);
  EXPECT_EQ(f.ed.history.Count(), steps + 1);
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Move Node");
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(test::Shown(f.ed, 0, 0, 0), f.celId);
}

TEST(NodeEdit, UndoOrRedoDuringADragOnlyDropsTheDrag) {
  for (bool undo : {true, false}) {
    NodeFilm f;
    // Puts one step in the history to be undone; the redo case undoes it first so that there is a
    // step to redo.
    ASSERT_TRUE(f.Gesture({60, 20}, {70, 20}));
    if (!undo) {
      ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
    }
    const StrokeList settled = f.Strokes();
    ASSERT_TRUE(f.Press({20, 36}));
    f.DragTo({30, 40});
    (undo ? f.app->requests.film.undoRequested : f.app->requests.film.redoRequested) = true;
    // The request is used up by ending the drag. The committed step stays applied in the undo case
    // and undone in the redo case, so CanRedo is true just for the latter.
    ProcessUndoRedoRequests(*f.app);
    EXPECT_EQ(f.Edit().mode, NodeEditMode::kNone);
    EXPECT_FALSE(f.app->requests.film.undoRequested || f.app->requests.film.redoRequested);
    ExpectSameStrokes(f.Strokes(), settled);
    EXPECT_EQ(f.ed.history.CanRedo(), !undo) << "the history cursor did not move";
    EXPECT_FALSE(CommitNodeEdit(*f.app));
  }
}

}  // namespace
}  // namespace velmo
