// The editor-request, camera-key and brush-file services of the frame: the camera key request
// table (adding before, between and after keys included), spans, cel requests as one step each,
// and brush files through a stand-in dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "editor/camera_overlay_drag.h"
#include "editor/editor_requests.h"
#include "io/png_io.h"
#include "tests/editor/editor_film.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// Only the frame and x differ between keys, so a test can recognise a key by its x. The ease is
// linear, which lets in-between values be worked out by hand: x 0 at frame 2 and x 10 at frame 6
// give x 5 at frame 4.
CameraKey Key(std::int32_t frame, float x) { return CameraKey{frame, x, 0.0f, 100.0f, 50.0f, kEaseLinear, 1.0f}; }

// A span is numbered by the key that opens it and runs up to, but not including, the next key's
// frame. With keys at 2, 6 and 9, frame 5 is still span 0 and frame 6 already span 1. Frames
// before the first key, on the last key or past it belong to no span and give -1.
TEST(CameraKeySegmentAt, SpansTable) {
  const CameraKeyList keys = {Key(2, 0), Key(6, 10), Key(9, 20)};
  const struct {
    std::int32_t frame, span;
  } cases[] = {{0, -1}, {2, 0}, {5, 0}, {6, 1}, {8, 1}, {9, -1}, {30, -1}};
  for (const auto& c : cases) EXPECT_EQ(CameraKeySegmentAt(keys, c.frame), c.span) << "frame " << c.frame;
  // A span needs two keys, so a lone key gives -1 even on its own frame, and so does an empty
  // list.
  EXPECT_EQ(CameraKeySegmentAt({Key(0, 0)}, 0), -1);
  EXPECT_EQ(CameraKeySegmentAt({}, 0), -1);
}

TEST(CameraKeyRequest, RequestTable) {
  struct Case {
    const char* what;
    std::int32_t frame;
    CameraKeyAction action;
    std::int32_t keysAfter;
    bool step;
    float xAtFrame;  // of the key at the frame afterwards; NaN: no key there
  };
  const float none = std::numeric_limits<float>::quiet_NaN();
  // Every row starts from keys at frame 2 (x 0) and frame 6 (x 10). A key added at 4 takes the
  // midpoint, 5; one added outside the keys takes the nearest key's value, 0 at frame 0 and 10 at
  // frame 9. Reset leaves a single key, and it is not at the playhead's frame 4, hence no x to
  // compare.
  const Case cases[] = {
      {"add on a key", 2, CameraKeyAction::kSet, 2, false, 0.0f},
      {"add between keys", 4, CameraKeyAction::kSet, 3, true, 5.0f},
      {"add before the first key", 0, CameraKeyAction::kSet, 3, true, 0.0f},
      {"add after the last key", 9, CameraKeyAction::kSet, 3, true, 10.0f},
      {"remove a key", 6, CameraKeyAction::kDelete, 1, true, none},
      {"remove where none is", 4, CameraKeyAction::kDelete, 2, false, none},
      {"reset", 4, CameraKeyAction::kReset, 1, true, none},
  };
  for (const Case& c : cases) {
    AppState app;
    test::BuildFilm(app.editor, {"line"}, {12}, 320, 180);
    // The keys are written straight into the cut, not through a request, so the history count
    // below reflects only the request under test.
    app.editor.document.CutAt(0)->cameraKeys = {Key(2, 0), Key(6, 10)};
    app.editor.playhead = c.frame;
    app.requests.camera.cameraKeyRequest = c.action;
    HandleCameraKeyRequest(app);
    const CameraKeyList& keys = app.editor.document.CutAt(0)->cameraKeys;
    EXPECT_EQ(std::int32_t(keys.size()), c.keysAfter) << c.what;
    EXPECT_EQ(app.editor.history.Count(), c.step ? 1 : 0) << c.what;
    // The request is cleared even when it changed nothing, as in the rows without a step.
    EXPECT_EQ(app.requests.camera.cameraKeyRequest, CameraKeyAction::kNone) << c.what;
    EXPECT_EQ(app.requests.camera.cameraHasKey, !std::isnan(c.xAtFrame)) << c.what;
    if (!std::isnan(c.xAtFrame)) {
      // The index is cast to an unsigned size below, so a negative one must stop the test before
      // it reads outside the list.
      ASSERT_GE(app.requests.camera.cameraKeyIndex, 0) << c.what;
      EXPECT_FLOAT_EQ(keys[std::size_t(app.requests.camera.cameraKeyIndex)].x, c.xAtFrame) << c.what;
    }
    // Whatever the action did, a single undo has to bring back the two starting keys.
    if (c.step) {
      EXPECT_STREQ(app.editor.history.UndoLabel(), "Camera Key") << c.what;
      ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
      EXPECT_EQ(app.editor.document.CutAt(0)->cameraKeys.size(), 2u) << c.what;
    }
  }
}

// Reset keys the frame the dope sheet shows (the chosen sheet frame), the same one the canvas
// overlay draws for a cut without keys.
TEST(CameraKeyRequest, ResetKeysTheChosenSheetFrame) {
  for (const std::int32_t kind : {0, 1, 2, 3}) {
    AppState app;
    test::BuildFilm(app.editor, {"line"}, {12}, 320, 180);
    app.requests.view.sheetFrameKind = kind;
    app.requests.camera.cameraKeyRequest = CameraKeyAction::kReset;
    HandleCameraKeyRequest(app);
    // This is a copy, because the cut's own list is cleared before the comparison. With the key
    // gone, CameraRectAt answers from the sheet frame instead of from the key just set.
    const CameraKeyList keys = app.editor.document.CutAt(0)->cameraKeys;
    ASSERT_EQ(keys.size(), 1u) << kind;
    app.editor.document.CutAt(0)->cameraKeys.clear();
    const FloatRect shown = CameraRectAt(app.editor.document, 0, 0, kind);
    EXPECT_FLOAT_EQ(keys[0].x, shown.x) << kind;
    EXPECT_FLOAT_EQ(keys[0].w, shown.width) << kind;
    EXPECT_FLOAT_EQ(keys[0].h, shown.height) << kind;
  }
}

// A cut without keys is filmed through the sheet's frame: the card shows it and Set Key keys it.
TEST(CameraKeyRequest, SetKeyOnACutWithoutKeysKeysTheSheetFrame) {
  for (const std::int32_t kind : {0, 2, 3}) {
    SCOPED_TRACE(kind);
    AppState app;
    test::BuildFilm(app.editor, {"line"}, {12}, 1920, 1080);
    app.requests.view.sheetFrameKind = kind;
    app.editor.playhead = 5;
    // No request is pending in this first call; it only fills in the rectangle the card shows, and
    // the count of 1 at the end proves that it records no undo step.
    HandleCameraKeyRequest(app);
    // Taken while the cut still has no keys, so it is the sheet's frame that both the card and the
    // new key are measured against.
    const FloatRect sheet = CameraRectAt(app.editor.document, 0, 5, kind);
    // Without this, two empty rectangles would compare equal and the checks would prove nothing.
    ASSERT_GT(sheet.width, 0.0f);
    const FloatRect& shown = app.requests.camera.cameraRect;
    EXPECT_EQ(shown.width, sheet.width);
    EXPECT_EQ(shown.height, sheet.height);
    EXPECT_EQ(shown.x, sheet.x);
    app.requests.camera.cameraKeyRequest = CameraKeyAction::kSet;
    HandleCameraKeyRequest(app);
    const CameraKeyList& keys = app.editor.document.CutAt(0)->cameraKeys;
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].frame, 5);
    EXPECT_EQ(keys[0].w, sheet.width);
    EXPECT_EQ(keys[0].h, sheet.height);
    EXPECT_EQ(keys[0].y, sheet.y);
    EXPECT_EQ(app.editor.history.Count(), 1);
  }
}

TEST(EditorRequests, EachCelRequestIsOneStepAndWaitsForAStroke) {
  AppState app;
  test::BuildFilm(app.editor, {"line"}, {6});
  app.editor.playhead = 1;
  app.requests.stroke.strokeActive = true;
  app.requests.cels.newCelRequested = true;
  ProcessEditorRequests(app);
  EXPECT_TRUE(app.requests.cels.newCelRequested) << "waits while the pen is down";
  app.requests.stroke.strokeActive = false;
  ProcessEditorRequests(app);
  EXPECT_FALSE(app.requests.cels.newCelRequested);
  // A blank frame reads as -1, so any id from 0 up means the new cel is exposed at the playhead.
  EXPECT_GE(test::Shown(app.editor, 0, 0, 1), 0);
  EXPECT_EQ(app.editor.history.Count(), 1);
  app.requests.cels.exposeOnRequested = 2;
  ProcessEditorRequests(app);
  EXPECT_EQ(app.requests.cels.exposeOnRequested, 0);
  app.requests.cels.removeKeyRequested = true;
  ProcessEditorRequests(app);
  EXPECT_FALSE(app.requests.cels.removeKeyRequested);
}

// "Tween to Next Key" from the cell menu: the frame request is served by the tween, one undo
// step on a linework layer; on a cel layer it changes nothing; either way it is cleared once.
TEST(EditorRequests, TweenRequestFillsTheGapAsOneStepOnLineworkOnly) {
  for (const bool linework : {true, false}) {
    AppState app;
    test::BuildFilm(app.editor, {"lines"}, {8}, 64, 48);
    Document& doc = app.editor.document;
    doc.LayerAt(0)->kind = linework ? kLayerLinework : kLayerCel;
    // Keys at frames 0 and 4 leave 1 to 3 blank. The second key's stroke is the first one moved 4
    // to the right, so the two have matching points to tween between.
    for (const int frame : {0, 4}) {
      Cel* key = doc.NewCel("K");
      LineStroke s;
      s.points = {{4.0f + float(frame), 10, 2}, {40.0f + float(frame), 30, 2}};
      s.SetRgba(0xFF202020u);
      key->strokes = {s};
      doc.CutAt(0)->Track(0)->Expose(frame, key->id);
    }
    app.editor.activeLayer = 0;
    // Frame 2 lies inside the gap and is not a key itself. Since 0 is a valid frame, the idle
    // value of this request is -1.
    app.requests.cels.tweenFrameRequested = 2;
    app.requests.stroke.strokeActive = true;
    ProcessEditorRequests(app);
    EXPECT_EQ(app.requests.cels.tweenFrameRequested, 2) << "waits while the pen is down";
    app.requests.stroke.strokeActive = false;
    ProcessEditorRequests(app);
    EXPECT_EQ(app.requests.cels.tweenFrameRequested, -1);
    if (!linework) {
      EXPECT_EQ(app.editor.history.Count(), 0);
      EXPECT_EQ(test::Shown(app.editor, 0, 0, 2), -1);
      continue;
    }
    EXPECT_EQ(app.editor.history.Count(), 1);
    EXPECT_STREQ(app.editor.history.UndoLabel(), "Tween");
    // One request fills the whole gap, not just the frame it named.
    for (const int f : {1, 2, 3}) {
      const Cel* between = doc.CelAt(test::Shown(app.editor, 0, 0, f));
      ASSERT_NE(between, nullptr) << "frame " << f;
      EXPECT_TRUE(between->generated);
      EXPECT_FALSE(between->strokes.empty());
    }
    ASSERT_EQ(app.editor.history.Undo(doc), kOk);
    EXPECT_EQ(test::Shown(app.editor, 0, 0, 2), -1);
  }
}

TEST(BrushFileRequests, TipImportAndPackRoundTripThroughTheDialog) {
  testing::ScratchDir dir("brushfiles");
  AppState app;
  ASSERT_EQ(BrushLibrary::InstallDefaults(dir.File("brushes"), false), kOk);
  ASSERT_EQ(app.brushes.Load(dir.File("brushes")), kOk);
  app.brushes.scratchParent = dir.path();
  ASSERT_EQ(app.brushes.GetPreset(0, app.pen), kOk);
  app.requests.brushes.penPresetIndex = 0;
  std::vector<std::string> answers;
  std::vector<std::string> titles;
  // Each dialog takes the next queued answer, and an empty queue acts as a cancelled dialog. The
  // lambda holds references to the two local vectors, so it must be removed before they go out of
  // scope.
  SetDialogStandIn([&](const DialogRequest& r) {
    titles.push_back(r.title);
    std::vector<std::string> out;
    if (!answers.empty()) {
      out.push_back(answers.front());
      answers.erase(answers.begin());
    }
    return out;
  });
  Image dot(8, 8);
  dot.Fill(0xFF000000u);
  ASSERT_EQ(SavePng(dir.File("dot.png"), dot), kOk);
  answers = {dir.File("dot.png")};
  app.requests.brushes.importTipRequested = true;
  HandleBrushFileRequests(app, nullptr);
  EXPECT_EQ(titles.back(), "Import Brush Tip (PNG)");
  EXPECT_EQ(app.pen.tip, "dot");
  EXPECT_EQ(app.brushes.presets[0].tip, "dot") << "stored in the pen's library slot";

  // The imported preset is appended, so the old count is also the index at which the pen should
  // find it.
  const std::int32_t count = app.brushes.Count();
  answers = {dir.File("pen.vbrush")};
  app.requests.brushes.exportPresetRequested = 0;
  HandleBrushFileRequests(app, nullptr);
  EXPECT_EQ(app.requests.brushes.exportPresetRequested, -1);
  // The export used up the first answer, so the same path is queued again for the import.
  answers = {dir.File("pen.vbrush")};
  // Starting on another tool makes the switch back to the brush visible.
  app.requests.tool.activeTool = Tool::kFill;
  app.requests.brushes.importPackRequested = true;
  HandleBrushFileRequests(app, nullptr);
  EXPECT_EQ(app.brushes.Count(), count + 1);
  EXPECT_EQ(app.requests.brushes.penPresetIndex, count);
  EXPECT_EQ(app.requests.tool.activeTool, Tool::kBrush);
  EXPECT_EQ(app.pen.tip.rfind("dot", 0), 0u) << "the pack brought its tip (under a name of its own)";

  answers = {};  // cancelled
  app.requests.brushes.importPaperRequested = true;
  HandleBrushFileRequests(app, nullptr);
  EXPECT_EQ(app.brushes.Count(), count + 1);
  SetDialogStandIn(nullptr);
}

}  // namespace
}  // namespace velmo
