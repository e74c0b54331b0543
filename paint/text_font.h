#pragma once
// The font of the text tool: TrueType bytes parsed by stb_truetype, with the few metrics the
// layout needs read from the font's own tables. Finding and reading the file is
// assets/text_font_files.h's work.

#include <cstdint>
#include <memory>
#include <vector>

namespace velmo {

struct GlyphBox {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive; relative to the pen and baseline
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

class TextFont {
 public:
  TextFont();
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  // False (font left unloaded) unless the first font in `bytes` parses with sane metrics and
  // every table it lists lies inside the bytes. The font keeps the bytes.
  bool LoadBytes(std::vector<std::uint8_t> bytes);
  bool Loaded() const { return loaded_; }

  // hhea metrics in font units.
  std::int32_t Ascent() const { return ascent_; }
  std::int32_t Descent() const { return descent_; }
  std::int32_t LineGap() const { return lineGap_; }
  std::int32_t GlyphIndex(std::uint32_t codepoint) const;
  // Advance width in font units from hmtx (glyphs past the table share its last advance).
  std::int32_t Advance(std::int32_t glyph) const;
  // Pair kerning in font units.
  std::int32_t Kerning(std::int32_t leftGlyph, std::int32_t rightGlyph) const;
  GlyphBox Box(std::int32_t glyph, float scale, float shiftX) const;
  // Rasterises the glyph into a buffer of its Box's size (stride = box width).
  void Rasterize(std::int32_t glyph, float scale, float shiftX, const GlyphBox& box, std::uint8_t* out) const;

 private:
  struct Parsed;
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<Parsed> parsed_;
  bool loaded_ = false;
  std::int32_t ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::size_t hmtx_ = 0;
  std::int32_t longMetrics_ = 0;
};

}  // namespace velmo
