/*
 * Tests the export of frames as a folder of numbered PNG files. A run goes from Begin, which makes
 * the folder and fixes the frame size, through AddFrame for each picture to Finish or Abort;
 * outside a run AddFrame is refused. The tests then read the files back with LoadPng, or ask
 * QueryPath what stands at a path, to see what each ending leaves on disk.
 */
#include "io/png_sequence_exporter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "io/png_io.h"
#include "platform/path_ops.h"
#include "tests/io/external_tools.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// Each pixel is opaque, so colours pass through the file unscaled. The shade makes frames differ;
// red may wrap, as in 11 * 9 + 200 = 299, which becomes 43.
Image Frame(int w, int h, std::uint8_t shade) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetPixel(x, y, PackRgba(std::uint8_t(x * 9 + shade), std::uint8_t(y * 13), shade, 255));
  return image;
}

TEST(PngSequenceExporter, WritesNumberedFilesThatDecodeIdentically) {
  testing::ScratchFolder dir("velmo-pngseq");
  const std::string folder = dir.File("deep/er/frames");  // missing parents are made
  PngSequenceExporter seq;
  EXPECT_STREQ(seq.Name(), "PNG sequence");
  EXPECT_STREQ(seq.Extension(), "");
  ASSERT_EQ(seq.Begin(folder, 12, 7, 24.0), kOk);
  const std::vector<Image> frames = {Frame(12, 7, 0), Frame(12, 7, 60), Frame(12, 7, 200)};
  for (const Image& f : frames) ASSERT_EQ(seq.AddFrame(f), kOk);
  ASSERT_EQ(seq.Finish(), kOk);

  const char* names[] = {"0001.png", "0002.png", "0003.png"};
  for (std::size_t i = 0; i < 3; ++i) {
    Image back;
    ASSERT_EQ(LoadPng(folder + "/" + names[i], back), kOk) << names[i];
    EXPECT_EQ(back.pixels, frames[i].pixels) << names[i];
  }
  EXPECT_EQ(QueryPath(folder + "/0004.png"), PathKind::kMissing);
}

TEST(PngSequenceExporter, RefusesBadCallsAndKeepsWrittenFramesOnAbort) {
  testing::ScratchFolder dir("velmo-pngseq");
  PngSequenceExporter seq;
  EXPECT_EQ(seq.AddFrame(Frame(2, 2, 0)), kStatusInvalid);
  EXPECT_EQ(seq.Begin("", 2, 2, 24), kStatusInvalid);
  EXPECT_EQ(seq.Begin(dir.File("x"), 0, 2, 24), kStatusInvalid);
  EXPECT_EQ(seq.Begin(dir.File("wide"), 70000, 1, 24), kOk);  // no upper bound on the sides
  // Begin is accepted while the run on "wide" is still open; from here frames are checked against
  // 2 x 2 and go to "out".
  ASSERT_EQ(seq.Begin(dir.File("out"), 2, 2, 24), kOk);
  EXPECT_EQ(seq.AddFrame(Frame(3, 2, 0)), kStatusSizeMismatch);
  ASSERT_EQ(seq.AddFrame(Frame(2, 2, 0)), kOk);
  seq.Abort();
  // The refused 3 x 2 frame took no number, so the first good one is 0001.png.
  EXPECT_EQ(QueryPath(dir.File("out/0001.png")), PathKind::kFile);
  EXPECT_EQ(seq.AddFrame(Frame(2, 2, 0)), kStatusInvalid);

  // A file where the folder should go cannot become one.
  { std::FILE* f = std::fopen(dir.File("blocked").c_str(), "wb"); std::fclose(f); }
  EXPECT_EQ(seq.Begin(dir.File("blocked/frames"), 2, 2, 24), kStatusNotFound);
}

#if !defined(_WIN32)
// A failed export takes away only the very folder it made: a link put at its name meanwhile (to a
// folder of someone's) stays, and so does what it leads to.
TEST(PngSequenceExporter, AbortLeavesWhatWasPutAtItsFoldersName) {
  testing::ScratchDir dir("seq-abort");
  const std::string folder = dir.File("frames");
  PngSequenceExporter exporter;
  ASSERT_EQ(exporter.Begin(folder, 4, 4, 12.0), kOk);
  ASSERT_TRUE(MakeFolder(dir.File("theirs")));
  std::error_code ec;
  std::filesystem::rename(folder, dir.File("moved"), ec);
  ASSERT_FALSE(ec);
  std::filesystem::create_directory_symlink(dir.File("theirs"), folder, ec);
  ASSERT_FALSE(ec);
  exporter.Abort();
  // The link itself must be reported here; an answer about its target would be kFolder.
  EXPECT_EQ(QueryPath(folder), PathKind::kLink);
  EXPECT_EQ(QueryPath(dir.File("theirs")), PathKind::kFolder);
}
#endif

}  // namespace
}  // namespace velmo
