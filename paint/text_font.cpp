/*
 * Validates a font's bytes, hands them to stb_truetype and answers glyph lookups, metrics, boxes
 * and coverage from them. LoadBytes gathers everything in locals and writes the members only after
 * the last check, so a refused font leaves the earlier state as it was. The parsed info points
 * into bytes_, so the two are replaced together. Until a load succeeds, lookups answer zero, boxes
 * are empty and Rasterize leaves its buffer untouched.
 */
#include "paint/text_font.h"

#include <stb_truetype.h>


namespace velmo {
namespace {

// Font tables are big-endian; the cast through int16_t restores the sign, so bytes FF 38 read as
// -200. The caller must have checked that both bytes exist.
std::int32_t ReadI16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::int16_t(std::uint16_t((b[at] << 8) | b[at + 1]));
}
std::int32_t ReadU16(const std::vector<std::uint8_t>& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }

std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Every table the directory lists lies inside the file (stb_truetype does not check).
bool TablesInside(const std::vector<std::uint8_t>& b, std::size_t fontStart) {
  if (fontStart + 12 > b.size()) return false;
  const std::size_t count = std::size_t(ReadU16(b, fontStart + 4));
  if (fontStart + 12 + count * 16 > b.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = fontStart + 12 + i * 16;
    // Held in 64 bits so the sum below cannot wrap: 0xFFFFFFF0 + 0x20 would come out as 0x10 in 32
    // bits and pass.
    const std::uint64_t offset = ReadU32(b, entry + 8), length = ReadU32(b, entry + 12);
    if (offset + length > b.size()) return false;
  }
  return true;
}

}  // namespace

struct TextFont::Parsed {
  stbtt_fontinfo info{};
};

TextFont::TextFont() : parsed_(std::make_unique<Parsed>()) {}
TextFont::~TextFont() = default;

bool TextFont::LoadBytes(std::vector<std::uint8_t> bytes) {
  // stb_truetype trusts the table directory, so check the tables we read ourselves fit.
  if (bytes.size() < 16) return false;
  const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  if (offset < 0 || !TablesInside(bytes, std::size_t(offset))) return false;
  stbtt_fontinfo info{};
  if (!stbtt_InitFont(&info, bytes.data(), offset)) return false;
  // 36 bytes reach the end of the last hhea field read here, the two bytes at offset 34.
  if (info.hhea <= 0 || info.hmtx <= 0 || std::size_t(info.hhea) + 36 > bytes.size()) return false;
  const std::size_t hhea = std::size_t(info.hhea);
  const std::int32_t ascent = ReadI16(bytes, hhea + 4), descent = ReadI16(bytes, hhea + 6);
  const std::int32_t longMetrics = ReadU16(bytes, hhea + 34);
  // MeasureFont divides by ascent - descent, and Advance falls back to slot longMetrics_ - 1, so
  // neither may be zero.
  if (ascent - descent <= 0 || longMetrics < 1) return false;
  if (std::size_t(info.hmtx) + std::size_t(longMetrics) * 4 > bytes.size()) return false;

  bytes_ = std::move(bytes);  // the vector's buffer, which info points into, moves with it
  parsed_->info = info;
  ascent_ = ascent;
  descent_ = descent;
  lineGap_ = ReadI16(bytes_, hhea + 8);
  hmtx_ = std::size_t(info.hmtx);
  longMetrics_ = longMetrics;
  loaded_ = true;
  return true;
}

std::int32_t TextFont::GlyphIndex(std::uint32_t codepoint) const {
  if (!loaded_ || codepoint > 0x10FFFF) return 0;
  return stbtt_FindGlyphIndex(&parsed_->info, int(codepoint));
}

std::int32_t TextFont::Advance(std::int32_t glyph) const {
  if (!loaded_ || glyph < 0) return 0;
  // With 3 long metrics, glyph 10 reads slot 2, at hmtx_ + 8.
  const std::int32_t slot = glyph < longMetrics_ ? glyph : longMetrics_ - 1;
  return ReadU16(bytes_, hmtx_ + std::size_t(slot) * 4);
}

std::int32_t TextFont::Kerning(std::int32_t leftGlyph, std::int32_t rightGlyph) const {
  if (!loaded_) return 0;
  return stbtt_GetGlyphKernAdvance(&parsed_->info, leftGlyph, rightGlyph);
}

GlyphBox TextFont::Box(std::int32_t glyph, float scale, float shiftX) const {
  GlyphBox box;
  if (!loaded_) return box;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&parsed_->info, glyph, scale, scale, shiftX, 0.0f, &x0, &y0, &x1, &y1);
  box.x0 = x0;
  box.y0 = y0;
  box.x1 = x1;
  box.y1 = y1;
  return box;
}

void TextFont::Rasterize(std::int32_t glyph, float scale, float shiftX, const GlyphBox& box, std::uint8_t* out) const {
  if (!loaded_ || box.Empty()) return;
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  // Scale and shift must equal those given to Box, or the outline no longer fits the box.
  stbtt_MakeGlyphBitmapSubpixel(&parsed_->info, out, w, h, w, scale, scale, shiftX, 0.0f, glyph);
}

}  // namespace velmo
