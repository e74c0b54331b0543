// The frame driver and the sound mixdown over tiny films and an exporter that records frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/export_frames.h"
#include "io/png_io.h"
#include "io/png_sequence_exporter.h"
#include "io/wav_io.h"
#include "model/camera_key.h"
#include "paint/compositor.h"
#include "platform/paths.h"
#include "tests/io/external_tools.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// Keeps a copy of each frame in memory and counts how the export ended. It overrides AddFrame but
// not PrepareFrame or AddPreparedFrame, so frames reach it through the base class's own handling
// of those two.
class RecordingExporter final : public Exporter {
 public:
  const char* Name() const override { return "recording"; }
  const char* Extension() const override { return ""; }
  Status Begin(const std::string&, std::int32_t w, std::int32_t h, double) override {
    width = w;
    height = h;
    return beginAnswer;
  }
  Status AddFrame(const Image& frame) override {
    frames.push_back(frame);
    return kOk;
  }
  Status Finish() override {
    ++finished;
    return kOk;
  }
  void Abort() override { ++aborted; }
  // Set to a failure before the export to make Begin refuse.
  Status beginAnswer = kOk;
  std::int32_t width = 0, height = 0, finished = 0, aborted = 0;
  std::vector<Image> frames;
};

// One cut on one layer with no drawing, so its canvas is transparent on each frame. The recount
// comes after the cut is added, so that the document's frame total includes it.
Document ExportFilm(std::int32_t w, std::int32_t h, std::int32_t frames) {
  Document doc(w, h);
  doc.AddLayer("line");
  doc.AddScene("SCENE 1");
  doc.AddCut("01", frames, 0);
  doc.RecountFrames();
  return doc;
}

// Both ends are inclusive, and a last of -1 means the end of the film.
struct RangeCase {
  std::int32_t frames, first, last;
  ExportRange expected;
};
class ExportRangeTest : public ::testing::TestWithParam<RangeCase> {};
TEST_P(ExportRangeTest, ClampsIntoTheFilm) {
  const RangeCase& c = GetParam();
  const ExportRange r = ClampExportRange(c.frames, c.first, c.last);
  EXPECT_EQ(r.first, c.expected.first);
  EXPECT_EQ(r.last, c.expected.last);
  EXPECT_EQ(r.count, c.expected.count);
}
// Frames 2 to 4 count 3. A range wholly past the end, 20 to 25 of 8, falls back to the last frame,
// 7. An empty film gives last -1, before first, and count 0, so a loop from first to last does
// nothing.
INSTANTIATE_TEST_SUITE_P(Ranges, ExportRangeTest,
                         ::testing::Values(RangeCase{8, 0, -1, {0, 7, 8}}, RangeCase{8, 2, 4, {2, 4, 3}},
                                         RangeCase{8, -3, 100, {0, 7, 8}}, RangeCase{8, 20, 25, {7, 7, 1}},
                                         RangeCase{0, 0, -1, {0, -1, 0}}));

struct SizeCase {
  std::int32_t cw, ch;      // camera; 0 none
  std::int32_t scale;
  std::int32_t w, h;
};
class ExportSizeTest : public ::testing::TestWithParam<SizeCase> {};
// Odd sizes go down to even, 641 x 479 to 640 x 478, but not below 2, so 1 x 1 becomes 2 x 2. A
// scale of 50 halves both sides; 0 and 150 both give full size.
TEST_P(ExportSizeTest, CameraEvenedAndScaled) {
  const SizeCase& c = GetParam();
  Document doc = ExportFilm(1920, 1080, 2);
  if (c.cw > 0) SetCameraKey(doc.CutAt(0)->cameraKeys, CameraKey{0, 0, 0, float(c.cw), float(c.ch)});
  std::int32_t w = 0, h = 0;
  ExportOutputSize(doc, c.scale, w, h);
  EXPECT_EQ(w, c.w);
  EXPECT_EQ(h, c.h);
}
INSTANTIATE_TEST_SUITE_P(Sizes, ExportSizeTest,
                         ::testing::Values(SizeCase{0, 0, 100, 1920, 1080}, SizeCase{0, 0, 50, 960, 540},
                                         SizeCase{641, 479, 100, 640, 478}, SizeCase{1, 1, 100, 2, 2},
                                         SizeCase{0, 0, 0, 1920, 1080}, SizeCase{0, 0, 150, 1920, 1080}));

TEST(ExportFrames, RangeWritesExactlyItsFramesAndTotal) {
  const Document doc = ExportFilm(16, 8, 8);
  RecordingExporter e;
  JobProgress p;
  // The 100 is the scale in percent, and 2 and 4 are the inclusive range. The total is that of the
  // range, 3, not the film's 8.
  ASSERT_EQ(ExportFrames(doc, e, "x", {}, &p, 100, 2, 4), kOk);
  EXPECT_EQ(e.frames.size(), 3u);
  EXPECT_EQ(p.total.load(), 3);
  EXPECT_EQ(p.done.load(), 3);
  EXPECT_EQ(e.finished, 1);
}

TEST(ExportFrames, CancelBeforeTheFirstFrameAbortsWithNothingWritten) {
  const Document doc = ExportFilm(16, 8, 4);
  RecordingExporter e;
  JobProgress p;
  // Cancelled before the call, yet the total is already set to 4 and the exporter is aborted once:
  // the driver looks at the flag after it has begun and before it hands over a frame.
  p.cancel.store(1);
  EXPECT_EQ(ExportFrames(doc, e, "x", {}, &p, 100, 0, -1), kStatusCancelled);
  EXPECT_TRUE(e.frames.empty());
  EXPECT_EQ(e.aborted, 1);
  EXPECT_EQ(p.total.load(), 4);
}

TEST(ExportFrames, BeginFailureIsReturnedWithoutAbort) {
  const Document doc = ExportFilm(16, 8, 4);
  RecordingExporter e;
  e.beginAnswer = kStatusNotFound;
  // An exporter that refused to begin has nothing to abort. The null progress shows that a caller
  // may go without one.
  EXPECT_EQ(ExportFrames(doc, e, "x", {}, nullptr, 100, 0, -1), kStatusNotFound);
  EXPECT_EQ(e.aborted, 0);
}

TEST(ExportFrames, TransparentCanvasIsPaperEverywhere) {
  const Document doc = ExportFilm(16, 8, 2);
  RecordingExporter e;
  ASSERT_EQ(ExportFrames(doc, e, "x", {}, nullptr, 100, 0, -1), kOk);
  // With alpha 0 the paper shows through whole. The index runs row by row, 16 pixels to a row.
  for (const Image& f : e.frames)
    for (std::int32_t i = 0; i < 16 * 8; ++i) ASSERT_EQ(f.GetPixel(i % 16, i / 16), PackRgba(251, 251, 249, 255));
}

TEST(ExportFrames, TitleCardFramesComeFirstAndCountInTheTotal) {
  Document doc = ExportFilm(16, 8, 3);
  doc.fps = 24.0f;
  RecordingExporter e;
  JobProgress p;
  ASSERT_EQ(ExportFrames(doc, e, "x", {true, false}, &p, 100, 0, -1), kOk);
  // The leading card lasts 48 frames, two seconds at 24 fps, and the film adds 3. Card frames
  // reach the exporter and the total like any other.
  EXPECT_EQ(e.frames.size(), 51u);
  EXPECT_EQ(p.total.load(), 51);
}

// A film whose frame f shows one opaque dot at (f, 0), so the order of frames can be read back.
Document DottedFilm(std::int32_t frames) {
  // Two columns more than frames give each dot a column of its own. An even frame count also keeps
  // the width even, so the export size isn't rounded down.
  Document doc = ExportFilm(frames + 2, 4, frames);
  for (std::int32_t f = 0; f < frames; ++f) {
    Cel* cel = doc.NewCel("dot");
    cel->raster.SetPixel(f, 0, PackRgba(200, 10, 10, 255));
    doc.CutAt(0)->Track(0)->Expose(f, cel->id);
  }
  return doc;
}

// The dot is opaque, so laying it on paper leaves its colour exact and plain equality finds it.
// Gives -1 when the top row has none.
std::int32_t DotAt(const Image& frame) {
  for (std::int32_t x = 0; x < frame.width; ++x)
    if (frame.GetPixel(x, 0) == PackRgba(200, 10, 10, 255)) return x;
  return -1;
}

// Prepares each frame into its dot's position on any thread; checks that every frame comes back
// with its own preparation, in order.
class PreparingExporter final : public Exporter {
 public:
  const char* Name() const override { return "preparing"; }
  const char* Extension() const override { return ""; }
  Status Begin(const std::string&, std::int32_t, std::int32_t, double) override { return kOk; }
  Status AddFrame(const Image&) override { return kStatusInvalid; }  // the driver prepares every frame
  // Const and touching no member, since several threads may be in it at once. The + 1 turns
  // DotAt's -1 into 0, which fits the byte.
  Status PrepareFrame(const Image& frame, std::vector<std::uint8_t>& prepared) const override {
    prepared.assign(1, std::uint8_t(DotAt(frame) + 1));
    return kOk;
  }
  // Works the value out again from the frame, so a preparation paired with another frame shows up.
  // The push_back takes no lock: it relies on the driver handing over frames one at a time.
  Status AddPreparedFrame(const Image& frame, const std::vector<std::uint8_t>& prepared) override {
    EXPECT_EQ(prepared, std::vector<std::uint8_t>(1, std::uint8_t(DotAt(frame) + 1)));
    order.push_back(DotAt(frame));
    // The size is read after the push, so failAt 7 fails the seventh call, and 0 never fails.
    return order.size() == failAt ? kStatusWriteFailed : kOk;
  }
  Status Finish() override { return kOk; }
  void Abort() override { ++aborted; }
  std::vector<std::int32_t> order;
  std::size_t failAt = 0;
  std::int32_t aborted = 0;
};

TEST(ExportFrames, FramesPreparedSideBySideReachTheExporterInFilmOrder) {
  const Document doc = DottedFilm(40);
  PreparingExporter e;
  JobProgress p;
  ASSERT_EQ(ExportFrames(doc, e, "x", {}, &p, 100, 0, -1), kOk);
  std::vector<std::int32_t> expected(40);
  for (std::int32_t f = 0; f < 40; ++f) expected[std::size_t(f)] = f;
  EXPECT_EQ(e.order, expected);
  EXPECT_EQ(p.done.load(), 40);
  // A failing frame stops the export there and aborts it.
  PreparingExporter failing;
  // The seventh frame is recorded before it is refused, so order holds 7 while done stops at 6.
  // The same progress stood at 40 after the first export, so each export has to start its count
  // afresh.
  failing.failAt = 7;
  EXPECT_EQ(ExportFrames(doc, failing, "x", {}, &p, 100, 0, -1), kStatusWriteFailed);
  EXPECT_EQ(failing.order.size(), 7u);
  EXPECT_EQ(failing.aborted, 1);
  EXPECT_EQ(p.done.load(), 6);
}

TEST(ExportFrames, PngSequenceWritesEveryFrameUnderItsOwnNumber) {
  const Document doc = DottedFilm(24);
  testing::ScratchFolder dir("velmo-export-order");
  const std::string folder = dir.File("frames");
  PngSequenceExporter seq;
  ASSERT_EQ(ExportFrames(doc, seq, folder, {}, nullptr, 100, 0, -1), kOk);
  for (std::int32_t f = 0; f < 24; ++f) {
    char name[16];
    // File numbers start at 1: film frame 0 is 0001.png.
    std::snprintf(name, sizeof name, "%04d.png", int(f) + 1);
    Image back;
    ASSERT_EQ(LoadPng(folder + PathSeparator() + name, back), kOk) << name;
    EXPECT_EQ(DotAt(back), f) << name;
  }
}

// Film frame f's canvas as the compositor renders it, seen through the camera the plain way:
// every output pixel blended from the four canvas pixels around its sample (edges repeated),
// then laid on the paper, c + (1 - a/255) x paper rounded.
Image ExpectedFrame(const Document& doc, std::int32_t f, std::int32_t W, std::int32_t H) {
  Image canvas;
  EXPECT_EQ(RenderFrame(doc, f, canvas), kOk);
  std::int32_t local = 0;
  CameraKey cam = EvaluateCamera(*doc.CutAt(doc.CutAtFrame(f, &local)), local);
  // A cut without a camera key gives no width, and the whole canvas is the view.
  if (!(cam.w > 0.0f)) cam = {0, 0.0f, 0.0f, float(doc.width), float(doc.height)};
  const double sx = double(cam.w) / W, sy = double(cam.h) / H;
  const auto at = [](double v, std::int32_t n) { return std::int32_t(std::clamp(v, 0.0, double(n - 1))); };
  const double paper[3] = {251, 251, 249};
  Image out(W, H);
  for (std::int32_t j = 0; j < H; ++j)
    for (std::int32_t i = 0; i < W; ++i) {
      // Samples are taken at pixel centres, hence the two halves. One to one at x 0, column i
      // lands exactly on canvas column i; with the camera at 1.5, column 0 lands on 1.5 and
      // averages columns 1 and 2.
      const double fx = (i + 0.5) * sx + cam.x - 0.5, fy = (j + 0.5) * sy + cam.y - 0.5;
      const double flX = std::floor(fx), flY = std::floor(fy);
      const float ax = float(fx - flX), ay = float(fy - flY);
      const std::uint8_t* p00 = canvas.Row(at(flY, canvas.height)) + at(flX, canvas.width) * 4;
      const std::uint8_t* p01 = canvas.Row(at(flY, canvas.height)) + at(flX + 1, canvas.width) * 4;
      const std::uint8_t* p10 = canvas.Row(at(flY + 1, canvas.height)) + at(flX, canvas.width) * 4;
      const std::uint8_t* p11 = canvas.Row(at(flY + 1, canvas.height)) + at(flX + 1, canvas.width) * 4;
      std::uint8_t px[4];
      for (int k = 0; k < 4; ++k) {
        const float upper = float(p00[k]) * (1.0f - ax) + float(p01[k]) * ax;
        const float lower = float(p10[k]) * (1.0f - ax) + float(p11[k]) * ax;
        // The colours are premultiplied, so all four channels blend alike; adding 0.5 before the
        // cast rounds to nearest.
        px[k] = std::uint8_t(upper * (1.0f - ay) + lower * ay + 0.5f);
      }
      // Alpha is left out of this loop because each colour still needs it. For alpha 90 and red 67
      // the paper adds 162, giving 229. The min keeps a rounded sum from wrapping in the byte.
      for (int k = 0; k < 3; ++k)
        px[k] = std::uint8_t(std::min(255, px[k] + int((1.0 - px[3] / 255.0) * paper[k] + 0.5)));
      out.SetPixel(i, j, PackRgba(px[0], px[1], px[2], 255));
    }
  return out;
}

// The PNGs of a sequence decode to exactly the composite on paper, frame by frame: a drawing of
// soft and solid ink with bare paper between; the same drawing held on the next frame; the
// canvas without a camera, under a camera that frames it one to one, one moved by whole pixels
// past the canvas's edge, and one off by half a pixel, which blends.
TEST(ExportFrames, PngSequenceDecodesToTheCompositeOnPaper) {
  const std::int32_t W = 40, H = 12;
  Document doc(W, H);
  doc.AddLayer("ink");
  doc.AddScene("SCENE 1");
  const CameraKey cameras[] = {{0, 0.0f, 0.0f, 0.0f, 0.0f},      // none: the canvas
                               {0, 0.0f, 0.0f, float(W), float(H)},  // the canvas, one to one
                               {0, 3.0f, -2.0f, float(W), float(H)}, // whole pixels, past the edge
                               {0, 1.5f, 0.5f, float(W), float(H)}};  // half a pixel off
  Cel* held = nullptr;
  for (std::int32_t c = 0; c < 4; ++c) {
    Cut* cut = doc.AddCut("0" + std::to_string(c + 1), 2, 0);
    if (cameras[c].w > 0.0f) SetCameraKey(cut->cameraKeys, cameras[c]);
    for (std::int32_t f = 0; f < 2; ++f) {
      // Cuts 0 and 2 draw once and hold; cuts 1 and 3 make a new cel for each frame.
      if (f == 0 || c % 2 == 1) {
        held = doc.NewCel("drawing");
        // The ink is a slanted band nine pixels wide that shifts with row and cut. It ends at x 26
        // at the furthest, so bare paper stays on both sides.
        for (std::int32_t y = 1; y < H - 1; ++y)
          for (std::int32_t x = 5 + c + y; x < 5 + c + y + 9; ++x) {
            // Every third column is solid; the others take alpha 40, 90, 140 or 190. The colours
            // are fractions of alpha, as premultiplied pixels need: alpha 40 gives 30, 8, 20.
            const std::uint8_t a = std::uint8_t(x % 3 == 0 ? 255 : 40 + 50 * (x % 4));
            held->raster.SetPixel(x, y, PackRgba(std::uint8_t(a * 3 / 4), std::uint8_t(a / 5), std::uint8_t(a / 2), a));
          }
      }
      cut->Track(0)->Expose(f, held->id);  // on the even cuts the second frame holds the first's drawing
    }
  }
  doc.RecountFrames();
  testing::ScratchFolder dir("velmo-export-pixels");
  const std::string folder = dir.File("frames");
  PngSequenceExporter seq;
  ASSERT_EQ(ExportFrames(doc, seq, folder, {}, nullptr, 100, 0, -1), kOk);
  for (std::int32_t f = 0; f < 8; ++f) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", int(f) + 1);
    Image back;
    ASSERT_EQ(LoadPng(folder + PathSeparator() + name, back), kOk) << name;
    // Compared byte for byte with no tolerance, so ExpectedFrame has to round just as the export
    // does.
    EXPECT_EQ(back.pixels, ExpectedFrame(doc, f, W, H).pixels) << name;
  }
}

TEST(WriteExportMixdown, LeadingCardIsSilenceAndLengthMatchesTheFrames) {
  Document doc = ExportFilm(16, 8, 30);
  doc.fps = 24.0f;
  AudioTrack t;
  // Three seconds of a constant 1000, longer than the 30 frames (1.25 seconds), so the tone can't
  // run out and any silence comes from the card.
  ASSERT_EQ(t.SetPcm("tone", 48000, 1, std::vector<std::int16_t>(48000 * 3, 1000)), kOk);
  doc.AddAudioTrack(std::move(t));
  const std::string wav = TempFolder() + PathSeparator() + "velmo_mixdown_test_" + velmo::testing::RunToken() + ".wav";
  ASSERT_TRUE(WriteExportMixdown(doc, {true, false}, 0, 30, wav));
  std::uint32_t rate = 0, channels = 0;
  std::vector<std::int16_t> s;
  ASSERT_EQ(LoadWavFile(wav, rate, channels, s), kOk);
  EXPECT_EQ(s.size(), std::size_t((48 + 30) * 2000));  // 2000 samples per frame at 24 fps
  EXPECT_EQ(s[0], 0);
  // The last sample of the card is silent and the very next one is the tone, so the sound starts
  // exactly with film frame 0.
  EXPECT_EQ(s[48 * 2000 - 1], 0);
  EXPECT_EQ(s[48 * 2000], 1000);
  // False when there is no mixdown to write: here for zero frames, below for a film without an
  // audio track.
  EXPECT_FALSE(WriteExportMixdown(doc, {}, 0, 0, wav));
  Document silent = ExportFilm(16, 8, 3);
  EXPECT_FALSE(WriteExportMixdown(silent, {}, 0, 3, wav));
}

}  // namespace
}  // namespace velmo
