#include "app/paper_hud_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/document.h"
#include "paint/paper_layout.h"

namespace velmo {
namespace {

constexpr const char* kMissing = "-";

// Whole: the slate scales its texts to fit and clips each to its cell, so a long title is never
// cut in the middle of a character.
std::string Cell(const char* caption, const std::string& value) { return std::string(caption) + ": " + value; }

const char* GuideLabel(std::int32_t kind, bool portrait) {
  switch (kind) {
    case 1: return portrait ? "FRAME 2:3" : "FRAME 3:2";
    case 2: return portrait ? "FRAME 3:4" : "FRAME 4:3";
    default: return portrait ? "FRAME 9:16" : "HD FRAME 16:9";
  }
}

FloatRect CameraOf(const PaperLayout& l) { return {l.cameraX, l.cameraY, l.cameraW, l.cameraH}; }

}  // namespace

SlateTexts ComposeSlateTexts(const Document& doc, std::int32_t playhead) {
  std::string scene = kMissing, cut = kMissing, time = kMissing, page = kMissing;
  std::int32_t local = 0;
  const std::int32_t cutIndex = doc.CutAtFrame(playhead, &local);
  if (const Cut* c = doc.CutAt(cutIndex)) {
    if (const Scene* s = doc.SceneAt(c->scene); s != nullptr && !s->name.empty()) scene = s->name;
    if (!c->name.empty()) cut = c->name;
    // A rate that rounds to nothing would divide by zero: such a film is timed at 24.
    std::int32_t rate = std::int32_t(std::lround(doc.fps));
    if (!(rate > 0)) rate = 24;
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%d+%02d (%d)", int(local / rate), int(local % rate), int(c->length));
    time = buf;
    std::snprintf(buf, sizeof(buf), "%d/%d", int(cutIndex + 1), int(doc.CutCount()));
    page = buf;
  }
  return {Cell("TITLE", doc.title.empty() ? std::string("Untitled") : doc.title), Cell("SC", scene), Cell("CUT", cut),
          Cell("TIME", time), Cell("PAGE", page)};
}

std::array<FloatRect, kSlateCellCount> SlateCells(const FloatRect& slate) {
  std::array<FloatRect, kSlateCellCount> cells{};
  float x = slate.x;
  for (std::size_t i = 0; i < kSlateCellCount; ++i) {
    const float w = kSlateCellShares[i] * slate.width;
    cells[i] = {x, slate.y, w, slate.height};
    x += w;
  }
  return cells;
}

SlateTextFit FitSlateText(const SlateTexts& texts, float slateScreenWidth, float slateScreenHeight,
                          const MeasureText& measure) {
  SlateTextFit fit;
  const float base = 0.4f * slateScreenHeight;
  if (!(base > 0.0f) || !(slateScreenWidth > 0.0f)) return fit;
  // Fitting only ever shrinks the text: a slate too small for the smallest drawn size is not
  // measured at all, since the font cannot be asked about a size that rounds to nothing.
  if (base < kSlateMinTextSize) {
    fit.size = base;
    return fit;
  }
  // The inset is kept on both sides, so a text never touches the line closing its cell.
  const float inset = kSlateTextInset * slateScreenWidth;
  float scale = 1.0f;
  for (std::size_t i = 0; i < kSlateCellCount; ++i) {
    const float measured = measure(texts[i], base);
    if (!(measured > 0.0f)) continue;
    const float room = kSlateCellShares[i] * slateScreenWidth - 2.0f * inset;
    scale = std::min(scale, room / measured);
  }
  fit.scale = std::clamp(scale, kSlateMinScale, 1.0f);
  fit.size = std::min(kSlateMaxTextSize, fit.scale * base);
  fit.drawn = fit.size >= kSlateMinTextSize;
  return fit;
}

std::array<CanvasSegment, 4> FrameTicks(const FloatRect& f) {
  const float len = 0.045f * std::min(f.width, f.height);
  const float cx = f.x + 0.5f * f.width, cy = f.y + 0.5f * f.height;
  const float right = f.x + f.width, bottom = f.y + f.height;
  return {CanvasSegment{cx, f.y, cx, f.y + len}, CanvasSegment{right, cy, right - len, cy},
          CanvasSegment{cx, bottom, cx, bottom - len}, CanvasSegment{f.x, cy, f.x + len, cy}};
}

CanvasPoint GuideLabelCorner(const FieldGuide& guide, float size) {
  const float gap = 0.25f * size;
  if (guide.labelAbove) return {guide.rect.x, guide.rect.y - size - gap};
  return {guide.rect.x + gap, guide.rect.y + gap};
}

PaperHudLayout ComputePaperHud(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t sheetKind) {
  PaperHudLayout hud;
  const std::int32_t kind = sheetKind >= 0 && sheetKind <= 3 ? sheetKind : 0;
  const PaperLayout sheet = ComputePaperLayout(canvasWidth, canvasHeight, kind);
  if (!(sheet.cameraW > 0.0f) || !(sheet.cameraH > 0.0f)) return hud;
  hud.valid = true;
  hud.frame = CameraOf(sheet);
  // The slate fills the header band under the header's bottom rule, as wide as the usable
  // area; the paper frame always starts below it (the layout leaves 0.03 of the short side).
  hud.slate = {sheet.leftMargin, sheet.headerBottom, sheet.usableWidth, sheet.headerBand};
  hud.ticks = FrameTicks(hud.frame);
  // Peg bar along the top edge, centred in the strip above the header line: a round hole on
  // the centre line and a slot a label width either side of it.
  const float pegY = 0.5f * sheet.headerLine;
  const float u = sheet.unit;
  hud.pegs = {PegHole{sheet.centreX - sheet.labelWidth, pegY, 0.4f * u, u, true},
              PegHole{sheet.centreX, pegY, 0.6f * u, 0.0f, false},
              PegHole{sheet.centreX + sheet.labelWidth, pegY, 0.4f * u, u, true}};
  // Two guides: the full field (the whole usable area), labelled above it so its label never
  // meets the frame's, and the frame of the chosen kind, labelled inside its top-left corner.
  // The full-field choice is that same rectangle, so it gets one guide.
  const PaperLayout full = ComputePaperLayout(canvasWidth, canvasHeight, 3);
  hud.guides.push_back({CameraOf(full), "FULL FIELD", true});
  if (kind != 3) hud.guides.push_back({hud.frame, GuideLabel(kind, canvasHeight > canvasWidth), false});
  return hud;
}

}  // namespace velmo
