/*
 * Checks GIF writing from the single frame delay and the colour quantiser up to whole files. The
 * exporter tests write into a scratch folder, so leftovers can be found by listing it. They pin
 * down the call order Begin, AddFrame for each frame, then Finish, and what Abort, a second Begin
 * or destruction does to a file still open. The round-trip tests feed seeded noise through that
 * sequence, then compare the file with what this project's reader, ffmpeg and gifsicle make of it.
 */
#include "io/gif_exporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "io/gif_io.h"
#include "io/gif_quantizer.h"
#include "platform/path_ops.h"
#include "tests/io/external_tools.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 256 colours whose channels are multiples of 4, so each is its own 6-bit key and survives
// quantisation exactly.
std::uint32_t PaletteColour(int i) {
  // No two entries coincide for i from 0 to 255: blue is shared by just four neighbouring i, and
  // within those four red differs because 37 is odd. Entry 1, for example, is (148, 64, 0).
  return PackRgba(std::uint8_t((i * 37) % 64 * 4), std::uint8_t((i * 11 + 5) % 64 * 4), std::uint8_t(i / 4 * 4), 255);
}

// Noise over `colours` palette entries: long runs never form, so the LZW table fills and clears.
Image NoiseFrame(int w, int h, int colours, unsigned seed) {
  // The fixed seed gives the same pixels on each call, so a test can rebuild its frames for
  // comparison. `colours` must be from 1 to 256, the range over which palette entries stay
  // distinct.
  Image image(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, PaletteColour(int(rng() % unsigned(colours))));
  return image;
}

// Red repeats every 64 columns and green every 32 rows; `phase` slides the pattern sideways, so
// frames with different phases differ.
Image MovingGradient(int w, int h, int phase) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetPixel(x, y, PackRgba(std::uint8_t((x + phase) * 4 % 256), std::uint8_t(y * 8 % 256), 128, 255));
  return image;
}

// Delays are in hundredths of a second, and the expected ones are differences between rounded end
// times. At 24 fps frames end at 4.17, 8.33 and 12.5, rounded to 4, 8 and 13, which gives 4, 4, 5.
// Zero, negative and non-finite rates must still yield a usable delay, here the 4 that 24 fps
// starts with.
TEST(GifFrameDelay, FollowsTheFrameRateAndStaysInRange) {
  const struct {
    double fps;
    std::vector<std::int32_t> delays;
  } cases[] = {
      {24.0, {4, 4, 5, 4, 4, 4, 4, 4, 5}},
      {30.0, {3, 4, 3, 3, 4, 3}},
      {100.0, {2, 2, 2}},  // 1 would be shown slowly by most players
      {0.0, {4, 4}},
      {-5.0, {4}},
      {std::numeric_limits<double>::quiet_NaN(), {4, 4}},
      {std::numeric_limits<double>::infinity(), {4, 4}},
      {0.0001, {65535, 65535}},  // a delay field holds 16 bits
  };
  for (const auto& c : cases)
    for (std::size_t i = 0; i < c.delays.size(); ++i)
      EXPECT_EQ(GifFrameDelay(std::int32_t(i), c.fps), c.delays[i]) << c.fps << " frame " << i;
  // One second of frames must last exactly one second. Rounding each frame on its own would give
  // 24 x 4 = 96 and the animation would run fast.
  std::int32_t sum = 0;
  for (int i = 0; i < 24; ++i) sum += GifFrameDelay(i, 24.0);
  EXPECT_EQ(sum, 100);
}

TEST(GifQuantizer, OneColourIsOneEntryAndAllZeroIndices) {
  Image image(7, 5);
  image.Fill(PackRgba(10, 20, 30, 255));
  GifQuantizer q;
  std::vector<std::uint8_t> indices;
  // Room for 256 entries of three bytes, r, g, b.
  std::uint8_t table[768];
  ASSERT_EQ(q.Quantize(image, indices, table), 1);
  EXPECT_EQ(table[0], 10);
  EXPECT_EQ(table[1], 20);
  EXPECT_EQ(table[2], 30);
  // Entries past the returned count must be zeroed, not left as whatever the caller's buffer held.
  EXPECT_TRUE(std::all_of(table + 3, table + 768, [](std::uint8_t v) { return v == 0; }));
  EXPECT_EQ(indices, std::vector<std::uint8_t>(35, 0));
  // An image without pixels gives no entries, even on a quantiser that has already been used.
  EXPECT_EQ(q.Quantize(Image(), indices, table), 0);
}

TEST(GifQuantizer, FewKeysKeepTheirMeansAndManyAreCutTo256) {
  GifQuantizer q;
  std::vector<std::uint8_t> indices;
  std::uint8_t table[768];
  Image two(2, 2);
  two.SetPixel(0, 0, PackRgba(100, 0, 0, 255));
  two.SetPixel(1, 0, PackRgba(103, 1, 2, 255));  // same 6-bit key as (100, 0, 0)
  two.SetPixel(0, 1, PackRgba(0, 0, 200, 255));
  two.SetPixel(1, 1, PackRgba(0, 0, 200, 255));
  ASSERT_EQ(q.Quantize(two, indices, table), 2);
  // The order of table entries is not part of the contract, so each entry is found through the
  // index of a pixel known to use it. Indices run row by row: 2 is pixel (0, 1).
  const int red = indices[0], blue = indices[2];
  EXPECT_EQ(indices[1], red);
  EXPECT_EQ(table[3 * red], 102);  // (100 + 103 + 1) / 2
  EXPECT_EQ(table[3 * red + 1], 1);
  EXPECT_EQ(table[3 * blue + 2], 200);

  EXPECT_EQ(q.Quantize(MovingGradient(64, 64, 0), indices, table), 256);  // 64 x 8 keys
}

// Red sums to 20,000,000 x 255 = 5,100,000,000, above the 32-bit limit of 4,294,967,295. The mean
// must still come back as exactly 255.
TEST(GifQuantizer, SumsDoNotOverflowOnHugeFrames) {
  Image image(5000, 4000);  // 20 M pixels of 255: a 32-bit channel sum would wrap
  image.Fill(PackRgba(255, 254, 1, 255));
  GifQuantizer q;
  std::vector<std::uint8_t> indices;
  std::uint8_t table[768];
  ASSERT_EQ(q.Quantize(image, indices, table), 1);
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[1], 254);
  EXPECT_EQ(table[2], 1);
}

TEST(GifExporter, BeginRefusesBadSizesWithoutCreatingAFile) {
  testing::ScratchFolder dir("velmo-gifx");
  const std::string path = dir.File("out.gif");
  GifExporter gif;
  // GIF stores width and height in 16 bits, so 65535 is the largest size and 65536 the first to
  // refuse.
  EXPECT_EQ(gif.Begin(path, 65536, 10, 24), kStatusInvalid);
  EXPECT_EQ(gif.Begin(path, 0, 10, 24), kStatusInvalid);
  EXPECT_EQ(gif.Begin(path, 10, -1, 24), kStatusInvalid);
  EXPECT_EQ(gif.Begin("", 10, 10, 24), kStatusInvalid);
  // Must come before the next Begin, since it shows that the refusals above left nothing at
  // `path`.
  EXPECT_EQ(QueryPath(path), PathKind::kMissing);
  EXPECT_EQ(gif.Begin(dir.File("no/such/folder.gif"), 10, 10, 24), kStatusNotFound);
  EXPECT_STREQ(gif.Name(), "Animated GIF");
  EXPECT_STREQ(gif.Extension(), "gif");
}

TEST(GifExporter, CallsOutOfOrderAndWrongSizesAreRefused) {
  testing::ScratchFolder dir("velmo-gifx");
  GifExporter gif;
  EXPECT_EQ(gif.AddFrame(Image(4, 4)), kStatusInvalid);
  EXPECT_EQ(gif.Finish(), kStatusInvalid);
  // Abort with nothing begun must be harmless.
  gif.Abort();
  ASSERT_EQ(gif.Begin(dir.File("a.gif"), 4, 4, 12), kOk);
  // A frame of the wrong size is refused but the export stays open, so Finish still succeeds. The
  // 33 bytes are 6 of signature, 7 of screen descriptor, 19 of loop extension and 1 of trailer.
  EXPECT_EQ(gif.AddFrame(Image(4, 5)), kStatusSizeMismatch);
  ASSERT_EQ(gif.Finish(), kOk);
  EXPECT_EQ(testing::ReadAll(dir.File("a.gif")).size(), 33u);  // header, loop and trailer: nothing of the frame
}

TEST(GifExporter, EmptyAnimationIsHeaderLoopAndTrailer) {
  testing::ScratchFolder dir("velmo-gifx");
  GifExporter gif;
  ASSERT_EQ(gif.Begin(dir.File("e.gif"), 300, 2, 24), kOk);
  ASSERT_EQ(gif.Finish(), kOk);
  // Sizes are stored low byte first: 300 is 0x012C, written 2C 01. The clear top bit of 0x70 says
  // there is no global colour table, and the loop count of 0 means repeat forever.
  const Bytes expected = {'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0x02, 0x00, 0x70, 0x00, 0x00, 0x21, 0xFF, 0x0B,
                          'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00, 0x3B};
  EXPECT_EQ(testing::ReadAll(dir.File("e.gif")), expected);
}

TEST(GifExporter, AbortAndDestructionDeleteTheUnfinishedFile) {
  testing::ScratchFolder dir("velmo-gifx");
  {
    GifExporter gif;
    ASSERT_EQ(gif.Begin(dir.File("a.gif"), 4, 4, 12), kOk);
    ASSERT_EQ(gif.AddFrame(MovingGradient(4, 4, 0)), kOk);
    gif.Abort();
    EXPECT_EQ(QueryPath(dir.File("a.gif")), PathKind::kMissing);
    // The same exporter can begin again after an Abort.
    ASSERT_EQ(gif.Begin(dir.File("b.gif"), 4, 4, 12), kOk);
    ASSERT_EQ(gif.Begin(dir.File("c.gif"), 4, 4, 12), kOk);  // a second Begin drops the first file
    EXPECT_EQ(QueryPath(dir.File("b.gif")), PathKind::kMissing);
  }
  EXPECT_EQ(QueryPath(dir.File("c.gif")), PathKind::kMissing);
  {
    GifExporter gif;
    ASSERT_EQ(gif.Begin(dir.File("d.gif"), 4, 4, 12), kOk);
    ASSERT_EQ(gif.Finish(), kOk);
    // After a successful Finish the file is no longer the exporter's to delete, so neither this
    // Abort nor the destructor may remove it.
    gif.Abort();
  }
  const Bytes kept = testing::ReadAll(dir.File("d.gif"));
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.back(), 0x3B);
  // Listing the folder also catches leftovers under names the test does not know, such as a
  // temporary file.
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(dir.path().string(), names));
  EXPECT_EQ(names, std::vector<std::string>{"d.gif"}) << "an unfinished file was left behind";
}

// An export over an earlier GIF that does not finish leaves that GIF byte for byte.
TEST(GifExporter, AnUnfinishedExportLeavesTheEarlierFile) {
  testing::ScratchFolder dir("velmo-gifx");
  const std::string path = dir.File("walk.gif");
  {
    GifExporter gif;
    ASSERT_EQ(gif.Begin(path, 4, 4, 12), kOk);
    ASSERT_EQ(gif.AddFrame(MovingGradient(4, 4, 0)), kOk);
    ASSERT_EQ(gif.Finish(), kOk);
  }
  const Bytes earlier = testing::ReadAll(path);
  {
    GifExporter gif;
    ASSERT_EQ(gif.Begin(path, 8, 8, 12), kOk);
    ASSERT_EQ(gif.AddFrame(MovingGradient(8, 8, 1)), kOk);
    // With the new export open and a frame already added, the path must still hold the old bytes;
    // the new data may replace them no earlier than Finish.
    EXPECT_EQ(testing::ReadAll(path), earlier);
    gif.Abort();
  }
  EXPECT_EQ(testing::ReadAll(path), earlier);
  {
    GifExporter gif;
    ASSERT_EQ(gif.Begin(path, 8, 8, 12), kOk);  // destroyed unfinished
  }
  EXPECT_EQ(testing::ReadAll(path), earlier);
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(dir.path().string(), names));
  EXPECT_EQ(names, std::vector<std::string>{"walk.gif"});
}

// Frames exercising every LZW code size and the clear at a full table, read back exactly.
struct RoundTripCase {
  // Becomes part of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  int width, height, colours;
};

class GifRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Three different seeds make frames that differ, so a repeated or swapped frame would show up in
// the comparison.
std::vector<Image> RoundTripFrames(const RoundTripCase& c) {
  return {NoiseFrame(c.width, c.height, c.colours, 1), NoiseFrame(c.width, c.height, c.colours, 2),
          NoiseFrame(c.width, c.height, c.colours, 3)};
}

// The writer counts in hundredths and the reader reports milliseconds: 30 fps gives 3, 4, 3, read
// back as 30, 40, 30.
TEST_P(GifRoundTrip, OurReaderReadsEveryFrameBack) {
  const RoundTripCase& c = GetParam();
  testing::ScratchFolder dir("velmo-gifrt");
  const std::string path = dir.File("rt.gif");
  const std::vector<Image> frames = RoundTripFrames(c);
  GifExporter gif;
  ASSERT_EQ(gif.Begin(path, c.width, c.height, 30.0), kOk);
  for (const Image& f : frames) ASSERT_EQ(gif.AddFrame(f), kOk);
  ASSERT_EQ(gif.Finish(), kOk);

  GifInfo info;
  std::vector<Image> back;
  std::vector<std::int32_t> delays;
  ASSERT_EQ(LoadGifFrames(path, info, back, delays), kOk);
  // Stops the test on a wrong count, because the loop below indexes `back` by the written frames.
  ASSERT_EQ(back.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(back[i].pixels, frames[i].pixels) << "frame " << i;
  EXPECT_EQ(delays, (std::vector<std::int32_t>{30, 40, 30}));
}

TEST_P(GifRoundTrip, FfmpegDecodesTheSameFrames) {
  if (!testing::ToolAvailable("ffmpeg") || !testing::ToolAvailable("ffprobe")) GTEST_SKIP() << "ffmpeg not installed";
  const RoundTripCase& c = GetParam();
  testing::ScratchFolder dir("velmo-gifff");
  const std::string path = dir.File("rt.gif"), raw = dir.File("rt.rgba");
  const std::vector<Image> frames = RoundTripFrames(c);
  GifExporter gif;
  ASSERT_EQ(gif.Begin(path, c.width, c.height, 100.0), kOk);  // 2 hundredths each: no frame dropped
  for (const Image& f : frames) ASSERT_EQ(gif.AddFrame(f), kOk);
  ASSERT_EQ(gif.Finish(), kOk);

  // With -count_frames ffprobe decodes the stream to count its frames instead of relying on
  // metadata.
  const std::string probe = testing::RunCapture(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height "
      "-of default=nw=1 \"" + path + "\"");
  EXPECT_NE(probe.find("width=" + std::to_string(c.width)), std::string::npos) << probe;
  EXPECT_NE(probe.find("nb_read_frames=3"), std::string::npos) << probe;
  // Passthrough keeps ffmpeg from repeating or dropping frames to reach a constant rate, which
  // would break the one-to-one comparison.
  ASSERT_TRUE(testing::RunQuiet("ffmpeg -y -i \"" + path + "\" -vsync passthrough -f rawvideo -pix_fmt rgba \"" +
                                raw + "\""));
  const Bytes decoded = testing::ReadAll(raw);
  const std::size_t frameBytes = std::size_t(c.width) * std::size_t(c.height) * 4;
  // Must hold before the comparison below: std::equal gets no end for `decoded` and would read
  // past it if the output were short.
  ASSERT_EQ(decoded.size(), frameBytes * frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    EXPECT_TRUE(std::equal(frames[i].pixels.begin(), frames[i].pixels.end(), decoded.begin() + std::ptrdiff_t(i * frameBytes)))
        << "frame " << i;
}

// Three frames at 24 fps have delays 4, 4 and 5, so both 0.04s and 0.05s must appear in gifsicle's
// listing.
TEST_P(GifRoundTrip, GifsicleSeesEveryFrameAndDelay) {
  if (!testing::ToolAvailable("gifsicle")) GTEST_SKIP() << "gifsicle not installed";
  const RoundTripCase& c = GetParam();
  testing::ScratchFolder dir("velmo-gifsi");
  const std::string path = dir.File("rt.gif");
  GifExporter gif;
  ASSERT_EQ(gif.Begin(path, c.width, c.height, 24.0), kOk);
  for (const Image& f : RoundTripFrames(c)) ASSERT_EQ(gif.AddFrame(f), kOk);
  ASSERT_EQ(gif.Finish(), kOk);
  const std::string info = testing::RunCapture("gifsicle --info \"" + path + "\"");
  EXPECT_NE(info.find("3 images"), std::string::npos) << info;
  EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.04s"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.05s"), std::string::npos) << info;
  EXPECT_TRUE(testing::RunQuiet("gifsicle --careful -o /dev/null \"" + path + "\""));
}

// 2 colours stay at 9-bit codes; 40 x 40 of 8 colours crosses 512 and 1024; 256-colour noise
// of 128 x 128 crosses 2048 and fills the 4096-code table many times over.
INSTANTIATE_TEST_SUITE_P(Lzw, GifRoundTrip,
                         ::testing::Values(RoundTripCase{"two_colours", 17, 9, 2},
                                           RoundTripCase{"eight_colours", 40, 40, 8},
                                           RoundTripCase{"noise_256", 128, 128, 256},
                                           RoundTripCase{"wide_noise", 700, 3, 256}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo
