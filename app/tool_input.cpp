#include "app/tool_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/selection_actions.h"
#include "model/layer.h"
#include "model/palette.h"
#include "paint/compositor.h"

namespace velmo {
namespace {

constexpr float kNoticeRise = 0.12f;  // seconds
constexpr float kNoticeHold = 0.55f;
constexpr float kLineMinPressure = 0.15f;  // a line pressed ever so lightly still shows

const Layer* ActiveLayer(const AppState& app) { return app.editor.document.LayerAt(app.editor.activeLayer); }

void ArmNotice(AppState& app, float x, float y, LayerNoticeIcon icon) {
  StrokeState& s = app.requests.stroke;
  s.noticePoint = {x, y};
  s.noticeAge = 0.0f;
  s.noticeIcon = icon;
}

void PickColor(AppState& app, CanvasPoint at) {
  Editor& ed = app.editor;
  ToolState& tool = app.requests.tool;
  Image frame;
  const std::int32_t x = std::int32_t(std::floor(at.x)), y = std::int32_t(std::floor(at.y));
  if (RenderFrame(ed.document, ed.playhead, frame) == kOk && x >= 0 && y >= 0 && x < frame.width && y < frame.height) {
    const std::uint32_t px = frame.GetPixel(x, y);
    const std::uint32_t a = px >> 24;
    if (a > 0) {
      // The frame is premultiplied; the brush wants the straight colour.
      auto straight = [a](std::uint32_t c) { return std::uint8_t(std::min<std::uint32_t>(255, c * 255 / a)); };
      app.pen.color.r = straight(px & 0xFF);
      app.pen.color.g = straight((px >> 8) & 0xFF);
      app.pen.color.b = straight((px >> 16) & 0xFF);
      tool.selectedSwatch = -1;
    }
  }
  tool.activeTool = tool.previousTool == Tool::kEyedrop ? Tool::kBrush : tool.previousTool;
}

void FillAt(AppState& app, CanvasPoint at) {
  if (ArmLockedLayerNotice(app, at.x, at.y) || ArmPendingLayerAction(app, at.x, at.y)) return;
  Editor& ed = app.editor;
  FillSettings& fill = app.requests.fill;
  const Image* source = nullptr;
  if (fill.merged) {
    if (RenderFrame(ed.document, ed.playhead, fill.composite) != kOk) return;
    source = &fill.composite;
  }
  ed.Fill(at.x, at.y, FillSettingsOf(app), app.pen, PaintingSelection(app), app.requests.tool.selectedSwatch, source);
}

// A drag shorter than a pixel on both axes lands no line.
bool LineLongEnough(const StrokeState& s) {
  return std::fabs(s.lineEnd.x - s.lineAnchor.x) >= 1.0f || std::fabs(s.lineEnd.y - s.lineAnchor.y) >= 1.0f;
}

// Lays the ruled line of the drag onto `target` through the editor's engine, exactly as it lands
// in the cel: the preview and the commit both come here. The dirty box, empty when nothing landed.
PixelRect LayRuledLine(AppState& app, Image& target, double time) {
  const StrokeState& s = app.requests.stroke;
  Editor& ed = app.editor;
  const float pressure = std::max(kLineMinPressure, s.linePeakPressure);
  if (ed.BeginEngineStroke(target, app.pen, {s.lineAnchor.x, s.lineAnchor.y, pressure, 0.0f, 0.0f, time},
                           PaintingSelection(app)) != kOk)
    return PixelRect{};
  ed.engine.AddSample({s.lineEnd.x, s.lineEnd.y, pressure, 0.0f, 0.0f, time});
  std::int32_t r[4] = {0, 0, -1, -1};
  return ed.engine.End(r) ? PixelRect{r[0], r[1], r[2], r[3]} : PixelRect{};
}

void DrawLine(AppState& app, double time) {
  const StrokeState& s = app.requests.stroke;
  if (!LineLongEnough(s)) return;
  Editor& ed = app.editor;
  Cel* cel = ed.CelForDrawing();
  if (cel == nullptr) return ArmNotice(app, s.lineAnchor.x, s.lineAnchor.y, LayerNoticeIcon::kPadlock);
  ed.beforeImage = cel->raster;
  // A line in a swatch's colour is that swatch's ink, as a stroke is: a recolour reaches it too.
  ed.inkSwatch = InkSwatchOf(app, app.pen);
  const PixelRect rect = LayRuledLine(app, cel->raster, time);
  ed.EndStroke(cel, !rect.Empty(), rect, "Line", ed.engine.clip);
  ed.GrowDamage(rect);
}

// The picture a line previewed on the active layer lands on: the cel shown at the playhead, or
// none when the frame is empty. False when no line can land there (no cut, a linework layer,
// whose line is drawn over the canvas instead, or a cel of another size).
bool LinePreviewBase(AppState& app, const Image*& base) {
  Editor& ed = app.editor;
  const Layer* layer = ActiveLayer(app);
  if (layer == nullptr || layer->locked || layer->kind != kLayerCel || ed.CurrentTrack() == nullptr) return false;
  const Cel* shown = ed.CurrentCel();
  base = shown != nullptr ? &shown->raster : nullptr;
  return base == nullptr || (base->width == ed.document.width && base->height == ed.document.height);
}

// Rebuilds the live preview of the line being dragged: the shown cel with the line laid as the
// commit will lay it. Only the boxes of the previous and the new line are redrawn.
void RefreshLinePreview(AppState& app, double time) {
  Editor& ed = app.editor;
  const Image* base = nullptr;
  if (!LinePreviewBase(app, base)) return;
  Image& preview = app.strokePreview;
  PixelRect old = app.linePreviewRect;
  // A film changed under the drag (an undo) or another cel shown is built again whole.
  if (!app.strokePreviewValid || preview.width != ed.document.width || preview.height != ed.document.height ||
      app.linePreviewBase != base || app.linePreviewChange != ed.changeCount) {
    if (base != nullptr) {
      preview = *base;
    } else if (preview.Resize(ed.document.width, ed.document.height) != kOk) {
      return;
    } else {
      std::fill(preview.pixels.begin(), preview.pixels.end(), std::uint8_t{0});
    }
    // A stale preview was on show: all of it goes; a new one shows only where its line lies.
    old = app.strokePreviewValid ? PixelRect{0, 0, ed.document.width - 1, ed.document.height - 1} : PixelRect{};
    app.strokePreviewValid = true;
    app.linePreviewBase = base;
    app.linePreviewChange = ed.changeCount;
  } else if (!old.Empty()) {
    const std::size_t rowBytes = std::size_t(old.x1 - old.x0 + 1) * 4;
    for (std::int32_t y = old.y0; y <= old.y1; ++y) {
      std::uint8_t* row = preview.Row(y) + std::size_t(old.x0) * 4;
      if (base != nullptr)
        std::memcpy(row, base->Row(y) + std::size_t(old.x0) * 4, rowBytes);
      else
        std::memset(row, 0, rowBytes);
    }
  }
  app.linePreviewRect = LineLongEnough(app.requests.stroke) ? LayRuledLine(app, preview, time) : PixelRect{};
  old.Include(app.linePreviewRect);
  ed.GrowDamage(old);
}

void EndLinePreview(AppState& app) {
  if (!app.strokePreviewValid || app.requests.stroke.strokeActive) return;
  app.strokePreviewValid = false;
  app.editor.GrowDamage(app.linePreviewRect);
  app.linePreviewRect = PixelRect{};
}

void FollowLine(AppState& app, const PointerEvent& e, CanvasPoint at, const ToolKeys& keys) {
  StrokeState& s = app.requests.stroke;
  s.lineEnd = SnapLineAngle(s.lineAnchor, at, keys.shift);
  s.lineEndPressure = e.pressure;
  s.linePeakPressure = std::max(s.linePeakPressure, e.pressure);
}

}  // namespace

bool ArmPendingLayerAction(AppState& app, float x, float y) {
  const Layer* layer = ActiveLayer(app);
  if (layer == nullptr || layer->kind != kLayerLinework) return false;
  ArmNotice(app, x, y, LayerNoticeIcon::kOther);
  return true;
}

std::int32_t InkSwatchOf(const AppState& app, const BrushPreset& preset) {
  if (preset.mode != kBrushPen) return -1;
  return FindSwatchByColor(app.editor.document.palette, BrushColorToRgba(preset.color), app.requests.tool.selectedSwatch);
}

bool ArmLineworkSelectionNotice(AppState& app, float x, float y) {
  const Layer* layer = ActiveLayer(app);
  if (layer == nullptr || layer->kind != kLayerLinework || PaintingSelection(app) == nullptr) return false;
  ArmNotice(app, x, y, LayerNoticeIcon::kLineworkSelection);
  return true;
}

bool ArmLockedLayerNotice(AppState& app, float x, float y) {
  const Layer* layer = ActiveLayer(app);
  if (layer == nullptr || !layer->locked) return false;
  ArmNotice(app, x, y, LayerNoticeIcon::kPadlock);
  return true;
}

void AgeLayerNotice(AppState& app, float seconds) {
  float& age = app.requests.stroke.noticeAge;
  if (age < kLayerNoticeSeconds) age = std::min(kLayerNoticeSeconds, age + std::max(0.0f, seconds));
}

float LayerNoticeOpacity(float age) {
  if (age < 0.0f || age >= kLayerNoticeSeconds) return 0.0f;
  if (age < kNoticeRise) return age / kNoticeRise;
  if (age <= kNoticeHold) return 1.0f;
  return 1.0f - (age - kNoticeHold) / (kLayerNoticeSeconds - kNoticeHold);
}

CanvasPoint SnapLineAngle(CanvasPoint anchor, CanvasPoint point, bool shift) {
  const float dx = point.x - anchor.x, dy = point.y - anchor.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!shift || length < 0.5f) return point;
  constexpr float kStep = 0.78539816f;  // 45 degrees
  const float angle = std::round(std::atan2(dy, dx) / kStep) * kStep;
  return {anchor.x + length * std::cos(angle), anchor.y + length * std::sin(angle)};
}

bool ToolPointerDown(AppState& app, const PointerEvent& e, CanvasPoint at, const ToolKeys& keys) {
  StrokeState& s = app.requests.stroke;
  SelectionState& sel = app.requests.select;
  switch (app.requests.tool.activeTool) {
    case Tool::kEyedrop:
      PickColor(app, at);
      return true;
    case Tool::kFill:
      FillAt(app, at);
      return true;
    case Tool::kWand:
      WandSelectAt(app, at.x, at.y, SelectionModeFromModifiers(keys.shift, keys.alt));
      return true;
    case Tool::kMarquee:
    case Tool::kLasso:
      sel.selectDragging = true;
      sel.selectMode = SelectionModeFromModifiers(keys.shift, keys.alt);
      sel.marqueeRect = {at.x, at.y, at.x, at.y};
      sel.lassoPoints.clear();
      if (app.requests.tool.activeTool == Tool::kLasso) sel.lassoPoints.insert(sel.lassoPoints.end(), {at.x, at.y});
      return true;
    case Tool::kLine:
      if (ArmLockedLayerNotice(app, at.x, at.y)) return true;
      if (app.pen.mode != kBrushPen && ArmPendingLayerAction(app, at.x, at.y)) return true;
      static_cast<void>(ArmLineworkSelectionNotice(app, at.x, at.y));
      s.lineDragging = true;
      s.lineAnchor = s.lineEnd = at;
      s.lineAnchorPressure = s.lineEndPressure = s.linePeakPressure = e.pressure;
      app.strokePreviewValid = false;  // nothing of an earlier preview is on show
      RefreshLinePreview(app, e.time);
      return true;
    case Tool::kText:
      if (ArmLockedLayerNotice(app, at.x, at.y) || ArmPendingLayerAction(app, at.x, at.y)) return true;
      s.textPoint = {std::floor(at.x), std::floor(at.y)};
      s.textRequested = true;
      app.requests.textTool.placing = true;
      app.requests.textTool.anchor = s.textPoint;
      return true;
    default:
      return false;
  }
}

void ToolPointerMove(AppState& app, const PointerEvent& e, CanvasPoint at, const ToolKeys& keys) {
  if (app.requests.stroke.lineDragging) {
    FollowLine(app, e, at, keys);
    RefreshLinePreview(app, e.time);
  }
  SelectionState& sel = app.requests.select;
  if (!sel.selectDragging) return;
  sel.marqueeRect.x1 = at.x;
  sel.marqueeRect.y1 = at.y;
  if (app.requests.tool.activeTool == Tool::kLasso) sel.lassoPoints.insert(sel.lassoPoints.end(), {at.x, at.y});
}

void ToolPointerUp(AppState& app, const PointerEvent& e, CanvasPoint at, const ToolKeys& keys) {
  StrokeState& s = app.requests.stroke;
  if (s.lineDragging) {
    FollowLine(app, e, at, keys);
    s.lineDragging = false;
    DrawLine(app, e.time);
    EndLinePreview(app);
  }
  if (app.requests.select.selectDragging) {
    ToolPointerMove(app, e, at, keys);
    FinishSelectionDrag(app);  // clears the drag flag
  }
}

void AbandonToolDrags(AppState& app) {
  if (app.requests.stroke.lineDragging) EndLinePreview(app);
  app.requests.stroke.lineDragging = false;
  SelectionState& sel = app.requests.select;
  sel.selectDragging = false;
  sel.lassoPoints.clear();
}

}  // namespace velmo
