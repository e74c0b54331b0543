// The film model's heavy paths: drawing linework, mixing sound, resizing the canvas and
// pushing undo steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "model/audio_mix.h"
#include "model/commands/canvas_size_command.h"
#include "model/commands/cel_patch_command.h"
#include "model/document.h"
#include "model/history.h"
#include "paint/linework.h"

namespace velmo {
namespace {

// Points run from x = 100 to 1675. With 50 strokes the last is centred on y = 982 and sways by 30,
// so the centre lines stay inside the 1920 x 1080 image.
StrokeList WavyStrokes(int count) {
  StrokeList strokes;
  for (int s = 0; s < count; ++s) {
    LineStroke stroke;
    stroke.SetRgba(0xFF202020u);
    for (int i = 0; i < 64; ++i)
      stroke.points.push_back(LinePoint{100.0f + 25.0f * float(i), 100.0f + 18.0f * float(s) + 30.0f * std::sin(float(i) * 0.3f),
                                        1.5f + float(i % 5)});
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

void BM_RasterizeLinework(benchmark::State& state) {
  const StrokeList strokes = WavyStrokes(int(state.range(0)));
  Image img(1920, 1080);
  for (auto _ : state) {
    Linework::Rasterize(strokes, img);
    benchmark::DoNotOptimize(img.pixels.data());
  }
}
BENCHMARK(BM_RasterizeLinework)->Arg(1)->Arg(50);

void BM_MixThreeTracksOneMinute(benchmark::State& state) {
  // The tracks differ in sample rate, channel count and length, so the mix cannot simply add equal
  // buffers.
  std::vector<AudioTrack> tracks(3);
  std::vector<std::int16_t> pcm(44100 * 60 * 2);
  // The remainder is unsigned: below 10000 the subtraction wraps, and the cast to 16 bits brings
  // it back as a negative. i = 0 gives -10000, i = 500 gives 18500 - 10000 = 8500.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t((i * 37) % 20000 - 10000);
  (void)tracks[0].SetPcm("a", 44100, 2, pcm);
  (void)tracks[1].SetPcm("b", 22050, 1, std::vector<std::int16_t>(22050 * 60, 500));
  (void)tracks[2].SetPcm("c", 48000, 1, std::vector<std::int16_t>(48000 * 30, -300));
  tracks[2].offset = 240;
  for (auto _ : state) {
    PcmBuffer mix = MixAudio(tracks, 24.0, 0.0, 0.0);
    benchmark::DoNotOptimize(mix.samples.data());
  }
}
BENCHMARK(BM_MixThreeTracksOneMinute)->Unit(benchmark::kMillisecond);

void BM_CropAndUndoTwentyCels(benchmark::State& state) {
  Document doc(1920, 1080);
  doc.AddLayer("a");
  doc.AddCut("c", 24, 0);
  // At four bytes a pixel the 20 cels hold about 166 MB.
  for (int i = 0; i < 20; ++i) doc.NewCel()->raster.Fill(0xFF808080u);
  for (auto _ : state) {
    // The offsets centre the crop: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180. Revert must
    // close each pass so that the next one crops the full canvas again.
    CanvasSizeCommand crop(1280, 720, -320, -180);
    (void)crop.Apply(doc);
    (void)crop.Revert(doc);
  }
}
BENCHMARK(BM_CropAndUndoTwentyCels)->Unit(benchmark::kMillisecond);

void BM_PushStrokePatches(benchmark::State& state) {
  Document doc(1920, 1080);
  Cel* cel = doc.NewCel();
  const Image before = cel->raster;
  // Lives outside the loop, so steps from all passes go into one history, and the counter reads
  // what it holds at the end.
  History history;
  for (auto _ : state) {
    history.Push(std::make_unique<CelPatchCommand>(cel->id, PixelRect{100, 100, 355, 355}, before, cel->raster,
                                                   "Paint Stroke"));
  }
  state.counters["held_MiB"] = double(history.Held()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PushStrokePatches);

}  // namespace
}  // namespace velmo
