#pragma once
// The text tool's rasteriser: UTF-8 text at a pixel size becomes an 8-bit coverage bitmap that
// the caller previews and paints into a cel with the ink colour.

#include <cstdint>
#include <functional>
#include <vector>

#include "paint/text_font.h"

namespace velmo {

// Pixel sizes outside this range are clamped; a box side past kMaxTextBox is refused.
inline constexpr float kMinTextPixels = 4.0f;
inline constexpr float kMaxTextPixels = 1024.0f;
inline constexpr std::int32_t kMaxTextBox = 16384;

struct TextBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Top-left pixel relative to the text origin: the left end of the first line's top, with
  // the first baseline at ascent x scale below it.
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::vector<std::uint8_t> coverage;  // width x height, row-major
};

// One glyph as the layout places it.
struct PlacedGlyph {
  std::uint32_t codepoint = 0;
  std::int32_t glyph = 0;
  std::int32_t x = 0;       // floor of the pen position
  float shiftX = 0.0f;      // the pen position's fraction, rasterised as a subpixel shift
  float baselineY = 0.0f;   // line x line height + baseline
};

// Font metrics at a pixel size (clamped to kMinTextPixels..kMaxTextPixels).
struct TextMetrics {
  float scale = 0.0f;
  float baseline = 0.0f;
  float lineHeight = 0.0f;
};
TextMetrics MeasureFont(const TextFont& font, float pixelSize);

// Walks the text: CR skipped, LF starts a line, TAB moves four space advances; every other
// code point (kerned against the one before) is handed to `place`.
void LayoutText(const TextFont& font, const char* text, float scale, float baseline, float lineHeight,
                const std::function<void(const PlacedGlyph&)>& place);

// False with an empty bitmap for a null or empty text, when nothing inks or the box passes
// kMaxTextBox on a side.
bool RenderTextWithFont(const TextFont& font, const char* text, float pixelSize, TextBitmap& out);

}  // namespace velmo
