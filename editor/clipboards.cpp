#include "editor/clipboards.h"

#include <algorithm>
#include <string>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "paint/floating_patch.h"
#include "paint/image_transform.h"
#include "paint/paint_through_mask.h"

namespace velmo {
namespace {

bool BlockEmpty(const SheetBlock& b) { return b.layer0 >= b.layer1 || b.frame0 >= b.frame1; }

// The part of a pasted block that lies on real layers and inside the film: the paste skips the
// rows above the top layer and the frames past the last cut, so the selection does too. When
// some of the clipboard could not be placed the window says how much landed and why.
SheetBlock PlacedBlock(AppState& app, const FrameBlock& pasted) {
  const Document& doc = app.editor.document;
  SheetBlock b{std::max(pasted.layer0, 0), std::min(pasted.layer1, doc.LayerCount()), std::max(pasted.frame0, 0),
               std::min(pasted.frame1, doc.FilmFrameCount())};
  const std::int32_t rows = std::max(b.layer1 - b.layer0, 0), wantRows = pasted.layer1 - pasted.layer0;
  const std::int32_t frames = std::max(b.frame1 - b.frame0, 0), wantFrames = pasted.frame1 - pasted.frame0;
  std::string why;
  if (rows == 0 || frames == 0) {
    why = "Nothing was pasted: the playhead's cell lies outside the film's layers and frames.";
  } else {
    if (rows < wantRows) {
      const Layer* top = doc.LayerAt(b.layer1 - 1);
      why = "Pasted " + std::to_string(rows) + " of " + std::to_string(wantRows) + " rows: no layer lies above \"" +
            (top ? top->name : std::string()) + "\" for the rest.";
    }
    if (frames < wantFrames) {
      if (!why.empty()) why += " ";
      why += "Pasted " + std::to_string(frames) + " of " + std::to_string(wantFrames) +
             " frames: the film ends at frame " + std::to_string(b.frame1) + ".";
    }
  }
  if (!why.empty()) ShowImportNotice(app, why, "Paste Frames");
  return b;
}

void CopyOrCutPixels(AppState& app, bool cut) {
  Editor& ed = app.editor;
  ClipboardState& clip = app.requests.clipboard;
  const SelectionMask& sel = app.requests.select.selection;
  if (!sel.HasSelection()) return;
  if (cut) CommitFloat(app);
  const Cel* shown = ed.CurrentCel();
  if (!shown) return;
  FloatingPatch patch;
  CopyMaskedRegion(patch, shown->raster, sel);
  if (patch.image.width > 0 && patch.image.height > 0) {
    clip.pixelClip = std::move(patch.image);
    clip.pixelClipOrigin = IntPoint{patch.x, patch.y};
    clip.clipIsPixels = true;
  }
  const Layer* layer = ed.document.LayerAt(ed.activeLayer);
  if (!cut || !layer || layer->kind == kLayerLinework) return;  // linework is copied, never erased
  app.autosaver.StopWorker();
  Cel* cel = ed.CelForDrawing();
  if (!cel) return;
  const PixelRect bounds = sel.Bounds();
  ed.beforeImage = cel->raster;
  const bool changed = PaintThroughMask(cel->raster, sel.coverage.data(), bounds, 0, 1.0f, kMaskErase, nullptr);
  ed.CommitRasterEdit(cel, changed, bounds, "Cut Pixels", nullptr, nullptr);
}

}  // namespace

void ProcessClipboardRequests(AppState& app) {
  Editor& ed = app.editor;
  ClipboardState& clip = app.requests.clipboard;
  // Everything here may change the film except copying; copies wait too, so the order holds.
  // A pen stroke under way has a new or detached cel exposed at the playhead that its pen-up
  // commits: cutting or pasting frames under it would strand that exposure, so they wait too.
  const bool penDown = PointerEditLive(app);
  if (!FilmBusy(app) && !penDown) {
    const bool copyFrames = clip.copyFramesRequested, cutFrames = clip.cutFramesRequested;
    clip.copyFramesRequested = clip.cutFramesRequested = false;
    if ((copyFrames || cutFrames) && !BlockEmpty(app.requests.timeline.sheetBlock)) {
      // A box up may show a copy of a shared drawing that exists only while it is up (putting
      // an unmoved box down drops it again): record the box first, so the clipboard names
      // drawings that outlive it.
      CommitFloatBeforeFilmChange(app);
      const SheetBlock& b = app.requests.timeline.sheetBlock;
      if (cutFrames) app.autosaver.StopWorker();
      ed.CutFrames(FrameBlock{b.layer0, b.layer1, b.frame0, b.frame1}, cutFrames);
      clip.clipIsPixels = false;
    }
    if (clip.pasteFramesRequested) {
      clip.pasteFramesRequested = false;
      if (ed.clipFrames > 0) CommitFloat(app);
      app.autosaver.StopWorker();
      FrameBlock pasted;
      (void)ed.PasteFrames(&pasted);
      if (pasted.layer1 > pasted.layer0) {
        const SheetBlock placed = PlacedBlock(app, pasted);
        if (!BlockEmpty(placed)) app.requests.timeline.sheetBlock = placed;
      }
    }
  }
  clip.clipFrameCount = ed.clipFrames;
  if (!penDown && !FilmBusy(app)) {
    const bool copy = clip.copyPixelsRequested, cut = clip.cutPixelsRequested, paste = clip.pastePixelsRequested;
    clip.copyPixelsRequested = clip.cutPixelsRequested = clip.pastePixelsRequested = false;
    if (copy || cut) CopyOrCutPixels(app, cut);
    if (paste) PastePixels(app);
  }
  clip.pixelClipReady = clip.pixelClip.width > 0 && clip.pixelClip.height > 0;
  clip.pixelClipLast = clip.clipIsPixels;
}

}  // namespace velmo
