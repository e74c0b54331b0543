/*
 * Checks the GIF decoder by building small files with BuildGif, decoding them and comparing each
 * resulting screen as a string of colour letters. One table of pinned cases feeds two tests: the
 * first holds the decoder to it, the second holds ImageMagick to it, so a wrong expectation shows
 * up where that tool is installed. Seeded random animations are then compared with ImageMagick
 * pixel by pixel. The remaining tests pin odd colour tables, delays, data cut short, bad headers
 * and codes, and the decoding budget; those on damaged data edit or append raw bytes, because
 * BuildGif writes complete files.
 */
#include "io/gif_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "io/gif_io.h"
#include "tests/io/external_tools.h"
#include "tests/io/gif_builder.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::GifImagePlan;
using testing::GifPlan;

// One frame as letters, rows one after another ('.' transparent).
std::string Letters(const std::uint8_t* rgba, int width, int height) {
  // No separator goes between rows, so an expected frame can be written as adjacent string
  // literals, one per row, which the compiler joins. Pixel i starts at byte 4 * i.
  std::string out;
  for (int i = 0; i < width * height; ++i) out += testing::GifPixelLetter(rgba + std::size_t(i) * 4);
  return out;
}

struct DecodedGif {
  Status status = kStatusInvalid;
  std::vector<std::string> frames;
  std::vector<std::int32_t> delays;
};

// Takes each frame's own width and height for the letters, so a frame with the wrong number of
// pixels gives a string of another length and fails the comparison.
DecodedGif DecodeGifBytes(const Bytes& bytes) {
  DecodedGif out;
  GifInfo info;
  std::vector<Image> frames;
  out.status = DecodeGifFrames(bytes, "test.gif", info, frames, out.delays);
  for (const Image& f : frames) out.frames.push_back(Letters(f.pixels.data(), f.width, f.height));
  return out;
}

// Every case is also decoded by ImageMagick ("-coalesce") when it is installed: the expected
// frames below are what it shows, pinned so the cases run where it is not.
struct DisposalCase {
  const char* name;
  GifPlan gif;
  std::vector<std::string> frames;  // each the screen's rows joined
};

// Plans read as width, height, global table, background index, images. With the table "RGBY",
// index 0 is R, 1 is G, 2 is B and 3 is Y. Fields an image leaves out keep their defaults: offset
// 0, disposal 0, no transparent colour, a control extension present. An expected frame is the
// screen after its image is drawn and before that image is disposed of, so a disposal shows up one
// frame later.
std::vector<DisposalCase> DisposalCases() {
  std::vector<DisposalCase> cases;
  cases.push_back({"disposal 0 and 1 leave each image in place",
                   {4, 3, "RGBY", 0,
                    {{.width = 4, .height = 3, .pixels = "000000000000", .disposal = 1},
                     {.left = 1, .top = 1, .width = 2, .height = 2, .pixels = "1111", .disposal = 0},
                     {.width = 1, .height = 1, .pixels = "2", .disposal = 1}}},
                   {"RRRR"
                    "RRRR"
                    "RRRR",
                    "RRRR"
                    "RGGR"
                    "RGGR",
                    "BRRR"
                    "RGGR"
                    "RGGR"}});
  // The second image draws "1331" with index 3 transparent, so two of its four pixels let R
  // through. Its disposal still clears those two: the next frame has ".." on both rows, not just
  // where G was drawn.
  cases.push_back({"disposal 2 clears the whole rectangle to transparent",
                   {4, 3, "RGBY", 0,
                    {{.width = 4, .height = 3, .pixels = "000000000000", .disposal = 1},
                     {.left = 1, .width = 2, .height = 2, .pixels = "1331", .disposal = 2, .transparent = 3},
                     {.left = 3, .top = 2, .width = 1, .height = 1, .pixels = "2"},
                     {.width = 1, .height = 1, .pixels = "1", .disposal = 2},
                     {.left = 3, .width = 1, .height = 1, .pixels = "1"}}},
                   {"RRRR"
                    "RRRR"
                    "RRRR",
                    "RGRR"
                    "RRGR"
                    "RRRR",
                    "R..R"
                    "R..R"
                    "RRRB",
                    "G..R"
                    "R..R"
                    "RRRB",
                    "...G"
                    "R..R"
                    "RRRB"}});
  // What comes back is the screen from just before the image was drawn. The G block returns to R,
  // and so does the BB pair after it. Once the Y block is cleared by disposal 2, the later
  // restores elsewhere must leave that hole transparent.
  cases.push_back({"disposal 3 puts back what the rectangle held, also after disposal 2",
                   {4, 3, "RGBY", 0,
                    {{.width = 4, .height = 3, .pixels = "000000000000", .disposal = 1},
                     {.left = 1, .top = 1, .width = 2, .height = 2, .pixels = "1111", .disposal = 3},
                     {.width = 2, .height = 1, .pixels = "22", .disposal = 3},
                     {.left = 2, .width = 2, .height = 2, .pixels = "3333", .disposal = 2},
                     {.left = 3, .top = 2, .width = 1, .height = 1, .pixels = "1", .disposal = 3},
                     {.top = 2, .width = 1, .height = 1, .pixels = "2", .disposal = 3},
                     {.left = 1, .top = 2, .width = 1, .height = 1, .pixels = "3"}}},
                   {"RRRR"
                    "RRRR"
                    "RRRR",
                    "RRRR"
                    "RGGR"
                    "RGGR",
                    "BBRR"
                    "RRRR"
                    "RRRR",
                    "RRYY"
                    "RRYY"
                    "RRRR",
                    "RR.."
                    "RR.."
                    "RRRG",
                    "RR.."
                    "RR.."
                    "BRRR",
                    "RR.."
                    "RR.."
                    "RYRR"}});
  // Background index 2 is B. Disposal 3 on the first image returns its two pixels to B, the state
  // the screen started in, while disposal 2 on the third leaves '.', so clearing means transparent
  // even on a screen that began in the background colour.
  cases.push_back({"an opaque first image that leaves part of the screen shows the background colour",
                   {3, 2, "RGBY", 2,
                    {{.width = 2, .height = 1, .pixels = "00", .disposal = 3},
                     {.left = 1, .top = 1, .width = 2, .height = 1, .pixels = "11"},
                     {.width = 1, .height = 1, .pixels = "3", .disposal = 2},
                     {.left = 2, .width = 1, .height = 1, .pixels = "0"}}},
                   {"RRB"
                    "BBB",
                    "BBB"
                    "BGG",
                    "YBB"
                    "BGG",
                    ".BR"
                    "BGG"}});
  // Same background index as the case before, yet no B may appear: the transparent colour on the
  // first image decides how the screen starts. Its disposal 3 then goes back to that clear screen,
  // which removes the R.
  cases.push_back({"a first image with a transparent colour starts on a clear screen",
                   {3, 2, "RGBY", 2,
                    {{.width = 2, .height = 1, .pixels = "03", .disposal = 3, .transparent = 3},
                     {.left = 1, .width = 2, .height = 2, .pixels = "1111"}}},
                   {"R.."
                    "...",
                    ".GG"
                    ".GG"}});
  // Index 1 is transparent in the first image, giving "R.Y". The second has no extension, so its
  // 1s must paint G over the whole row; inheriting the transparency would leave "R.Y" standing.
  cases.push_back({"a graphic control extension applies to its own image only",
                   {3, 1, "RGBY", 0,
                    {{.width = 3, .height = 1, .pixels = "013", .disposal = 1, .transparent = 1},
                     {.width = 3, .height = 1, .pixels = "111", .control = false},
                     {.width = 3, .height = 1, .pixels = "233", .transparent = 3}}},
                   {"R.Y", "GGG", "BGG"}});
  // The last image has no table of its own and must fall back to the global one: its index 1 is G,
  // not the M that the table before it would give.
  cases.push_back({"local colour tables replace the global one for their image",
                   {3, 1, "RG", 0,
                    {{.width = 3, .height = 1, .pixels = "010"},
                     {.left = 1, .width = 2, .height = 1, .pixels = "01", .localTable = "BY"},
                     {.width = 1, .height = 1, .pixels = "1", .localTable = "CMWK"},
                     {.left = 2, .width = 1, .height = 1, .pixels = "1"}}},
                   {"RGR", "RBY", "MBY", "MBG"}});
  // Pixels are given in display order and BuildGif shuffles the rows, so a decoder that ignored
  // the flag would put them on wrong rows. Nine rows are stored as 0, 8, 4, 2, 6, 1, 3, 5, 7.
  // Three rows are stored as 0, 2, 1, with the second pass empty. Rows count from the image's top,
  // not the screen's.
  cases.push_back({"interlaced images land on their rows, at their offset",
                   {3, 10, "RGBYCMWK", 0,
                    {{.width = 3, .height = 10, .pixels = std::string(30, '7')},
                     {.left = 1, .top = 1, .width = 1, .height = 9, .pixels = "012345601", .interlaced = true},
                     {.width = 1, .height = 3, .pixels = "345", .interlaced = true},
                     {.left = 2, .top = 6, .width = 1, .height = 4, .pixels = "6543", .interlaced = true}}},
                   {std::string(30, 'K'),
                    "KKK"
                    "KRK"
                    "KGK"
                    "KBK"
                    "KYK"
                    "KCK"
                    "KMK"
                    "KWK"
                    "KRK"
                    "KGK",
                    "YKK"
                    "CRK"
                    "MGK"
                    "KBK"
                    "KYK"
                    "KCK"
                    "KMK"
                    "KWK"
                    "KRK"
                    "KGK",
                    "YKK"
                    "CRK"
                    "MGK"
                    "KBK"
                    "KYK"
                    "KCK"
                    "KMW"
                    "KWM"
                    "KRC"
                    "KGY"}});
  // Cut-off pixels still take up indices: the 5-wide first image has rows 01230, 12301 and 23012
  // on a 4-wide screen, so losing count of the fifth column would shift the second row. The image
  // at (9, 9) shows nothing but still yields a frame, in which the clearing of the one before it
  // is visible.
  cases.push_back({"images reaching past the screen are cut at its edges",
                   {4, 3, "RGBY", 0,
                    {{.width = 5, .height = 4, .pixels = "01230123012301230123"},
                     {.left = 2, .top = 1, .width = 3, .height = 3, .pixels = "111222333", .disposal = 2},
                     {.left = 9, .top = 9, .width = 1, .height = 1, .pixels = "3"},
                     {.left = 3, .width = 2, .height = 1, .pixels = "00", .disposal = 3},
                     {.width = 1, .height = 1, .pixels = "1"}}},
                   {"RGBY"
                    "GBYR"
                    "BYRG",
                    "RGBY"
                    "GBGG"
                    "BYBB",
                    "RGBY"
                    "GB.."
                    "BY..",
                    "RGBR"
                    "GB.."
                    "BY..",
                    "GGBY"
                    "GB.."
                    "BY.."}});
  // The code size may be larger than the table needs. The first image takes the builder's default
  // of 2 for two colours; the others ask for 8 with two colours and 5 with four.
  cases.push_back({"LZW minimum code sizes from 2 to 8",
                   {4, 1, "RG", 0,
                    {{.width = 4, .height = 1, .pixels = "0101"},
                     {.width = 4, .height = 1, .pixels = "1010", .minCodeSize = 8},
                     {.left = 1, .width = 3, .height = 1, .pixels = "312", .localTable = "KWBY", .minCodeSize = 5}}},
                   {"RGRG", "GRGR", "GYWB"}});
  return cases;
}

TEST(GifDecode, EveryDisposalMethodGivesThePinnedFrames) {
  for (const DisposalCase& c : DisposalCases()) {
    const DecodedGif got = DecodeGifBytes(testing::BuildGif(c.gif));
    ASSERT_EQ(got.status, kOk) << c.name;
    // Must stop the test on a mismatch, since the loop below indexes got.frames by the expected
    // count.
    ASSERT_EQ(got.frames.size(), c.frames.size()) << c.name;
    for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(got.frames[i], c.frames[i]) << c.name << ", frame " << i;
  }
}

// The command that runs ImageMagick here, or "" (never under Windows builds).
std::string ImageMagick() {
  // Finding a program by name is not enough, as "convert" may be something else altogether; the
  // version text has to name ImageMagick.
  for (const char* tool : {"magick", "convert"})
    if (testing::ToolAvailable(tool) &&
        testing::RunCapture(std::string(tool) + " -version").find("Version: ImageMagick") != std::string::npos)
      return tool;
  return "";
}

// ImageMagick's frames of a GIF, straight RGBA, each the screen's size, all in one buffer.
Bytes ImageMagickFrames(const std::string& tool, const Bytes& gif, const testing::ScratchFolder& dir) {
  const std::string in = dir.File("in.gif"), out = dir.File("out.rgba");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the tool opens the file.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));
  // The "rgba:" prefix asks for raw pixels without a header, and depth 8 fixes one byte per
  // channel, so frames lie back to back at width * height * 4 bytes each. A failed run returns an
  // empty buffer, which the callers' size checks report.
  if (!testing::RunQuiet(tool + " \"" + in + "\" -coalesce -depth 8 \"rgba:" + out + "\"")) return {};
  return testing::ReadAll(out);
}

TEST(GifDecode, ImageMagickAgreesWithThePinnedFrames) {
  const std::string tool = ImageMagick();
  if (tool.empty()) GTEST_SKIP() << "ImageMagick not installed";
  testing::ScratchFolder dir("velmo-gifim");
  for (const DisposalCase& c : DisposalCases()) {
    const Bytes frames = ImageMagickFrames(tool, testing::BuildGif(c.gif), dir);
    const std::size_t frameBytes = std::size_t(c.gif.width) * std::size_t(c.gif.height) * 4;
    // Checks the frame count as well as the size: a 4 x 3 screen takes 48 bytes a frame, so three
    // frames must give exactly 144. It also keeps the offsets below inside the buffer.
    ASSERT_EQ(frames.size(), frameBytes * c.frames.size()) << c.name;
    for (std::size_t i = 0; i < c.frames.size(); ++i)
      EXPECT_EQ(Letters(frames.data() + i * frameBytes, c.gif.width, c.gif.height), c.frames[i])
          << c.name << ", frame " << i;
  }
}

// Random animations mixing every feature at once, so that an interplay no pinned case covers
// still meets the reference: noise fills the 4096-code table, rectangles cross the edges.
GifPlan RandomAnimation(unsigned seed) {
  // The standard fixes the numbers this generator produces, and pick uses a plain remainder
  // instead of a library distribution, whose results may differ between implementations. A seed
  // therefore names the same animation everywhere. pick(n) gives 0 to n - 1 and needs n above
  // zero.
  std::mt19937 rng(seed);
  const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const std::string letters = "RGBYCMWK";
  const auto table = [&](int size) {
    std::string t;
    for (int i = 0; i < size; ++i) t += letters[std::size_t(pick(8))];
    return t;
  };
  // Braces evaluate their items from left to right, so the draws for width, height, table and
  // background happen in a fixed order. The screen is 70 to 89 wide and 60 to 79 high.
  GifPlan gif{70 + pick(20), 60 + pick(20), table(256), pick(256), {}};
  const int images = 8 + pick(6);
  int lastDisposal = 0;
  for (int k = 0; k < images; ++k) {
    GifImagePlan image;
    image.left = pick(gif.width);
    image.top = pick(gif.height);
    image.width = 1 + pick(gif.width);
    image.height = 1 + pick(gif.height);
    // Position and size are drawn separately, so an image may run past the right or bottom edge.
    // One placed at the origin cannot, since its size is at most the screen's.
    if (k == 0 || pick(5) == 0) image.left = image.top = 0;
    // Sizes drawn here are powers of two from 2 to 256. A draw of 256 counts as no local table,
    // and the image then uses the global one, which also has 256 entries.
    const int tableSize = pick(3) == 0 ? 1 << (1 + pick(8)) : 256;
    if (tableSize != 256) image.localTable = table(tableSize);
    image.disposal = pick(4);
    // Drawn below the table size, so the transparent index is one that the image's pixels can
    // take.
    if (pick(2)) image.transparent = pick(tableSize);
    image.interlaced = pick(3) == 0;
    // ImageMagick lets an image without an extension inherit the last extension's disposal;
    // the extension covers one image only, so leave it out only where that makes no difference.
    image.control = pick(8) != 0 || lastDisposal > 1;
    // An image without an extension leaves this unchanged, because the value followed here is the
    // one ImageMagick would carry on.
    if (image.control) lastDisposal = image.disposal;
    // Indices go into the numeric list, not the character string, as characters reach only index
    // 35. The inner loop advances i and stops at the image's end, so the last run may be cut
    // short.
    const int runs = pick(3);  // 0: noise, else runs of up to 40 of one index
    for (int i = 0; i < image.width * image.height;) {
      const int n = runs ? 1 + pick(40) : 1;
      const int index = pick(tableSize);
      for (int j = 0; j < n && i < image.width * image.height; ++j, ++i)
        image.indices.push_back(std::uint8_t(index));
    }
    gif.images.push_back(image);
  }
  return gif;
}

// "" when the images match, else how many pixels differ and the first of them.
std::string Difference(const Image& ours, const Image& reference) {
  // Sizes are compared first because the loops below read both images at the coordinates of the
  // first.
  if (ours.width != reference.width || ours.height != reference.height) return "sizes differ";
  std::size_t count = 0;
  std::string first;
  for (std::int32_t y = 0; y < ours.height; ++y)
    for (std::int32_t x = 0; x < ours.width; ++x) {
      const std::uint32_t a = ours.GetPixel(x, y), b = reference.GetPixel(x, y);
      if (a == b) continue;
      if (count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, " first at (%d, %d): %08x, reference %08x", x, y, a, b);
        first = text;
      }
    }
  return count ? std::to_string(count) + " pixels differ," + first : "";
}

TEST(GifDecode, ImageMagickAgreesOnRandomAnimations) {
  const std::string tool = ImageMagick();
  if (tool.empty()) GTEST_SKIP() << "ImageMagick not installed";
  testing::ScratchFolder dir("velmo-gifimr");
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const GifPlan plan = RandomAnimation(seed);
    const Bytes gif = testing::BuildGif(plan);
    GifInfo info;
    std::vector<Image> frames;
    std::vector<std::int32_t> delays;
    ASSERT_EQ(DecodeGifFrames(gif, "random.gif", info, frames, delays), kOk) << seed;
    const Bytes reference = ImageMagickFrames(tool, gif, dir);
    const std::size_t frameBytes = std::size_t(plan.width) * std::size_t(plan.height) * 4;
    ASSERT_EQ(reference.size(), frameBytes * frames.size()) << seed;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      Image expected;
      // Loading the reference into an Image lets both sides be read through the same GetPixel.
      ASSERT_EQ(expected.SetFromStraightRgba(reference.data() + i * frameBytes, plan.width, plan.height), kOk);
      // Comparing with the empty string makes a failure print the pixel count and the first
      // mismatch instead of two whole frames.
      EXPECT_EQ(Difference(frames[i], expected), "") << "seed " << seed << ", frame " << i;
    }
  }
}

// Where ImageMagick refuses a file or takes its own default, these are our choices.
TEST(GifDecode, OwnChoicesWhereReadersDiffer) {
  // Code size 2 can carry indices 0 to 3, which is how the first case reaches entries that its
  // two-colour table lacks. In the last case the image of zero width still counts as a frame, so
  // the unchanged screen is expected twice.
  const struct {
    const char* name;
    GifPlan gif;
    std::vector<std::string> frames;
  } cases[] = {
      {"an index past the colour table is opaque black",
       {4, 1, "RG", 0, {{.width = 4, .height = 1, .pixels = "0123", .minCodeSize = 2}}},
       {"RGKK"}},
      {"without a global table the screen starts transparent",
       {3, 1, "", 0, {{.left = 1, .width = 2, .height = 1, .pixels = "01", .localTable = "BY"}}},
       {".BY"}},
      {"without any table every index is black",
       {3, 1, "", 0, {{.width = 3, .height = 1, .pixels = "012", .minCodeSize = 2}}},
       {"KKK"}},
      {"an image without an extension is not disposed of as the one before it was",
       {2, 1, "RG", 0,
        {{.width = 2, .height = 1, .pixels = "00", .disposal = 2},
         {.width = 1, .height = 1, .pixels = "1", .control = false},
         {.left = 1, .width = 1, .height = 1, .pixels = "1"}}},
       {"RR", "G.", "GG"}},  // ImageMagick carries disposal 2 over: ".G"
      {"an image of no pixels changes nothing",
       {2, 1, "RG", 0, {{.width = 2, .height = 1, .pixels = "01"}, {.width = 0, .height = 1, .pixels = ""}}},
       {"RG", "RG"}},
  };
  for (const auto& c : cases) {
    const DecodedGif got = DecodeGifBytes(testing::BuildGif(c.gif));
    ASSERT_EQ(got.status, kOk) << c.name;
    EXPECT_EQ(got.frames, c.frames) << c.name;
  }
}

TEST(GifDecode, DelaysAreHundredthsTimesTenAndZeroWithoutAnExtension) {
  const GifPlan plan{2, 1, "RG", 0,
                     {{.width = 2, .height = 1, .pixels = "01", .delay = 7},
                      {.width = 2, .height = 1, .pixels = "10", .control = false},
                      {.width = 2, .height = 1, .pixels = "00", .delay = 65535}}};
  const DecodedGif got = DecodeGifBytes(testing::BuildGif(plan));
  ASSERT_EQ(got.status, kOk);
  // 65535 is the largest delay the two-byte field can hold. Its result, 655350, no longer fits in
  // 16 bits, so a narrow type on the way would show here.
  EXPECT_EQ(got.delays, (std::vector<std::int32_t>{70, 0, 655350}));
}

TEST(GifDecode, ImageDataEndingEarlyLeavesTheRestAsItWas) {
  // The second image's data stops after 4 of its 6 indices, without an end code: the last two
  // pixels keep the first image.
  Bytes gif = testing::BuildGif({3, 2, "RGBY", 0, {{.width = 3, .height = 2, .pixels = "333333"}}});
  gif.pop_back();  // trailer
  // Codes are read from the low bits up. 0x8C gives 4 (clear), then 1, and its top two bits join
  // the lowest bit of 0x14 to make 2; 0x14 goes on with another 2. By then entries 6 and 7 exist,
  // so the next code is 4 bits wide: the top half of 0x14, which is 1. That makes G B B G.
  const Bytes cut = {0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0x00, 2,  // 3 x 2 image, code size 2
                     0x02, 0x8C, 0x14, 0x00, 0x3B};           // clear 1 2 2 in 3 bits, 1 in 4: 16 bits
  gif.insert(gif.end(), cut.begin(), cut.end());
  const DecodedGif got = DecodeGifBytes(gif);
  ASSERT_EQ(got.status, kOk);
  EXPECT_EQ(got.frames, (std::vector<std::string>{"YYYYYY", "GBBGYY"}));
}

TEST(GifDecoder, RefusesBadHeadersAndScreensWithAReason) {
  Bytes good = testing::BuildGif({2, 1, "RG", 0, {{.width = 2, .height = 1, .pixels = "01"}}});
  Bytes zeroWide = good;
  // Bytes 6 and 7 hold the screen width and bytes 8 and 9 the height, low byte first, straight
  // after the six-byte signature.
  zeroWide[6] = zeroWide[7] = 0;
  Bytes huge = good;
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // 65535 x 65535: 16 GiB of RGBA
  // The signature and screen fields take 13 bytes and the two-colour table 6 more, so 16 bytes end
  // in the middle of the table. The 12-byte case below stops one byte before the screen fields are
  // complete.
  Bytes tableCut(good.begin(), good.begin() + 16);
  Bytes notGif = good;
  notGif[0] = 'J';
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"empty screen", zeroWide}, {"screen over the image cap", huge}, {"global table cut off", tableCut},
               {"not a GIF", notGif}, {"too short", Bytes(good.begin(), good.begin() + 12)}};
  for (const auto& c : cases) {
    GifDecoder decoder;
    EXPECT_EQ(decoder.Begin(c.bytes.data(), c.bytes.size(), 1000), kStatusBadFormat) << c.name;
    EXPECT_FALSE(decoder.Error().empty()) << c.name;
    // Asking for a frame after a refused Begin must fail too, not report a normal end.
    EXPECT_EQ(decoder.NextFrame(), kStatusBadFormat) << c.name;
  }
}

TEST(GifDecoder, EndsAtTheTrailerAndFailsStickilyOnABadCode) {
  const Bytes gif = testing::BuildGif({2, 1, "RG", 0, {{.width = 2, .height = 1, .pixels = "01"}}});
  GifDecoder decoder;
  ASSERT_EQ(decoder.Begin(gif.data(), gif.size(), 1000), kOk);
  ASSERT_EQ(decoder.NextFrame(), kOk);
  // The end of the file has a status of its own, so a caller's loop can tell it from damage.
  EXPECT_EQ(decoder.NextFrame(), kStatusUnavailable);

  Bytes bad = testing::BuildGif({2, 1, "RG", 0, {}});
  bad.pop_back();  // trailer
  // 0x3C read from the low bits is 4 (clear), then 7. With code size 2, just after a clear, only 0
  // to 3 name colours, and the first entry to be made would be 6, so 7 refers to nothing.
  const Bytes image = {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x00, 2,  // 2 x 1 image, code size 2
                       0x01, 0x3C, 0x00, 0x3B};                 // clear, then entry 7 before any entry
  bad.insert(bad.end(), image.begin(), image.end());
  // Uses the decoder that has just reached its end: Begin must start afresh on the new bytes.
  ASSERT_EQ(decoder.Begin(bad.data(), bad.size(), 1000), kOk);
  EXPECT_EQ(decoder.NextFrame(), kStatusBadFormat);
  EXPECT_NE(decoder.Error().find("LZW"), std::string::npos) << decoder.Error();
  // A second call repeats the failure instead of reading on from the middle of broken data.
  EXPECT_EQ(decoder.NextFrame(), kStatusBadFormat);
}

TEST(GifDecoder, ImagesFarOutsideATinyScreenUseUpTheBudget) {
  // A 1 x 2000 screen under a 2000 x 2000 image: 4 million indices decoded for 2000 visible
  // pixels. The image is one long run, so its data stays small.
  GifPlan plan{1, 2000, "RG", 0, {}};
  plan.images.push_back({.width = 2000, .height = 2000, .pixels = std::string(4000000, '1')});
  const Bytes gif = testing::BuildGif(plan);
  GifDecoder decoder;
  // The last argument is the budget. One million is ample for the 2000 visible pixels but not for
  // the 4,000,000 indices, so the indices that fall off the screen have to count.
  ASSERT_EQ(decoder.Begin(gif.data(), gif.size(), 1000000), kOk);
  EXPECT_EQ(decoder.NextFrame(), kStatusBadFormat);
  EXPECT_FALSE(decoder.Error().empty());
  // A budget equal to the index count is enough, which pins the limit as inclusive.
  ASSERT_EQ(decoder.Begin(gif.data(), gif.size(), 4000000), kOk);
  EXPECT_EQ(decoder.NextFrame(), kOk);
  EXPECT_EQ(Letters(decoder.Rgba(), 1, 2000), std::string(2000, 'G'));
}

}  // namespace
}  // namespace velmo
