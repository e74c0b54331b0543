#include "app/stroke_input.h"

#include <algorithm>
#include <cstring>

#include "app/tool_input.h"
#include "editor/selection_actions.h"
#include "model/layer.h"
#include "model/palette.h"
#include "platform/pen_trace.h"

namespace velmo {
namespace {

bool Inside(const StrokeInputArea& area, float x, float y) {
  return x >= area.x && y >= area.y && x < area.x + area.w && y < area.y + area.h;
}

StrokeSample SampleAt(const AppState& app, const PointerEvent& e) {
  const ViewPoint p = app.View().ScreenToCanvas({e.x, e.y});
  StrokeSample s;
  s.x = p.x;
  s.y = p.y;
  s.pressure = e.pressure;
  s.tiltX = e.tiltX;
  s.tiltY = e.tiltY;
  s.time = e.time;
  return s;
}

CanvasPoint CanvasAt(const AppState& app, const PointerEvent& e) {
  const ViewPoint p = app.View().ScreenToCanvas({e.x, e.y});
  return {p.x, p.y};
}

ToolKeys Keys(const StrokeInputArea& area) { return {area.shift, area.alt}; }

void BeginStroke(AppState& app, const PointerEvent& e) {
  Editor& ed = app.editor;
  const bool erasing = app.requests.tool.activeTool == Tool::kEraser || e.eraser;
  BrushPreset preset = erasing ? app.eraser : app.pen;
  if (erasing) preset.mode = kBrushEraser;
  const Layer* layer = ed.document.LayerAt(ed.activeLayer);
  // Only the pen draws linework; other brushes would paint pixels the strokes then overwrite.
  const CanvasPoint at = CanvasAt(app, e);
  if (!erasing && preset.mode != kBrushPen && layer != nullptr && layer->kind == kLayerLinework) {
    static_cast<void>(ArmPendingLayerAction(app, at.x, at.y));
    return;
  }

  Cel* cel = ed.CelForDrawing();
  if (cel == nullptr) {  // a locked layer, or nothing to draw on: say why
    static_cast<void>(ArmLockedLayerNotice(app, at.x, at.y) || ArmPendingLayerAction(app, at.x, at.y));
    return;
  }
  ed.beforeImage = cel->raster;
  app.requests.stroke.undoLabel = erasing ? "Erase" : "Paint Stroke";
  ed.inkSwatch = InkSwatchOf(app, preset);
  ed.strokeCel = cel;

  // On linework the line is kept whole, past the selection's edge: the notice says so.
  static_cast<void>(ArmLineworkSelectionNotice(app, at.x, at.y));
  const StrokeSample first = SampleAt(app, e);
  if (ed.BeginEngineStroke(cel->raster, preset, first, PaintingSelection(app)) != kOk) {
    // Nothing landed: the commit unwinds whatever CelForDrawing prepared.
    ed.EndStroke(cel, false, PixelRect{}, app.requests.stroke.undoLabel.c_str(), nullptr);
    return;
  }
  StrokeState& stroke = app.requests.stroke;
  stroke.strokeActive = true;
  stroke.lastSample = {first.x, first.y};
  stroke.lastSamplePressure = first.pressure;
  app.strokePreview = ed.beforeImage;
  app.strokePreviewValid = true;
  // The first dab is already in the engine: show it on the next composite.
  const PixelRect laid = RefreshStrokePreview(app);
  ed.GrowDamage(laid);
}

}  // namespace

void HandleStrokeSamples(AppState& app, const PointerEvent& e, const StrokeInputArea& area) {
  StrokeState& stroke = app.requests.stroke;
  switch (e.kind) {
    case PointerKind::kDown: {
      // While a save or open job reads the film nothing may reshape it: the pen waits.
      const bool dragging = stroke.strokeActive || stroke.lineDragging || app.requests.select.selectDragging;
      if (dragging || area.interfaceWantsMouse || !Inside(area, e.x, e.y) || FilmBusy(app)) return;
      const Tool tool = app.requests.tool.activeTool;
      if (tool == Tool::kBrush || tool == Tool::kEraser) return BeginStroke(app, e);
      static_cast<void>(ToolPointerDown(app, e, CanvasAt(app, e), Keys(area)));
      return;
    }
    case PointerKind::kMove: {
      ToolPointerMove(app, e, CanvasAt(app, e), Keys(area));
      if (!stroke.strokeActive) return;
      const StrokeSample s = SampleAt(app, e);
      app.editor.engine.AddSample(s);
      stroke.lastSample = {s.x, s.y};
      stroke.lastSamplePressure = s.pressure;
      return;
    }
    case PointerKind::kUp:
      ToolPointerUp(app, e, CanvasAt(app, e), Keys(area));
      if (app.requests.stroke.strokeActive) {
        // How densely the device reported: the first thing to look at when a tablet draws badly.
        const char* source = e.source == PointerSource::kPen ? "pen" : e.source == PointerSource::kTouch ? "touch" : "mouse";
        PenTraceLog("stroke: %s %d samples, %.0f/sec", source, int(app.editor.engine.SampleCount()),
                    double(app.editor.engine.SamplesPerSecond()));
      }
      FinishStroke(app);
      return;
    case PointerKind::kCancel:
      // A cancelled stroke keeps what was drawn: the artist saw it land, and undo takes it back
      // whole. A cancelled line or selection drag is dropped: its result was never shown.
      AbandonToolDrags(app);
      FinishStroke(app);
      return;
  }
}

void FinishStroke(AppState& app) {
  StrokeState& stroke = app.requests.stroke;
  if (!stroke.strokeActive) return;
  Editor& ed = app.editor;
  std::int32_t r[4] = {0, 0, -1, -1};
  const bool drawn = ed.engine.End(r);
  const PixelRect rect = drawn ? PixelRect{r[0], r[1], r[2], r[3]} : PixelRect{};
  ed.EndStroke(ed.strokeCel, drawn, rect, stroke.undoLabel.c_str(), ed.engine.clip);
  stroke.strokeActive = false;
  app.strokePreviewValid = false;
  ed.GrowDamage(rect);
}

PixelRect RefreshStrokePreview(AppState& app) {
  Editor& ed = app.editor;
  if (!app.requests.stroke.strokeActive || !app.strokePreviewValid) return PixelRect{};
  PixelRect recent = ed.engine.TakeRecentRect();
  const Image& before = ed.beforeImage;
  Image& preview = app.strokePreview;
  recent.x0 = std::max(recent.x0, 0);
  recent.y0 = std::max(recent.y0, 0);
  recent.x1 = std::min(recent.x1, preview.width - 1);
  recent.y1 = std::min(recent.y1, preview.height - 1);
  if (recent.Empty() || before.width != preview.width || before.height != preview.height) return PixelRect{};
  // Back to the picture before the stroke, then the whole stroke so far on top, in the box only.
  const std::size_t rowBytes = std::size_t(recent.x1 - recent.x0 + 1) * 4;
  for (std::int32_t y = recent.y0; y <= recent.y1; ++y)
    std::memcpy(preview.Row(y) + std::size_t(recent.x0) * 4, before.Row(y) + std::size_t(recent.x0) * 4, rowBytes);
  ed.engine.CompositeRect(preview, recent);
  return recent;
}

}  // namespace velmo
