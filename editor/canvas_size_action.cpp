#include "editor/canvas_size_action.h"

#include <memory>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/selection_actions.h"
#include "model/commands/canvas_size_command.h"

namespace velmo {

CanvasOffset AnchorOffset(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                          std::int32_t newHeight, std::int32_t anchor) {
  const std::int32_t row = anchor / 3, column = anchor % 3;
  // Integer division truncates toward zero, as the anchor grid asks for a shrinking canvas too.
  return {(newWidth - oldWidth) * column / 2, (newHeight - oldHeight) * row / 2};
}

bool ResizeCanvas(AppState& app, std::int32_t width, std::int32_t height, std::int32_t offsetX,
                  std::int32_t offsetY) {
  Editor& ed = app.editor;
  if (width < 1 || height < 1) return false;
  if (width == ed.document.width && height == ed.document.height && offsetX == 0 && offsetY == 0) return false;
  ed.StandDownWriter();
  if (ed.ApplyAndPush(std::make_unique<CanvasSizeCommand>(width, height, offsetX, offsetY)) != kOk) return false;
  // The selection was drawn on the old paper: it goes with it.
  app.requests.select.selection.Resize(ed.document.width, ed.document.height);
  app.requests.select.selection.Clear();
  RefreshSelection(app);
  app.requests.view.viewWidth = ed.document.width;
  app.requests.view.viewHeight = ed.document.height;
  app.requests.view.viewRequest = ViewRequest::kFit;
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

void HandleCanvasSizeRequest(AppState& app) {
  // Requests wait, rather than drop, while a stroke draws or a job reads the film.
  if (app.requests.stroke.strokeActive || FilmBusy(app)) return;
  CanvasSizeRequest& r = app.requests.canvasSize;
  // A float's cel and images have the old paper's size: it is baked in first, and a crop then
  // takes the committed box as its selection, as after Enter.
  if (r.canvasSizeRequested || r.cropToSelectionRequested) CommitFloatBeforeFilmChange(app);
  const Document& doc = app.editor.document;
  if (r.canvasSizeRequested) {
    r.canvasSizeRequested = false;
    const CanvasOffset o = AnchorOffset(doc.width, doc.height, r.canvasNewWidth, r.canvasNewHeight, r.canvasAnchor);
    ResizeCanvas(app, r.canvasNewWidth, r.canvasNewHeight, o.x, o.y);
  }
  if (r.cropToSelectionRequested) {
    r.cropToSelectionRequested = false;
    const SelectionMask& sel = app.requests.select.selection;
    if (sel.all) return;  // nothing selected: nothing to crop to
    const PixelRect b = sel.Bounds();
    if (b.x1 < b.x0 || b.y1 < b.y0) return;
    ResizeCanvas(app, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, -b.x0, -b.y0);
  }
}

}  // namespace velmo
