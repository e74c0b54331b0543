/*
 * Draws the paper furniture over the canvas from a layout computed afresh on each call out of the
 * document's size and the chosen frame kind. DrawPaperHud walks that layout and hands each part to
 * a helper, which maps canvas points through the view. Shapes therefore turn and mirror with the
 * paper, while text stays upright and is only placed by mapped points. Line widths are in screen
 * pixels and do not follow the zoom.
 */
#include "app/gui/paper_hud.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/gui/canvas_screen.h"

namespace velmo {
namespace {

constexpr ImU32 kHudInk = IM_COL32(83, 83, 77, 205);
constexpr ImU32 kPegHole = IM_COL32(43, 44, 39, 255);
constexpr int kSlotSegments = 14;  // per half circle
// A slate 40 pixels high on screen gives labels of 12 pixels; from 60 pixels up the maximum of 18
// holds.
constexpr float kGuideLabelShare = 0.3f;  // guide labels: of the slate's height on screen
constexpr float kGuideLabelMax = 18.0f;    // screen pixels

// Screen bounds of a canvas rectangle: the box a text in it is placed and clipped by.
ImVec4 ScreenBounds(const CanvasView& view, const FloatRect& r) {
  const std::array<ImVec2, 4> c = CanvasRectCorners(view, r);
  // Grown over all four corners, since in a turned or mirrored view the first one need not be the
  // screen's top-left.
  ImVec4 b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const ImVec2& p : c) {
    b.x = std::min(b.x, p.x);
    b.y = std::min(b.y, p.y);
    b.z = std::max(b.z, p.x);
    b.w = std::max(b.w, p.y);
  }
  return b;
}

void DrawLine(ImDrawList* dl, const CanvasView& view, const CanvasSegment& s, float thickness) {
  dl->AddLine(CanvasToScreenPoint(view, s.x0, s.y0), CanvasToScreenPoint(view, s.x1, s.y1), kHudInk, thickness);
}

void DrawSlate(ImDrawList* dl, const AppState& app, const FloatRect& slate) {
  const CanvasView& view = app.View();
  DrawCanvasQuadOutline(dl, view, slate, kHudInk, 1.0f);
  const std::array<FloatRect, kSlateCellCount> cells = SlateCells(slate);
  // Dividers are the left edges of the cells after the first, so this starts at 1.
  for (std::size_t i = 1; i < kSlateCellCount; ++i)
    DrawLine(dl, view, {cells[i].x, slate.y, cells[i].x, slate.y + slate.height}, 1.0f);

  ImFont* font = ImGui::GetFont();
  const SlateTexts texts = ComposeSlateTexts(app.editor.document, app.editor.playhead);
  // Fitted in screen pixels: a slate 1000 units wide at zoom 0.5 has 500 pixels for its texts.
  const SlateTextFit fit =
      FitSlateText(texts, slate.width * view.zoom, slate.height * view.zoom,
                   [font](std::string_view t, float size) {
                     return font->CalcTextSizeA(size, 1e9f, 0.0f, t.data(), t.data() + t.size()).x;
                   });
  if (!fit.drawn) return;
  const float inset = kSlateTextInset * slate.width * view.zoom;
  for (std::size_t i = 0; i < kSlateCellCount; ++i) {
    const ImVec4 box = ScreenBounds(view, cells[i]);
    const std::string& t = texts[i];
    const float h = font->CalcTextSizeA(fit.size, 1e9f, 0.0f, t.data(), t.data() + t.size()).y;
    // In the box, y is the top and w the bottom: from 100 to 140, a text 16 high starts at 112.
    const ImVec2 at{box.x + inset, 0.5f * (box.y + box.w - h)};
    dl->AddText(font, fit.size, at, kHudInk, t.data(), t.data() + t.size(), 0.0f, &box);
  }
}

void DrawGuide(ImDrawList* dl, const CanvasView& view, const FieldGuide& g, float labelSize) {
  DrawCanvasQuadOutline(dl, view, g.rect, kHudInk, 1.0f);
  // Too small to read, the label is left out, but the outline above is already drawn.
  if (labelSize < kSlateMinTextSize) return;
  ImFont* font = ImGui::GetFont();
  // The corner is worked out in canvas units, so the size on screen is divided by the zoom: 12
  // pixels at zoom 2 are 6 units.
  const CanvasPoint corner = GuideLabelCorner(g, labelSize / view.zoom);
  ImVec2 at = CanvasToScreenPoint(view, corner.x, corner.y);
  // Mirrored, the guide's left edge is on the screen's right: the label reads leftwards from it.
  if (view.flip) at.x -= font->CalcTextSizeA(labelSize, 1e9f, 0.0f, g.label).x;
  dl->AddText(font, labelSize, at, kHudInk, g.label);
}

}  // namespace

void DrawCanvasQuadOutline(ImDrawList* dl, const CanvasView& view, const FloatRect& r, ImU32 colour,
                           float thickness) {
  const std::array<ImVec2, 4> c = CanvasRectCorners(view, r);
  dl->AddPolyline(c.data(), 4, colour, ImDrawFlags_Closed, thickness);
}

void DrawPegHole(ImDrawList* dl, const CanvasView& view, const PegHole& hole) {
  const float r = hole.radius * view.zoom;
  // Written as a negation so that a NaN radius is turned away too.
  if (!(r > 0.0f)) return;
  if (!hole.slot) {
    dl->AddCircleFilled(CanvasToScreenPoint(view, hole.x, hole.y), r, kPegHole);
    return;
  }
  const ImVec2 a = CanvasToScreenPoint(view, hole.x - hole.halfLength, hole.y);
  const ImVec2 b = CanvasToScreenPoint(view, hole.x + hole.halfLength, hole.y);
  // Angles on screen (y down), so the outline runs clockwise however the view is turned or
  // mirrored, as the anti-aliased fill wants.
  const float dir = std::atan2(b.y - a.y, b.x - a.x);
  const float quarter = 0.5f * 3.14159265f;
  // With dir 0, this arc runs from 90 to 270 degrees round the left end and the next from -90 to
  // 90 round the right; the fill joins their ends into the straight sides.
  dl->PathArcTo(a, r, dir + quarter, dir + 3.0f * quarter, kSlotSegments);
  dl->PathArcTo(b, r, dir - quarter, dir + quarter, kSlotSegments);
  dl->PathFillConvex(kPegHole);
}

void DrawPaperHud(ImDrawList* dl, const AppState& app) {
  if (!app.requests.view.sheetOverlayShown) return;
  const Document& doc = app.editor.document;
  const PaperHudLayout hud = ComputePaperHud(doc.width, doc.height, app.requests.view.sheetFrameKind);
  if (!hud.valid) return;
  const CanvasView& view = app.View();
  for (const PegHole& p : hud.pegs) DrawPegHole(dl, view, p);
  const float labelSize = std::min(kGuideLabelMax, kGuideLabelShare * hud.slate.height * view.zoom);
  for (const FieldGuide& g : hud.guides) DrawGuide(dl, view, g, labelSize);
  for (const CanvasSegment& s : hud.ticks) DrawLine(dl, view, s, 2.0f);
  // Drawn last, so the slate lies over any guide or tick it meets.
  DrawSlate(dl, app, hud.slate);
}

}  // namespace velmo
