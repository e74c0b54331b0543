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

constexpr ImU32 kShadow = IM_COL32(16, 16, 16, 200);
constexpr ImU32 kInk = IM_COL32(255, 255, 255, 235);
constexpr ImU32 kLassoClosing = IM_COL32(255, 255, 255, 110);
// The transform box: teal, so it never reads as the selection's black and white.
constexpr ImU32 kBoxLine = IM_COL32(79, 199, 194, 220);
constexpr ImU32 kBoxFill = IM_COL32(79, 199, 194, 255);
constexpr ImU32 kBoxRing = IM_COL32(32, 36, 36, 255);
constexpr float kCornerHalf = 5.0f;  // corner squares 10 screen pixels across
constexpr float kKnobRadius = 6.0f;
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

// A shape being dragged is drawn solid, 3 pixels dark under 1 pixel light, so it reads apart
// from the crawling outline of the selection it will change.
void DrawSelectionDrag(ImDrawList* dl, const AppState& app) {
  const SelectionState& s = app.requests.select;
  if (!s.selectDragging) return;
  std::vector<ImVec2> path;
  bool closed = false;
  if (app.requests.tool.activeTool == Tool::kMarquee) {
    const CanvasCorners& r = s.marqueeRect;
    path = {Screen(app, r.x0, r.y0), Screen(app, r.x1, r.y0), Screen(app, r.x1, r.y1), Screen(app, r.x0, r.y1)};
    closed = true;
  } else {
    const std::vector<float>& p = s.lassoPoints;
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) path.push_back(Screen(app, p[i], p[i + 1]));
  }
  if (path.size() < 2) return;
  const ImDrawFlags flags = closed ? ImDrawFlags_Closed : ImDrawFlags_None;
  dl->AddPolyline(path.data(), int(path.size()), kShadow, flags, 3.0f);
  dl->AddPolyline(path.data(), int(path.size()), kInk, flags, 1.0f);
  // The edge the lasso will close with, faint: it is not part of the path yet.
  if (!closed) dl->AddLine(path.back(), path.front(), kLassoClosing, 1.0f);
}

void DrawLinePreview(ImDrawList* dl, const AppState& app) {
  const StrokeState& s = app.requests.stroke;
  // On a raster layer the line shows in the canvas itself, as it will land; this guide is for
  // a linework line, which the selection does not cut.
  if (!s.lineDragging || app.strokePreviewValid) return;
  const ImVec2 a = Screen(app, s.lineAnchor.x, s.lineAnchor.y), b = Screen(app, s.lineEnd.x, s.lineEnd.y);
  const BrushColor c = app.pen.color;
  const float width = std::max(1.0f, 2.0f * app.pen.radius * app.View().zoom);
  dl->AddLine(a, b, kShadow, width + 2.0f);
  dl->AddLine(a, b, IM_COL32(c.r, c.g, c.b, 255), width);
}

// One round commit (a check mark) or cancel (a cross) button, lit while the pointer is over it.
// The click itself is the transform tool's (TransformBoxInput), so drawing only reads.
void FloatButton(ImDrawList* dl, ViewPoint centre, bool isCommit, ViewPoint pointer) {
  const bool hovered = OverFloatButton(centre, pointer) && !ImGui::GetIO().WantCaptureMouse;
  const ImU32 fill = isCommit ? (hovered ? IM_COL32(107, 201, 119, 255) : IM_COL32(87, 182, 97, 235))
                              : (hovered ? IM_COL32(226, 106, 96, 255) : IM_COL32(208, 85, 75, 235));
  const ImVec2 c{centre.x, centre.y};
  dl->AddCircleFilled(c, kFloatButtonRadius, fill, 24);
  dl->AddCircle(c, kFloatButtonRadius, kBoxRing, 24, 1.5f);
  const ImU32 white = IM_COL32(255, 255, 255, 255);
  if (isCommit) {
    const ImVec2 tick[3] = {{c.x - 5.5f, c.y + 0.5f}, {c.x - 1.5f, c.y + 4.5f}, {c.x + 5.5f, c.y - 4.0f}};
    dl->AddPolyline(tick, 3, white, ImDrawFlags_None, 2.0f);
  } else {
    dl->AddLine({c.x - 4.5f, c.y - 4.5f}, {c.x + 4.5f, c.y + 4.5f}, white, 2.0f);
    dl->AddLine({c.x - 4.5f, c.y + 4.5f}, {c.x + 4.5f, c.y - 4.5f}, white, 2.0f);
  }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void DrawTransformBox(ImDrawList* dl, const AppState& app) {
  if (!app.requests.floating.floatActive || app.requests.tool.activeTool != Tool::kTransform) return;
  const TransformBox box = TransformBoxOnScreen(app);
  ImVec2 c[4];
  for (int i = 0; i < 4; ++i) c[i] = {box.corners[std::size_t(i)].x, box.corners[std::size_t(i)].y};
  const ImVec2 top{(c[0].x + c[1].x) * 0.5f, (c[0].y + c[1].y) * 0.5f};
  const ImVec2 knob{box.knob.x, box.knob.y};
  dl->AddPolyline(c, 4, kBoxLine, ImDrawFlags_Closed, 2.0f);
  dl->AddLine(top, knob, kBoxLine, 2.0f);
  dl->AddCircleFilled(knob, kKnobRadius, kBoxFill, 20);
  dl->AddCircle(knob, kKnobRadius, kBoxRing, 20, 1.0f);
  for (const ImVec2& p : c) {
    dl->AddRectFilled({p.x - kCornerHalf, p.y - kCornerHalf}, {p.x + kCornerHalf, p.y + kCornerHalf}, kBoxFill);
    dl->AddRect({p.x - kCornerHalf, p.y - kCornerHalf}, {p.x + kCornerHalf, p.y + kCornerHalf}, kBoxRing);
  }
  // Above the top-left corner; inside the box, clear of the corner's square, when that would
  // leave the hole.
  const FloatRect& hole = app.requests.view.canvasRect;
  const bool above = c[0].y - 16.0f >= hole.y + 2.0f;
  const ImVec2 label{std::max(c[0].x, hole.x) + (above ? 6.0f : 9.0f),
                     above ? c[0].y - 16.0f : std::max(c[0].y, hole.y) + 7.0f};
  dl->AddText(label, kBoxLine, "XFORM");
  const FloatButtons buttons = PlaceFloatButtons(box, hole);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  FloatButton(dl, buttons.commit, true, {mouse.x, mouse.y});
  FloatButton(dl, buttons.cancel, false, {mouse.x, mouse.y});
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
  } else if (s.noticeIcon == LayerNoticeIcon::kLineworkSelection) {
    // A dashed box with a line running through it, and the words beside it.
    dl->AddRect({p.x - 6, p.y - 6}, {p.x + 6, p.y + 6}, mark, 0.0f, 0, 1.0f);
    dl->AddLine({p.x - 10, p.y + 3}, {p.x + 10, p.y - 3}, mark, 2.0f);
    const ImVec2 size = ImGui::CalcTextSize(kLineworkSelectionNotice);
    const ImVec2 at{p.x + kNoticeRadius + 4.0f, p.y - size.y * 0.5f};
    dl->AddRectFilled({at.x - 4.0f, at.y - 2.0f}, {at.x + size.x + 4.0f, at.y + size.y + 2.0f},
                      IM_COL32(20, 20, 24, a), 4.0f);
    dl->AddText(at, mark, kLineworkSelectionNotice);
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
  DrawSelectionDrag(dl, app);
  DrawLinePreview(dl, app);
  DrawTransformBox(dl, app);
  DrawCameraKeyOverlay(dl, app);
  DrawNodeOverlay(dl, app);
  DrawLayerNotice(dl, app);
  dl->PopClipRect();
}

}  // namespace velmo
