#pragma once
// The animation-paper dress drawn over the canvas, as plain geometry and text: the slate along
// the sheet's header (title, scene, cut, time, page), the ticks that mark the middle of each
// side of the paper frame, the peg holes along the top edge and the field guides. Everything
// here is in canvas pixels except where a name says screen; the drawing only maps and strokes.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/app_requests.h"

namespace velmo {

class Document;

inline constexpr std::size_t kSlateCellCount = 5;
// Title, scene, cut, time, page: the share of the slate's width each cell takes.
inline constexpr std::array<float, kSlateCellCount> kSlateCellShares{0.34f, 0.17f, 0.17f, 0.2f, 0.12f};
inline constexpr float kSlateTextInset = 0.012f;  // of the slate's width, from a cell's left edge
inline constexpr float kSlateMinScale = 0.62f;
inline constexpr float kSlateMaxTextSize = 30.0f;  // screen pixels
inline constexpr float kSlateMinTextSize = 7.0f;   // screen pixels; smaller is not drawn

using SlateTexts = std::array<std::string, kSlateCellCount>;

// "TITLE: ..", "SC: ..", "CUT: ..", "TIME: s+ff (length)", "PAGE: n/count" for the cut under the
// film frame `playhead`; "-" where there is no value (no cut there, a scene or name left empty).
SlateTexts ComposeSlateTexts(const Document& doc, std::int32_t playhead);

// The slate's cells, left to right, separated where one ends and the next begins.
std::array<FloatRect, kSlateCellCount> SlateCells(const FloatRect& slate);

// Width of `text` drawn at `size` screen pixels.
using MeasureText = std::function<float(std::string_view text, float size)>;

struct SlateTextFit {
  float scale = 1.0f;  // kSlateMinScale..1
  float size = 0.0f;   // screen pixels
  bool drawn = false;  // false below kSlateMinTextSize
};

// One size for all five cells, from the slate's size on screen: each text is measured at
// 0.4 x the slate's height and the tightest cell sets the scale.
SlateTextFit FitSlateText(const SlateTexts& texts, float slateScreenWidth, float slateScreenHeight,
                          const MeasureText& measure);

struct CanvasSegment {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

struct PegHole {
  float x = 0.0f, y = 0.0f;  // centre
  float radius = 0.0f;       // of the round hole, or of a slot's rounded ends
  float halfLength = 0.0f;   // a slot's end centres lie this far left and right of the centre
  bool slot = false;
};

struct FieldGuide {
  FloatRect rect;
  const char* label = "";
  bool labelAbove = false;  // the label sits over the top-left corner, outside the guide
};

struct PaperHudLayout {
  FloatRect frame;  // the paper frame: the sheet's frame for the chosen kind
  FloatRect slate;
  std::array<CanvasSegment, 4> ticks{};  // top, right, bottom, left
  std::array<PegHole, 3> pegs{};         // left slot, round centre hole, right slot
  std::vector<FieldGuide> guides;
  bool valid = false;  // false when the canvas is too small to hold a frame
};

// `sheetKind` is the sheet frame choice: 0 16:9, 1 3:2, 2 4:3, 3 full field.
PaperHudLayout ComputePaperHud(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t sheetKind);

// Ticks at the middle of each side of `frame`, pointing inwards, 0.045 x its smaller side long.
std::array<CanvasSegment, 4> FrameTicks(const FloatRect& frame);

// Top-left of a guide's label of height `size` (canvas pixels).
CanvasPoint GuideLabelCorner(const FieldGuide& guide, float size);

}  // namespace velmo
