// The dope sheet's gestures through the frame as the editor runs it (the sheet drawn with the
// pointer, the transform tool's handler, then the requested actions): Ctrl+S pressed half way
// through any drag that writes the film waits for the release and saves what the drag left, and
// a key click or drag with a transform box up records the box first and nothing of its own, and
// frames copied or cut with a box up paste the drawings they showed, so undo and redo of
// everything give back the film exactly.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_actions.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "io/project_io.h"
#include "model/document.h"
#include "platform/file_ops.h"
#include "tests/ui/timeline_test_steps.h"
#include "tests/ui/ui_test_support.h"
#include "ui/timeline.h"

namespace velmo::timeline_frame_edits_test {
namespace {

constexpr float kCell = 26.0f;
constexpr float kRowY = test::kSheetRow0 + 15;               // the top layer, "line"
constexpr float kCameraRowY = test::kSheetRow0 + 3 * 30 + 15;  // under the three layer rows
constexpr float kSoundRowY = test::kSheetRow0 + 4 * 30 + 15;
constexpr float kAwayX = 700.0f, kAwayY = 100.0f;  // above the strip
using test::kSheetCells;
using test::PutHold;

float KeyX(std::int32_t frame) { return kSheetCells + kCell * float(frame) + 13.0f; }
float HoldEndX(std::int32_t endFrame) { return kSheetCells + kCell * float(endFrame) - 3.0f; }

// One frame of the editor as far as these gestures reach, in the frame's order: the sheet drawn
// with the pointer at (x, y) and the button changed when given, the transform tool's handler as
// the frame drives it, then the requested actions (save and undo among them).
void EditorFrame(AppState& app, float x, float y, int button = -1, bool down = false) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(x, y);
  if (button >= 0) io.AddMouseButtonEvent(button, down);
  test::Frame([&] {
    DrawTimeline(app, 0, test::kSheetTop, 800, 300);
    if (!FilmBusy(app)) {
      if (app.requests.tool.activeTool == Tool::kTransform) TransformBoxInput(app, TransformBoxInputs{});
      else if (app.requests.floating.floatActive) CommitFloat(app);
    }
    ServeFrameActions(app, nullptr);
  });
}

// Ctrl+Z or Ctrl+Y until the history has nothing more, each through a frame.
void StepAll(AppState& app, bool undo) {
  for (std::int32_t i = 0; i < 16 && (undo ? app.editor.history.CanUndo() : app.editor.history.CanRedo()); ++i) {
    (undo ? app.requests.film.undoRequested : app.requests.film.redoRequested) = true;
    EditorFrame(app, kAwayX, kAwayY);
  }
}

// What the rows of the sheet show and a save must keep: the top layer's cells, the camera keys
// and the sounds' starts.
struct Rows {
  std::vector<std::int32_t> cells;
  std::vector<std::int32_t> keyFrames;
  std::vector<std::int32_t> soundStarts;
  bool operator==(const Rows&) const = default;
};

Rows RowsOf(const Document& doc) {
  Rows r;
  const Cut& cut = *doc.CutAt(0);
  for (std::int32_t f = 0; f < cut.length; ++f) r.cells.push_back(cut.Track(2)->At(f));
  for (const CameraKey& k : cut.cameraKeys) r.keyFrames.push_back(k.frame);
  for (const AudioTrack& t : doc.audioTracks) r.soundStarts.push_back(t.offset);
  return r;
}

struct SaveCase {
  const char* name;
  std::function<void(AppState&)> setup;
  float x, y;  // the press
  float dx;    // the travel
};

TEST(TimelineFrameEdits, CtrlSHalfWayThroughADragWaitsForTheReleaseAndSavesWhatTheDragLeft) {
  const SaveCase cases[] = {
      {"camera key",
       [](AppState& a) {
         CameraKeyList& keys = a.editor.document.CutAt(0)->cameraKeys;
         CameraKey key = keys.front();
         key.frame = 10;
         SetCameraKey(keys, key);
       },
       KeyX(10), kCameraRowY, kCell * 3},
      {"key",
       [](AppState& a) {
         PutHold(a, 2, 0, 3);
         PutHold(a, 2, 3, 6);
       },
       KeyX(3), kRowY, kCell * 2},
      {"hold end", [](AppState& a) { PutHold(a, 2, 0, 3); }, HoldEndX(3), kRowY, kCell * 3},
      {"sound start",
       [](AppState& a) {
         AudioTrack track;
         ASSERT_EQ(track.SetPcm("tone", 8000, 1, std::vector<std::int16_t>(8000, 3000)), kOk);
         a.editor.document.audioTracks.push_back(std::move(track));
       },
       kSheetCells + kCell * 2 + 5, kSoundRowY, kCell * 3},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ImGuiScope scope;
    test::Scratch scratch;
    auto app = test::FilmApp();
    app->autosaver.UseFolder(scratch.dir.string());
    app->recentProjectsFile = scratch.File("recent.txt");
    app->projectPath = scratch.File("film.velmo");
    c.setup(*app);
    const Rows before = RowsOf(app->editor.document);

    EditorFrame(*app, c.x, c.y);
    EditorFrame(*app, c.x, c.y, 0, true);
    EditorFrame(*app, c.x + c.dx * 0.5f, c.y);
    ASSERT_TRUE(app->requests.timeline.sheetDragActive) << "the drag did not start";
    app->requests.file.saveRequested = true;  // Ctrl+S, as the shortcut asks
    for (int i = 0; i < 3; ++i) {
      EditorFrame(*app, c.x + c.dx, c.y);
      EXPECT_EQ(app->saveJob, nullptr) << "a save started under the drag";
    }
    EXPECT_TRUE(app->requests.file.saveRequested) << "the save was dropped rather than kept for the release";
    EditorFrame(*app, c.x + c.dx, c.y, 0, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((app->requests.file.saveRequested || app->saveJob) && std::chrono::steady_clock::now() < deadline)
      EditorFrame(*app, kAwayX, kAwayY);
    ASSERT_FALSE(app->requests.file.saveRequested || app->saveJob) << "the save never ran";
    EXPECT_FALSE(app->Unsaved());
    EXPECT_FALSE(app->requests.timeline.sheetDragActive);

    const Rows dragged = RowsOf(app->editor.document);
    EXPECT_FALSE(dragged == before) << "the drag moved nothing";
    Document saved;
    ASSERT_EQ(LoadProject(app->projectPath, saved, nullptr), kOk) << "the saved film does not open";
    EXPECT_TRUE(RowsOf(saved) == dragged) << "the file does not hold what the drag left";
    EXPECT_TRUE(TemporariesBeside(app->projectPath).empty()) << "a half-written save stayed beside the project";
    // Every one of these drags is an undo step, a sound's slide as much as a key's.
    StepAll(*app, true);
    EXPECT_TRUE(RowsOf(app->editor.document) == before) << "undo of everything is not the film it began with";
    StepAll(*app, false);
    EXPECT_TRUE(RowsOf(app->editor.document) == dragged) << "redo of everything is not the film before the undos";
  }
}

// Every frame of every cut and layer as shown: the cel's pixels, or "-" for an empty frame; and
// whether every exposure names a cel the film has.
std::vector<std::string> FilmView(const Document& doc) {
  std::vector<std::string> view;
  for (const auto& cut : doc.cuts)
    for (const ExposureTrack& track : cut->tracks)
      for (std::int32_t f = 0; f < cut->length; ++f) {
        const std::int32_t id = track.At(f);
        const Cel* cel = id >= 0 ? doc.CelAt(id) : nullptr;
        if (id >= 0 && cel == nullptr) view.push_back("missing cel " + std::to_string(id));
        else if (cel == nullptr) view.push_back("-");
        else view.emplace_back(reinterpret_cast<const char*>(cel->raster.pixels.data()), cel->raster.pixels.size());
      }
  return view;
}

void ExpectEveryExposureLive(const Document& doc, const char* when) {
  for (const auto& cut : doc.cuts)
    for (const ExposureTrack& track : cut->tracks)
      for (std::int32_t f = 0; f < track.Length(); ++f)
        EXPECT_FALSE(track.At(f) >= 0 && doc.CelAt(track.At(f)) == nullptr)
            << when << ": frame " << f << " shows cel " << track.At(f) << ", which the film does not have";
}

// X on frames 0-2 and 6-8 of the top layer (one drawing split into two runs), Y on 3-5.
void PutSplitDrawing(Document& doc) {
  Cel* x = doc.NewCel("X");
  Cel* y = doc.NewCel("Y");
  for (std::int32_t py = 10; py < 20; ++py)
    for (std::int32_t px = 10; px < 20; ++px) {
      x->raster.SetPixel(px, py, PackRgba(200, 30, 30, 255));
      y->raster.SetPixel(px + 20, py + 10, PackRgba(30, 30, 200, 255));
    }
  for (std::int32_t f = 0; f < 9; ++f) doc.CutAt(0)->Track(2)->Expose(f, f >= 3 && f < 6 ? y->id : x->id);
}

// Undo of everything gives back `start`, then redo of everything gives back `after`, and no frame
// on the way names a drawing the film lacks.
void ExpectUndoAndRedoOfEverything(AppState& app, const std::vector<std::string>& start,
                                   const std::vector<std::string>& after) {
  const Document& doc = app.editor.document;
  StepAll(app, true);
  ExpectEveryExposureLive(doc, "after undoing everything");
  EXPECT_TRUE(FilmView(doc) == start) << "undo of everything is not the film it began with";
  StepAll(app, false);
  ExpectEveryExposureLive(doc, "after redoing everything");
  EXPECT_TRUE(FilmView(doc) == after) << "redo of everything is not the film before the undos";
}

struct BoxKeyCase {
  const char* name;
  float x;
  bool back;  // dragged two cells on and back before the release
};

TEST(TimelineFrameEdits, AKeyClickOrDragWithATransformBoxUpRecordsTheBoxAndNothingElse) {
  // Drawing X on frames 0-2 and 6-8 (one drawing split into two runs), Y on 3-5; the box is
  // lifted at frame 7, on X's second run, which copies X there until the box is put down.
  const BoxKeyCase cases[] = {
      {"click on the key of the drawing under the box", KeyX(6), false},
      {"drag of that key that ends where it began", KeyX(6), true},
      {"click on that drawing's hold end", HoldEndX(9), false},
      {"click on the other drawing's key", KeyX(3), false},
  };
  for (const bool moved : {false, true}) {
    for (const BoxKeyCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (moved ? ", box moved" : ", box only lifted"));
      test::ImGuiScope scope;
      auto app = test::FilmApp();
      Document& doc = app->editor.document;
      PutSplitDrawing(doc);
      app->editor.activeLayer = 2;
      app->editor.playhead = 7;
      app->requests.tool.activeTool = Tool::kTransform;
      const std::vector<std::string> start = FilmView(doc);

      EditorFrame(*app, kAwayX, kAwayY);
      ASSERT_TRUE(app->requests.floating.floatActive) << "the box did not lift by itself";
      if (moved) {
        app->requests.floating.floatTransform.offsetX = 6.0f;
        ApplyFloatPreview(*app);
      }
      EditorFrame(*app, c.x, kRowY);
      EditorFrame(*app, c.x, kRowY, 0, true);
      if (c.back) {
        EditorFrame(*app, c.x + kCell * 2, kRowY);
        EditorFrame(*app, c.x + kCell * 2, kRowY);
        EditorFrame(*app, c.x, kRowY);
      }
      EditorFrame(*app, c.x, kRowY, 0, false);
      EditorFrame(*app, kAwayX, kAwayY);
      EditorFrame(*app, kAwayX, kAwayY);

      EXPECT_FALSE(app->requests.floating.floatActive) << "the box is still up";
      const char* last = app->editor.history.UndoLabel();
      ASSERT_EQ(app->editor.history.Count(), moved ? 1 : 0) << "last step: " << (last ? last : "");
      if (moved) {
        EXPECT_STREQ(last, "Transform");
      }
      ExpectEveryExposureLive(doc, "after the gesture");
      const std::vector<std::string> after = FilmView(doc);
      if (!moved) {
        EXPECT_TRUE(after == start) << "a box only lifted and a click changed the film";
      }
      ExpectUndoAndRedoOfEverything(*app, start, after);
    }
  }
}

struct FramesClipCase {
  const char* name;
  bool cut;    // Ctrl+X rather than Ctrl+C
  bool moved;  // the box moved before the copy
};

TEST(TimelineFrameEdits, FramesCopiedWithABoxUpPasteTheDrawingsTheFramesShowed) {
  // The split drawing; a click on frame 2 with the transform tool lifts the box there, which
  // shows a copy of X on 0-2 for as long as the box is up. Frame 2 is copied (or cut), a click
  // on frame 6 puts the box down and the copy is pasted there.
  const FramesClipCase cases[] = {
      {"copy, box only lifted", false, false},
      {"copy, box moved", false, true},
      {"cut, box only lifted", true, false},
      {"cut, box moved", true, true},
  };
  for (const FramesClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ImGuiScope scope;
    auto app = test::FilmApp();
    Document& doc = app->editor.document;
    PutSplitDrawing(doc);
    app->editor.activeLayer = 2;
    app->requests.tool.activeTool = Tool::kTransform;
    const std::vector<std::string> start = FilmView(doc);
    const auto click = [&](std::int32_t frame) {  // left of the cell's middle: no hold end there
      EditorFrame(*app, KeyX(frame) - 6, kRowY);
      EditorFrame(*app, KeyX(frame) - 6, kRowY, 0, true);
      EditorFrame(*app, KeyX(frame) - 6, kRowY, 0, false);
      EditorFrame(*app, KeyX(frame) - 6, kRowY);
    };

    click(2);
    ASSERT_TRUE(app->requests.floating.floatActive) << "the box did not lift on frame 2";
    if (c.moved) {
      app->requests.floating.floatTransform.offsetX = 6.0f;
      ApplyFloatPreview(*app);
    }
    const std::string shownAt2 = FilmView(doc)[2 * 24 + 2];
    (c.cut ? app->requests.clipboard.cutFramesRequested : app->requests.clipboard.copyFramesRequested) = true;
    EditorFrame(*app, KeyX(2) - 6, kRowY);
    click(6);
    app->requests.clipboard.pasteFramesRequested = true;
    EditorFrame(*app, KeyX(6) - 6, kRowY);
    EditorFrame(*app, kAwayX, kAwayY);

    ExpectEveryExposureLive(doc, "after the paste");
    const std::vector<std::string> after = FilmView(doc);
    EXPECT_TRUE(after[2 * 24 + 6] == shownAt2) << "frame 6 does not show what frame 2 showed at the copy";
    ExpectUndoAndRedoOfEverything(*app, start, after);
  }
}

}  // namespace
}  // namespace velmo::timeline_frame_edits_test
