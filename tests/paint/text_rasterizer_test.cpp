/*
 * Checks UTF-8 decoding, text layout, rendering to a coverage bitmap and the loading of font
 * bytes. Layout tests collect the placed glyphs through Layout, while bitmap tests call
 * RenderTextWithFont and look at its result, size and coverage. Expected positions are worked out
 * from the loaded font's own metrics, so they hold for whichever font the machine has. Tests that
 * need a font are skipped without one.
 */
#include "paint/text_rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "paint/utf8_decode.h"
#include "tests/paint/test_font.h"

namespace velmo {
namespace {

TEST(Utf8, DecodesValidSequencesAndReplacesEveryInvalidByte) {
  // Some literals are split before "A" because a hex escape would otherwise take the A as one more
  // hex digit. A sequence cut short gives one replacement for all its bytes (E2 82 then A gives
  // FFFD, A), while F8 and FF give one each.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"ascii", "Ab", {'A', 'b'}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
      {"stray continuation", "\x80" "A", {0xFFFD, 'A'}},
      {"bytes F8 to FF", "\xF8\xFF" "A", {0xFFFD, 0xFFFD, 'A'}},
      {"cut short by ASCII", "\xE2\x82" "A", {0xFFFD, 'A'}},
      {"cut short by a new lead", "\xC3\xE2\x82\xAC", {0xFFFD, 0x20AC}},
      {"cut short by the end", "A\xF0\x9F", {'A', 0xFFFD}},
      {"overlong slash", "\xC0\xAF" "A", {0xFFFD, 'A'}},
      {"overlong three bytes", "\xE0\x80\x80", {0xFFFD}},
      {"surrogate", "\xED\xA0\x80" "A", {0xFFFD, 'A'}},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF7\xBF\xBF\xBF", {0xFFFD, 0xFFFD}},
      {"largest and smallest", "\xF4\x8F\xBF\xBF\xC2\x80", {0x10FFFF, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> got;
    std::size_t pos = 0;
    while (pos < c.bytes.size()) got.push_back(DecodeUtf8(c.bytes.data(), c.bytes.size(), pos));
    EXPECT_EQ(got, c.expected);
  }
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Glyphs are kept in the order the callback delivers them, placed with the scale, baseline and
// line height that MeasureFont gives for this size.
std::vector<PlacedGlyph> Layout(const TextFont& font, const char* text, float size) {
  const TextMetrics m = MeasureFont(font, size);
  std::vector<PlacedGlyph> placed;
  LayoutText(font, text, m.scale, m.baseline, m.lineHeight, [&](const PlacedGlyph& g) { placed.push_back(g); });
  return placed;
}

TEST(TextRasterizer, TabMovesFourSpaceAdvancesWithoutKerning) {
  REQUIRE_FONT();
  const TextMetrics m = MeasureFont(*font, 40.0f);
  const std::vector<PlacedGlyph> g = Layout(*font, "A\tB", 40.0f);
  // The tab moves the pen but places no glyph, so only A and B arrive.
  ASSERT_EQ(g.size(), 2u);
  // Advances are in font units until the scale is applied. The sum has no kerning term, so a
  // kerning pair applied on either side of the tab would show as a difference.
  const double expected = (font->Advance(font->GlyphIndex('A')) + 4.0 * font->Advance(font->GlyphIndex(' '))) *
                          double(m.scale);
  // The pen position is split between x and shiftX, so only their sum can be compared with the
  // exact advance.
  EXPECT_NEAR(g[1].x + g[1].shiftX, expected, 1e-3);
}

TEST(TextRasterizer, StrayByteDrawsTheReplacementAndKeepsGoing) {
  REQUIRE_FONT();
  const std::vector<PlacedGlyph> g = Layout(*font, "\x80" "A", 20.0f);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].codepoint, kReplacementChar);
  EXPECT_EQ(g[1].codepoint, std::uint32_t('A'));
  EXPECT_GT(g[1].x, 0);
}

TEST(TextRasterizer, LinesAreOneLineHeightApart) {
  REQUIRE_FONT();
  const TextMetrics m = MeasureFont(*font, 30.0f);
  const std::vector<PlacedGlyph> g = Layout(*font, "gy\r\n.\nT", 30.0f);
  // The glyphs are g, y, the full stop and T: neither the carriage return nor the line feeds place
  // one. Indices 0, 2 and 3 are therefore on lines one, two and three.
  ASSERT_EQ(g.size(), 4u);
  EXPECT_FLOAT_EQ(g[0].baselineY, m.baseline);
  EXPECT_FLOAT_EQ(g[2].baselineY - g[0].baselineY, m.lineHeight);
  EXPECT_FLOAT_EQ(g[3].baselineY - g[2].baselineY, m.lineHeight);
  EXPECT_EQ(g[2].x, 0);
}

TEST(TextRasterizer, PixelSizesAreClamped) {
  REQUIRE_FONT();
  TextBitmap small, four, huge, max;
  // Size 2 has to give the same bitmap as 4, and 5000 the same box as 1024.
  ASSERT_TRUE(RenderTextWithFont(*font, "Hg", 2.0f, small));
  ASSERT_TRUE(RenderTextWithFont(*font, "Hg", 4.0f, four));
  EXPECT_EQ(small.coverage, four.coverage);
  EXPECT_EQ(small.width, four.width);
  ASSERT_TRUE(RenderTextWithFont(*font, "H", 5000.0f, huge));
  ASSERT_TRUE(RenderTextWithFont(*font, "H", 1024.0f, max));
  EXPECT_EQ(huge.width, max.width);
  EXPECT_EQ(huge.height, max.height);
  EXPECT_EQ(huge.originY, max.originY);
}

TEST(TextRasterizer, BitmapCoversTheInkAtItsOrigin) {
  REQUIRE_FONT();
  TextBitmap bmp;
  ASSERT_TRUE(RenderTextWithFont(*font, "Hi", 32.0f, bmp));
  ASSERT_EQ(bmp.coverage.size(), std::size_t(bmp.width) * bmp.height);
  const TextMetrics m = MeasureFont(*font, 32.0f);
  EXPECT_LT(bmp.originY, std::int32_t(m.baseline));       // the box starts above the baseline
  // The cast drops the baseline's fraction, hence the two rows of slack.
  EXPECT_LE(bmp.originY + bmp.height, std::int32_t(m.baseline) + 2);  // and H sits on it
  std::int32_t maxCov = 0;
  for (std::uint8_t b : bmp.coverage) maxCov = std::max<std::int32_t>(maxCov, b);
  EXPECT_EQ(maxCov, 255);
}

TEST(TextRasterizer, NothingToInkIsAFailureWithAnEmptyBitmap) {
  REQUIRE_FONT();
  TextBitmap bmp;
  // Fills the bitmap first, so the checks below show that a failed render clears what an earlier
  // one left.
  ASSERT_TRUE(RenderTextWithFont(*font, "x", 20.0f, bmp));
  EXPECT_FALSE(RenderTextWithFont(*font, " \t\n \r\n", 20.0f, bmp));
  EXPECT_EQ(bmp.width, 0);
  EXPECT_TRUE(bmp.coverage.empty());
  EXPECT_FALSE(RenderTextWithFont(*font, "", 20.0f, bmp));
  EXPECT_FALSE(RenderTextWithFont(*font, nullptr, 20.0f, bmp));
}

TEST(TextRasterizer, RefusesABoxPastTheSideLimit) {
  REQUIRE_FONT();
  TextBitmap bmp;
  const std::string wide(40, 'W');  // about 40 x 1000 pixels at the largest size
  EXPECT_FALSE(RenderTextWithFont(*font, wide.c_str(), 1024.0f, bmp));
  EXPECT_TRUE(bmp.coverage.empty());
  std::string tall;
  // Twenty lines, each roughly a thousand pixels high but one letter wide, so here the height
  // alone breaks the limit.
  for (int i = 0; i < 20; ++i) tall += "I\n";
  EXPECT_FALSE(RenderTextWithFont(*font, tall.c_str(), 1024.0f, bmp));
}

TEST(TextFont, RefusesTruncatedAndCorruptBytes) {
  const std::vector<std::uint8_t> bytes = FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (bytes.empty()) GTEST_SKIP() << "no test font installed";
  auto tryLoad = [](std::vector<std::uint8_t> content) {
    TextFont font;
    return font.LoadBytes(std::move(content));
  };
  EXPECT_TRUE(tryLoad(bytes));
  // The lengths cut the file at different depths: nothing at all, inside the 12-byte header,
  // inside the first table record, further along the table directory, and halfway through the
  // file, where the directory is whole but later table data is gone.
  for (std::size_t keep : {std::size_t(0), std::size_t(5), std::size_t(15), std::size_t(100), bytes.size() / 2})
    EXPECT_FALSE(tryLoad(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep)))) << keep;
  std::vector<std::uint8_t> badDirectory = bytes;
  // The header takes 12 bytes, and a record's tag and checksum 8 more, so byte 20 is the high byte
  // of a big-endian offset, which becomes at least 0x7F000000.
  badDirectory[12 + 8] = 0x7F;  // the first table's offset far past the end
  EXPECT_FALSE(tryLoad(badDirectory));
}

TEST(TextRasterizer, AnUnloadedFontRendersNothing) {
  TextBitmap bmp;
  // A width left over from before, so that 0 afterwards proves the refusal reset the bitmap.
  bmp.width = 3;
  TextFont unloaded;
  EXPECT_FALSE(RenderTextWithFont(unloaded, "A", 20.0f, bmp));
  EXPECT_EQ(bmp.width, 0);
}

}  // namespace
}  // namespace velmo
