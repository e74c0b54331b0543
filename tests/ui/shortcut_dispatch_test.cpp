/*
 * Checks that shortcuts and menu items turn into the right requests or edits. ApplyShortcuts and
 * ApplyMenuCommand mostly set fields in the app's requests, which the frame's actions serve later;
 * some commands move the playhead, change a dock setting or edit the film at once. The tables
 * therefore pair a command with a predicate on the state it leaves, and start each row from a
 * fresh app. The dock settings live outside the app, so the menu tests reset them separately. One
 * test also serves the requests and compares the film's print with the undo history.
 */
#include "ui/shortcut_dispatch.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/frame_actions.h"
#include "model/film_print.h"
#include "platform/file_dialogs.h"
#include "ui/dock_settings.h"
#include "ui/menu_commands.h"
#include "ui/transport.h"
#include "shortcut_effects.h"
#include "ui_test_support.h"

namespace velmo {
namespace {

using Check = std::function<bool(const AppState&)>;

struct CommandCase {
  std::int32_t command;
  Check check;
};

// The braces clear every flag, so a test sees the effect of this one command and of no other key
// held with it. The flags are indexed by command id.
PressedCommands Only(std::int32_t command) {
  PressedCommands p{};
  p[std::size_t(command)] = true;
  return p;
}

// Every command pressed alone sets what it stands for (from ShortcutStartApp's film at frame 5,
// layer 1), and every command of the keymap has its row.
TEST(ShortcutDispatch, EveryCommandSetsItsRequest) {
  // The size check here and the order check in the loop together prove that the effects table has
  // exactly one row for each command id. A command added to the keymap without a row fails here at
  // once.
  ASSERT_EQ(test::ShortcutEffects().size(), std::size_t(kCmdCount));
  for (std::size_t i = 0; i < test::ShortcutEffects().size(); ++i) {
    const test::CommandCase& c = test::ShortcutEffects()[i];
    ASSERT_EQ(c.command, std::int32_t(i)) << "rows in table order";
    SCOPED_TRACE(Keymap::CommandTable()[std::size_t(c.command)].id);
    // A new app for each command: a request left set by an earlier row could make a later check
    // pass by accident.
    auto app = test::ShortcutStartApp();
    ApplyShortcuts(*app, Only(c.command));
    EXPECT_TRUE(c.check(*app));
  }
}

// The first five flags and the frame count are the state before the key press: which selections
// exist, which is newer, and which clips are ready. The last four are the requests expected after
// it, two for cut and two for paste.
struct ClipboardCase {
  const char* name;
  bool block, canvas, canvasNewer, pixelClip, pixelNewer;
  std::int32_t frames;
  bool cutFrames, cutPixels, pasteFrames, pastePixels;
};

TEST(ShortcutDispatch, CutAndPasteFollowTheSelectionKind) {
  // Cut takes the only selection there is, or the newer of two: with both a block and a canvas
  // selection, canvasNewer alone tips it from frames to pixels. Paste goes by the clips instead:
  // pixels when the pixel clip was the last one made, else frames if any were copied. The last row
  // shows the difference, since nothing is selected there and three copied frames still win over
  // an older pixel clip.
  const ClipboardCase cases[] = {
      {"nothing selected", false, false, false, false, false, 0, false, false, false, false},
      {"cell block", true, false, false, false, false, 2, true, false, true, false},
      {"canvas only", false, true, false, true, true, 0, false, true, false, true},
      {"block newer than canvas", true, true, false, true, false, 2, true, false, true, false},
      {"canvas newer than block", true, true, true, true, true, 2, false, true, false, true},
      {"frames with an older pixel clip paste frames", false, false, false, true, false, 3, false, false, true, false},
  };
  for (const ClipboardCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = test::FilmApp();
    ExportSettings& r = app->requests;
    if (c.block) r.timeline.sheetBlock = SheetBlock{0, 1, 0, 2};
    r.select.hasSelection = c.canvas;
    r.select.canvasSelectionNewer = c.canvasNewer;
    r.clipboard.pixelClipReady = c.pixelClip;
    r.clipboard.pixelClipLast = c.pixelNewer;
    app->editor.clipFrames = c.frames;
    PressedCommands p{};
    // Both keys go down in one call. Cut only raises a request here and fills no clip yet, so it
    // can't change what paste chooses in the same call.
    p[kCmdEditCut] = true;
    p[kCmdEditPaste] = true;
    ApplyShortcuts(*app, p);
    EXPECT_EQ(r.clipboard.cutFramesRequested, c.cutFrames);
    EXPECT_EQ(r.clipboard.cutPixelsRequested, c.cutPixels);
    EXPECT_EQ(r.clipboard.pasteFramesRequested, c.pasteFrames);
    EXPECT_EQ(r.clipboard.pastePixelsRequested, c.pastePixels);
  }
}

TEST(ShortcutDispatch, EdgesOfStepsAndLayers) {
  // One app runs through all these edges, so each step sets the fields it depends on before
  // pressing its key. The playhead holds at frame 0 going back and at 23, the film's last frame,
  // going forward.
  auto app = test::FilmApp();
  ApplyShortcuts(*app, Only(kCmdPlayPrev));
  EXPECT_EQ(app->editor.playhead, 0);
  app->editor.playhead = 23;
  ApplyShortcuts(*app, Only(kCmdPlayNext));
  EXPECT_EQ(app->editor.playhead, 23);
  app->editor.playhead = 3;
  app->requests.playback.jumpSize = 0;  // read as 1
  ApplyShortcuts(*app, Only(kCmdPlayJumpFwd));
  EXPECT_EQ(app->editor.playhead, 4);
  app->editor.activeLayer = 2;  // the top layer
  ApplyShortcuts(*app, Only(kCmdLayerMoveUp));
  // -1 means that no move is asked for: the top layer has nowhere higher to go.
  EXPECT_EQ(app->requests.layers.moveLayerFrom, -1);
  // Pressing the eyedropper's key while it is already active must not record the eyedropper as its
  // own previous tool, or the way back to the fill tool would be lost.
  app->requests.tool.activeTool = Tool::kEyedrop;
  app->requests.tool.previousTool = Tool::kFill;
  ApplyShortcuts(*app, Only(kCmdToolEyedrop));
  EXPECT_EQ(app->requests.tool.previousTool, Tool::kFill);
  // The radius is held between 0.5 and 100. Both starts lie less than one step from a limit, so an
  // unclamped step would overshoot it.
  app->pen.radius = 95.0f;
  ApplyShortcuts(*app, Only(kCmdPaintBigger));
  EXPECT_EQ(app->pen.radius, 100.0f);
  app->pen.radius = 0.52f;
  ApplyShortcuts(*app, Only(kCmdPaintSmaller));
  EXPECT_EQ(app->pen.radius, 0.5f);
  app->requests.select.hasSelection = false;
  // With no selection there is nothing to clear, so the key raises no request.
  ApplyShortcuts(*app, Only(kCmdSelClear));
  EXPECT_FALSE(app->requests.select.clearSelectedRequested);
}

TEST(ShortcutDispatch, DeleteLayerNeedsTwoLayers) {
  auto app = test::FilmApp();
  // The film starts with three layers. Removing index 2 before index 1 keeps the indices valid and
  // leaves just the bottom layer, which the delete key must then refuse to remove.
  ASSERT_EQ(app->editor.document.RemoveLayer(2), kOk);
  ASSERT_EQ(app->editor.document.RemoveLayer(1), kOk);
  ApplyShortcuts(*app, Only(kCmdLayerDelete));
  EXPECT_FALSE(app->requests.layers.deleteLayerRequested);
}

// Frames A A B B C on the active layer of the one cut.
std::unique_ptr<AppState> FlipFilm() {
  auto app = test::FilmApp();
  Document& doc = app->editor.document;
  ExposureTrack* t = doc.cuts[0]->Track(0);
  // Only the ids are kept, since the track refers to drawings by id. The same id on neighbouring
  // frames is what makes a hold: A on 0-1, B on 2-3, C on 4.
  const std::uint32_t a = doc.NewCel("A")->id, b = doc.NewCel("B")->id, c = doc.NewCel("C")->id;
  t->Expose(0, a);
  t->Expose(1, a);
  t->Expose(2, b);
  t->Expose(3, b);
  t->Expose(4, c);
  app->editor.activeLayer = 0;
  return app;
}

TEST(FlipStep, WalksToTheNeighbouringDrawing) {
  struct Case {
    std::int32_t from, dir, to;
  };
  // A step lands on the first frame of the neighbouring hold, whichever way it goes: back from 4
  // gives 2, not 3, and back from 2 gives 0. Forward from 3 leaves B for C at 4, and from 4 it
  // goes on to 5, where C ends. At frame 0 going back and at 23 going forward, the playhead stays.
  const Case cases[] = {{4, -1, 2}, {0, 1, 2}, {2, -1, 0}, {3, 1, 4}, {0, -1, 0}, {4, 1, 5}, {23, 1, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " " << c.dir);
    auto app = FlipFilm();
    app->editor.playhead = c.from;
    app->requests.cels.pendingFlip = c.dir;
    StepToNeighbourHold(*app);
    EXPECT_EQ(app->editor.playhead, c.to);
    // The request is used up even when the playhead could not move; left set, it would step again
    // on the next call.
    EXPECT_EQ(app->requests.cels.pendingFlip, 0);
  }
}

TEST(Transport, LoopModeCycle) {
  // The cycle runs cut, scene, custom and back to cut. The second argument says whether custom may
  // be entered: without it, scene goes straight back to cut.
  EXPECT_EQ(NextLoopMode(LoopMode::kCut, false), LoopMode::kScene);
  EXPECT_EQ(NextLoopMode(LoopMode::kScene, false), LoopMode::kCut);
  EXPECT_EQ(NextLoopMode(LoopMode::kScene, true), LoopMode::kCustom);
  EXPECT_EQ(NextLoopMode(LoopMode::kCustom, true), LoopMode::kCut);
}

// The value goes along with the command for items that need a number, such as a frame rate or an
// exposure length; the other rows pass 0. The check receives the app, but it may read the global
// dock settings instead.
struct MenuCase {
  MenuCommand command;
  float value;
  Check check;
};

// Dock() is shared by the whole test program, so it is put back to its defaults both before and
// after each test. Its ini path points into the scratch folder meanwhile, so that a toggled
// setting is not saved over a real settings file.
class MenuCommandTest : public ::testing::Test {
 protected:
  test::Scratch scratch;
  void SetUp() override {
    Dock() = DockSettings{};
    SetDockIniPathForTest(scratch.File("dock.ini"));
  }
  void TearDown() override {
    Dock() = DockSettings{};
    SetDockIniPathForTest("");
  }
};

// Every menu item sets the request it stands for.
TEST_F(MenuCommandTest, EveryItemSetsItsRequest) {
  using M = MenuCommand;
  // Checks with a leading ! belong to switches that are on by default, where one press has to turn
  // them off. kNewCut and kNewScene edit the document at once, so their checks count cuts and
  // scenes rather than look for a request. The loop marks expect 7 because the loop below parks
  // the playhead there. The frame rate can be compared exactly, since the same float literal goes
  // in and is expected back.
  const MenuCase cases[] = {
      {M::kNew, 0, [](const AppState& a) { return a.requests.newProject.newDialogOpen; }},
      {M::kOpen, 0, [](const AppState& a) { return a.requests.file.openRequested; }},
      {M::kSave, 0, [](const AppState& a) { return a.requests.file.saveRequested; }},
      {M::kSaveAs, 0, [](const AppState& a) { return a.requests.file.saveAsRequested; }},
      {M::kImportAudio, 0, [](const AppState& a) { return a.requests.imports.importAudioRequested; }},
      {M::kImportImage, 0, [](const AppState& a) { return a.requests.imports.importImageRequested; }},
      {M::kImportSequence, 0, [](const AppState& a) { return a.requests.imports.importSequenceRequested; }},
      {M::kImportGif, 0, [](const AppState& a) { return a.requests.imports.gifDialogOpen; }},
      {M::kImportVideo, 0, [](const AppState& a) { return a.requests.videoImport.videoDialogOpen; }},
      {M::kImportPose, 0, [](const AppState& a) { return a.requests.imports.packCardOpen; }},
      {M::kImportColorModel, 0, [](const AppState& a) { return a.requests.colorModel.importColorModelRequested; }},
      {M::kExport, 0, [](const AppState& a) { return a.requests.exportDialog.exportDialogOpen; }},
      {M::kExportXsheet, 0, [](const AppState& a) { return a.requests.xsheet.xsheetDialogOpen; }},
      {M::kExportColorModel, 0, [](const AppState& a) { return a.requests.colorModel.exportColorModelRequested; }},
      {M::kPurge, 0, [](const AppState& a) { return a.requests.purge.purgeCountRequested; }},
      {M::kExit, 0, [](const AppState& a) { return a.requests.file.quitRequested; }},
      {M::kUndo, 0, [](const AppState& a) { return a.requests.film.undoRequested; }},
      {M::kRedo, 0, [](const AppState& a) { return a.requests.film.redoRequested; }},
      {M::kCutFrames, 0, [](const AppState& a) { return a.requests.clipboard.cutFramesRequested; }},
      {M::kCopyFrames, 0, [](const AppState& a) { return a.requests.clipboard.copyFramesRequested; }},
      {M::kPasteFrames, 0, [](const AppState& a) { return a.requests.clipboard.pasteFramesRequested; }},
      {M::kPreferences, 0, [](const AppState& a) { return a.requests.preferences.prefsDialogOpen; }},
      {M::kSelectAll, 0, [](const AppState& a) { return a.requests.select.selectAllRequested; }},
      {M::kDeselect, 0, [](const AppState& a) { return a.requests.select.deselectRequested; }},
      {M::kInvert, 0, [](const AppState& a) { return a.requests.select.invertRequested; }},
      {M::kExpand, 0, [](const AppState& a) { return a.requests.select.modifyDialogOpen && a.requests.select.modifyMode == ModifyMode::kExpand; }},
      {M::kContract, 0, [](const AppState& a) { return a.requests.select.modifyDialogOpen && a.requests.select.modifyMode == ModifyMode::kContract; }},
      {M::kFeather, 0, [](const AppState& a) { return a.requests.select.modifyDialogOpen && a.requests.select.modifyMode == ModifyMode::kFeather; }},
      {M::kCutPixels, 0, [](const AppState& a) { return a.requests.clipboard.cutPixelsRequested; }},
      {M::kCopyPixels, 0, [](const AppState& a) { return a.requests.clipboard.copyPixelsRequested; }},
      {M::kPastePixels, 0, [](const AppState& a) { return a.requests.clipboard.pastePixelsRequested; }},
      {M::kClear, 0, [](const AppState& a) { return a.requests.select.clearSelectedRequested; }},
      {M::kFit, 0, [](const AppState& a) { return a.requests.view.viewRequest == ViewRequest::kFit; }},
      {M::kZoom100, 0, [](const AppState& a) { return a.requests.view.viewRequest == ViewRequest::kActualSize; }},
      {M::kRotateLeft, 0, [](const AppState& a) { return a.requests.view.rotateSteps == -1; }},
      {M::kRotateRight, 0, [](const AppState& a) { return a.requests.view.rotateSteps == 1; }},
      {M::kLevel, 0, [](const AppState& a) { return a.requests.view.resetRotationRequested; }},
      {M::kFlip, 0, [](const AppState& a) { return a.requests.view.flipRequested; }},
      {M::kDim, 0, [](const AppState&) { return Dock().dim; }},
      {M::kSheetOverlay, 0, [](const AppState&) { return !Dock().sheet; }},
      {M::kCameraFrame, 0, [](const AppState&) { return !Dock().cameraFrame; }},
      {M::kSheetFrame, 2, [](const AppState&) { return Dock().sheetFrameKind == 2; }},
      {M::kFullscreen, 0, [](const AppState& a) { return a.requests.view.fullscreenRequested; }},
      {M::kCanvasSize, 0, [](const AppState& a) { return a.requests.canvasSize.canvasSizeDialogOpen && a.requests.canvasSize.canvasNewWidth == 64 && a.requests.canvasSize.canvasNewHeight == 48; }},
      {M::kCrop, 0, [](const AppState& a) { return a.requests.canvasSize.cropToSelectionRequested; }},
      {M::kNewLayer, 0, [](const AppState& a) { return a.requests.layers.newLayerRequested; }},
      {M::kDeleteLayer, 0, [](const AppState& a) { return a.requests.layers.deleteLayerRequested; }},
      {M::kDuplicateLayer, 0, [](const AppState& a) { return a.requests.layers.duplicateLayerRequested; }},
      {M::kMergeDown, 0, [](const AppState& a) { return a.requests.layers.mergeDownRequested; }},
      {M::kTrace, 0, [](const AppState& a) { return a.requests.trace.traceDialogOpen; }},
      {M::kNewCut, 0, [](const AppState& a) { return a.editor.document.CutCount() == 2 && a.editor.activeCut == 1 && a.editor.history.CanUndo(); }},
      {M::kNewScene, 0, [](const AppState& a) { return a.editor.document.SceneCount() == 2 && a.editor.document.CutAt(1)->scene == 1; }},
      {M::kNewCel, 0, [](const AppState& a) { return a.requests.cels.newCelRequested; }},
      {M::kDuplicateCel, 0, [](const AppState& a) { return a.requests.cels.newCelCopyRequested; }},
      {M::kClearCel, 0, [](const AppState& a) { return a.requests.cels.clearCelRequested; }},
      {M::kFlipCel, 0, [](const AppState& a) { return a.requests.cels.flipCelRequested; }},
      {M::kRemoveKey, 0, [](const AppState& a) { return a.requests.cels.removeKeyRequested; }},
      {M::kExposeOn, 2, [](const AppState& a) { return a.requests.cels.exposeOnRequested == 2; }},
      {M::kFlipBack, 0, [](const AppState& a) { return a.requests.cels.pendingFlip == -1; }},
      {M::kFlipForward, 0, [](const AppState& a) { return a.requests.cels.pendingFlip == 1; }},
      {M::kCameraSetKey, 0, [](const AppState& a) { return a.requests.camera.cameraKeyRequest == CameraKeyAction::kSet; }},
      {M::kCameraDeleteKey, 0, [](const AppState& a) { return a.requests.camera.cameraKeyRequest == CameraKeyAction::kDelete; }},
      {M::kCameraReset, 0, [](const AppState& a) { return a.requests.camera.cameraKeyRequest == CameraKeyAction::kReset; }},
      {M::kGenerate, 0, [](const AppState& a) { return a.requests.inbetween.generatePopupOpen; }},
      {M::kOnionShow, 0, [](const AppState& a) { return a.requests.onion.on; }},
      {M::kOnionAllLayers, 0, [](const AppState&) { return Dock().onionAllLayers; }},
      {M::kFrameRate, 23.976f, [](const AppState& a) { return a.requests.film.pendingFrameRate == 23.976f; }},
      {M::kPlayStop, 0, [](const AppState& a) { return a.requests.playback.playing; }},
      {M::kLoop, 0, [](const AppState& a) { return a.requests.playback.loopOn; }},
      {M::kScrubAudio, 0, [](const AppState&) { return !Dock().scrubAudio; }},
      {M::kLoopScene, 0, [](const AppState& a) { return a.requests.playback.loopMode == LoopMode::kScene; }},
      {M::kLoopMarked, 0, [](const AppState& a) { return a.requests.playback.loopMode == LoopMode::kCustom; }},
      {M::kMarkLoopStart, 0, [](const AppState& a) { return a.requests.playback.loopStart == 7; }},
      {M::kMarkLoopEnd, 0, [](const AppState& a) { return a.requests.playback.loopEnd == 7; }},
      {M::kToggleCard, 2, [](const AppState&) { return !IsCardShown(kCardValues); }},
      {M::kLeftColumn, 0, [](const AppState&) { return Dock().collapsed[0]; }},
      {M::kRightColumn, 0, [](const AppState&) { return Dock().collapsed[1]; }},
      {M::kDopeSheet, 0, [](const AppState&) { return Dock().timelineFolded; }},
      {M::kStartScreen, 0, [](const AppState& a) { return a.requests.startup.startScreenShown; }},
      {M::kWhatsNew, 0, [](const AppState& a) { return a.requests.startup.whatsNewOpen; }},
      {M::kCheckUpdates, 0, [](const AppState& a) { return a.requests.updateCheck.updateDialogOpen; }},
      {M::kAbout, 0, [](const AppState& a) { return a.requests.preferences.aboutDialogOpen; }},
      {M::kReportBug, 0, [](const AppState& a) { return a.requests.bugReport.reportDialogOpen; }},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(int(c.command));
    // SetUp runs once for the whole table, not once per row. Without this reset, a switch toggled
    // by one row would still be flipped when a later row is checked.
    Dock() = DockSettings{};
    auto app = test::FilmApp();
    app->editor.playhead = 7;
    ApplyMenuCommand(*app, c.command, c.value);
    EXPECT_TRUE(c.check(*app));
  }
}

// A menu item or a shortcut changes the film only as one undo step (the Cut menu's items) or as a
// switch that leaves the film's print alone (a layer's eye and lock); every other one only asks,
// and the frame's actions that serve the request record the step: each item is judged once the
// frame has served what it asked for (a file dialog it opens is cancelled). A switch stands a
// running autosave write down before it writes.
TEST_F(MenuCommandTest, EveryItemAndShortcutIsOneStepOrLeavesTheFilmAlone) {
  // An empty list of paths is what a cancelled dialog returns; without this substitute, serving an
  // open or import request would bring up a real file dialog and block the test.
  SetDialogStandIn([](const DialogRequest&) { return std::vector<std::string>{}; });
  // stoodDown comes in by value, so it holds the count as it was when the command returned. Stops
  // made later, while the requests are served, can't hide a direct write that failed to stand the
  // autosave down.
  const auto judge = [](AppState& app, std::uint64_t before, std::int32_t stoodDown) {
    // What the item wrote itself stands the autosave down through the editor; the actions that
    // serve a request stop the autosave worker of their own.
    if (app.Unsaved()) {
      EXPECT_GT(stoodDown, 0) << "the film was written under a running autosave";
    }
    // Has to come before the history and the print are read: for most commands the film changes
    // only here, when the request is served.
    ServeFrameActions(app, nullptr);
    const std::uint32_t pushes = app.editor.history.PushCount();
    // The app is new for each command, so the push count is the number of steps that command made.
    // A changed print needs exactly one, so that a single undo takes it all back; an unchanged
    // print needs none, or undo would gain a step that does nothing.
    if (FilmPrint(app.editor.document) != before) {
      EXPECT_EQ(pushes, 1u) << "the film changed with no step";
    } else {
      EXPECT_EQ(pushes, 0u);
    }
  };
  // Walks the commands by number, which relies on kReportBug being the last value of the enum. An
  // item added after it would not be visited.
  for (std::int32_t m = 0; m <= std::int32_t(MenuCommand::kReportBug); ++m) {
    SCOPED_TRACE("menu item " + std::to_string(m));
    Dock() = DockSettings{};
    auto app = test::FilmApp();
    std::int32_t stoodDown = 0;
    app->editor.autosaver = [&stoodDown] { ++stoodDown; };
    app->editor.playhead = 7;
    const MenuCommand c = MenuCommand(m);
    // The rate and the exposure length need a usable number; 0 would do for neither.
    const float value = c == MenuCommand::kFrameRate ? 12.0f : c == MenuCommand::kExposeOn ? 2.0f : 0.0f;
    // Taken after the setup and right before the command, so any difference comes from the command
    // or from serving its request.
    const std::uint64_t before = FilmPrint(app->editor.document);
    ApplyMenuCommand(*app, c, value);
    judge(*app, before, stoodDown);
  }
  for (std::int32_t k = 0; k < kCmdCount; ++k) {
    SCOPED_TRACE(Keymap::CommandTable()[std::size_t(k)].id);
    Dock() = DockSettings{};
    auto app = test::ShortcutStartApp();
    std::int32_t stoodDown = 0;
    app->editor.autosaver = [&stoodDown] { ++stoodDown; };
    // Clears whatever count the start app carries, so that the unsaved test in judge speaks for
    // this shortcut alone.
    app->requests.document.unsavedChanges = 0;
    const std::uint64_t before = FilmPrint(app->editor.document);
    ApplyShortcuts(*app, Only(k));
    judge(*app, before, stoodDown);
  }
  // The substitute is global and would otherwise answer the dialogs of later tests too.
  SetDialogStandIn(nullptr);
}

// Clearing the marks resets them to -1 but changes the mode only if it was custom, which has no
// range to loop without marks. That mode falls back to cut; a scene loop never used the marks and
// stays.
TEST_F(MenuCommandTest, ClearLoopMarksKeepsSceneMode) {
  auto app = test::FilmApp();
  PlaybackState& p = app->requests.playback;
  p.loopMode = LoopMode::kScene;
  p.loopStart = 3;
  ApplyMenuCommand(*app, MenuCommand::kClearLoopMarks);
  EXPECT_EQ(p.loopMode, LoopMode::kScene);
  EXPECT_EQ(p.loopStart, -1);
  p.loopMode = LoopMode::kCustom;
  ApplyMenuCommand(*app, MenuCommand::kClearLoopMarks);
  EXPECT_EQ(p.loopMode, LoopMode::kCut);
}

// A new cut is written to the film at once, so its undo step is there as soon as the command
// returns, with no frame served in between. Undo must take the whole cut away, and redo must bring
// it back with its length of 12 frames, not just as an empty entry.
TEST_F(MenuCommandTest, NewCutUndoesAsOneStep) {
  auto app = test::FilmApp();
  ApplyMenuCommand(*app, MenuCommand::kNewCut);
  ASSERT_EQ(app->editor.document.CutCount(), 2);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "New Cut");
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(app->editor.document.CutCount(), 1);
  ASSERT_EQ(app->editor.history.Redo(app->editor.document), kOk);
  EXPECT_EQ(app->editor.document.CutCount(), 2);
  EXPECT_EQ(app->editor.document.CutAt(1)->length, 12);
}

}  // namespace
}  // namespace velmo
