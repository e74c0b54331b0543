#include "app/gui/canvas_overlays.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/gui/canvas_screen.h"
#include "app/gui/node_overlay.h"
#include "app/gui/paper_hud.h"
#include "app/tool_input.h"
#include "editor/camera_overlay_drag.h"
#include "editor/floating_pixels.h"
#include "editor/selection_actions.h"

namespace velmo {
namespace {

constexpr ImU32 kShadow = IM_COL32(0, 0, 0, 200);
constexpr ImU32 kInk = IM_COL32(255, 255, 255, 235);
constexpr ImU32 kHandleFill = IM_COL32(255, 255, 255, 255);
constexpr float kHandleHalf = 4.0f;  // screen pixels
constexpr float kNoticeRadius = 14.0f;

ImVec2 Screen(const AppState& app, float x, float y) { return CanvasToScreenPoint(app.View(), x, y); }

// A dark line under crawling white dashes: readable over any picture, and moving so it reads
// as a selection rather than as ink.
void AntLine(ImDrawList* dl, ImVec2 a, ImVec2 b, double seconds, std::vector<OutlineDash>& dashes) {
  dl->AddLine(a, b, kShadow, 1.0f);
  dashes.clear();
  OutlineDashes(a.x, a.y, b.x, b.y, seconds, dashes);
  for (const OutlineDash& d : dashes) dl->AddLine({d.x0, d.y0}, {d.x1, d.y1}, kInk, 1.0f);
}

void DrawSelectionOutline(ImDrawList* dl, const AppState& app, double seconds) {
  const std::vector<float>& seg = app.requests.select.selectionOutline;
  if (seg.size() >= 4) app.frameWishes.Within(kCrawlStepSeconds);  // the dashes crawl
  std::vector<OutlineDash> dashes;
  for (std::size_t i = 0; i + 3 < seg.size(); i += 4)
    AntLine(dl, Screen(app, seg[i], seg[i + 1]), Screen(app, seg[i + 2], seg[i + 3]), seconds, dashes);
}

void DrawSelectionDrag(ImDrawList* dl, const AppState& app, double seconds) {
  const SelectionState& s = app.requests.select;
  if (!s.selectDragging) return;
  app.frameWishes.Within(kCrawlStepSeconds);
  std::vector<OutlineDash> dashes;
  if (app.requests.tool.activeTool == Tool::kMarquee) {
    const CanvasCorners& r = s.marqueeRect;
    const ImVec2 c[4] = {Screen(app, r.x0, r.y0), Screen(app, r.x1, r.y0), Screen(app, r.x1, r.y1),
                         Screen(app, r.x0, r.y1)};
    for (int i = 0; i < 4; ++i) AntLine(dl, c[i], c[(i + 1) % 4], seconds, dashes);
    return;
  }
  const std::vector<float>& p = s.lassoPoints;
  for (std::size_t i = 2; i + 1 < p.size(); i += 2)
    AntLine(dl, Screen(app, p[i - 2], p[i - 1]), Screen(app, p[i], p[i + 1]), seconds, dashes);
  // The closing edge the lasso will add, fainter: it is not drawn yet.
  if (p.size() >= 6)
    dl->AddLine(Screen(app, p[p.size() - 2], p.back()), Screen(app, p[0], p[1]), IM_COL32(255, 255, 255, 90), 1.0f);
}

void DrawLinePreview(ImDrawList* dl, const AppState& app) {
  const StrokeState& s = app.requests.stroke;
  if (!s.lineDragging) return;
  const ImVec2 a = Screen(app, s.lineAnchor.x, s.lineAnchor.y), b = Screen(app, s.lineEnd.x, s.lineEnd.y);
  const BrushColor c = app.pen.color;
  const float width = std::max(1.0f, 2.0f * app.pen.radius * app.View().zoom);
  dl->AddLine(a, b, kShadow, width + 2.0f);
  dl->AddLine(a, b, IM_COL32(c.r, c.g, c.b, 255), width);
}

void DrawTransformBox(ImDrawList* dl, const AppState& app) {
  if (!app.requests.floating.floatActive || app.requests.tool.activeTool != Tool::kTransform) return;
  const TransformBox box = TransformBoxOnScreen(app);
  ImVec2 c[4];
  for (int i = 0; i < 4; ++i) c[i] = {box.corners[std::size_t(i)].x, box.corners[std::size_t(i)].y};
  const ImVec2 top{(c[0].x + c[1].x) * 0.5f, (c[0].y + c[1].y) * 0.5f};
  const ImVec2 knob{box.knob.x, box.knob.y};
  dl->AddPolyline(c, 4, kShadow, ImDrawFlags_Closed, 3.0f);
  dl->AddPolyline(c, 4, kInk, ImDrawFlags_Closed, 1.0f);
  dl->AddLine(top, knob, kInk, 1.0f);
  for (const ImVec2& p : c) {
    dl->AddRectFilled({p.x - kHandleHalf, p.y - kHandleHalf}, {p.x + kHandleHalf, p.y + kHandleHalf}, kHandleFill);
    dl->AddRect({p.x - kHandleHalf, p.y - kHandleHalf}, {p.x + kHandleHalf, p.y + kHandleHalf}, kShadow);
  }
  dl->AddCircleFilled(knob, kHandleHalf + 1.0f, kHandleFill, 16);
  dl->AddCircle(knob, kHandleHalf + 1.0f, kShadow, 16);
}

// The camera of the cut at the playhead, with its corner handles while the camera tool is held.
void DrawCameraKeyOverlay(ImDrawList* dl, const AppState& app) {
  const bool tool = app.requests.tool.activeTool == Tool::kCamera || app.requests.cameraDrag.mode != kHandleNone;
  if (!tool && !app.requests.view.cameraFrameShown) return;
  const Document& doc = app.editor.document;
  std::int32_t frame = 0;
  const std::int32_t cutIndex = doc.CutAtFrame(app.editor.playhead, &frame);
  if (cutIndex < 0) return;
  const FloatRect r = app.requests.cameraDrag.mode != kHandleNone
                          ? app.requests.cameraDrag.rect
                          : CameraRectAt(doc, cutIndex, frame, app.requests.view.sheetFrameKind);
  if (!(r.width > 0.0f)) return;
  const std::array<ImVec2, 4> c = CanvasRectCorners(app.View(), r);
  if (!tool) {  // only ruled, faintly: nothing to grab without the camera tool
    dl->AddPolyline(c.data(), 4, IM_COL32(230, 177, 79, 90), ImDrawFlags_Closed, 1.0f);
    return;
  }
  const ImU32 gold = IM_COL32(230, 177, 79, 220);
  dl->AddPolyline(c.data(), 4, gold, ImDrawFlags_Closed, 2.0f);
  for (const ImVec2& p : c) {
    dl->AddRectFilled({p.x - 5, p.y - 5}, {p.x + 5, p.y + 5}, IM_COL32(230, 177, 79, 255));
    dl->AddRect({p.x - 5, p.y - 5}, {p.x + 5, p.y + 5}, IM_COL32(35, 36, 32, 255));
  }
  const bool keyed = HasCameraKey(doc.CutAt(cutIndex)->cameraKeys, frame);
  dl->AddText({c[0].x + 6, c[0].y + 4}, gold, keyed ? "CAM \xC2\xB7 key" : "CAM");
}

void DrawLayerNotice(ImDrawList* dl, AppState& app) {
  StrokeState& s = app.requests.stroke;
  AgeLayerNotice(app, ImGui::GetIO().DeltaTime);
  const float opacity = LayerNoticeOpacity(s.noticeAge);
  if (opacity <= 0.0f) return;
  const ImVec2 p = Screen(app, s.noticePoint.x, s.noticePoint.y);
  const int a = int(opacity * 230.0f);
  dl->AddCircleFilled(p, kNoticeRadius, IM_COL32(20, 20, 24, a), 24);
  const ImU32 mark = IM_COL32(240, 200, 90, a);
  if (s.noticeIcon == LayerNoticeIcon::kPadlock) {
    dl->AddRectFilled({p.x - 6, p.y - 1}, {p.x + 6, p.y + 8}, mark, 2.0f);
    dl->PathArcTo({p.x, p.y - 2}, 4.0f, 3.14159f, 6.28318f, 10);
    dl->PathStroke(mark, 0, 2.0f);
  } else {
    // "Not here": a barred circle.
    dl->AddCircle(p, 7.0f, mark, 20, 2.0f);
    dl->AddLine({p.x - 5, p.y + 5}, {p.x + 5, p.y - 5}, mark, 2.0f);
  }
}

}  // namespace

void DrawCanvasOverlays(AppState& app, double seconds) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const FloatRect& hole = app.requests.view.canvasRect;
  dl->PushClipRect({hole.x, hole.y}, {hole.x + hole.width, hole.y + hole.height}, false);
  DrawPaperHud(dl, app);
  DrawSelectionOutline(dl, app, seconds);
  DrawSelectionDrag(dl, app, seconds);
  DrawLinePreview(dl, app);
  DrawTransformBox(dl, app);
  DrawCameraKeyOverlay(dl, app);
  DrawNodeOverlay(dl, app);
  DrawLayerNotice(dl, app);
  dl->PopClipRect();
}

}  // namespace velmo
