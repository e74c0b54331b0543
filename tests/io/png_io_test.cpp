/*
 * Tests for turning images into PNG bytes or files and back. Images are built in code, mostly by
 * AlphaGradient, then encoded, decoded and compared pixel by pixel with the source. The filter
 * choice is set through SetSmallerPngFiles rather than passed to EncodePng, so it carries over
 * from one call to the next, and tests that compare sizes set it before they encode. The refusal
 * tests feed empty images, cut files and false headers, and check the status and often the output
 * image too.
 */
#include "io/png_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace velmo {
namespace {

namespace fs = std::filesystem;

// The steady clock's tick count goes into the name, so a second call with the same name does not
// meet the files of an earlier one. The caller removes the folder with remove_all.
fs::path PngScratchFolder(const char* name) {
  const fs::path dir = fs::temp_directory_path() /
                       (std::string("velmo_png_") + name + "_" +
                        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  return dir;
}

// The expected values follow (c * 255 + a / 2) / a in whole numbers, capped at 255. Colour 1 at
// alpha 3 gives 256 / 3 = 85, and 200 at alpha 100 gives 51050 / 100 = 510, cut to 255. Alpha 0
// would mean dividing by zero, hence the plain copy.
TEST(ToStraightRgba, UnpremultipliesWithRoundingAndClampsInvalidBytes) {
  struct Case {
    std::uint32_t premultiplied, straight;
  } cases[] = {
      {PackRgba(0, 0, 0, 0), PackRgba(0, 0, 0, 0)},
      {PackRgba(12, 34, 56, 255), PackRgba(12, 34, 56, 255)},
      {PackRgba(64, 0, 128, 128), PackRgba(128, 0, 255, 128)},  // (64*255+64)/128 = 128
      {PackRgba(1, 2, 3, 3), PackRgba(85, 170, 255, 3)},
      {PackRgba(200, 9, 0, 100), PackRgba(255, 23, 0, 100)},     // colour above alpha: clamped
      {PackRgba(255, 255, 255, 1), PackRgba(255, 255, 255, 1)},
      {PackRgba(7, 7, 7, 0), PackRgba(7, 7, 7, 0)},              // alpha 0 copies as it is
  };
  for (const Case& c : cases) {
    Image img(1, 1);
    img.SetPixel(0, 0, c.premultiplied);
    std::vector<std::uint8_t> out;
    ToStraightRgba(img, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(PackRgba(out[0], out[1], out[2], out[3]), c.straight) << std::hex << c.premultiplied;
  }
}

// No colour exceeds its alpha here: red is a or 0 and green is a / 2. The round trip depends on
// that, because unpremultiplying clamps larger colours and loses them.
Image AlphaGradient(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Alpha wraps above 255: at (36, 22) it is 252 + 66 = 318, which becomes 62.
      const std::uint8_t a = std::uint8_t((x * 7 + y * 3) & 0xFF);
      img.SetPixel(x, y, PackRgba(std::uint8_t(a * (x & 1)), std::uint8_t(a / 2), 0, a));
    }
  return img;
}

// Small alphas are the hard case. Green 3 at alpha 7 is stored as (3 * 255 + 3) / 7 = 109, and 109
// * 7 / 255 = 2.99 rounds back to 3.
TEST(PngIo, RoundTripKeepsPremultipliedPixelsWithBothFilterChoices) {
  const Image src = AlphaGradient(37, 23);
  for (bool smaller : {false, true}) {
    SetSmallerPngFiles(smaller);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(EncodePng(src, png), kOk);
    Image back;
    ASSERT_EQ(DecodePng(png.data(), png.size(), back), kOk);
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 23);
    // Premultiplied -> straight -> premultiplied is exact for valid premultiplied input.
    EXPECT_EQ(back.pixels, src.pixels) << "smaller " << smaller;
  }
  // The setting outlives this test, so it is left at a known value.
  SetSmallerPngFiles(true);
}

TEST(PngIo, SmallerFilesPicksTheShorterEncodingAndIsStable) {
  const Image flat = [] {
    Image img(64, 64);
    img.Fill(0xFF336699u);
    return img;
  }();
  SetSmallerPngFiles(false);
  std::vector<std::uint8_t> automatic;
  ASSERT_EQ(EncodePng(flat, automatic), kOk);
  SetSmallerPngFiles(true);
  std::vector<std::uint8_t> smaller;
  ASSERT_EQ(EncodePng(flat, smaller), kOk);
  // Equal sizes are allowed, since the automatic choice may already be the shorter one.
  EXPECT_LE(smaller.size(), automatic.size());
  // Encodes on many threads at once give byte-identical files: no filter setting leaks.
  std::vector<std::vector<std::uint8_t>> results(8);
  std::vector<std::thread> threads;
  // Each thread takes its own i by value and writes only results[i]. The vector has its eight
  // elements before the first thread starts, so it does not reallocate under them.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      SetSmallerPngFiles(true);
      EXPECT_EQ(EncodePng(i % 2 ? flat : AlphaGradient(64, 64), results[std::size_t(i)]), kOk);
    });
  // The results may be read only once the threads writing them have been joined.
  for (auto& t : threads) t.join();
  std::vector<std::uint8_t> gradient;
  ASSERT_EQ(EncodePng(AlphaGradient(64, 64), gradient), kOk);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(results[std::size_t(i)], i % 2 ? smaller : gradient);
}

TEST(PngIo, LargeImagesEncodeBothWaysAtOnceWithTheSameResult) {
  const Image big = AlphaGradient(700, 400);  // above the size at which the two encodes overlap
  SetSmallerPngFiles(false);
  std::vector<std::uint8_t> automatic;
  ASSERT_EQ(EncodePng(big, automatic), kOk);
  SetSmallerPngFiles(true);
  std::vector<std::uint8_t> first, second;
  ASSERT_EQ(EncodePng(big, first), kOk);
  ASSERT_EQ(EncodePng(big, second), kOk);
  EXPECT_EQ(first, second);
  EXPECT_LE(first.size(), automatic.size());
  // The project writer's one-core encode (its threads already fill the machine) gives the same file.
  std::vector<std::uint8_t> oneCore;
  ASSERT_EQ(EncodePng(big, oneCore, PngEncodeCores::kOne), kOk);
  EXPECT_EQ(oneCore, first);
  Image back;
  ASSERT_EQ(DecodePng(first.data(), first.size(), back), kOk);
  EXPECT_EQ(back.pixels, big.pixels);
}

TEST(PngIo, RefusesEmptyImagesAndBadBytes) {
  std::vector<std::uint8_t> out{1, 2, 3};
  EXPECT_EQ(EncodePng(Image{}, out), kStatusInvalid);
  EXPECT_EQ(EncodePng(Image(0, 5), out), kStatusInvalid);
  const fs::path dir = PngScratchFolder("bad");
  EXPECT_EQ(SavePng((dir / "x.png").string(), Image(5, 0)), kStatusInvalid);
  // A refused save must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(dir / "x.png"));

  Image img(2, 2);
  img.Fill(0x80808080u);
  const Image before = img;
  // Null data with a size, and real data with size 0, count as invalid arguments; bytes that are
  // present but form no PNG count as a bad format.
  EXPECT_EQ(DecodePng(nullptr, 10, img), kStatusInvalid);
  const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(DecodePng(junk, 0, img), kStatusInvalid);
  EXPECT_EQ(DecodePng(junk, sizeof junk, img), kStatusBadFormat);
  EXPECT_EQ(img.pixels, before.pixels);  // untouched on failure

  std::vector<std::uint8_t> png;
  ASSERT_EQ(EncodePng(AlphaGradient(16, 16), png), kOk);
  // The cuts fall after the 8-byte signature, after the IHDR chunk (8 + 25 = 33), halfway, and one
  // byte before the 12-byte IEND chunk, which also clips the CRC in front of it.
  for (std::size_t cut : {std::size_t(8), std::size_t(33), png.size() / 2, png.size() - 13})
    EXPECT_NE(DecodePng(png.data(), cut, img), kOk) << cut;

  EXPECT_EQ(LoadPng((dir / "missing.png").string(), img), kStatusNotFound);
  // SavePng does not make the missing parent folder.
  EXPECT_EQ(SavePng((dir / "no" / "dir.png").string(), before), kStatusBadFormat);
  fs::remove_all(dir);
}

TEST(PngIo, RefusesAHeaderThatPromisesTooManyPixels) {
  std::vector<std::uint8_t> png;
  ASSERT_EQ(EncodePng(AlphaGradient(4, 4), png), kOk);
  // IHDR width and height live at bytes 16..23; claim 60000 x 60000 (CRC left stale on purpose).
  const std::uint8_t big[4] = {0x00, 0x00, 0xEA, 0x60};
  std::copy(big, big + 4, png.begin() + 16);
  std::copy(big, big + 4, png.begin() + 20);
  Image img;
  EXPECT_EQ(DecodePng(png.data(), png.size(), img), kStatusBadFormat);
  EXPECT_TRUE(img.Empty());
}

TEST(PngIo, RefusesChunksThatPromiseMoreThanTheFileHolds) {
  // Each of these made the decoder allocate about a gigabyte for a file of a few dozen bytes.
  const std::vector<std::uint8_t> idatLengthPastTheEnd = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xf7, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xe4, 0x89, 0x40,
      0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x68, 0x70, 0x50, 0x68, 0x82};
  std::vector<std::uint8_t> hugeHeaderTinyData;
  ASSERT_EQ(EncodePng(AlphaGradient(4, 4), hugeHeaderTinyData), kOk);
  const std::uint8_t side[4] = {0x00, 0x00, 0x40, 0x00};  // 16384 x 16384: allowed, but not from 100 bytes
  // 16384 x 16384 x 4 bytes is 1 GiB, which a decoder going by the header alone would allocate
  // before it found the data too short.
  std::copy(side, side + 4, hugeHeaderTinyData.begin() + 16);
  std::copy(side, side + 4, hugeHeaderTinyData.begin() + 20);
  // A headerless TGA-like blob that claims 2816 x 53581 pixels from a few hundred bytes.
  std::vector<std::uint8_t> tgaLike = {0x07, 0x00, 0x0b, 0x00, 0x4d, 0xfe, 0xa3, 0x21, 0x30, 0x5a, 0x00, 0x8c,
                                       0xa6, 0x81, 0xd1, 0x10, 0x18, 0x0d, 0x81, 0x91};
  tgaLike.resize(300, 0x30);
  const struct {
    // A reference, so the vectors above must outlive the table.
    const std::vector<std::uint8_t>& png;
    const char* reason;  // refused before the decoder sees it, not after it allocated
  } cases[] = {{idatLengthPastTheEnd, "chunk runs past the end of the data"},
               {hugeHeaderTinyData, "image data too short for the size in its header"},
               {tgaLike, "image data too short for the size in its header"}};
  for (const auto& c : cases) {
    Image img;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DecodePng(c.png.data(), c.png.size(), img), kStatusBadFormat);
    // The status is the same in all three cases, so only the text on stderr tells which check
    // refused the data.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.reason), std::string::npos) << c.reason;
    EXPECT_TRUE(img.Empty());
  }
}

TEST(PngIo, SaveAndLoadAFile) {
  const fs::path dir = PngScratchFolder("file");
  const Image src = AlphaGradient(20, 10);
  ASSERT_EQ(SavePng((dir / "g.png").string(), src), kOk);
  Image back;
  ASSERT_EQ(LoadPng((dir / "g.png").string(), back), kOk);
  EXPECT_EQ(back.pixels, src.pixels);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmo
