// Every control that changes the film either records exactly one undo step, or is a switch that
// leaves the film's print (everything an undo step owns) as it was. Each row drives a control
// through the function the interface calls and judges the film itself: a print that moved while
// the history stood still is a change no step holds, whatever path made it. A step's undo gives
// the print back and its redo the print it made. A switch is judged by its own field, in the
// film and in the project saved from it; a control that changes nothing leaves the film saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bridge_commands.h"
#include "app/frame_actions.h"
#include "editor/app_state.h"
#include "editor/camera_audio_edits.h"
#include "editor/camera_key_edits.h"
#include "editor/canvas_size_action.h"
#include "editor/cut_band_edits.h"
#include "editor/layer_actions.h"
#include "editor/layer_grouping.h"
#include "editor/layer_look_edits.h"
#include "editor/palette_edits.h"
#include "editor/purge.h"
#include "editor/scene_edits.h"
#include "editor/timeline_edits.h"
#include "model/cut.h"
#include "model/film_print.h"
#include "io/project_io.h"
#include "tests/app/steps_film.h"
#include "tests/editor/editor_film.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

std::unique_ptr<AppState> Film() { return test::StepsFilm(); }

void Ask(AppState& app, std::int32_t active, const std::function<void(LayerRequests&)>& ask) {
  app.editor.activeLayer = active;
  ask(app.requests.layers);
  ProcessLayerRequests(app);
}

using test::DragCameraWidth;
using test::DragOpacity;

using FilmTest = std::function<bool(const Document&)>;

struct Control {
  const char* name;
  std::function<void(AppState&)> use;
  const char* step;  // the undo step's label; null: a switch or a choice that changes nothing
  // A switch (or the purge): true once the film holds what the control set, which no step owns.
  // Null with no step: the control changed nothing.
  FilmTest switched = nullptr;
};

std::vector<Control> Controls() {
  const auto flag = [](bool Layer::*field) {
    // The layer menu's check boxes and the row's eye and lock write the flag as the column does.
    return [field](AppState& a) {
      Layer* l = a.editor.document.LayerAt(1);
      l->*field = !(l->*field);
      a.editor.MarkChanged();
    };
  };
  // Layer "b"'s flag as the control leaves it, against what the film starts with.
  const auto flagged = [](bool Layer::*field) -> FilmTest {
    return [field](const Document& d) { return d.LayerAt(1)->*field != Layer{}.*field; };
  };
  return {
      // The layer menu.
      {"opacity slider drag", [](AppState& a) { DragOpacity(a.editor, 1, {0.8f, 0.4f, 0.1f}); }, "Layer Opacity"},
      {"opacity slider dragged back to its start", [](AppState& a) { DragOpacity(a.editor, 1, {0.5f, 1.0f}); },
       nullptr},
      {"blend mode", [](AppState& a) { ASSERT_TRUE(SetLayerBlend(a.editor, 1, kBlendMultiply)); }, "Blend Mode"},
      {"blend mode already chosen", [](AppState& a) { EXPECT_FALSE(SetLayerBlend(a.editor, 1, kBlendNormal)); },
       nullptr},
      {"lock check box", flag(&Layer::locked), nullptr, flagged(&Layer::locked)},
      {"visible check box", flag(&Layer::visible), nullptr, flagged(&Layer::visible)},
      {"alpha lock check box", flag(&Layer::alphaLock), nullptr, flagged(&Layer::alphaLock)},
      {"clip to layer below check box", flag(&Layer::clip), nullptr, flagged(&Layer::clip)},
      {"rename", [](AppState& a) { ASSERT_TRUE(RenameLayer(a.editor, 1, "bee")); }, "Rename Layer"},
      {"move up",
       [](AppState& a) {
         Ask(a, 0, [](LayerRequests& r) {
           r.moveLayerFrom = 0;
           r.moveLayerTo = 1;
         });
       },
       "Move Layer"},
      {"add layer", [](AppState& a) { Ask(a, 0, [](LayerRequests& r) { r.newLayerRequested = true; }); }, "New Layer"},
      {"add linework layer",
       [](AppState& a) { Ask(a, 0, [](LayerRequests& r) { r.newLineworkLayerRequested = true; }); }, "New Layer"},
      {"remove layer", [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.deleteLayerRequested = true; }); },
       "Delete Layer"},
      {"duplicate layer", [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.duplicateLayerRequested = true; }); },
       "Duplicate Layer"},
      {"merge down", [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.mergeDownRequested = true; }); },
       "Merge Down"},
      {"new group from layer", [](AppState& a) { ASSERT_TRUE(NewGroupFromLayers(a.editor, 0, 1)); }, "New Group"},
      {"add to group", [](AppState& a) { ASSERT_TRUE(AddLayerToGroup(a.editor, 1, 0)); }, "Add to Group"},
      {"group name field", [](AppState& a) { ASSERT_TRUE(RenameLayerGroup(a.editor, 0, "gee")); }, "Rename Group"},
      {"group visible", [](AppState& a) { ASSERT_TRUE(SetLayerGroupVisible(a.editor, 0, false)); }, nullptr,
       [](const Document& d) { return !d.LayerGroupAt(0)->visible; }},
      {"remove from group", [](AppState& a) { ASSERT_TRUE(RemoveLayerFromGroup(a.editor, 2)); }, "Remove from Group"},
      {"dissolve group", [](AppState& a) { ASSERT_TRUE(DissolveLayerGroup(a.editor, 0)); }, "Dissolve Group"},
      // The layer column's rows and group headers.
      {"restack drag", [](AppState& a) { ASSERT_TRUE(RestackLayer(a.editor, 0, 1, -1)); }, "Move Layer"},
      {"group fold", [](AppState& a) { ASSERT_TRUE(SetLayerGroupFolded(a.editor, 0, true)); }, nullptr,
       [](const Document& d) { return d.LayerGroupAt(0)->folded; }},
      {"group drag",
       [](AppState& a) {
         Ask(a, 0, [&a](LayerRequests& r) {
           r.groupMoveGroup = std::int32_t(a.editor.document.LayerGroupAt(0)->id);
           r.groupMoveTarget = -1;
         });
       },
       "Move Layer Group"},
      // The camera card and the camera row.
      {"camera field drag", [](AppState& a) { DragCameraWidth(a, {18.0f, 20.0f}); }, "Camera Key"},
      {"camera field dragged back", [](AppState& a) { DragCameraWidth(a, {18.0f, 16.0f}); }, nullptr},
      {"camera set key",
       [](AppState& a) {
         a.editor.playhead = 8;
         a.requests.camera.cameraKeyRequest = CameraKeyAction::kSet;
         ServeCameraCard(a);
       },
       "Camera Key"},
      {"camera key moved on its row", [](AppState& a) { ASSERT_TRUE(MoveCameraKey(a.editor, 1, 3, 2)); },
       "Camera Key"},
      {"camera key removed on its row", [](AppState& a) { ASSERT_TRUE(RemoveCameraKeyAt(a.editor, 1, 3)); },
       "Camera Key"},
      // The scenes card and the cut band.
      {"new cut", [](AppState& a) { ASSERT_TRUE(NewCutEdit(a.editor)); }, "New Cut"},
      {"duplicate cut", [](AppState& a) { ASSERT_TRUE(DuplicateCutEdit(a.editor)); }, "Duplicate Cut"},
      {"new scene", [](AppState& a) { ASSERT_TRUE(NewSceneEdit(a.editor)); }, "New Scene"},
      {"move cut", [](AppState& a) { ASSERT_TRUE(MoveActiveCutEdit(a.editor, 1)); }, "Move Cut"},
      {"delete cut",
       [](AppState& a) {
         a.requests.film.pendingCutRemoval = 1;
         ServePendingFilmChanges(a);
       },
       "Delete Cut"},
      {"rename scene", [](AppState& a) { ASSERT_TRUE(RenameSceneEdit(a.editor, 1, "coda")); }, "Rename Scene"},
      {"rename cut", [](AppState& a) { ASSERT_TRUE(RenameCutEdit(a.editor, 0, "intro")); }, "Rename Cut"},
      {"typed cut length", [](AppState& a) { ASSERT_TRUE(CommitTypedCutLength(a.editor, 0, "9")); }, "Cut Length"},
      {"cut length drag",
       [](AppState& a) {
         CutLengthDrag drag;
         BeginCutLengthDrag(a.editor, drag, 0);
         static_cast<void>(MoveCutLengthDrag(a.editor, drag, 9.0f));
         ASSERT_TRUE(EndCutLengthDrag(a.editor, drag));
       },
       "Cut Length"},
      {"cut band move", [](AppState& a) { ASSERT_TRUE(MoveCutInFilm(a.editor, a.editor.document.CutAt(0)->id, 1)); },
       "Move Cut"},
      {"cut band length",
       [](AppState& a) {
         const std::uint32_t id = a.editor.document.CutAt(0)->id;
         ASSERT_TRUE(SetCutLengthLive(a.editor, id, 8));
         ASSERT_TRUE(CommitCutLength(a.editor, id, 6));
       },
       "Cut Length"},
      {"cut tick", [](AppState& a) { ASSERT_TRUE(SetCutIncluded(a.editor, 1, false)); }, nullptr,
       [](const Document& d) { return !d.CutAt(1)->inTimeline && d.CutAt(0)->inTimeline; }},
      {"all cuts none", [](AppState& a) { ASSERT_TRUE(SetAllCutsIncluded(a.editor, false)); }, nullptr,
       [](const Document& d) {
         return std::none_of(d.cuts.begin(), d.cuts.end(), [](const auto& c) { return c->inTimeline; });
       }},
      {"scene fold", [](AppState& a) { ASSERT_TRUE(ToggleSceneFolded(a.editor, 0)); }, nullptr,
       [](const Document& d) { return d.SceneAt(0)->folded && !d.SceneAt(1)->folded; }},
      // The palette.
      {"add swatch", [](AppState& a) { ASSERT_TRUE(AddSwatch(a.editor, 0, BrushColor{1, 2, 3, 255})); }, "Add Swatch"},
      {"set to current colour",
       [](AppState& a) {
         ASSERT_TRUE(RecolourSwatch(a.editor, a.editor.document.palette.swatches[0].id, BrushColor{9, 9, 9, 255}));
       },
       "Recolor Swatch"},
      {"swatch colour picker",
       [](AppState& a) {
         const Swatch s = a.editor.document.palette.swatches[0];
         ASSERT_TRUE(SetSwatchColourLive(a.editor, s.id, 0xFF102030u));
         ASSERT_TRUE(CommitSwatchRecolour(a.editor, s.id, s.rgba));
       },
       "Recolor Swatch"},
      {"remove swatch", [](AppState& a) { ASSERT_TRUE(RemoveSwatch(a.editor, 0)); }, "Remove Swatch"},
      {"drag a swatch", [](AppState& a) { ASSERT_TRUE(ReorderSwatch(a.editor, 0, 1, 1)); }, "Reorder Swatch"},
      {"move swatch to group", [](AppState& a) { ASSERT_TRUE(MoveSwatchToGroup(a.editor, 0, 1)); }, "Move Swatch"},
      {"add swatch group", [](AppState& a) { ASSERT_GE(AddSwatchGroup(a.editor), 0); }, "Add Swatch Group"},
      {"rename swatch group", [](AppState& a) { ASSERT_TRUE(RenameSwatchGroup(a.editor, 1, "hair")); },
       "Rename Swatch Group"},
      {"remove swatch group", [](AppState& a) { ASSERT_TRUE(RemoveSwatchGroup(a.editor, 1)); }, "Remove Swatch Group"},
      {"drag a swatch group", [](AppState& a) { ASSERT_TRUE(ReorderSwatchGroup(a.editor, 1, 0)); },
       "Reorder Swatch Group"},
      // Frame rate, canvas and the sound row.
      {"frame rate",
       [](AppState& a) {
         a.requests.film.pendingFrameRate = 12.0f;
         ServePendingFilmChanges(a);
       },
       "Frame Rate"},
      {"canvas size", [](AppState& a) { ASSERT_TRUE(ResizeCanvas(a, 40, 30, 0, 0)); }, "Resize Canvas"},
      {"sound slide", [](AppState& a) { ASSERT_TRUE(SetAudioStart(a.editor, 0, 3)); }, "Move Sound"},
      {"sound delete", [](AppState& a) { ASSERT_TRUE(DeleteAudioTrack(a.editor, 0)); }, "Delete Audio Track"},
      {"sound mute", [](AppState& a) { ASSERT_TRUE(ToggleAudioMute(a.editor, 0)); }, nullptr,
       [](const Document& d) { return d.audioTracks[0].mute; }},
      // Menu items the other tables do not reach, and the purge, which takes only cels no cut shows.
      {"delete frame", [](AppState& a) { ASSERT_TRUE(DeleteFrameAt(a.editor, 0, 1)); }, "Delete Frame"},
      {"insert frame", [](AppState& a) { ASSERT_TRUE(InsertFrameAt(a.editor, 0, 1)); }, "Insert Frame"},
      {"purge unlinked cels",
       [](AppState& a) {
         a.editor.document.NewCel("loose");
         a.requests.purge.purgeRequested = true;
         PurgeUnlinkedCels(a);
       },
       nullptr,
       [](const Document& d) {
         return std::none_of(d.cels.begin(), d.cels.end(), [](const auto& c) { return c && c->name == "loose"; });
       }},
  };
}

TEST(FilmSteps, EveryControlIsOneStepOrLeavesTheFilmAsItWas) {
  testing::ScratchDir scratch("film-steps");
  for (const Control& c : Controls()) {
    SCOPED_TRACE(c.name);
    auto app = Film();
    Editor& ed = app->editor;
    const std::uint64_t before = FilmPrint(ed.document);
    const std::uint32_t pushes = ed.history.PushCount();
    c.use(*app);
    const std::uint64_t after = FilmPrint(ed.document);
    if (c.step == nullptr) {
      EXPECT_EQ(after, before) << "a switch changed what an undo step owns";
      EXPECT_EQ(ed.history.PushCount(), pushes) << "a switch recorded a step";
      if (c.switched == nullptr) {
        EXPECT_FALSE(app->Unsaved()) << "nothing changed, yet the film reads unsaved";
        continue;
      }
      EXPECT_TRUE(c.switched(ed.document)) << "the switch did not change the film";
      EXPECT_TRUE(app->Unsaved()) << "the switch left the film reading saved";
      const std::string project = scratch.File("film.velmo");
      ASSERT_EQ(SaveProject(ed.document, project, nullptr), kOk);
      Document back;
      ASSERT_EQ(LoadProject(project, back, nullptr), kOk);
      EXPECT_TRUE(c.switched(back)) << "the saved project lacks the switch";
      continue;
    }
    EXPECT_NE(after, before) << "the control changed nothing";
    ASSERT_EQ(ed.history.PushCount(), pushes + 1) << "not one step";
    ASSERT_NE(ed.history.UndoLabel(), nullptr);
    EXPECT_STREQ(ed.history.UndoLabel(), c.step);
    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    EXPECT_EQ(FilmPrint(ed.document), before) << "the undo did not give the film back";
    ASSERT_EQ(ed.history.Redo(ed.document), kOk);
    EXPECT_EQ(FilmPrint(ed.document), after) << "the redo did not make the film again";
  }
}

// The fault this table stands guard over, as the artist met it: a stroke, then the layer menu's
// Opacity and Blend mode, then undo of everything gives back the film from before the stroke.
TEST(FilmSteps, UndoOfAStrokeThenTheLayerMenusFieldsGivesBackTheStart) {
  auto app = Film();
  Editor& ed = app->editor;
  const std::uint64_t start = FilmPrint(ed.document);
  ed.activeLayer = 1;
  ed.playhead = 4;
  ASSERT_NE(test::DabAt(ed, 3, 3), nullptr);
  DragOpacity(ed, 1, {0.5f, 0.1f});
  ASSERT_TRUE(SetLayerBlend(ed, 1, kBlendScreen));
  ASSERT_EQ(ed.history.Cursor(), 3);
  const std::uint64_t end = FilmPrint(ed.document);
  while (ed.history.CanUndo()) ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerAt(1)->opacity, 1.0f);
  EXPECT_EQ(ed.document.LayerAt(1)->blend, kBlendNormal);
  EXPECT_EQ(FilmPrint(ed.document), start);
  while (ed.history.CanRedo()) ASSERT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerAt(1)->opacity, 0.1f);
  EXPECT_EQ(FilmPrint(ed.document), end);
}

// The bridge's `set` keys steer the view, the tools and the playhead, never the film.
TEST(FilmSteps, NoBridgeSetKeyChangesTheFilm) {
  auto app = Film();
  HandQueue hand;
  BridgeContext ctx;
  ctx.app = app.get();
  ctx.hand = &hand;
  const std::uint64_t before = FilmPrint(app->editor.document);
  for (const char* request : {"set frame 3", "set tool eraser", "set playing 1", "set playing 0", "set loop cut",
                              "set zoom 2", "set fit 1"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(HandleBridgeCommand(ctx, request), "ok\n");
    EXPECT_EQ(FilmPrint(app->editor.document), before);
    EXPECT_EQ(app->editor.history.PushCount(), 0u);
  }
}

}  // namespace
}  // namespace velmo
