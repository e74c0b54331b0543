/*
 * Paints and fills a small sheet that holds one opaque block on clear paper, then compares the
 * alpha bytes with those from before. Four separate passes each start from their own sheet or
 * document: a locked pen stroke followed by a locked eraser, an unlocked stroke with recording on,
 * a masked recolour, and a bucket fill through the editor. The stroke passes share one path, which
 * Draw opens and leaves open until Stroke or Reset ends it, and they set the engine's switches
 * before Draw.
 */
#include "harness/alpha_lock_test.h"

#include <cstdint>
#include <vector>

#include "editor/editor.h"
#include "harness/fixtures.h"
#include "harness/layer_film.h"
#include "harness/report.h"
#include "paint/brush_preset.h"
#include "paint/bucket_fill.h"
#include "paint/paint_through_mask.h"
#include "paint/stroke_engine.h"

namespace velmo::harness {
namespace {

// Red sits in the low byte, so channel 0 is 30 for the ink and 200 for the pen. The checks'
// threshold of 100 falls between them, as it does between the ink's green of 60 and kGreen's 180.
constexpr std::uint32_t kInkBlue = 0xFFC83C1Eu;
constexpr std::uint32_t kPenRed = 0xFF1E28C8u;
constexpr std::uint32_t kGreen = 0xFF3CB41Eu;
constexpr std::uint32_t kFillColour = 0xFF1EA0DCu;
constexpr std::int32_t kSize = 64;

Image Paper() {
  Image paper(kSize, kSize);
  FillImageRect(paper, 20, 20, 43, 43, kInkBlue);
  return paper;
}

// Alpha is byte 3 of each four-byte pixel. The sizes are compared first, which also keeps the
// index inside b.pixels.
bool SameAlpha(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return false;
  for (std::size_t i = 3; i < a.pixels.size(); i += 4)
    if (a.pixels[i] != b.pixels[i]) return false;
  return true;
}

// Samples 0 to 16 run from x = 4 to x = 60 along y = 32, so the stroke crosses bare paper, the
// block and bare paper again.
StrokeSample Sample(std::int32_t i) {
  StrokeSample s;
  s.x = 4.0f + 3.5f * float(i);
  s.y = 32.0f;
  s.pressure = 0.8f;
  s.time = 0.01 * double(i);
  return s;
}

// The standard stroke across the paper: Begin's status, and the samples after it.
Status Draw(StrokeEngine& engine, Image& target, const BrushPreset& preset) {
  const Status begun = engine.Begin(target, preset, Sample(0));
  if (begun != kOk) return begun;
  for (std::int32_t i = 1; i <= 16; ++i) engine.AddSample(Sample(i));
  return kOk;
}

// Only End's verdict on whether the stroke landed matters here; the rectangle it fills in is
// dropped.
bool Stroke(StrokeEngine& engine) {
  std::int32_t rect[4];
  return engine.End(rect);
}

BrushPreset Pen() {
  BrushPreset pen;
  pen.radius = 6.0f;
  pen.hardness = 0.9f;
  pen.color = BrushColorFromRgba(kPenRed);
  return pen;
}

}  // namespace

int RunAlphaLockTest() {
  PrintTitle("alpha lock");
  Checks check(40);
  const Image kept = Paper();

  {
    Image paper = kept;
    StrokeEngine engine;
    engine.alphaLock = 1;
    check(Draw(engine, paper, Pen()) == kOk, "pen down");
    // The stroke is still open, so the bake goes onto a second copy and leaves the target to End.
    Image bake = kept;
    engine.Stamp(bake);
    check(Channel(bake, 32, 32, 0) > 100, "the bake tints the ink");
    check(Channel(bake, 8, 32, 3) == 0 && Channel(bake, 8, 32, 0) == 0, "and leaves bare paper bare");
    check(Stroke(engine), "the stroke lands");
    check(SameAlpha(paper, kept), "alpha is byte-identical");
    check(Channel(paper, 32, 32, 0) > 100, "the ink recoloured");
    check(Channel(paper, 8, 32, 3) == 0 && Channel(paper, 8, 32, 0) == 0, "bare paper stays bare");

    BrushPreset eraser;
    eraser.mode = kBrushEraser;
    eraser.radius = 8.0f;
    const std::uint64_t before = HashImage(paper);
    const Status erasing = Draw(engine, paper, eraser);
    check(erasing == kOk && !Stroke(engine), "eraser reports nothing landed");
    check(HashImage(paper) == before, "and touched nothing");
    Image copy = paper;
    // The eraser stroke is opened again only to be stamped; Reset then drops it without End.
    const Status again = Draw(engine, paper, eraser);
    engine.Stamp(copy);
    check(again == kOk && HashImage(copy) == before, "eraser bake changes nothing");
    engine.Reset();
  }
  {
    Image paper = kept;
    StrokeEngine engine;
    engine.alphaLock = 0;
    engine.record = 1;
    const Status begun = Draw(engine, paper, Pen());
    check(begun == kOk && Stroke(engine), "unlocked stroke lands");
    check(Channel(paper, 8, 32, 3) != 0, "and paints the paper");
    check(engine.recorded.size() == 17, "the meter counted every sample");
    // 17 samples span 16 gaps of 0.01 s, so the rate is 16 / 0.16 = 100; dividing the sample count
    // instead would give 106.
    const float rate = engine.SamplesPerSecond();
    check(rate > 99.99f && rate < 100.01f, "and reports 100Hz, not 106");
  }
  {
    const std::vector<std::uint8_t> mask(std::size_t(kSize) * kSize, 255);
    const PixelRect all{0, 0, kSize - 1, kSize - 1};
    Image paper = kept;
    const bool changed = PaintThroughMask(paper, mask.data(), all, kGreen, 1.0f, kMaskRecolor);
    check(changed, "atop fill touches the ink");
    check(SameAlpha(paper, kept), "atop leaves alpha alone");
    check(Channel(paper, 32, 32, 1) > 100, "atop recoloured the block");
    check(Channel(paper, 8, 8, 3) == 0, "atop left the paper bare");
    Image empty(kSize, kSize);
    check(!PaintThroughMask(empty, mask.data(), all, kGreen, 1.0f, kMaskRecolor), "atop on nothing is nothing");
  }
  {
    Editor editor;
    Document doc;
    BuildLayerFilm(doc, kSize, kSize, {"flats"}, 2);
    doc.LayerAt(0)->alphaLock = true;
    const std::uint32_t id = PutRectCel(doc, "A1", 0, 0, 20, 20, 43, 43, kInkBlue);
    editor.AdoptDoc(std::move(doc));
    // A copy, because the fill changes the cel's raster and the comparison needs the old pixels.
    const Image before = editor.document.CelById(id)->raster;
    FillOptions options;
    options.tolerance = 32;
    options.contiguous = 1;
    options.grow = 2;
    options.gapClose = 0;
    BrushPreset brush;
    brush.color = BrushColorFromRgba(kFillColour);
    editor.Fill(32.0f, 32.0f, options, brush, nullptr, -1, nullptr);
    const Image& after = editor.document.CelById(id)->raster;
    check(editor.history.Count() == 1, "the fill committed");
    check(SameAlpha(after, before), "fill kept the coverage");
    check(Channel(after, 32, 32, 0) > 100, "fill recoloured the block");
    // The block starts at x = 20, so growing by 2 reaches x = 18, where the lock has to hold the
    // fill back.
    check(Channel(after, 18, 32, 3) == 0, "grow's bite past the ink stays bare");
  }
  return PrintSummary("alpha lock", check.failures());
}

}  // namespace velmo::harness
