#include "io/gif_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "io/gif_exporter.h"
#include "tests/io/external_tools.h"
#include "tests/io/gif_builder.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

void WriteGifFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Header, screen w x h, a 2-entry global table, then `frames` images of 2 x 2 whose data is one
// sub-block of 3 bytes. Only the block structure matters to the probe.
Bytes ProbeGifBytes(int frames, const char* version = "GIF89a", int width = 2, int height = 2) {
  Bytes b(version, version + 6);
  b.insert(b.end(), {std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height), std::uint8_t(height >> 8),
                     0x80, 0, 0, 0, 0, 0, 255, 255, 255});
  b.insert(b.end(), {0x21, 0xFE, 0x02, 'h', 'i', 0x00});  // a comment extension
  for (int i = 0; i < frames; ++i) {
    b.insert(b.end(), {0x21, 0xF9, 0x04, 0x04, 10, 0, 0, 0x00});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x00, 0x02, 0x03, 0x84, 0x1D, 0x05, 0x00});
  }
  b.push_back(0x3B);
  return b;
}

Image Solid(int w, int h, std::uint32_t rgba) {
  Image image(w, h);
  image.Fill(rgba);
  return image;
}

// Writes frames through our GIF writer (tested on its own) to make files for the reader.
void WriteGif(const std::string& path, const std::vector<Image>& frames, double fps) {
  GifExporter gif;
  ASSERT_EQ(gif.Begin(path, frames[0].width, frames[0].height, fps), kOk);
  for (const Image& f : frames) ASSERT_EQ(gif.AddFrame(f), kOk);
  ASSERT_EQ(gif.Finish(), kOk);
}

TEST(GifProbe, CountsCompleteFramesOfBothVersions) {
  for (const char* version : {"GIF87a", "GIF89a"}) {
    const Bytes b = ProbeGifBytes(3, version, 300, 200);
    GifInfo info;
    ASSERT_EQ(ProbeGif(b.data(), b.size(), info), kOk) << version;
    EXPECT_EQ(info.width, 300);
    EXPECT_EQ(info.height, 200);
    EXPECT_EQ(info.frameCount, 3);
    EXPECT_EQ(info.decodedBytes, 300u * 200u * 3u * 4u);
  }
}

TEST(GifProbe, RefusesWhatHoldsNoCompleteFrame) {
  Bytes twelve = ProbeGifBytes(1);
  twelve.resize(12);
  Bytes noFrames = ProbeGifBytes(0);
  Bytes tableCut = ProbeGifBytes(1);
  tableCut.resize(15);  // the global colour table needs 19 bytes
  Bytes notGif = ProbeGifBytes(1);
  notGif[3] = '9';
  Bytes cutInData = ProbeGifBytes(1);
  cutInData.resize(cutInData.size() - 3);  // the data sub-block now reaches the end
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"12 bytes", twelve},
      {"not GIF8", notGif},
      {"no image", noFrames},
      {"colour table past the end", tableCut},
      {"only frame cut off", cutInData},
  };
  for (const auto& c : cases) {
    GifInfo info;
    EXPECT_EQ(ProbeGif(c.bytes.data(), c.bytes.size(), info), kStatusBadFormat) << c.name;
    EXPECT_EQ(info.frameCount, 0) << c.name;
  }
  GifInfo info;
  EXPECT_EQ(ProbeGif(nullptr, 100, info), kStatusBadFormat);
}

TEST(GifProbe, CutOffLastFrameCountsOnlyTheOnesBefore) {
  Bytes b = ProbeGifBytes(4);
  b.resize(b.size() - 4);
  GifInfo info;
  ASSERT_EQ(ProbeGif(b.data(), b.size(), info), kOk);
  EXPECT_EQ(info.frameCount, 3);
}

// A file that stops before its trailer was cut: the whole frames before the cut are read and
// the reader says the file ended early, so the import can tell the artist. Something other than
// a cut after the frames (a stray byte where the trailer should be) reads as before.
TEST(GifLoad, AFileCutShortReadsItsWholeFramesAndSaysSo) {
  const Bytes whole = ProbeGifBytes(4);
  const Bytes frameBytes = ProbeGifBytes(1);
  const std::size_t perFrame = ProbeGifBytes(2).size() - frameBytes.size();
  Bytes stray = whole;
  stray.back() = 0x00;
  const struct {
    const char* name;
    Bytes bytes;
    std::int32_t frames;
    bool cut;
  } cases[] = {
      {"whole", whole, 4, false},
      {"cut inside the last frame", Bytes(whole.begin(), whole.end() - 4), 3, true},
      {"cut in half", Bytes(whole.begin(), whole.end() - std::ptrdiff_t(perFrame * 2 + perFrame / 2 + 1)), 1, true},
      {"only the trailer missing", Bytes(whole.begin(), whole.end() - 1), 4, true},
      {"a stray byte for a trailer", stray, 4, false},
  };
  for (const auto& c : cases) {
    GifInfo info;
    std::vector<Image> frames;
    std::vector<std::int32_t> delays;
    ASSERT_EQ(DecodeGifFrames(c.bytes, "test.gif", info, frames, delays), kOk) << c.name;
    EXPECT_EQ(std::int32_t(frames.size()), c.frames) << c.name;
    EXPECT_EQ(info.cutShort, c.cut) << c.name;
    GifInfo probed;
    ASSERT_EQ(ProbeGif(c.bytes.data(), c.bytes.size(), probed), kOk) << c.name;
    EXPECT_EQ(probed.cutShort, c.cut) << c.name;
  }
}

TEST(GifLoad, RefusesOversizedAnimationBeforeDecoding) {
  testing::ScratchFolder dir("velmo-gif");
  const std::string path = dir.File("huge.gif");
  WriteGifFile(path, ProbeGifBytes(20, "GIF89a", 4096, 4096));  // 1342177280 decoded bytes
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  EXPECT_EQ(LoadGifFrames(path, info, frames, delays), kStatusOutOfMemory);
  EXPECT_EQ(info.width, 4096);
  EXPECT_EQ(info.frameCount, 20);
  EXPECT_EQ(info.decodedBytes, 1342177280u);
  EXPECT_TRUE(frames.empty());
}

// What a decode costs is the frames plus the decoder's own screen and disposal-3 rectangle, and
// every frame costs an Image even on a 1 x 1 screen: files that pass a count of frames x screen
// alone are refused before anything is allocated, with the probe's numbers in `info`.
TEST(GifLoad, WorkingBuffersAndFrameCountsAreCappedBeforeDecoding) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::int32_t maxFrames;
    Status status;
    std::int32_t frameCount;
  };
  const Case cases[] = {
      {"40 bytes: one 16384 x 16384 frame with disposal 3 needs three screens", testing::EmptyFramesGif(16384, 16384, 1, true),
       kMaxGifFrames, kStatusOutOfMemory, 1},
      {"three 8192 x 8192 frames and the two working screens", testing::EmptyFramesGif(8192, 8192, 3), kMaxGifFrames,
       kStatusOutOfMemory, 3},
      {"more empty 1 x 1 frames than the reader takes", testing::EmptyFramesGif(1, 1, std::size_t(kMaxGifFrames) + 1),
       kMaxGifFrames, kStatusBadFormat, kMaxGifFrames + 1},
      {"a caller's limit above the reader's own", testing::EmptyFramesGif(1, 1, std::size_t(kMaxGifFrames) + 1),
       kMaxGifFrames + 10, kStatusBadFormat, kMaxGifFrames + 1},
      {"one frame past the caller's limit", testing::EmptyFramesGif(1, 1, 10), 9, kStatusBadFormat, 10},
      {"exactly the caller's limit", testing::EmptyFramesGif(1, 1, 10, true), 10, kOk, 10},
  };
  EXPECT_EQ(cases[0].bytes.size(), 40u);
  for (const Case& c : cases) {
    GifInfo info;
    std::vector<Image> frames;
    std::vector<std::int32_t> delays;
    EXPECT_EQ(DecodeGifFrames(c.bytes, "test.gif", info, frames, delays, c.maxFrames), c.status) << c.name;
    EXPECT_EQ(info.frameCount, c.frameCount) << c.name;
    EXPECT_EQ(frames.size(), c.status == kOk ? std::size_t(c.frameCount) : 0u) << c.name;
    EXPECT_EQ(delays.size(), frames.size()) << c.name;
  }
}

TEST(GifLoad, MissingAndEmptyFilesAreNotFound) {
  testing::ScratchFolder dir("velmo-gif");
  WriteGifFile(dir.File("empty.gif"), {});
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  EXPECT_EQ(LoadGifFrames(dir.File("missing.gif"), info, frames, delays), kStatusNotFound);
  EXPECT_EQ(LoadGifFrames(dir.File("empty.gif"), info, frames, delays), kStatusNotFound);
  Bytes bytes;
  EXPECT_FALSE(ReadWholeFileCapped(dir.File("empty.gif"), bytes));
}

TEST(GifLoad, FramesAndDelaysComeBackFromOurOwnWriter) {
  testing::ScratchFolder dir("velmo-gif");
  const std::string path = dir.File("anim.gif");
  std::vector<Image> written = {Solid(5, 3, PackRgba(255, 0, 0, 255)), Solid(5, 3, PackRgba(0, 128, 255, 255))};
  written[1].SetPixel(4, 2, PackRgba(12, 200, 40, 255));
  WriteGif(path, written, 24.0);
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  ASSERT_EQ(LoadGifFrames(path, info, frames, delays), kOk);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(info.frameCount, 2);
  EXPECT_EQ(info.decodedBytes, 5u * 3u * 2u * 4u);
  EXPECT_EQ(frames[0].pixels, written[0].pixels);
  EXPECT_EQ(frames[1].pixels, written[1].pixels);
  EXPECT_EQ(delays, (std::vector<std::int32_t>{40, 40}));

  WriteGif(path, {written[0]}, 10.0);
  ASSERT_EQ(LoadGifFrames(path, info, frames, delays), kOk);
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_EQ(delays, (std::vector<std::int32_t>{100}));
}

TEST(GifLoad, DecoderNeverReturnsMoreFramesThanTheProbeCounted) {
  testing::ScratchFolder dir("velmo-gif");
  const std::string path = dir.File("cut.gif");
  WriteGif(path, {Solid(8, 8, PackRgba(1, 2, 3, 255)), Solid(8, 8, PackRgba(200, 100, 0, 255))}, 12.0);
  Bytes bytes = testing::ReadAll(path);
  bytes.resize(bytes.size() - 2);  // trailer and the last frame's terminator: its data now runs to the end
  WriteGifFile(path, bytes);
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  ASSERT_EQ(LoadGifFrames(path, info, frames, delays), kOk);
  EXPECT_EQ(info.frameCount, 1);
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_EQ(delays.size(), 1u);
}

TEST(GifLoad, DisposeToPreviousOnLaterFramesStaysInBounds) {
  testing::ScratchFolder dir("velmo-gif");
  const std::string path = dir.File("dispose.gif");
  const std::vector<Image> written = {Solid(6, 4, PackRgba(255, 0, 0, 255)), Solid(6, 4, PackRgba(0, 255, 0, 255)),
                                      Solid(6, 4, PackRgba(0, 0, 255, 255)), Solid(6, 4, PackRgba(8, 8, 8, 255))};
  WriteGif(path, written, 24.0);
  Bytes bytes = testing::ReadAll(path);
  int patched = 0;
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
    if (bytes[i] == 0x21 && bytes[i + 1] == 0xF9 && bytes[i + 2] == 0x04) {
      bytes[i + 3] = 0x0C;  // disposal method 3: restore to previous
      ++patched;
    }
  ASSERT_EQ(patched, 4);
  WriteGifFile(path, bytes);
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  ASSERT_EQ(LoadGifFrames(path, info, frames, delays), kOk);
  ASSERT_EQ(frames.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(frames[i].pixels, written[i].pixels) << i;  // every frame covers the screen
}

TEST(GifLoad, UndecodableDataIsBadFormatWithEmptyResults) {
  testing::ScratchFolder dir("velmo-gif");
  Bytes b = ProbeGifBytes(1);
  b[b.size() - 6] = 0xFF;  // garbage LZW codes
  b[b.size() - 5] = 0xFF;
  b[b.size() - 4] = 0xFF;
  WriteGifFile(dir.File("bad.gif"), b);
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  const Status status = LoadGifFrames(dir.File("bad.gif"), info, frames, delays);
  if (status != kOk) {
    EXPECT_EQ(status, kStatusBadFormat);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(delays.empty());
  } else {
    EXPECT_EQ(frames.size(), 1u);  // the decoder may make something of it; it never makes more
  }
}

TEST(GifLoad, ABadCodeInALaterFrameFailsTheWholeFileWithEmptyResults) {
  testing::ScratchFolder dir("velmo-gif");
  Bytes b = testing::BuildGif({2, 1, "RG", 0, {{.width = 2, .height = 1, .pixels = "01"}}});
  b.pop_back();  // trailer
  // A second 2 x 1 image whose first code after the clear (4) is entry 7, which no code made.
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x00, 2, 0x01, 0x3C, 0x00, 0x3B});
  WriteGifFile(dir.File("bad.gif"), b);
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  EXPECT_EQ(LoadGifFrames(dir.File("bad.gif"), info, frames, delays), kStatusBadFormat);
  EXPECT_TRUE(frames.empty());
  EXPECT_TRUE(delays.empty());
}

TEST(GifLoad, ImagesPastTheScreenEdgeAreCutNotRefused) {
  // 3 x 3 images on a 2 x 2 screen, the second at an offset: both reach past two edges.
  testing::ScratchFolder dir("velmo-gif");
  WriteGifFile(dir.File("edge.gif"),
            testing::BuildGif({2, 2, "RGBY", 0,
                               {{.width = 3, .height = 3, .pixels = "012301230"},
                                {.left = 1, .top = 1, .width = 3, .height = 3, .pixels = "333333333"}}}));
  GifInfo info;
  std::vector<Image> frames;
  std::vector<std::int32_t> delays;
  ASSERT_EQ(LoadGifFrames(dir.File("edge.gif"), info, frames, delays), kOk);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 2);
  ASSERT_EQ(frames.size(), 2u);
  const std::uint32_t r = PackRgba(255, 0, 0, 255), g = PackRgba(0, 255, 0, 255), y = PackRgba(255, 255, 0, 255);
  EXPECT_EQ(frames[0].GetPixel(0, 0), r);
  EXPECT_EQ(frames[0].GetPixel(1, 0), g);
  EXPECT_EQ(frames[0].GetPixel(0, 1), y);  // the image's row 1 starts with its fourth index
  EXPECT_EQ(frames[0].GetPixel(1, 1), r);
  EXPECT_EQ(frames[1].GetPixel(1, 1), y);
  EXPECT_EQ(frames[1].GetPixel(0, 1), y);
}

}  // namespace
}  // namespace velmo
