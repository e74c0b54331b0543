// MP3 decode of a 5-minute 320 kbit/s joint-stereo stream (made once with ffmpeg/libmp3lame in
// the temporary folder) by our decoder, beside mpg123 and ffmpeg decoding the same file to
// 16-bit PCM in the same run. The external decoders' times include starting their process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/mp3_io.h"

namespace velmo {
namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Path of the test stream, made on first use; empty when ffmpeg is missing.
const std::string& StreamPath() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "velmo_bench_5min_320k.mp3").string();
    if (std::filesystem::exists(p) && std::filesystem::file_size(p) > 11000000) return p;
    if (!Have("ffmpeg")) return std::string();
    const std::string make =
        "ffmpeg -y -loglevel error -f lavfi -i \"aevalsrc='0.3*sin(2*PI*(220+20*sin(0.3*t))*t)+0.15*sin(2*PI*3520*t)"
        "+0.1*(random(0)-0.5)|0.3*sin(2*PI*330*t)+0.1*(random(1)-0.5)':s=44100:d=300\" "
        "-c:a libmp3lame -b:a 320k \"" + p + "\"";
    return std::system(make.c_str()) == 0 ? p : std::string();
  }();
  return path;
}

void BM_Mp3DecodeOwn(benchmark::State& state) {
  if (StreamPath().empty()) return state.SkipWithError("ffmpeg is needed to make the stream");
  std::ifstream in(StreamPath(), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> samples;
  for (auto _ : state) {
    std::int32_t rate = 0, channels = 0;
    if (DecodeMp3(bytes.data(), bytes.size(), rate, channels, samples) != kOk) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(samples.data());
  }
  state.counters["samples"] = double(samples.size());
}
BENCHMARK(BM_Mp3DecodeOwn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void RunTool(benchmark::State& state, const char* tool, const std::string& command) {
  if (StreamPath().empty()) return state.SkipWithError("ffmpeg is needed to make the stream");
  if (!Have(tool)) return state.SkipWithError((std::string(tool) + " is not installed").c_str());
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("the decoder failed");
}

void BM_Mp3DecodeMpg123(benchmark::State& state) {
  RunTool(state, "mpg123", "mpg123 -q -s \"" + StreamPath() + "\" > /dev/null");
}
BENCHMARK(BM_Mp3DecodeMpg123)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Mp3DecodeFfmpeg(benchmark::State& state) {
  RunTool(state, "ffmpeg",
          "ffmpeg -loglevel error -y -i \"" + StreamPath() + "\" -f s16le -acodec pcm_s16le - > /dev/null");
}
BENCHMARK(BM_Mp3DecodeFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace velmo
