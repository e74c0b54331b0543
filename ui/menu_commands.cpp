/*
 * Turns a menu choice into a change of application state, with no drawing. Many commands just set
 * a request or dialog flag in app.requests and leave the work to whoever reads it later. Interface
 * options are flipped in the dock settings and saved at once, playback settings are edited in
 * place, and new cuts and scenes are made on the document during the call. Nothing is returned, so
 * the caller does not learn here whether a save or an edit failed.
 */
#include "ui/menu_commands.h"

#include <cstdio>
#include <memory>

#include "editor/effect_action.h"
#include "editor/scene_edits.h"
#include "ui/dialogs/generate_popup.h"
#include "ui/dock_settings.h"
#include "ui/shortcut_dispatch.h"

namespace velmo {
namespace {

// Takes a field of Dock() by reference and flips it before the save, so the file gets the new
// value. A failed save leaves the option flipped for this session.
void ToggleOption(bool& option) {
  option = !option;
  static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
}

// New Cut and New Scene: the same structure steps as the Scenes card's buttons.
void AddCutStep(AppState& app, bool newScene) {
  // Stop the autosave worker before the edit, so that the document's cuts are not changed while it
  // runs.
  app.autosaver.StopWorker();
  if (newScene)
    static_cast<void>(NewSceneEdit(app.editor));
  else
    static_cast<void>(NewCutEdit(app.editor));
}

}  // namespace

// `value` is read by the few commands that carry a number and ignored by the others. The switch
// has no default, so a compiler with switch warnings on can name a new MenuCommand that has no
// case.
void ApplyMenuCommand(AppState& app, MenuCommand command, float value) {
  ExportSettings& r = app.requests;
  DockSettings& dock = Dock();
  const Document& doc = app.editor.document;
  switch (command) {
    case MenuCommand::kNew: OpenNewProjectDialog(app); break;
    case MenuCommand::kOpen: r.file.openRequested = true; break;
    case MenuCommand::kSave: r.file.saveRequested = true; break;
    case MenuCommand::kSaveAs: r.file.saveAsRequested = true; break;
    case MenuCommand::kImportAudio: r.imports.importAudioRequested = true; break;
    case MenuCommand::kImportImage: r.imports.importImageRequested = true; break;
    case MenuCommand::kImportSequence: r.imports.importSequenceRequested = true; break;
    case MenuCommand::kImportGif:
      // The path is shared by the GIF, video and pose imports, so each clears it before opening
      // its own dialog or card; a path left by one could otherwise carry over into the next.
      r.imports.importPath.clear();
      r.imports.gifDialogOpen = true;
      break;
    case MenuCommand::kImportVideo:
      r.imports.importPath.clear();
      r.videoImport.videoDialogOpen = true;
      break;
    case MenuCommand::kImportPose:
      r.imports.importPath.clear();
      r.imports.packCardOpen = true;
      break;
    case MenuCommand::kImportColorModel: r.colorModel.importColorModelRequested = true; break;
    case MenuCommand::kExport: r.exportDialog.exportDialogOpen = true; break;
    case MenuCommand::kExportXsheet: r.xsheet.xsheetDialogOpen = true; break;
    case MenuCommand::kExportColorModel: r.colorModel.exportColorModelRequested = true; break;
    case MenuCommand::kPurge: r.purge.purgeCountRequested = true; break;
    case MenuCommand::kExit: r.file.quitRequested = true; break;
    case MenuCommand::kUndo: r.film.undoRequested = true; break;
    case MenuCommand::kRedo: r.film.redoRequested = true; break;
    case MenuCommand::kCutFrames: r.clipboard.cutFramesRequested = true; break;
    case MenuCommand::kCopyFrames: r.clipboard.copyFramesRequested = true; break;
    case MenuCommand::kPasteFrames: r.clipboard.pasteFramesRequested = true; break;
    case MenuCommand::kPreferences: r.preferences.prefsDialogOpen = true; break;
    case MenuCommand::kSelectAll: r.select.selectAllRequested = true; break;
    case MenuCommand::kDeselect: r.select.deselectRequested = true; break;
    case MenuCommand::kInvert: r.select.invertRequested = true; break;
    case MenuCommand::kExpand:
    case MenuCommand::kContract:
    case MenuCommand::kFeather:
      // The three share one dialog and differ in modifyMode, which is set along with the open flag
      // so the dialog finds the right mode.
      r.select.modifyMode = command == MenuCommand::kExpand     ? ModifyMode::kExpand
                            : command == MenuCommand::kContract ? ModifyMode::kContract
                                                                : ModifyMode::kFeather;
      r.select.modifyDialogOpen = true;
      break;
    case MenuCommand::kCutPixels: r.clipboard.cutPixelsRequested = true; break;
    case MenuCommand::kCopyPixels: r.clipboard.copyPixelsRequested = true; break;
    case MenuCommand::kPastePixels: r.clipboard.pastePixelsRequested = true; break;
    case MenuCommand::kClear: r.select.clearSelectedRequested = true; break;
    case MenuCommand::kFit: r.view.viewRequest = ViewRequest::kFit; break;
    case MenuCommand::kZoom100: r.view.viewRequest = ViewRequest::kActualSize; break;
    // Steps add up until they are consumed: from 0, two to the left and one to the right leave -1.
    case MenuCommand::kRotateLeft: r.view.rotateSteps -= 1; break;
    case MenuCommand::kRotateRight: r.view.rotateSteps += 1; break;
    case MenuCommand::kLevel: r.view.resetRotationRequested = true; break;
    case MenuCommand::kFlip: r.view.flipRequested = true; break;
    case MenuCommand::kDim: ToggleOption(dock.dim); break;
    case MenuCommand::kSheetOverlay: ToggleOption(dock.sheet); break;
    case MenuCommand::kCameraFrame: ToggleOption(dock.cameraFrame); break;
    case MenuCommand::kSheetFrame:
      // Clamped before the cast, so the stored kind stays within the menu's four: -1 gives 0, 2
      // gives 2, 7 gives 3.
      dock.sheetFrameKind = value < 0.0f ? 0 : value > 3.0f ? 3 : std::int32_t(value);
      static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
      break;
    case MenuCommand::kFullscreen: r.view.fullscreenRequested = true; break;
    case MenuCommand::kCanvasSize:
      // The dialog starts from the document's size. A side that is not positive gets its default
      // instead, so 1280 by 0 becomes 1280 by 1080. Relative mode is turned off because these are
      // full sizes, not differences.
      r.canvasSize.canvasNewWidth = doc.width > 0 ? doc.width : 1920;
      r.canvasSize.canvasNewHeight = doc.height > 0 ? doc.height : 1080;
      r.canvasSize.canvasRelative = false;
      r.canvasSize.canvasSizeDialogOpen = true;
      break;
    case MenuCommand::kCrop: r.canvasSize.cropToSelectionRequested = true; break;
    case MenuCommand::kNewLayer: r.layers.newLayerRequested = true; break;
    case MenuCommand::kDeleteLayer: r.layers.deleteLayerRequested = true; break;
    case MenuCommand::kDuplicateLayer: r.layers.duplicateLayerRequested = true; break;
    case MenuCommand::kMergeDown: r.layers.mergeDownRequested = true; break;
    case MenuCommand::kTrace: r.trace.traceDialogOpen = true; break;
    case MenuCommand::kNewCut: AddCutStep(app, false); break;
    case MenuCommand::kNewScene: AddCutStep(app, true); break;
    case MenuCommand::kEffect: static_cast<void>(ChooseEffect(app, std::int32_t(value))); break;
    case MenuCommand::kNewCel: r.cels.newCelRequested = true; break;
    case MenuCommand::kDuplicateCel: r.cels.newCelCopyRequested = true; break;
    case MenuCommand::kClearCel: r.cels.clearCelRequested = true; break;
    case MenuCommand::kFlipCel: r.cels.flipCelRequested = true; break;
    case MenuCommand::kRemoveKey: r.cels.removeKeyRequested = true; break;
    case MenuCommand::kExposeOn: r.cels.exposeOnRequested = std::int32_t(value); break;
    // Holds a direction and is overwritten, not summed: two flips forward before it is read still
    // leave 1.
    case MenuCommand::kFlipBack: r.cels.pendingFlip = -1; break;
    case MenuCommand::kFlipForward: r.cels.pendingFlip = 1; break;
    case MenuCommand::kCameraSetKey: r.camera.cameraKeyRequest = CameraKeyAction::kSet; break;
    case MenuCommand::kCameraDeleteKey: r.camera.cameraKeyRequest = CameraKeyAction::kDelete; break;
    case MenuCommand::kCameraReset: r.camera.cameraKeyRequest = CameraKeyAction::kReset; break;
    case MenuCommand::kGenerate: OpenGeneratePopupAtCanvas(app); break;
    // Flipped in place and, unlike the dock options, not written to dock.ini here.
    case MenuCommand::kOnionShow: r.onion.on = !r.onion.on; break;
    case MenuCommand::kOnionAllLayers: ToggleOption(dock.onionAllLayers); break;
    case MenuCommand::kFrameRate: r.film.pendingFrameRate = value; break;
    case MenuCommand::kPlayStop: r.playback.playing = !r.playback.playing; break;
    case MenuCommand::kLoop: r.playback.loopOn = !r.playback.loopOn; break;
    case MenuCommand::kScrubAudio: ToggleOption(dock.scrubAudio); break;
    case MenuCommand::kLoopCut: r.playback.loopMode = LoopMode::kCut; break;
    case MenuCommand::kLoopScene: r.playback.loopMode = LoopMode::kScene; break;
    case MenuCommand::kLoopMarked: r.playback.loopMode = LoopMode::kCustom; break;
    case MenuCommand::kMarkLoopStart:
      // Marking also selects the marked range as the loop mode, but does not turn looping on. The
      // marks may be set in either order, because GetLoopRange sorts them.
      r.playback.loopStart = app.editor.playhead;
      r.playback.loopMode = LoopMode::kCustom;
      break;
    case MenuCommand::kMarkLoopEnd:
      r.playback.loopEnd = app.editor.playhead;
      r.playback.loopMode = LoopMode::kCustom;
      break;
    case MenuCommand::kClearLoopMarks:
      r.playback.loopStart = -1;
      r.playback.loopEnd = -1;
      // With both marks gone GetLoopRange finds no range in custom mode, so that mode falls back
      // to the cut. Cut and scene modes are kept.
      if (r.playback.loopMode == LoopMode::kCustom) r.playback.loopMode = LoopMode::kCut;
      break;
    case MenuCommand::kToggleCard: SetCardShown(std::int32_t(value), !IsCardShown(std::int32_t(value))); break;
    // The flag means collapsed, so the menu's tick shows its opposite.
    case MenuCommand::kLeftColumn: ToggleOption(dock.collapsed[0]); break;
    case MenuCommand::kRightColumn: ToggleOption(dock.collapsed[1]); break;
    case MenuCommand::kDopeSheet: ToggleOption(dock.timelineFolded); break;
    case MenuCommand::kStartScreen: r.startup.startScreenShown = true; break;
    case MenuCommand::kWhatsNew: r.startup.whatsNewOpen = true; break;
    case MenuCommand::kCheckUpdates: r.updateCheck.updateDialogOpen = true; break;
    case MenuCommand::kAbout: r.preferences.aboutDialogOpen = true; break;
    case MenuCommand::kReportBug: r.bugReport.reportDialogOpen = true; break;
  }
}

}  // namespace velmo
