// The Tools, Camera and Brush cards' edits and the fill and dynamics options: tool-order
// rotation and grid hits, the aspect lock, camera keys through the card's requests, presets
// written through the library to their files, and fill options that reach the real fill.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "assets/brush_library.h"
#include "editor/app_state.h"
#include "editor/brush_card_edits.h"
#include "editor/camera_key_edits.h"
#include "editor/curve_points.h"
#include "editor/tool_order.h"
#include "tests/editor/editor_film.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using SlotOrder = std::array<std::int32_t, kToolSlotCount>;

// The entry at `from` moves to `to`, and the entries between them close up by one place. For 0 to
// 3, entry 6 lands in slot 3 while 7, 8 and 4 each move one slot forward; entries outside that
// range keep their place.
TEST(ToolOrder, DragsRotateTheSlotsBetweenPressAndDrop) {
  struct Case {
    std::int32_t from, to;
    SlotOrder want;
  } cases[] = {
      {10, 0, {-1, 6, 7, 8, 4, 9, 10, 3, 5, 11, 12}},  // the swap cell to the front
      {0, 3, {7, 8, 4, 6, 9, 10, 3, 5, 11, 12, -1}},
      {3, 1, {6, 4, 7, 8, 9, 10, 3, 5, 11, 12, -1}},
  };
  for (const Case& c : cases) {
    SlotOrder order{6, 7, 8, 4, 9, 10, 3, 5, 11, 12, -1};
    ASSERT_TRUE(RotateToolOrder(order, c.from, c.to));
    EXPECT_EQ(order, c.want) << c.from << " -> " << c.to;
  }
  SlotOrder order{6, 7, 8, 4, 9, 10, 3, 5, 11, 12, -1};
  // A drop on the same slot and a target past the last slot, 10, both return false.
  EXPECT_FALSE(RotateToolOrder(order, 2, 2));
  EXPECT_FALSE(RotateToolOrder(order, 2, 11));
}

TEST(ToolOrder, NodeSlotHidesOffLineworkAndKeepsItsPlace) {
  const SlotOrder order{6, 7, 8, 4, 9, 10, 3, 5, 11, 12, -1};
  EXPECT_EQ(VisibleToolSlots(order, true).size(), 11u);
  const auto slots = VisibleToolSlots(order, false);
  ASSERT_EQ(slots.size(), 10u);
  // The result lists slot numbers, not the tools in them. The hidden slot leaves a gap in the
  // numbers, so the tenth visible entry is slot 10, not 9, and still points at the right entry of
  // `order`.
  EXPECT_EQ(slots[9], 10);  // the swap cell is still slot 10
}

TEST(ToolOrder, TheNodeToolIsOfferedOnALineworkLayerOnly) {
  AppState app;
  Document doc(8, 8);
  doc.AddLayer("plain");
  doc.AddLayer("lines")->kind = kLayerLinework;
  app.editor.AdoptDoc(std::move(doc));
  const struct {
    // Both the layer's kind and the linework switch must agree. Layer 5 does not exist in this
    // document of two layers and has to read as false.
    std::int32_t layer;
    bool lineworkOffered;
    bool want;
  } kCases[] = {{1, true, true}, {0, true, false}, {1, false, false}, {5, true, false}};
  for (const auto& c : kCases) {
    app.editor.activeLayer = c.layer;
    app.requests.tool.lineworkEnabled = c.lineworkOffered;
    EXPECT_EQ(ActiveLayerIsLinework(app), c.want) << "layer " << c.layer << ", linework " << c.lineworkOffered;
  }
}

TEST(ToolOrder, GridCellClampsIntoTheGrid) {
  // 4 columns of 40 x 30 with 2 px gaps, 10 cells (3 rows).
  EXPECT_EQ(GridCellAt(5, 5, 0, 0, 40, 30, 2, 4, 3, 10), 0);
  // A cell and its gap take 42 x 32, so x 43 is in column 1, y 33 in row 1, and the cell is 1 * 4
  // + 1 = 5.
  EXPECT_EQ(GridCellAt(43, 33, 0, 0, 40, 30, 2, 4, 3, 10), 5);
  EXPECT_EQ(GridCellAt(-50, -50, 0, 0, 40, 30, 2, 4, 3, 10), 0);
  // Column 3 of row 2 would be cell 11; the count of 10 cells limits it to 9.
  EXPECT_EQ(GridCellAt(500, 500, 0, 0, 40, 30, 2, 4, 3, 10), 9);  // past the last cell: the last
  // The brush box: 3 presets in 2 rows (the add chip opens the second); below them the last preset.
  EXPECT_EQ(GridCellAt(10, 60, 0, 0, 40, 30, 2, 3, 2, 3), 2);
}

TEST(ToolOrder, EyedropperRemembersTheToolToReturnTo) {
  AppState app;
  app.requests.tool.activeTool = Tool::kFill;
  PickTool(app, 3);
  EXPECT_EQ(app.requests.tool.previousTool, Tool::kFill);
  // Picking the eyedropper while it is already active must not store it as its own previous tool,
  // or there would be no way back to the fill.
  PickTool(app, 3);
  EXPECT_EQ(app.requests.tool.previousTool, Tool::kFill);
  app.pen.color = {1, 2, 3, 99};
  app.requests.tool.backgroundColor = {7, 8, 9, 255};
  SwapBrushColours(app);
  // The swap trades red, green and blue only: the pen keeps its alpha of 99 and the background its
  // 255.
  EXPECT_EQ(app.pen.color, (BrushColor{7, 8, 9, 99}));
  EXPECT_EQ(app.requests.tool.backgroundColor, (BrushColor{1, 2, 3, 255}));
}

TEST(CameraCard, AspectLockFollowsTheEditedSideAndFloorsBoth) {
  const float a = 1920.0f / 1080.0f;
  FloatRect r = LockedCameraRect({0, 0, 960, 1080}, true, a, CameraField::kWidth);
  EXPECT_FLOAT_EQ(r.height, 540.0f);
  // The edited width of 20 asks for a height of 11.25. That is raised to 32, and the width is then
  // worked out again from it, 32 * 16 / 9 = 56.89, so the lock still holds at the floor.
  r = LockedCameraRect({0, 0, 20, 1080}, true, a, CameraField::kWidth);
  EXPECT_FLOAT_EQ(r.height, 32.0f);
  EXPECT_NEAR(r.width, 56.89f, 0.01f);
  // Without the lock each side is floored on its own: 10 becomes 32, and the height of 300 stays.
  r = LockedCameraRect({5, 6, 10, 300}, false, a, CameraField::kWidth);
  EXPECT_EQ(r.width, 32.0f);
  EXPECT_EQ(r.height, 300.0f);
  EXPECT_EQ(r.x, 5.0f);
  r = LockedCameraRect({0, 0, 1920, 540}, true, a, CameraField::kHeight);
  EXPECT_FLOAT_EQ(r.width, 960.0f);
}

struct CameraCardFilm {
  AppState app;
  CameraCardFilm() {
    test::BuildFilm(app.editor, {"ink"}, {10, 10});
    // Recorded steps are counted in the app's own unsavedChanges through this pointer. It points
    // into this same object, so the fixture must stay where it was built.
    app.editor.changed = &app.requests.document.unsavedChanges;
    // The values are frame, x, y, width, height, ease and strength. Key frames count from the
    // start of the cut, while the playhead counts through the whole film.
    SetCameraKey(app.editor.document.CutAt(1)->cameraKeys, {0, 0, 0, 320, 180, kEaseLinear, 1.0f});
    SetCameraKey(app.editor.document.CutAt(1)->cameraKeys, {6, 100, 50, 160, 90, kEaseLinear, 1.0f});
    app.editor.playhead = 13;  // cut 1, frame 3: between its keys
  }
  const CameraKeyList& Keys() { return app.editor.document.CutAt(1)->cameraKeys; }
};

TEST(CameraCard, StatusDescribesTheCutUnderThePlayhead) {
  CameraCardFilm f;
  ServeCameraCard(f.app);
  // `p` refers to the live panel, so after each ServeCameraCard call the same name reads the new
  // status.
  const CameraPanel& p = f.app.requests.camera;
  EXPECT_EQ(p.cameraKeyCount, 2);
  // -1 means that no key sits exactly on the playhead's frame. The segment is the index of the key
  // that opens the span around it, here key 0.
  EXPECT_EQ(p.cameraKeyIndex, -1);
  EXPECT_FALSE(p.cameraHasKey);
  EXPECT_EQ(p.cameraSegment, 0);
  f.app.editor.playhead = 16;  // on the last key: the camera does not move from here
  ServeCameraCard(f.app);
  EXPECT_EQ(p.cameraKeyIndex, 1);
  EXPECT_EQ(p.cameraSegment, -1);
  EXPECT_EQ(p.cameraRect.width, 160.0f);
  f.app.editor.playhead = 2;  // cut 0 has no keys
  ServeCameraCard(f.app);
  EXPECT_EQ(p.cameraKeyCount, 0);
}

TEST(CameraCard, RequestsBecomeOneCameraKeyStepEach) {
  CameraCardFilm f;
  CameraPanel& p = f.app.requests.camera;
  // This first call fills cameraRect from the camera at the playhead, so the edits below change
  // the width and leave the other values as shown.
  ServeCameraCard(f.app);
  // A drag of the W field: many live edits, one step from the keys before it. (It ends away
  // from 240, the eased camera there: a drag back to where the camera was leaves no key.)
  const CameraKeyList before = f.Keys();
  for (float w : {200.0f, 220.0f, 250.0f}) {
    p.cameraRect.width = w;
    // A live edit writes its key into the document at once but records no history. The commit then
    // records one step against the keys from before the first live edit, which is why a single
    // undo takes all three widths back.
    p.cameraRectEdit = CameraEdit::kLive;
    ServeCameraCard(f.app);
  }
  EXPECT_EQ(f.app.editor.history.Count(), 0);
  ASSERT_EQ(f.Keys().size(), 3u);  // the playhead frame got a key
  EXPECT_EQ(f.Keys()[1].w, 250.0f);
  p.cameraRectEdit = CameraEdit::kCommit;
  ServeCameraCard(f.app);
  EXPECT_EQ(f.app.editor.history.Count(), 1);
  EXPECT_STREQ(f.app.editor.history.UndoLabel(), "Camera Key");
  EXPECT_EQ(f.app.requests.document.unsavedChanges, 1);
  ASSERT_EQ(f.app.editor.history.Undo(f.app.editor.document), kOk);
  EXPECT_EQ(f.Keys().size(), before.size());

  // Set Key keys the camera where it is; Delete Key takes it off again.
  p.cameraKeyRequest = CameraKeyAction::kSet;
  ServeCameraCard(f.app);
  ASSERT_EQ(f.Keys().size(), 3u);
  EXPECT_EQ(f.Keys()[1].frame, 3);
  // The key takes the camera as evaluated from the keys, 240 wide halfway between 320 and 160, and
  // not the 250 last put in the field.
  EXPECT_EQ(f.Keys()[1].w, EvaluateCamera(before, 3).w);
  EXPECT_TRUE(p.cameraHasKey);
  p.cameraKeyRequest = CameraKeyAction::kDelete;
  ServeCameraCard(f.app);
  EXPECT_EQ(f.Keys().size(), 2u);
  // The undone drag no longer counts, so Set Key and Delete Key are the two steps.
  EXPECT_EQ(f.app.editor.history.Count(), 2);

  // The ease of the span holding the playhead.
  p.segmentEase = kEaseSlowOut;
  p.segmentStrength = 0.25f;
  p.segmentEaseEdit = CameraEdit::kCommit;
  ServeCameraCard(f.app);
  EXPECT_EQ(f.Keys()[0].ease, kEaseSlowOut);
  EXPECT_EQ(f.Keys()[0].easeStrength, 0.25f);

  // Jumps, then Reset Camera: one key on the sheet's frame.
  p.cameraJump = 1;
  ServeCameraCard(f.app);
  EXPECT_EQ(f.app.editor.playhead, 16);
  p.cameraJump = -1;
  ServeCameraCard(f.app);
  EXPECT_EQ(f.app.editor.playhead, 10);
  p.cameraKeyRequest = CameraKeyAction::kReset;
  ServeCameraCard(f.app);
  ASSERT_EQ(f.Keys().size(), 1u);
  EXPECT_EQ(f.Keys()[0].frame, 0);
  EXPECT_STREQ(f.app.editor.history.UndoLabel(), "Camera Key");
  // Set, delete, ease and reset make 4; the jumps record nothing.
  EXPECT_EQ(f.app.editor.history.Count(), 4);
}

TEST(CameraCard, AFieldTouchedOrLetGoWithoutACommitClosesTheEdit) {
  struct Case {
    const char* name;
    // One entry stands for one frame in which the card still holds the field.
    std::vector<float> heldWidths;  // the W field while held, one frame each; NaN: as shown
    std::size_t keysAfter;
    std::int32_t steps;
  };
  // NaN serves as the marker because no real width can be mistaken for it. It compares unequal
  // even to itself, so the loop has to test it with std::isnan.
  const float shown = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"touched between keys and let go", {shown, shown, shown}, 2, 0},
      {"dragged and back where it began", {shown, 200.0f, 260.0f, shown}, 2, 0},
      {"dragged and let go without a commit", {shown, 200.0f, 250.0f}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraCardFilm f;
    CameraPanel& p = f.app.requests.camera;
    ServeCameraCard(f.app);
    const float began = p.cameraRect.width;
    for (const float w : c.heldWidths) {
      p.cameraRect.width = std::isnan(w) ? began : w;
      p.cameraRectEdit = CameraEdit::kLive;
      ServeCameraCard(f.app);
      EXPECT_TRUE(p.cameraEditing);
    }
    // No edit is set before this call, so the handler has to notice the release by itself. If the
    // keys differ from those before the edit it records one step; if not, the key added on the way
    // is taken out again.
    ServeCameraCard(f.app);  // the first frame the card holds nothing
    EXPECT_FALSE(p.cameraEditing);
    EXPECT_EQ(f.Keys().size(), c.keysAfter);
    EXPECT_EQ(f.app.editor.history.Count(), c.steps);
  }
}

TEST(CameraCard, AnEaseOutsideTheCurvesReadsAsLinear) {
  const CameraKeyList keys = {{0, 0, 0, 320, 180, kEaseLinear, 1.0f}, {6, 0, 0, 160, 90, kEaseLinear, 1.0f}};
  // Values on both sides of the valid range are tried. `keys` is const and KeysWithEase returns a
  // changed list, so each round starts from the same keys.
  for (const std::int32_t ease : {-1, 4, 99}) EXPECT_EQ(KeysWithEase(keys, 0, ease, 0.5f)[0].ease, kEaseLinear) << ease;
  EXPECT_EQ(KeysWithEase(keys, 0, kEaseBoth, 0.5f)[0].ease, kEaseBoth);
}

TEST(FillOptions, SlidersRoundAndTheFillUsesThem) {
  FillSettings fill;
  SetFillTolerance(fill, 31.6f);
  // Slider values are rounded first, 31.6 to 32, and then held in range, as 400 ends at 255.
  EXPECT_EQ(fill.options.tolerance, 32);
  SetFillTolerance(fill, 400.0f);
  EXPECT_EQ(fill.options.tolerance, 255);
  SetFillCloseGap(fill, 3.2f);
  // 3.2 rounds to a gap setting of 3, and the text shows twice that, since the gap is closed from
  // both sides.
  EXPECT_EQ(CloseGapText(fill.options.gapClose), "<6 px");
  EXPECT_EQ(CloseGapText(0), "off");
  SetFillGrow(fill, -1.0f);
  EXPECT_EQ(fill.options.grow, 0);

  // Two flat halves 20 apart on every channel: tolerance decides whether the fill crosses.
  for (const float tolerance : {10.0f, 30.0f}) {
    SCOPED_TRACE(tolerance);
    Editor ed;
    test::BuildFilm(ed, {"ink"}, {2});
    Cel* cel = ed.document.NewCel("c");
    ASSERT_EQ(cel->raster.Resize(ed.document.width, ed.document.height), kOk);
    // The left half is 10 and the right half 30 in each colour channel. A tolerance of 10 stops at
    // the border at x 16, and one of 30 crosses it.
    for (std::int32_t y = 0; y < ed.document.height; ++y)
      for (std::int32_t x = 0; x < ed.document.width; ++x)
        cel->raster.SetPixel(x, y, x < 16 ? 0xFF0A0A0Au : 0xFF1E1E1Eu);
    ed.document.CutAt(0)->Track(0)->Expose(0, cel->id);
    FillSettings settings;
    SetFillTolerance(settings, tolerance);
    // Grow and soften would change pixels near the border by themselves; at zero, the tolerance
    // alone decides what is filled.
    SetFillGrow(settings, 0.0f);
    settings.options.soften = 0;
    BrushPreset brush;
    brush.color = {255, 0, 0, 255};
    ed.Fill(2, 2, settings.options, brush, nullptr, -1, nullptr);
    // The result is looked up through the track again, so the check holds whichever cel the fill
    // wrote to.
    const Cel* filled = ed.document.CelAt(ed.document.CutAt(0)->Track(0)->At(0));
    ASSERT_NE(filled, nullptr);
    // The brush's red reads back with alpha in the highest byte and red in the lowest.
    EXPECT_EQ(filled->raster.GetPixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(filled->raster.GetPixel(30, 2), tolerance > 20 ? 0xFF0000FFu : 0xFF1E1E1Eu);
  }
}

TEST(PenDynamics, PreviewRunsFromToeToCeilingAndOddModesAreLinear) {
  DynamicsCurve c{3, 0.5f, 0.2f, 0.8f};
  const auto pts = CurvePreviewPoints(c, 10, 100, 98);
  // The line runs from one pixel inside the left edge, 10 + 1, to 10 + 98 - 1 = 107. A larger
  // output lies higher on the screen: 0.2 gives y 158.6 and 0.8 gives 115.4.
  EXPECT_FLOAT_EQ(pts.front().x, 11.0f);
  EXPECT_FLOAT_EQ(pts.back().x, 107.0f);
  EXPECT_NEAR(pts.front().y, 173.0f - 0.2f * 72.0f, 1e-4f);
  EXPECT_NEAR(pts.back().y, 173.0f - 0.8f * 72.0f, 1e-4f);
  const DynamicsCurve odd{7, 1.0f, 0.0f, 1.0f};
  const DynamicsCurve lin{0, 1.0f, 0.0f, 1.0f};
  // Mode 7 has no curve of its own and must draw like mode 0; one point in the middle is compared,
  // as the ends would agree for any shape.
  EXPECT_EQ(CurvePreviewPoints(odd, 0, 0, 50)[12].y, CurvePreviewPoints(lin, 0, 0, 50)[12].y);
  EXPECT_FALSE(EaseEditable(odd));
  EXPECT_FALSE(EaseEditable(lin));
  EXPECT_TRUE(EaseEditable(c));
  BrushPreset p;
  // DynamicsBlock returns a reference into the preset, so this assignment changes `p` itself;
  // block 2 is velCurve.
  DynamicsBlock(p, 2).mode = 1;
  EXPECT_EQ(p.velCurve.mode, 1);
  EXPECT_STREQ(DynamicsSuffix(3), "tl");
}

TEST(BrushCard, SliderValuesTypedAndDragged) {
  EXPECT_FLOAT_EQ(TypedLabeledValue("250", 100.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(TypedLabeledValue("0.5", 1.0f, 0.5f, 100.0f), 0.5f);
  // Text that is not a number ends at the lower bound instead of leaving the range.
  EXPECT_FLOAT_EQ(TypedLabeledValue("junk", 1.0f, 0.5f, 100.0f), 0.5f);
  // The position is taken relative to the track: (60 - 10) / 100 = 0.5. Past its end, as at 500,
  // the value stays at the upper bound.
  EXPECT_FLOAT_EQ(LabeledSliderValueAt(60, 10, 100, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(LabeledSliderValueAt(500, 10, 100, 0.5f, 100), 100.0f);
  // 3 presets: two rows, the add chip opens the second; 4 presets: still two.
  EXPECT_EQ(ComputeBrushBox(250, 3, 0).rows, 2);
  EXPECT_EQ(ComputeBrushBox(250, 4, 0).rows, 2);
  // The add chip needs a cell too: 6 presets fill two rows of three, so the chip opens a third.
  EXPECT_EQ(ComputeBrushBox(250, 6, 0).rows, 3);
  // Within each pair only the second argument differs: the eraser chip is lit for 1 and not for 0,
  // the pen chip for 4 and not for 1.
  EXPECT_TRUE(BrushChipActive(kBrushEraser, 1, 2, 0, 2));
  EXPECT_FALSE(BrushChipActive(kBrushEraser, 0, 2, 0, 2));
  EXPECT_TRUE(BrushChipActive(kBrushPen, 4, 0, 0, 2));
  EXPECT_FALSE(BrushChipActive(kBrushPen, 1, 0, 0, 2));
}

TEST(BrushCard, EditsAreWrittenThroughTheLibraryToTheFile) {
  const testing::ScratchDir scratch("brush-card");
  const std::string root = scratch.File("brushes");
  ASSERT_EQ(BrushLibrary::InstallDefaults(root, false), kOk);
  AppState app;
  ASSERT_EQ(app.brushes.Load(root), kOk);
  ASSERT_GT(app.brushes.Count(), 3);
  app.requests.brushes.penPresetIndex = 0;
  // The preset is loaded into the pen before the changes, so the store writes its other settings
  // back as they were.
  ASSERT_EQ(app.brushes.GetPreset(0, app.pen), kOk);
  app.pen.radius = 42.0f;
  app.pen.sizeCurve = {2, 0.75f, 0.1f, 0.9f};
  ASSERT_EQ(StoreActivePreset(app), kOk);
  ASSERT_EQ(SetActiveTip(app, ""), kOk);

  // A second library reads the folder afresh, so the values below come from the files and not from
  // the memory of the first one.
  BrushLibrary reread;
  ASSERT_EQ(reread.Load(root), kOk);
  ASSERT_EQ(reread.Count(), app.brushes.Count());
  EXPECT_FLOAT_EQ(reread.presets[0].radius, 42.0f);
  EXPECT_EQ(reread.presets[0].sizeCurve.mode, 2);
  EXPECT_FLOAT_EQ(reread.presets[0].sizeCurve.lo, 0.1f);
  EXPECT_EQ(reread.presets[0].tip, "");

  // Library requests: a pick loads the preset, a rename reaches the file name's preset.
  int pen = 1;
  while (pen < app.brushes.Count() && app.brushes.presets[std::size_t(pen)].mode == kBrushEraser) ++pen;
  ASSERT_LT(pen, app.brushes.Count());
  app.requests.brushes.pickPresetRequested = pen;
  ServeBrushCardRequests(app);
  EXPECT_EQ(app.pen.name, app.brushes.presets[std::size_t(pen)].name);
  EXPECT_EQ(app.requests.brushes.penPresetIndex, pen);
  // -1 means no request is waiting; the handler resets it so that the pick is served once.
  EXPECT_EQ(app.requests.brushes.pickPresetRequested, -1);
  app.requests.brushes.renamePresetRequested = pen;
  app.requests.brushes.renameText = "Renamed";
  ServeBrushCardRequests(app);
  EXPECT_EQ(app.pen.name, "Renamed");
  ASSERT_EQ(reread.Load(root), kOk);
  // The suffix appears only because the reloaded library already holds "Renamed", which shows that
  // the new name reached the file.
  EXPECT_EQ(reread.UniquePresetName("Renamed", -1), "Renamed 2");
}

// A library of painting presets P0..P3 with an eraser preset E at index 2: P0 P1 E P2 P3.
struct SlotLibrary {
  // Declared before `app`, so the folder exists when the constructor needs it and is destroyed
  // after the app.
  testing::ScratchDir scratch{"brush-slots"};
  AppState app;
  explicit SlotLibrary(const char* names = "P0 P1 E P2 P3") {
    // The checks here are EXPECT because ASSERT returns from the function with a value, which a
    // constructor cannot do.
    EXPECT_EQ(app.brushes.Load(scratch.File("brushes")), kOk);
    std::istringstream words(names);
    for (std::string name; words >> name;) {
      BrushPreset p;
      p.name = name;
      p.mode = name[0] == 'E' ? kBrushEraser : kBrushPen;
      // Gives each preset its own radius, from 1 for P0 to 5 for P3.
      p.radius = float(app.brushes.Count() + 1);
      EXPECT_GE(app.brushes.AddPreset(p), 0);
    }
  }
  std::string Name(std::int32_t index) const { return app.brushes.presets[std::size_t(index)].name; }
};

// Deleting shifts the later presets down by one, so both slots must be adjusted to the new list.
// With P1 gone it reads P0 E P2 P3: index 1 is now the eraser, and the pen goes on to P2 at index
// 2.
TEST(BrushCard, DeletingASlotsPresetLoadsTheOneThatSlidesIntoItsPlace) {
  struct Case {
    const char* name;
    std::int32_t pen, eraser, deleted;
    const char* penAfter;  // the pen's preset afterwards, "" none
    const char* eraserAfter;
  };
  const Case cases[] = {
      {"the pen's preset", 1, 2, 1, "P2", "E"},           // E slides into 1: the pen skips it
      {"the last preset, the pen's", 4, 2, 4, "P2", "E"},  // off the end: the new last one
      {"a pen without a slot", -1, 2, 0, "P1", "E"},
      {"a preset before both", 3, 2, 0, "P2", "E"},        // both move down with the list
      {"the eraser's, the only eraser", 0, 2, 2, "P0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlotLibrary lib;
    BrushRequests& r = lib.app.requests.brushes;
    r.penPresetIndex = c.pen;
    r.eraserPresetIndex = c.eraser;
    if (c.pen >= 0) {
      ASSERT_EQ(lib.app.brushes.GetPreset(c.pen, lib.app.pen), kOk);
    }
    // Set after GetPreset, which fills the whole pen; loading the replacement preset must then
    // leave this colour alone.
    lib.app.pen.color = {9, 8, 7, 255};
    r.deletePresetRequested = c.deleted;
    ServeBrushCardRequests(lib.app);
    ASSERT_EQ(r.penPresetIndex >= 0, c.penAfter[0] != '\0');
    if (r.penPresetIndex >= 0) {
      EXPECT_EQ(lib.Name(r.penPresetIndex), c.penAfter);
      EXPECT_EQ(lib.app.pen.name, c.penAfter);
      EXPECT_EQ(lib.app.pen.color, (BrushColor{9, 8, 7, 255})) << "the pen keeps its colour";
    }
    ASSERT_EQ(r.eraserPresetIndex >= 0, c.eraserAfter[0] != '\0');
    if (r.eraserPresetIndex >= 0) {
      EXPECT_EQ(lib.Name(r.eraserPresetIndex), c.eraserAfter);
    }
  }
  // Two erasers: deleting the eraser's preset hands the slot the next one.
  SlotLibrary two("P0 E1 E2");
  BrushRequests& r = two.app.requests.brushes;
  r.eraserPresetIndex = 1;
  r.deletePresetRequested = 1;
  ServeBrushCardRequests(two.app);
  // E2 slides from index 2 to 1, so the slot keeps its number while the eraser's settings have to
  // be loaded anew.
  ASSERT_EQ(r.eraserPresetIndex, 1);
  EXPECT_EQ(two.app.eraser.name, "E2");
  EXPECT_EQ(two.app.eraser.mode, kBrushEraser);
}

TEST(BrushCard, AddKeepsThePensSettingsWhateverToolIsInHand) {
  for (const Tool tool : {Tool::kBrush, Tool::kEraser}) {
    SCOPED_TRACE(int(tool));
    SlotLibrary lib;
    AppState& app = lib.app;
    ASSERT_EQ(app.brushes.GetPreset(0, app.pen), kOk);
    ASSERT_EQ(app.brushes.GetPreset(2, app.eraser), kOk);
    app.requests.brushes.penPresetIndex = 0;
    app.requests.brushes.eraserPresetIndex = 2;
    // Pen and eraser get different sizes, so the radius of the new preset shows which of them was
    // copied.
    app.pen.radius = 17.0f;
    app.eraser.radius = 55.0f;
    app.requests.tool.activeTool = tool;
    app.requests.brushes.addPresetRequested = true;
    ServeBrushCardRequests(app);
    ASSERT_EQ(app.brushes.Count(), 6);
    const BrushPreset& added = app.brushes.presets[5];
    EXPECT_NE(added.mode, kBrushEraser);
    EXPECT_FLOAT_EQ(added.radius, 17.0f);
    // The list had five presets, so the new one is at index 5 and the pen moves to it.
    EXPECT_EQ(app.requests.brushes.penPresetIndex, 5);
    EXPECT_EQ(app.pen.name, added.name);
    EXPECT_EQ(app.requests.tool.activeTool, Tool::kBrush);
    // Preset 0 began with radius 1. The pen's change has to be stored there before its slot moves
    // to 5, or it would be lost from that preset.
    EXPECT_FLOAT_EQ(app.brushes.presets[0].radius, 17.0f) << "the pen's own slot was stored first";
    EXPECT_EQ(app.requests.brushes.eraserPresetIndex, 2);
  }
}

}  // namespace
}  // namespace velmo
