// A drag that ends where it began changed nothing: it records no step and leaves a saved film
// saved (no question at quit), and an unsaved one unsaved. Every control that shows its drag in
// the film while it is held is driven as the interface drives it, out and back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/app_state.h"
#include "editor/camera_audio_edits.h"
#include "editor/camera_key_edits.h"
#include "editor/camera_overlay_drag.h"
#include "editor/cut_band_edits.h"
#include "editor/floating_pixels.h"
#include "editor/key_drag.h"
#include "editor/layer_look_edits.h"
#include "editor/palette_edits.h"
#include "editor/scene_edits.h"
#include "editor/selection_actions.h"
#include "model/film_print.h"
#include "tests/app/steps_film.h"

namespace velmo {
namespace {

// The steps film (tests/app/steps_film.h) with the canvas view set up, saved or not.
std::unique_ptr<AppState> Film(bool unsaved) {
  // The unsaved mark is set last, so nothing the set-up did to it carries into the test.
  auto app = test::StepsFilm();
  app->View() = CanvasView{};
  ProcessSelectionRequests(*app);
  app->requests.document.unsavedChanges = unsaved ? 1 : 0;
  return app;
}

// Takes the key through the listed frames in order and lets go at the last one. For the retime,
// {1, 2, 0} comes back to frame 0, while {1, 2} ends two frames along. The commit's answer is
// dropped because the tests judge by the step count and the film. A failed ASSERT_TRUE leaves only
// this helper, so the calling test still runs its own checks.
void DragKey(AppState& app, bool resize, std::initializer_list<std::int32_t> frames) {
  Editor& ed = app.editor;
  KeyDrag drag;
  ASSERT_TRUE(resize ? BeginHoldResize(ed.document, drag, 0, 1, 0) : BeginRetime(ed.document, drag, 0, 1, 0));
  for (std::int32_t f : frames) UpdateKeyDrag(ed, drag, f);
  static_cast<void>(CommitKeyDrag(ed, drag));
}

// One control's whole gesture, from press to release, with the name shown in the trace when a
// check fails.
struct Drag {
  const char* name;
  std::function<void(AppState&)> outAndBack;
};

// Each entry passes through other values before it returns, except the camera key and sound rows,
// which simply commit the place they already have. The numbers depend on the steps film: its first
// cut is 6 frames long, for example.
std::vector<Drag> Drags() {
  return {
      {"layer opacity slider",
       [](AppState& a) { test::DragOpacity(a.editor, 1, {0.6f, 0.2f, 1.0f}); }},
      {"cut length in the scenes card",
       [](AppState& a) {
         CutLengthDrag drag;
         BeginCutLengthDrag(a.editor, drag, 0);
         // The moves add up to nothing: 8 + 12 - 20 = 0.
         for (float dx : {8.0f, 12.0f, -20.0f}) static_cast<void>(MoveCutLengthDrag(a.editor, drag, dx));
         static_cast<void>(EndCutLengthDrag(a.editor, drag));
       }},
      {"cut end on the cut band",
       [](AppState& a) {
         const std::uint32_t id = a.editor.document.CutAt(0)->id;
         for (std::int32_t length : {8, 9, 6}) static_cast<void>(SetCutLengthLive(a.editor, id, length));
         // The last argument is the length from before the drag. The live calls have already
         // changed the cut, so the commit needs it to tell whether anything differs; here it is 6
         // against 6.
         static_cast<void>(CommitCutLength(a.editor, id, 6));
       }},
      {"swatch colour picker",
       [](AppState& a) {
         // Copied, not referenced: the live calls recolour the swatch in the document, and s.rgba
         // must still hold the starting colour for the last move and for the commit.
         const Swatch s = a.editor.document.palette.swatches[0];
         for (std::uint32_t rgba : {0xFF102030u, 0xFF405060u, s.rgba})
           static_cast<void>(SetSwatchColourLive(a.editor, s.id, rgba));
         static_cast<void>(CommitSwatchRecolour(a.editor, s.id, s.rgba));
       }},
      {"camera card field", [](AppState& a) { test::DragCameraWidth(a, {18.0f, 20.0f, 16.0f}); }},
      {"camera on the canvas",
       [](AppState& a) {
         const CameraKeyList& keys = a.editor.document.CutAt(1)->cameraKeys;
         const FloatRect rect = CameraRectAt(a.editor.document, 1, 1, 0);
         // The frame is grabbed at its middle, pulled by (5, 3) and brought back to the very same
         // point, so no rounding can leave a remainder.
         const CanvasPoint mid{rect.x + rect.width / 2, rect.y + rect.height / 2};
         CameraOverlayDrag drag;
         ASSERT_TRUE(BeginCameraOverlayDrag(drag, rect, keys, mid, 2.0f));
         UpdateCameraOverlayDrag(drag, {mid.x + 5, mid.y + 3}, false);
         UpdateCameraOverlayDrag(drag, mid, false);
         static_cast<void>(FinishCameraOverlayDrag(a.editor, drag, 1, 1));
       }},
      {"camera key on its row", [](AppState& a) { static_cast<void>(MoveCameraKey(a.editor, 1, 3, 3)); }},
      {"sound slid on its row",
       [](AppState& a) { static_cast<void>(SetAudioStart(a.editor, 0, a.editor.document.audioTracks[0].offset)); }},
      {"key retimed", [](AppState& a) { DragKey(a, false, {1, 2, 0}); }},
      {"hold end", [](AppState& a) { DragKey(a, true, {5, 4, 3}); }},
      {"transform box",
       [](AppState& a) {
         TransformBoxInputs in;
         TransformBoxInput(a, in);  // lifts the cel under the playhead
         ASSERT_TRUE(a.requests.floating.floatActive);
         // The press is fresh for a single call. It is cleared before the moves while the button
         // stays down, so they continue this drag instead of starting another.
         in.freshClick = true;
         in.primaryDown = true;
         in.pointer = {16, 12};
         TransformBoxInput(a, in);  // picks the inside
         in.freshClick = false;
         // The pointer ends at x = 16, where it was pressed.
         for (float x : {19.0f, 24.0f, 16.0f}) {
           in.pointer = {x, 12};
           TransformBoxInput(a, in);
         }
         // The button is let go in a call of its own before Enter, so the drag has ended by the
         // time the box is put down.
         in.primaryDown = false;
         TransformBoxInput(a, in);
         in.enter = true;
         TransformBoxInput(a, in);  // puts the box down
       }},
  };
}

TEST(DragBack, ADragThatEndsWhereItBeganLeavesTheFilmAsSavedAsItWas) {
  for (const bool unsaved : {false, true}) {
    for (const Drag& d : Drags()) {
      // A new film is built for each drag and each starting mark, so one drag cannot hide or cause
      // a failure in the next.
      SCOPED_TRACE(std::string(d.name) + (unsaved ? ", film unsaved before" : ", film saved before"));
      auto app = Film(unsaved);
      const std::uint64_t print = FilmPrint(app->editor.document);
      d.outAndBack(*app);
      // The three checks catch different faults: a step recorded for no change, a change left
      // behind without a step, and a mark that moved though the film did not. The last one runs
      // both ways, since an unsaved film must not turn saved either.
      EXPECT_EQ(app->editor.history.PushCount(), 0u) << "the drag recorded a step";
      EXPECT_EQ(FilmPrint(app->editor.document), print) << "the film is not as it was";
      EXPECT_EQ(app->Unsaved(), unsaved) << "the unsaved mark does not follow the film";
    }
  }
}

// The same drags taken somewhere else are one step each, and the film reads unsaved: the table
// above cannot pass by a mark that never comes on.
TEST(DragBack, TheSameDragEndingElsewhereMarksTheFilmUnsaved) {
  const std::vector<std::pair<const char*, std::function<void(AppState&)>>> drags = {
      {"layer opacity slider",
       [](AppState& a) {
         LayerOpacityDrag drag;
         BeginLayerOpacityDrag(a.editor, drag, 1);
         static_cast<void>(SetLayerOpacityLive(a.editor, drag, 0.4f));
         EXPECT_TRUE(EndLayerOpacityDrag(a.editor, drag));
       }},
      {"cut end on the cut band",
       [](AppState& a) {
         const std::uint32_t id = a.editor.document.CutAt(0)->id;
         static_cast<void>(SetCutLengthLive(a.editor, id, 8));
         // The cut now has 8 frames and began with 6, so the commit has a change to record and
         // answers true.
         EXPECT_TRUE(CommitCutLength(a.editor, id, 6));
       }},
      {"swatch colour picker",
       [](AppState& a) {
         const Swatch s = a.editor.document.palette.swatches[0];
         static_cast<void>(SetSwatchColourLive(a.editor, s.id, 0xFF102030u));
         EXPECT_TRUE(CommitSwatchRecolour(a.editor, s.id, s.rgba));
       }},
      {"key retimed", [](AppState& a) { DragKey(a, false, {1, 2}); }},
  };
  for (const auto& [name, drag] : drags) {
    SCOPED_TRACE(name);
    auto app = Film(false);
    drag(*app);
    // One step for the whole gesture, however many values it passed through: the retimed key
    // visits frames 1 and 2 and still counts once.
    EXPECT_EQ(app->editor.history.PushCount(), 1u);
    EXPECT_TRUE(app->Unsaved());
  }
}

}  // namespace
}  // namespace velmo
