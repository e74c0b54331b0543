// Starting playback sound on a ten-minute film with three tracks: the time to the first buffer
// (the head that plays at once) against mixing the whole ten minutes before anything plays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/sound_start.h"
#include "model/audio_mix.h"
#include "model/document.h"

namespace velmo {
namespace {

constexpr std::int32_t kMinutes = 10;

// Music in stereo at 44.1 kHz, dialogue at 22.05 kHz and effects at 48 kHz from two seconds on.
const Document& TenMinuteFilm() {
  static const Document doc = [] {
    Document d(1920, 1080);
    d.fps = 24.0f;
    std::vector<std::int16_t> music(std::size_t(44100) * 60 * kMinutes * 2);
    for (std::size_t i = 0; i < music.size(); ++i) music[i] = std::int16_t((i * 37) % 20000 - 10000);
    AudioTrack a, b, c;
    (void)a.SetPcm("music", 44100, 2, std::move(music));
    (void)b.SetPcm("dialogue", 22050, 1, std::vector<std::int16_t>(std::size_t(22050) * 60 * kMinutes, 500));
    (void)c.SetPcm("effects", 48000, 1, std::vector<std::int16_t>(std::size_t(48000) * 60 * kMinutes, -300));
    c.offset = 48;
    d.AddAudioTrack(std::move(a));
    d.AddAudioTrack(std::move(b));
    d.AddAudioTrack(std::move(c));
    return d;
  }();
  return doc;
}

// What the frame waits for before sound starts: the first second.
void BM_SoundStartFirstBuffer(benchmark::State& state) {
  const Document& doc = TenMinuteFilm();
  for (auto _ : state) {
    SoundStart start = StartSound(doc, 0);
    benchmark::DoNotOptimize(start.head.samples.data());
  }
}
BENCHMARK(BM_SoundStartFirstBuffer)->Unit(benchmark::kMillisecond);

// What the frame would wait for with one mix of the whole range.
void BM_SoundWholeMixTenMinutes(benchmark::State& state) {
  const Document& doc = TenMinuteFilm();
  for (auto _ : state) {
    PcmBuffer mix;
    MixAudio(mix, doc, 0.0, 0.0);
    benchmark::DoNotOptimize(mix.samples.data());
  }
}
BENCHMARK(BM_SoundWholeMixTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worker's share: the rest in chunks, so the first chunk is there long before the head ends.
void BM_SoundRemainderOnWorker(benchmark::State& state) {
  const Document& doc = TenMinuteFilm();
  const SoundStart start = StartSound(doc, 0);
  for (auto _ : state) {
    std::size_t values = 0;
    const Status s = MixSoundRemainder(doc.audioTracks, start, [&](PcmBuffer&& chunk) {
      values += chunk.samples.size();
      return true;
    });
    benchmark::DoNotOptimize(values);
    if (s != kOk) state.SkipWithError("remainder failed");
  }
}
BENCHMARK(BM_SoundRemainderOnWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

// One worker chunk: how long the head has to cover.
void BM_SoundFirstWorkerChunk(benchmark::State& state) {
  const Document& doc = TenMinuteFilm();
  const SoundStart start = StartSound(doc, 0);
  const std::int64_t from = start.HeadFrames();
  const std::int64_t to = from + std::int64_t(kSoundChunkSeconds * start.rate);
  for (auto _ : state) {
    PcmBuffer chunk = MixSoundFrames(doc.audioTracks, start, from, to);
    benchmark::DoNotOptimize(chunk.samples.data());
  }
}
BENCHMARK(BM_SoundFirstWorkerChunk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
