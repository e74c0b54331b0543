/*
 * Lays text out glyph by glyph and merges the glyphs into one coverage bitmap. RenderTextWithFont
 * derives scale and line metrics from MeasureFont, then runs LayoutText twice: the first walk
 * finds the joint box, the second draws into a bitmap of that size. Both walks must get the same
 * arguments, since the second writes without bounds checks and relies on each glyph box lying
 * inside the union.
 */
#include "paint/text_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint/utf8_decode.h"

namespace velmo {
namespace {

constexpr std::uint32_t kNoCodepoint = 0xFFFFFFFFu;

// Whole pixels of a pen position; absurdly long texts stay in range and are refused by size.
std::int32_t PenPixel(double penX) { return std::int32_t(std::clamp(std::floor(penX), -1e9, 1e9)); }

void Empty(TextBitmap& out) {
  out.width = out.height = out.originX = out.originY = 0;
  out.coverage.clear();
}

}  // namespace

TextMetrics MeasureFont(const TextFont& font, float pixelSize) {
  // NaN is tested apart because clamp would pass it through.
  const float size = std::isnan(pixelSize) ? kMinTextPixels : std::clamp(pixelSize, kMinTextPixels, kMaxTextPixels);
  TextMetrics m;
  // With ascent 800, descent -200, line gap 100 and size 50, scale is 0.05, the baseline 40 and
  // the line height 55.
  m.scale = size / float(font.Ascent() - font.Descent());
  m.baseline = float(font.Ascent()) * m.scale;
  m.lineHeight = float(font.Ascent() - font.Descent() + font.LineGap()) * m.scale;
  return m;
}

void LayoutText(const TextFont& font, const char* text, float scale, float baseline, float lineHeight,
                const std::function<void(const PlacedGlyph&)>& place) {
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  const std::int32_t spaceGlyph = font.GlyphIndex(' ');
  double penX = 0.0;
  std::int32_t line = 0;
  std::uint32_t previous = kNoCodepoint;
  std::int32_t previousGlyph = 0;
  std::size_t pos = 0;
  while (pos < length) {
    const std::uint32_t cp = DecodeUtf8(text, length, pos);
    // Decoding moves pos forward, so the continue branches below cannot loop forever.
    if (cp == '\r') continue;
    if (cp == '\n') {
      penX = 0.0;
      ++line;
      // Forgetting the previous glyph keeps kerning from reaching across a line break; the tab
      // does the same, while a CR leaves the pair intact.
      previous = kNoCodepoint;
      continue;
    }
    const std::int32_t glyph = font.GlyphIndex(cp);
    if (previous != kNoCodepoint) penX += double(font.Kerning(previousGlyph, glyph)) * scale;
    if (cp == '\t') {
      penX += 4.0 * double(font.Advance(spaceGlyph)) * scale;
      previous = kNoCodepoint;
      continue;
    }
    PlacedGlyph g;
    g.codepoint = cp;
    g.glyph = glyph;
    // Floor, not truncation, keeps the fraction in 0..1 left of the origin too: a pen at -3.25
    // gives x -4 and shift 0.75.
    g.x = PenPixel(penX);
    g.shiftX = float(penX - std::floor(penX));
    g.baselineY = float(line) * lineHeight + baseline;
    place(g);
    penX += double(font.Advance(glyph)) * scale;
    previous = cp;
    previousGlyph = glyph;
  }
}

bool RenderTextWithFont(const TextFont& font, const char* text, float pixelSize, TextBitmap& out) {
  // Emptied first, so every false return leaves an empty bitmap.
  Empty(out);
  if (text == nullptr || text[0] == '\0' || !font.Loaded()) return false;
  const TextMetrics m = MeasureFont(font, pixelSize);

  // Measuring walk: the union of every glyph's inked box.
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  // Without this flag the zero-initialised box would pull the origin into the union even where
  // nothing inks there.
  bool any = false;
  LayoutText(font, text, m.scale, m.baseline, m.lineHeight, [&](const PlacedGlyph& g) {
    const GlyphBox box = font.Box(g.glyph, m.scale, g.shiftX);
    if (box.Empty()) return;
    const std::int64_t by = std::int64_t(std::floor(g.baselineY));
    // 64-bit sums leave room for pen positions near the 1e9 clamp.
    const std::int64_t gx0 = g.x + std::int64_t(box.x0), gx1 = g.x + std::int64_t(box.x1);
    const std::int64_t gy0 = by + box.y0, gy1 = by + box.y1;
    if (!any) {
      x0 = gx0, y0 = gy0, x1 = gx1, y1 = gy1;
      any = true;
      return;
    }
    x0 = std::min(x0, gx0);
    y0 = std::min(y0, gy0);
    x1 = std::max(x1, gx1);
    y1 = std::max(y1, gy1);
  });
  // Checked before allocating, which caps the bitmap at 16384 x 16384 bytes.
  if (!any || x1 - x0 > kMaxTextBox || y1 - y0 > kMaxTextBox) return false;

  out.width = std::int32_t(x1 - x0);
  out.height = std::int32_t(y1 - y0);
  out.originX = std::int32_t(x0);
  out.originY = std::int32_t(y0);
  out.coverage.assign(std::size_t(out.width) * std::size_t(out.height), 0);

  // Drawing walk: each glyph into a scratch of its own box, merged by maximum so that
  // overlapping glyphs never darken each other.
  std::vector<std::uint8_t> scratch;
  LayoutText(font, text, m.scale, m.baseline, m.lineHeight, [&](const PlacedGlyph& g) {
    const GlyphBox box = font.Box(g.glyph, m.scale, g.shiftX);
    if (box.Empty()) return;
    const std::int32_t gw = box.x1 - box.x0, gh = box.y1 - box.y0;
    scratch.assign(std::size_t(gw) * std::size_t(gh), 0);
    font.Rasterize(g.glyph, m.scale, g.shiftX, box, scratch.data());
    // Shifts from text origin to bitmap: x 10, box.x0 1 and originX -2 give column 13.
    const std::int32_t left = g.x + box.x0 - out.originX;
    const std::int32_t top = std::int32_t(std::floor(g.baselineY)) + box.y0 - out.originY;
    for (std::int32_t row = 0; row < gh; ++row) {
      std::uint8_t* dst = out.coverage.data() + std::size_t(top + row) * std::size_t(out.width) + std::size_t(left);
      const std::uint8_t* src = scratch.data() + std::size_t(row) * std::size_t(gw);
      for (std::int32_t col = 0; col < gw; ++col) dst[col] = std::max(dst[col], src[col]);
    }
  });
  return true;
}

}  // namespace velmo
