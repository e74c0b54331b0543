// The film side of tests/app/export_cancel_walk.py: a long full-HD film whose every frame costs
// the exporters real work, so an export of it is still under way when the walk presses Cancel.
// Written only when the walk hands its path through the environment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "io/project_io.h"
#include "model/audio_track.h"
#include "model/cut.h"

namespace velmo {
namespace {

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::int32_t kFrames = 360;  // fifteen seconds at 24 fps
constexpr std::int32_t kDrawings = 6;

// One cut of kFrames frames on one layer, cycling through kDrawings full-canvas drawings of
// different colour ramps: every frame differs from the one before, so no exporter can skip it.
// A second of tone from the first frame, so a video export mixes the film's sound into a
// scratch file of its own that a cancel must take away.
TEST(ExportCancelWalk, WritesTheLongFilm) {
  const char* path = std::getenv("VELMO_E2E_CANCEL_FILM");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "run by export_cancel_walk.py";
  Document doc(kWidth, kHeight);
  doc.AddLayer("paint");
  Cut* cut = doc.AddCut("01", kFrames, 0);
  std::uint32_t ids[kDrawings] = {};
  for (std::int32_t n = 0; n < kDrawings; ++n) {
    Cel* cel = doc.NewCel("D" + std::to_string(n + 1));
    cel->raster = Image(kWidth, kHeight);
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x)
        cel->raster.SetPixel(x, y, PackRgba(std::uint8_t(x + n * 40), std::uint8_t((x * (n + 1)) >> 3),
                                            std::uint8_t(y + x / 7), 255));
    ids[n] = cel->id;
  }
  for (std::int32_t f = 0; f < kFrames; ++f) cut->Track(0)->Expose(f, ids[f % kDrawings]);
  AudioTrack tone;
  std::vector<std::int16_t> pcm(8000);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(i % 40 < 20 ? 8000 : -8000);
  ASSERT_EQ(tone.SetPcm("tone", 8000, 1, std::move(pcm)), kOk);
  ASSERT_GE(doc.AddAudioTrack(std::move(tone)), 0);
  doc.RecountFrames();
  ASSERT_EQ(doc.FilmFrameCount(), kFrames);
  ASSERT_EQ(SaveProject(doc, path, nullptr), kOk);
}

}  // namespace
}  // namespace velmo
