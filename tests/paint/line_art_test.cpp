/*
 * Builds a synthetic scan and turns it into ink on a clear ground. AutoLineThreshold comes first
 * and finds the paper colour, which goes into the parameters that ExtractLineArt uses to tell
 * paper from ink. The result is premultiplied, and a selection can scale it further.
 */
#include "paint/line_art.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// A cream sheet with a black stroke, a soft pencil line and a blue line, like a phone photo.
Image ScannedSheet() {
  Image img(60, 40);
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = 0; x < 60; ++x) {
      // Adds 0 to 4 per pixel, so the paper is slightly uneven and its colour has to be estimated
      // rather than read off one pixel.
      const std::uint8_t wobble = std::uint8_t((x * 7 + y * 13) % 5);
      img.SetPixel(x, y, PackRgba(238 + wobble, 232 + wobble, 214 + wobble, 255));
    }
  for (std::int32_t x = 5; x < 55; ++x) {
    img.SetPixel(x, 10, PackRgba(12, 12, 12, 255));
    img.SetPixel(x, 20, PackRgba(150, 146, 134, 255));
    img.SetPixel(x, 30, PackRgba(40, 60, 200, 255));
  }
  return img;
}

TEST(LineArt, AutoFindsTheSheetColourAndDeclinesDarkPhotos) {
  std::uint32_t paper = 0;
  ASSERT_TRUE(AutoLineThreshold(ScannedSheet(), paper));
  const std::int32_t r = paper & 0xFF, g = (paper >> 8) & 0xFF, b = (paper >> 16) & 0xFF;
  EXPECT_EQ(paper >> 24, 255u);
  EXPECT_GT(r, b);  // keeps the cream hue
  // By the usual luma weights the sheet runs from about 232 to 236, so these limits leave the
  // estimate a little room on both sides.
  EXPECT_GE(Luma(r, g, b), 225);
  EXPECT_LE(Luma(r, g, b), 240);

  Image dark(10, 10);
  dark.Fill(PackRgba(60, 60, 60, 255));
  EXPECT_FALSE(AutoLineThreshold(dark, paper));
  EXPECT_FALSE(AutoLineThreshold(Image(), paper));
}

TEST(LineArt, PaperGoesClearAndInkStaysOverPaper) {
  const Image scan = ScannedSheet();
  LineArtParams params;
  ASSERT_TRUE(AutoLineThreshold(scan, params.paper));
  Image ink;
  ASSERT_EQ(ExtractLineArt(scan, params, ink), kOk);
  EXPECT_EQ(ink.GetPixel(2, 2) >> 24, 0u);
  EXPECT_EQ(ink.GetPixel(30, 10), PackRgba(12, 12, 12, 255));  // black line: opaque, unchanged
  const std::uint32_t pencil = ink.GetPixel(30, 20);
  // Grey pencil must come out partly transparent. The limits are loose because the exact alpha
  // depends on the paper colour that was found.
  EXPECT_GT(pencil >> 24, 80u);
  EXPECT_LT(pencil >> 24, 200u);
  const std::uint32_t blue = ink.GetPixel(30, 30);
  EXPECT_GT((blue >> 16) & 0xFF, (blue & 0xFF) + 60);
  for (std::size_t i = 0; i < ink.pixels.size(); i += 4)
    for (int c = 0; c < 3; ++c) ASSERT_LE(ink.pixels[i + c], ink.pixels[i + 3]);
}

TEST(LineArt, RefusesEmptySourcesAndPaperNoBrighterThanTheInk) {
  Image out(3, 3);
  LineArtParams params;
  EXPECT_EQ(ExtractLineArt(Image(), params, out), kStatusInvalid);
  params.paper = PackRgba(64, 64, 64, 255);
  // Grey 64 has luma 64, equal to the threshold, which leaves no range between ink and paper to
  // spread alpha over.
  params.threshold = 64;
  EXPECT_EQ(ExtractLineArt(ScannedSheet(), params, out), kStatusInvalid);
  EXPECT_EQ(out.width, 3);  // untouched on refusal
}

TEST(LineArt, TracingIntoItsOwnSourceReadsBeforeWriting) {
  Image img = ScannedSheet();
  LineArtParams params;
  ASSERT_TRUE(AutoLineThreshold(img, params.paper));
  Image separate;
  // Must run before the in-place call, which overwrites the source.
  ASSERT_EQ(ExtractLineArt(img, params, separate), kOk);
  ASSERT_EQ(ExtractLineArt(img, params, img), kOk);
  EXPECT_EQ(img.pixels, separate.pixels);
}

TEST(LineArt, SelectionScalesTheInk) {
  const Image scan = ScannedSheet();
  LineArtParams params;
  ASSERT_TRUE(AutoLineThreshold(scan, params.paper));
  SelectionMask sel;
  sel.Resize(60, 40);
  std::vector<std::uint8_t> bytes(60 * 40, 0);
  for (std::int32_t x = 0; x < 30; ++x) bytes[10 * 60 + x] = 255;
  for (std::int32_t x = 30; x < 60; ++x) bytes[10 * 60 + x] = 51;
  sel.Combine(bytes.data(), 60, 40, kCombineReplace);
  Image ink;
  ASSERT_EQ(ExtractLineArt(scan, params, ink, &sel), kOk);
  EXPECT_EQ(ink.GetPixel(10, 10), PackRgba(12, 12, 12, 255));
  // 51 is a fifth of 255, so 12 becomes 2.4, stored as 2, and the opaque alpha becomes 51.
  EXPECT_EQ(ink.GetPixel(40, 10), PackRgba(2, 2, 2, 51));
  // The blue line does cross this pixel, so the zero comes from the selection and not from bare
  // paper.
  EXPECT_EQ(ink.GetPixel(40, 30), 0u);  // unselected
}

}  // namespace
}  // namespace velmo
