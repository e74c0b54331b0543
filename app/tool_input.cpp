#include "app/tool_input.h"

#include <algorithm>
#include <cmath>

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
  const SelectionMask* selection = app.requests.select.hasSelection ? &app.requests.select.selection : nullptr;
  ed.Fill(at.x, at.y, FillSettingsOf(app), app.pen, selection, app.requests.tool.selectedSwatch, source);
}

void DrawLine(AppState& app, double time) {
  const StrokeState& s = app.requests.stroke;
  if (std::fabs(s.lineEnd.x - s.lineAnchor.x) < 1.0f && std::fabs(s.lineEnd.y - s.lineAnchor.y) < 1.0f) return;
  Editor& ed = app.editor;
  Cel* cel = ed.CelForDrawing();
  if (cel == nullptr) return ArmNotice(app, s.lineAnchor.x, s.lineAnchor.y, LayerNoticeIcon::kPadlock);
  ed.beforeImage = cel->raster;
  const float pressure = std::max(kLineMinPressure, s.linePeakPressure);
  if (ed.engine.Begin(cel->raster, app.pen, {s.lineAnchor.x, s.lineAnchor.y, pressure, 0.0f, 0.0f, time}) != kOk) {
    ed.EndStroke(cel, false, PixelRect{}, "Line", nullptr);
    return;
  }
  ed.engine.AddSample({s.lineEnd.x, s.lineEnd.y, pressure, 0.0f, 0.0f, time});
  std::int32_t r[4] = {0, 0, -1, -1};
  const bool drawn = ed.engine.End(r);
  const PixelRect rect = drawn ? PixelRect{r[0], r[1], r[2], r[3]} : PixelRect{};
  ed.EndStroke(cel, drawn, rect, "Line", nullptr);
  ed.GrowDamage(rect);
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
      s.lineDragging = true;
      s.lineAnchor = s.lineEnd = at;
      s.lineAnchorPressure = s.lineEndPressure = s.linePeakPressure = e.pressure;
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
  if (app.requests.stroke.lineDragging) FollowLine(app, e, at, keys);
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
  }
  if (app.requests.select.selectDragging) {
    ToolPointerMove(app, e, at, keys);
    FinishSelectionDrag(app);  // clears the drag flag
  }
}

void AbandonToolDrags(AppState& app) {
  app.requests.stroke.lineDragging = false;
  SelectionState& sel = app.requests.select;
  sel.selectDragging = false;
  sel.lassoPoints.clear();
}

}  // namespace velmo
