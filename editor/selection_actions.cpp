/*
 * Turns finished drags, wand clicks and menu requests into changes of the one selection mask, and
 * turns that mask into outline segments and dashes. Marquee, lasso and wand first draw into the
 * scratch `shapeMask`; Combine then merges it into the selection by mode. RefreshSelection has to
 * follow a change to the mask, since the outline is stored rather than worked out on demand.
 * PaintingSelection is the reading side: it gives painters the mask only when its size matches the
 * canvas.
 */
#include "editor/selection_actions.h"

#include <algorithm>
#include <cmath>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "paint/bucket_fill.h"
#include "paint/compositor.h"
#include "paint/paint_through_mask.h"

namespace velmo {
namespace {

// Pixels off the mask count as unselected, so RefreshSelection may probe row -1 or row `height`,
// and a selection touching the canvas edge still gets a closed outline.
bool Selected(const SelectionMask& mask, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return false;
  return mask.coverage[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)] >= kOutlineCoverage;
}

void ClearSelection(AppState& app) {
  app.requests.select.selection.Clear();
  RefreshSelection(app);
}

void FitSelectionToCanvas(AppState& app) {
  const Document& doc = app.editor.document;
  app.requests.select.selection.Resize(doc.width, doc.height);
}

// The extent on screen of canvas points, to tell a click from a drag whatever the zoom.
bool SmallOnScreen(const CanvasView& view, const float* xy, std::size_t count) {
  // The box starts inside out, so the first point sets all four sides.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (std::size_t i = 0; i < count; ++i) {
    const ViewPoint p = view.CanvasToScreen({xy[2 * i], xy[2 * i + 1]});
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Both axes must be short: a 3 by 40 pixel drag still counts as a drag.
  return x1 - x0 < kSelectClickPixels && y1 - y0 < kSelectClickPixels;
}

void ClearSelectedPixels(AppState& app) {
  Editor& ed = app.editor;
  const SelectionMask& sel = app.requests.select.selection;
  const Layer* layer = ed.document.LayerAt(ed.activeLayer);
  if (app.requests.stroke.strokeActive || !layer || layer->kind == kLayerLinework || !sel.HasSelection()) return;
  // With a box up, what it holds is baked in and then cleared: the committed box is the selection.
  CommitFloatBeforeFilmChange(app);
  app.autosaver.StopWorker();
  Cel* cel = ed.CelForDrawing();
  if (!cel) return;
  if (ed.pendingNewCel) {  // an empty new cel: nothing to clear, and its exposure goes back
    ed.CommitRasterEdit(cel, false, PixelRect{}, "Clear Selection", nullptr, nullptr);
    return;
  }
  // Read after the floating pixels are committed, because that commit may change the selection;
  // `sel` is a reference and shows the new mask.
  const PixelRect bounds = sel.Bounds();
  // The copy has to be taken before the erase, which overwrites the cel's raster in place.
  ed.beforeImage = cel->raster;
  const bool changed = PaintThroughMask(cel->raster, sel.coverage.data(), bounds, 0, 1.0f, kMaskErase, nullptr);
  ed.CommitRasterEdit(cel, changed, bounds, "Clear Selection", nullptr, nullptr);
}

}  // namespace

// The pair is tested first; otherwise Shift with Alt would be taken for Shift alone and add.
std::int32_t SelectionModeFromModifiers(bool shift, bool alt) {
  if (shift && alt) return kCombineIntersect;
  if (shift) return kCombineAdd;
  if (alt) return kCombineSubtract;
  return kCombineReplace;
}

FillOptions FillSettingsOf(const AppState& app) { return app.requests.fill.options; }

void FinishSelectionDrag(AppState& app) {
  SelectionState& s = app.requests.select;
  const Document& doc = app.editor.document;
  // Lowered before anything can return, so a click that only deselects also ends the drag.
  s.selectDragging = false;
  FitSelectionToCanvas(app);
  const CanvasView& view = app.View();
  if (app.requests.tool.activeTool == Tool::kMarquee) {
    const CanvasCorners& r = s.marqueeRect;
    const float corners[4] = {r.x0, r.y0, r.x1, r.y1};
    // A click deselects whatever the combine mode, even with Shift held to add.
    if (SmallOnScreen(view, corners, 2)) return ClearSelection(app);
    SelectionMask::FillRect(s.shapeMask, doc.width, doc.height, r.x0, r.y0, r.x1, r.y1);
  } else {
    // Points are stored as x, y pairs, so six floats make the smallest usable lasso.
    const std::size_t points = s.lassoPoints.size() / 2;
    if (points < 3 || SmallOnScreen(view, s.lassoPoints.data(), points)) return ClearSelection(app);
    SelectionMask::FillPolygon(s.shapeMask, doc.width, doc.height, s.lassoPoints.data(), std::int32_t(points));
  }
  s.selection.Combine(s.shapeMask.data(), doc.width, doc.height, s.selectMode);
  RefreshSelection(app);
}

// Each early return comes before Combine, so a failed render, a failed fill or an empty region
// leaves the selection as it was. The scratch mask and the composite may already have been
// overwritten by then.
void WandSelectAt(AppState& app, float x, float y, std::int32_t mode) {
  Editor& ed = app.editor;
  const Cel* cel = ed.CurrentCel();
  if (!cel) return;
  FillSettings& fill = app.requests.fill;
  const Image* source = &cel->raster;
  if (fill.merged) {
    if (RenderFrame(ed.document, ed.playhead, fill.composite) != kOk) return;
    source = &fill.composite;
  }
  SelectionState& s = app.requests.select;
  PixelRect rect;
  if (!FillWithGapClosing(*source, ClickedPixel(x, source->width), ClickedPixel(y, source->height), FillSettingsOf(app),
                          s.shapeMask, rect) ||
      rect.Empty())
    return;
  const Document& doc = ed.document;
  // The fill ran over the source's pixels while Combine is told the canvas size, so the two must
  // agree.
  if (source->width != doc.width || source->height != doc.height) return;  // a cel off the canvas size
  FitSelectionToCanvas(app);
  s.selection.Combine(s.shapeMask.data(), doc.width, doc.height, mode);
  RefreshSelection(app);
}

// The pointer leads into the application state and is no copy: later selection changes show
// through it.
const SelectionMask* PaintingSelection(const AppState& app) {
  const SelectionMask& sel = app.requests.select.selection;
  const Document& doc = app.editor.document;
  if (!sel.HasSelection() || sel.width != doc.width || sel.height != doc.height) return nullptr;
  // Guarantees a coverage byte for each canvas pixel, so callers can index by canvas position.
  if (sel.coverage.size() < std::size_t(doc.width) * std::size_t(doc.height)) return nullptr;
  return &sel;
}

const char* SelectionPaintNote(const AppState& app) {
  // Asks the same function as the painters, so the note can't claim a limit they don't get.
  if (PaintingSelection(app) == nullptr) return nullptr;
  const Layer* layer = app.editor.document.LayerAt(app.editor.activeLayer);
  if (layer != nullptr && layer->kind == kLayerLinework) return "Selection doesn't limit linework";
  return "Painting stays in the selection";
}

void RefreshSelection(AppState& app) {
  SelectionState& s = app.requests.select;
  const SelectionMask& mask = s.selection;
  s.selectionOutline.clear();
  s.hasSelection = mask.HasSelection();
  if (!mask.HasSelection() || mask.bounds.Empty() ||
      mask.coverage.size() != std::size_t(mask.width) * std::size_t(mask.height))
    return;
  s.outlineChanged = true;
  // The bounds are inclusive, so both passes run one step past them to reach the far edges. A
  // single pixel at (3, 2) gives rows 2 and 3, each with a segment from x 3 to 4, then columns 3
  // and 4, each from y 2 to 3: four segments.
  const PixelRect b = mask.bounds;
  std::vector<float>& out = s.selectionOutline;
  // Edges between rows y - 1 and y, run-length joined along x.
  for (std::int32_t y = b.y0; y <= b.y1 + 1; ++y) {
    std::int32_t x = b.x0;
    while (x <= b.x1) {
      if (Selected(mask, x, y) == Selected(mask, x, y - 1)) {
        ++x;
        continue;
      }
      // A run goes on while the two rows differ, whichever of them holds the selected pixel.
      const std::int32_t start = x;
      while (x <= b.x1 && Selected(mask, x, y) != Selected(mask, x, y - 1)) ++x;
      out.insert(out.end(), {float(start), float(y), float(x), float(y)});
    }
  }
  // The same walk for vertical edges, comparing each pixel with its left neighbour and joining
  // runs along y.
  for (std::int32_t x = b.x0; x <= b.x1 + 1; ++x) {
    std::int32_t y = b.y0;
    while (y <= b.y1) {
      if (Selected(mask, x, y) == Selected(mask, x - 1, y)) {
        ++y;
        continue;
      }
      const std::int32_t start = y;
      while (y <= b.y1 && Selected(mask, x, y) != Selected(mask, x - 1, y)) ++y;
      out.insert(out.end(), {float(x), float(start), float(x), float(y)});
    }
  }
}

// The size check comes first so that the requests below work on a mask of the canvas size.
// Requests raised in the same frame are served in the order written here, each lowering its own
// flag.
void ProcessSelectionRequests(AppState& app) {
  SelectionState& s = app.requests.select;
  const Document& doc = app.editor.document;
  if (s.selection.width != doc.width || s.selection.height != doc.height) {
    FitSelectionToCanvas(app);  // a new size clears it
    s.selectDragging = false;
    app.requests.stroke.lineDragging = false;
    RefreshSelection(app);
  }
  if (s.selectAllRequested) {
    s.selectAllRequested = false;
    s.selection.SelectAll();
    RefreshSelection(app);
  }
  if (s.deselectRequested) {
    s.deselectRequested = false;
    ClearSelection(app);
  }
  if (s.invertRequested) {
    s.invertRequested = false;
    s.selection.Invert();
    RefreshSelection(app);
  }
  if (s.modifySelectionRequested) {
    s.modifySelectionRequested = false;
    if (s.modifyMode == ModifyMode::kExpand)
      s.selection.GrowShrink(s.modifyAmount);
    else if (s.modifyMode == ModifyMode::kContract)
      s.selection.GrowShrink(-s.modifyAmount);
    else
      s.selection.Feather(s.modifyAmount);
    RefreshSelection(app);
  }
  // Clearing pixels changes a cel: while a save reads the film the request waits.
  if (s.clearSelectedRequested && !FilmBusy(app)) {
    // Lowered before the attempt, so a clear refused mid-stroke or on a linework layer is dropped,
    // not retried next frame.
    s.clearSelectedRequested = false;
    ClearSelectedPixels(app);
  }
  s.hasSelection = s.selection.HasSelection();
}

void OutlineDashes(float x0, float y0, float x1, float y1, double seconds, std::vector<OutlineDash>& out) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Written as a negation so that a NaN length returns too; it also keeps zero out of the
  // divisions below.
  if (!(length >= kAntMinSegment)) return;
  // The remainder is taken in double, since a float would lose the fraction as the clock grows. At
  // 1 second the phase is 14 mod 10 = 4, so a 12 pixel segment gets dashes from 0 to 1 and from 6
  // to 11.
  const float phase = float(std::fmod(seconds * double(kAntSpeed), double(kAntPeriod)));
  const float ux = dx / length, uy = dy / length;
  for (float t = -phase; t < length; t += kAntPeriod) {
    const float a = std::max(t, 0.0f), b = std::min(t + kAntDash, length);
    // With a phase of 5 or more the first dash ends at or before the segment's start: phase 7 puts
    // it from -7 to -2.
    if (b <= a) continue;
    out.push_back({x0 + ux * a, y0 + uy * a, x0 + ux * b, y0 + uy * b});
  }
}

}  // namespace velmo
