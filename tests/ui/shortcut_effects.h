/*
 * Pairs each command id with a predicate that reads the application state after the command has
 * run. A caller takes a fresh app from ShortcutStartApp, sends it one command and hands the result
 * to that row's check from ShortcutEffects. The two functions must be changed together, because
 * the checks compare with absolute values that hold only from that starting state. Most rows look
 * for a raised request flag, not for the finished work, while others read values such as the
 * playhead directly.
 */
#pragma once
// What each keymap command sets when it is pressed alone, from the state ShortcutStartApp
// prepares: the film at frame 5, layer 1 active, a black pen, the Line in hand, a cell block of the
// dope sheet selected (newer than the canvas selection) and one frame on the clipboard. Shared by
// the dispatcher's own table and the tables that press the keys under the start screen, popups,
// dialogs and the lesson card.

#include <functional>
#include <memory>
#include <vector>

#include "ui/shortcut_dispatch.h"
#include "ui_test_support.h"

namespace velmo::test {

using Check = std::function<bool(const AppState&)>;

// A plain aggregate, so the rows of the table fill it by position: the command id first, then the
// check.
struct CommandCase {
  std::int32_t command;
  // True when the state shows the command's effect. It reads only the fields it names, so a
  // further side effect goes unnoticed, and the const reference keeps it from changing the app.
  Check check;
};

// The caller owns the app and needs a new one for each command, since effects add up: after
// kCmdPlayNext the playhead is at 6, and kCmdPlayPrev on the same app would give 5 where its row
// expects 4.
inline std::unique_ptr<AppState> ShortcutStartApp() {
  // The rows also lean on what this base app holds: kCmdPlayLast expects frame 23, the pen size
  // rows compare with a radius of 8, and the visibility row proves something only if layer 1
  // starts out visible.
  auto app = FilmApp();
  // Frame 5 leaves room for a step either way, to 4 or 6. The jump forward lands on 11, six frames
  // on, while the jump back ends at 0. Both loop rows expect this same 5 as the new loop point.
  app->editor.playhead = 5;
  // Layer 1 has a neighbour on both sides, so selecting or moving up gives 2 and down gives 0. The
  // visibility and lock rows look up layer 1 by this number too.
  app->editor.activeLayer = 1;
  // The swap row expects red 255 in the pen and red 0 in the background, so the pen has to start
  // with red 0 for the exchange to show.
  app->pen.color = BrushColor{0, 0, 0, 255};
  // Every tool row but kCmdToolLine is false before the key is pressed, so it passes only if the
  // tool really changes. The kCmdToolLine row states that the tool in hand stays.
  app->requests.tool.activeTool = Tool::kLine;
  app->requests.timeline.sheetBlock = SheetBlock{1, 2, 5, 6};
  // With a canvas selection present beside the sheet block, cut and copy have to choose between
  // them. Their rows expect the frame requests, so the block must win.
  app->requests.select.hasSelection = true;
  // Only the clipboard's size is set here, with no cells placed on it. That is enough for the
  // paste row, which asks for pasteFramesRequested and not for pasted frames.
  app->editor.clipFrames = 1;
  app->editor.clipLayers = 1;
  return app;
}

// One row per keymap command, in table order.
inline const std::vector<CommandCase>& ShortcutEffects() {
  // Built once, on the first call. The lambdas capture nothing, so a row can be checked against
  // any number of apps.
  static const std::vector<CommandCase> cases = {
        {kCmdFileNew, [](const AppState& a) { return a.requests.newProject.newDialogOpen && a.requests.newProject.newDocWidth == 64; }},
        {kCmdFileOpen, [](const AppState& a) { return a.requests.file.openRequested; }},
        {kCmdFileSave, [](const AppState& a) { return a.requests.file.saveRequested; }},
        {kCmdFileSaveAs, [](const AppState& a) { return a.requests.file.saveAsRequested; }},
        {kCmdFilePrefs, [](const AppState& a) { return a.requests.preferences.prefsDialogOpen; }},
        {kCmdEditUndo, [](const AppState& a) { return a.requests.film.undoRequested; }},
        {kCmdEditRedo, [](const AppState& a) { return a.requests.film.redoRequested; }},
      {kCmdEditCut, [](const AppState& a) { return a.requests.clipboard.cutFramesRequested; }},
      {kCmdEditCopy, [](const AppState& a) { return a.requests.clipboard.copyFramesRequested; }},
      {kCmdEditPaste, [](const AppState& a) { return a.requests.clipboard.pasteFramesRequested; }},
        {kCmdSelAll, [](const AppState& a) { return a.requests.select.selectAllRequested; }},
        {kCmdSelNone, [](const AppState& a) { return a.requests.select.deselectRequested; }},
        {kCmdSelInvert, [](const AppState& a) { return a.requests.select.invertRequested; }},
      {kCmdSelClear, [](const AppState& a) { return a.requests.select.clearSelectedRequested; }},
        {kCmdPlayToggle, [](const AppState& a) { return a.requests.playback.playing; }},
        {kCmdPlayPrev, [](const AppState& a) { return a.editor.playhead == 4; }},
        {kCmdPlayNext, [](const AppState& a) { return a.editor.playhead == 6; }},
        {kCmdPlayJumpBack, [](const AppState& a) { return a.editor.playhead == 0; }},
        {kCmdPlayJumpFwd, [](const AppState& a) { return a.editor.playhead == 11; }},
        {kCmdPlayFirst, [](const AppState& a) { return a.editor.playhead == 0; }},
        {kCmdPlayLast, [](const AppState& a) { return a.editor.playhead == 23; }},
      {kCmdToolBrush, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kBrush; }},
        {kCmdToolEraser, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kEraser; }},
        {kCmdToolFill, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kFill; }},
        {kCmdToolEyedrop, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kEyedrop; }},
        {kCmdToolLine, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kLine; }},
        {kCmdToolMarquee, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kMarquee; }},
        {kCmdToolLasso, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kLasso; }},
        {kCmdToolWand, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kWand; }},
        {kCmdToolTransform, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kTransform; }},
        {kCmdToolNode, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kNode; }},
        {kCmdToolText, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kText; }},
        {kCmdToolHand, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kPan; }},
        {kCmdToolCamera, [](const AppState& a) { return a.requests.tool.activeTool == Tool::kCamera; }},
        {kCmdCelNew, [](const AppState& a) { return a.requests.cels.newCelRequested; }},
        {kCmdCelDup, [](const AppState& a) { return a.requests.cels.newCelCopyRequested; }},
        {kCmdCelFlipBack, [](const AppState& a) { return a.requests.cels.pendingFlip == -1; }},
        {kCmdCelFlipFwd, [](const AppState& a) { return a.requests.cels.pendingFlip == 1; }},
        {kCmdCelOnion, [](const AppState& a) { return a.requests.onion.on; }},
        {kCmdCelGenerate, [](const AppState& a) { return a.requests.inbetween.generatePopupOpen; }},
        {kCmdLayerNew, [](const AppState& a) { return a.requests.layers.newLayerRequested; }},
        {kCmdLayerDup, [](const AppState& a) { return a.requests.layers.duplicateLayerRequested; }},
        {kCmdLayerDelete, [](const AppState& a) { return a.requests.layers.deleteLayerRequested; }},
        {kCmdLayerMerge, [](const AppState& a) { return a.requests.layers.mergeDownRequested; }},
        {kCmdLayerMoveUp, [](const AppState& a) { return a.requests.layers.moveLayerFrom == 1 && a.requests.layers.moveLayerTo == 2; }},
        {kCmdLayerMoveDown, [](const AppState& a) { return a.requests.layers.moveLayerFrom == 1 && a.requests.layers.moveLayerTo == 0; }},
        {kCmdLayerSelUp, [](const AppState& a) { return a.editor.activeLayer == 2; }},
        {kCmdLayerSelDown, [](const AppState& a) { return a.editor.activeLayer == 0; }},
        {kCmdLayerVisible, [](const AppState& a) { return !a.editor.document.LayerAt(1)->visible && a.Unsaved(); }},
        {kCmdLayerLock, [](const AppState& a) { return a.editor.document.LayerAt(1)->locked && a.Unsaved(); }},
        {kCmdPaintSwap, [](const AppState& a) { return a.pen.color.r == 255 && a.requests.tool.backgroundColor.r == 0; }},
        {kCmdPaintSmaller, [](const AppState& a) { return a.pen.radius < 8.0f; }},
        {kCmdPaintBigger, [](const AppState& a) { return a.pen.radius > 8.0f; }},
        {kCmdViewFit, [](const AppState& a) { return a.requests.view.viewRequest == ViewRequest::kFit; }},
        {kCmdViewZoom100, [](const AppState& a) { return a.requests.view.viewRequest == ViewRequest::kActualSize; }},
        {kCmdViewFlip, [](const AppState& a) { return a.requests.view.flipRequested; }},
        {kCmdViewRotL, [](const AppState& a) { return a.requests.view.rotateSteps == -1; }},
        {kCmdViewRotR, [](const AppState& a) { return a.requests.view.rotateSteps == 1; }},
        {kCmdViewLevel, [](const AppState& a) { return a.requests.view.resetRotationRequested; }},
        {kCmdViewFull, [](const AppState& a) { return a.requests.view.fullscreenRequested; }},
        {kCmdLoopIn, [](const AppState& a) { return a.requests.playback.loopStart == 5 && a.requests.playback.loopMode == LoopMode::kCustom; }},
        {kCmdLoopOut, [](const AppState& a) { return a.requests.playback.loopEnd == 5 && a.requests.playback.loopMode == LoopMode::kCustom; }},
  };
  // The reference is to the static table, so callers may keep it, or pointers to its rows, between
  // tests.
  return cases;
}

}  // namespace velmo::test
