/*
 * Turns pending request flags into editor, brush-library and camera operations, through three
 * handlers. The requests handled here are cleared before their work runs, so each is served once;
 * where DialogStillUp answers true after a file dialog, the brush code raises the request again
 * for the next call. ProcessEditorRequests returns early and leaves its flags standing while a
 * stroke, a sheet drag or a busy film rules out changes. Floating pixels are committed before an
 * operation alters the drawing they came from.
 */
#include "editor/editor_requests.h"

#include <cstdio>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "editor/brush_card_edits.h"
#include "editor/camera_key_edits.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor/write_failure.h"
#include "io/path_form.h"
#include "platform/file_dialogs.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

const std::vector<DialogFilter>& BrushFileFilter() {
  static const std::vector<DialogFilter> filter = {{"Velmo brush", {"vbrush"}}, {"All files", {}}};
  return filter;
}

void ImportRaster(AppState& app, void* window, bool paper) {
  const std::string path =
      OpenFileDialog(window, ImageFileFilter(), paper ? "Import Paper Texture (PNG)" : "Import Brush Tip (PNG)");
  if (DialogStillUp()) (paper ? app.requests.brushes.importPaperRequested : app.requests.brushes.importTipRequested) = true;
  if (path.empty()) return;
  BrushFileFailure failure;
  const std::string name = paper ? app.brushes.ImportTexture(path, &failure) : app.brushes.ImportTip(path, &failure);
  const char* what = paper ? "paper" : "tip";
  // A file failure is told with its cause. An empty name without one means the file was not usable
  // as a picture, which gets a notice of its own.
  if (failure.failed()) {
    TellBrushFileFailure(app, failure, paper ? "No paper texture was added." : "No brush tip was added.");
  } else if (name.empty()) {
    std::printf("[app] import %s FAILED <- %s\n", what, path.c_str());
    ShowImportNotice(app, "Couldn't use " + NameAsTyped(path) + (paper ? " as a paper texture" : " as a brush tip") +
                              " - it needs to be a PNG picture Velmo can read.");
  } else {
    // The preset keeps the raster by name even when it has no library slot to be stored in.
    static_cast<void>(paper ? SetActivePaper(app, name) : SetActiveTip(app, name));  // a failed write is told in a notice
    std::printf("[app] import %s ok <- %s (as \"%s\")\n", what, path.c_str(), name.c_str());
  }
  std::fflush(stdout);
}

void ExportPreset(AppState& app, void* window) {
  BrushRequests& br = app.requests.brushes;
  const std::int32_t index = br.exportPresetRequested;
  br.exportPresetRequested = -1;
  // The brush in hand is stored back into its slot first, so the export carries the settings now
  // in use and not those stored earlier. The index test keeps a negative index from reaching
  // SetPreset.
  if (index == br.penPresetIndex && index >= 0) static_cast<void>(app.brushes.SetPreset(index, app.pen));
  if (index == br.eraserPresetIndex && index >= 0) static_cast<void>(app.brushes.SetPreset(index, app.eraser));
  const BrushPreset* preset = app.brushes.PresetAt(index);
  if (preset == nullptr) return;
  std::string path;
  if (!SaveFileDialog(window, preset->name, BrushFileFilter(), "vbrush", "Export Brush", path) || path.empty()) {
    if (DialogStillUp()) br.exportPresetRequested = index;  // asked again next frame
    return;
  }
  // The preset's own file first: the pack takes the brush from it.
  SaveFault fault = SaveFault::kNone;
  if (app.brushes.SavePreset(index, &fault) != kOk) {
    const std::string& presetFile = app.brushes.PresetPath(index);
    TellWriteFailure(app,
                     WriteFailureText("save the brush to", presetFile, fault,
                                      "The brush was not exported; its earlier file is kept as it was."),
                     "Export Brush");
    return;
  }
  // Asked before the export, because the attempt itself may change the answer, and the failure
  // notice depends on whether a file stood there beforehand.
  const bool existed = QueryPathTarget(path) == PathKind::kFile;
  std::string detail;
  if (app.brushes.ExportPack(index, path, &fault, &detail) != kOk) {
    TellWriteFailure(app,
                     WriteFailureText("export the brush to", path, fault, KeptAfterFailedWrite(path, existed), detail),
                     "Export Brush");
    return;
  }
  std::printf("[app] export brush ok -> %s\n", path.c_str());
  std::fflush(stdout);
}

void ImportPack(AppState& app, void* window) {
  app.requests.brushes.importPackRequested = false;
  const std::string path = OpenFileDialog(window, BrushFileFilter(), "Import Brush (.vbrush)");
  if (DialogStillUp()) app.requests.brushes.importPackRequested = true;
  if (path.empty()) return;
  BrushFileFailure failure;
  const int index = app.brushes.ImportPack(path, &failure);
  TellBrushFileFailure(app, failure,
                       index < 0 ? "No brush was added." : "The brush came in without its tip or paper.");
  BrushPreset loaded;
  // Three outcomes part here. A negative index with a failure was handed to the notice above and
  // ends; a negative index without one gets the notice below; a valid index goes on even with a
  // failure, as a brush lacking its tip or paper.
  if (index < 0 && failure.failed()) return;
  if (index < 0 || app.brushes.GetPreset(index, loaded) != kOk) {
    std::printf("[app] import brush FAILED <- %s\n", path.c_str());
    std::fflush(stdout);
    ShowImportNotice(app, "Couldn't import " + NameAsTyped(path) + ": it isn't a Velmo brush (.vbrush) that can be read.");
    return;
  }
  // The pen keeps its colour: it goes into the loaded preset before that replaces the pen.
  // ResolveAssets also works on this copy, so app.pen is assigned once, at the end.
  loaded.color = app.pen.color;
  app.brushes.ResolveAssets(loaded);
  app.pen = loaded;
  app.requests.brushes.penPresetIndex = index;
  Tool& tool = app.requests.tool.activeTool;
  // The line tool stays selected; other tools give way to the brush.
  if (tool != Tool::kBrush && tool != Tool::kLine) tool = Tool::kBrush;
  std::printf("[app] import brush ok <- %s (as \"%s\")\n", path.c_str(), app.pen.name.c_str());
  std::fflush(stdout);
}

}  // namespace

void ProcessEditorRequests(AppState& app) {
  // Returning here clears nothing, so waiting requests are served by a later call, once the
  // stroke, drag or film job has ended. Flags set together run in the order below, and a later
  // operation sees the film as the earlier ones left it.
  if (app.requests.stroke.strokeActive || app.requests.timeline.sheetDragActive || FilmBusy(app)) return;
  CelRequests& r = app.requests.cels;
  Editor& ed = app.editor;
  // These make, clear, flip or re-expose the drawing at the playhead, which a float is lifted
  // from: its pending record would be taken over.
  if (r.newCelRequested || r.newCelCopyRequested || r.clearCelRequested || r.flipCelRequested ||
      r.removeKeyRequested || r.exposeOnRequested != 0)
    CommitFloatBeforeFilmChange(app);
  if (r.newCelRequested) {
    r.newCelRequested = false;
    ed.NewCel(false);
  }
  if (r.newCelCopyRequested) {
    r.newCelCopyRequested = false;
    ed.NewCel(true);
  }
  if (r.clearCelRequested) {
    r.clearCelRequested = false;
    ed.ClearCel();
  }
  if (r.flipCelRequested) {
    r.flipCelRequested = false;
    ed.FlipCel();
  }
  if (r.removeKeyRequested) {
    r.removeKeyRequested = false;
    ed.RemoveKey();
  }
  // Zero means no request. A negative count passes this test, is reset and then has no effect.
  if (r.exposeOnRequested != 0) {
    const std::int32_t n = r.exposeOnRequested;
    r.exposeOnRequested = 0;
    if (n > 0) ed.ExposeOn(n);
  }
  if (r.tweenFrameRequested >= 0) {
    const std::int32_t frame = r.tweenFrameRequested;
    r.tweenFrameRequested = -1;
    // A float holds the pending record of its cel: baked in first, as leaving its frame would.
    if (app.requests.floating.floatActive) CommitFloat(app);
    // The menu offers the tween only where it can act; a refusal here means the film changed
    // between the menu and this frame, and nothing was touched.
    if (const char* why = ed.Tween(frame)) {
      std::printf("[app] tween at frame %d: %s\n", frame, why);
      std::fflush(stdout);
    }
  }
}

std::int32_t CameraKeySegmentAt(const CameraKeyList& keys, std::int32_t frame) {
  // The last key at or before the frame wins, which relies on keys in ascending frame order. With
  // keys at 0, 10 and 20, frame 9 gives 0 and frame 10 gives 1, while frame 20 finds key 2, which
  // has no successor, and gives -1. An empty list leaves `found` at -1, which is tested before the
  // cast to an unsigned size.
  std::int32_t found = -1;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].frame <= frame) found = std::int32_t(i);
  return found >= 0 && std::size_t(found) + 1 < keys.size() ? found : -1;
}

// The camera of a cut without keys is the frame the dope sheet shows for it, as on the canvas.
void HandleCameraKeyRequest(AppState& app) { ServeCameraCard(app, app.requests.view.sheetFrameKind); }

void HandleBrushFileRequests(AppState& app, void* window) {
  BrushRequests& br = app.requests.brushes;
  if (br.importTipRequested) {
    br.importTipRequested = false;
    ImportRaster(app, window, false);
  }
  if (br.importPaperRequested) {
    br.importPaperRequested = false;
    ImportRaster(app, window, true);
  }
  ServeBrushCardRequests(app);
  // Export runs before the pack import, because ImportPack replaces app.pen and moves
  // penPresetIndex, and ExportPreset uses both to decide what it stores before writing.
  if (br.exportPresetRequested >= 0) ExportPreset(app, window);
  if (br.importPackRequested) ImportPack(app, window);
}

}  // namespace velmo
