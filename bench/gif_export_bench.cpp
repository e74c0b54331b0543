// GIF export of 300 frames at 960 x 540 (a moving gradient with bars, like a camera pan over a
// painted background) by GifExporter, beside ffmpeg's palettegen/paletteuse encoding the same
// frames from a pipe in the same run: time and bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/gif_exporter.h"

namespace velmo {
namespace {

// The ffmpeg command below spells out 960x540 and 24 fps as text, so a new size here must be
// changed there too, or raw frames are cut at the wrong byte.
constexpr int kWidth = 960, kHeight = 540, kFrames = 300;

void RenderFrame(Image& image, int frame) {
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = image.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      // Each frame shifts the picture 3 pixels left. At the last pixel of the last frame u is 959
      // + 897 = 1856, and 1856 * 255 / 1860 gives 254, so red never wraps.
      const int u = x + frame * 3;
      const bool bar = ((u / 60) + (y / 45)) % 5 == 0;
      row[4 * x + 0] = bar ? 240 : std::uint8_t((u * 255) / (kWidth + kFrames * 3));
      row[4 * x + 1] = bar ? 200 : std::uint8_t((y * 255) / kHeight);
      row[4 * x + 2] = bar ? 40 : std::uint8_t(128 + ((u + y) % 64));
      row[4 * x + 3] = 255;
    }
  }
}

std::string OutPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_GifExportOwn(benchmark::State& state) {
  Image image(kWidth, kHeight);
  const std::string path = OutPath("velmo_bench_export.gif");
  for (auto _ : state) {
    GifExporter gif;
    if (gif.Begin(path, kWidth, kHeight, 24.0) != kOk) return state.SkipWithError("cannot create the file");
    for (int f = 0; f < kFrames; ++f) {
      // Drawing is kept off the clock, leaving the exporter's own calls as the measured work.
      state.PauseTiming();
      RenderFrame(image, f);
      state.ResumeTiming();
      if (gif.AddFrame(image) != kOk) return state.SkipWithError("AddFrame failed");
    }
    // Finish stays inside the timed loop, and the size is read only after it has succeeded.
    if (gif.Finish() != kOk) return state.SkipWithError("Finish failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_GifExportOwn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GifExportFfmpegPalette(benchmark::State& state) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return state.SkipWithError("ffmpeg is not installed");
  Image image(kWidth, kHeight);
  const std::string path = OutPath("velmo_bench_export_ffmpeg.gif");
  // palettegen needs the whole stream before it can emit a palette, hence the split: one copy
  // builds the palette, the other is then mapped onto it. -y overwrites a file left by an earlier
  // run.
  const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s 960x540 -r 24 -i - -vf "
                              "\"split[a][b];[a]palettegen[p];[b][p]paletteuse\" \"" + path + "\"";
  for (auto _ : state) {
    std::FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) return state.SkipWithError("cannot start ffmpeg");
    for (int f = 0; f < kFrames; ++f) {
      state.PauseTiming();
      RenderFrame(image, f);
      state.ResumeTiming();
      std::fwrite(image.pixels.data(), 1, image.pixels.size(), pipe);
    }
    // pclose waits for ffmpeg to exit, so encoding done after the last frame is timed and the file
    // is complete before its size is read.
    if (pclose(pipe) != 0) return state.SkipWithError("ffmpeg failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
// Wall time is needed because the encoding happens in a child process, whose work this process's
// CPU clock would miss.
BENCHMARK(BM_GifExportFfmpegPalette)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velmo
