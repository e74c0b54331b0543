/*
 * Builds a ready-made film and paints sample strokes. BuildDemoDocument assembles layers, scenes,
 * cuts, drawings, camera keys and sound in a local document and hands it over only on success.
 * PaintDemoStrokes runs on an editor that has a stroke cel, and sends each table row through
 * DemoStroke, which draws into whatever cel editor.strokeCel points to.
 */
#include "editor/demo_film.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/audio_track.h"
#include "model/camera_key.h"
#include "model/cut.h"
#include "paint/portable_math.h"
#include "paint/stroke_engine.h"

namespace velmo {
namespace {

// Index of "line" in the layer list of BuildDemoDocument; reordering that list means changing this
// too.
constexpr std::int32_t kLineLayer = 2;
constexpr std::int32_t kToneRate = 24000;
constexpr std::int32_t kToneSamples = 48000;

// A 220 Hz tone whose loudness swells and falls like speech.
std::vector<std::int16_t> DialogueTone() {
  std::vector<std::int16_t> pcm(kToneSamples);
  for (std::int32_t i = 0; i < kToneSamples; ++i) {
    const double t = double(i) / kToneRate;
    // The level swings between 0.12 and 0.90, so samples peak near 29490 and stay within 16 bits.
    const double level = std::fabs(portable::Sin(t * 2.6)) * 0.78 + 0.12;
    pcm[std::size_t(i)] = std::int16_t(std::trunc(portable::Sin(2.0 * t * 3.14159265 * 220.0) * level * 32767.0));
  }
  return pcm;
}

struct DemoStrokeRow {
  int preset;
  BrushColor color;
  float size, dx, amplitude, phase;
};

// PaintDemoStrokes draws the rows in this order and reuses row 4 for its extra ink line, so moving
// the last row changes that line as well.
constexpr DemoStrokeRow kDemoStrokes[] = {
    {4, {61, 143, 214, 255}, 34, 0, 110, 4.4f},  {1, {70, 72, 66, 255}, 7, -20, 170, 0},
    {2, {195, 63, 54, 255}, 16, 10, 140, 1.7f},  {3, {230, 177, 79, 255}, 20, 30, 95, 3.1f},
    {0, {30, 30, 40, 255}, 8, 0, 185, 5.2f},
};

}  // namespace

Status BuildDemoDocument(Document& out) {
  Document doc(kDemoWidth, kDemoHeight);
  doc.fps = 24.0f;
  for (const char* name : {"bg", "color", "line"})
    if (doc.AddLayer(name) == nullptr) return kStatusOutOfMemory;
  for (const char* name : {"SCENE 1", "SCENE 2"})
    if (doc.AddScene(name) == nullptr) return kStatusOutOfMemory;
  Cut* first = doc.AddCut("01 \xC2\xB7 bounce", 22, 0);
  if (first == nullptr || doc.AddCut("02 \xC2\xB7 squash", 16, 1) == nullptr) return kStatusOutOfMemory;
  first = doc.CutAt(0);  // adding the second cut may have moved the first

  const Cel* a1 = doc.NewCel("A1");
  // The id is copied before the next NewCel call, so nothing depends on the a1 pointer afterwards.
  const std::uint32_t a1Id = a1 ? a1->id : kNoCel;
  const Cel* a2 = doc.NewCel("A2");
  const std::uint32_t a2Id = a2 ? a2->id : kNoCel;
  ExposureTrack* line = first->Track(kLineLayer);
  if (a1Id == kNoCel || a2Id == kNoCel || line == nullptr) return kStatusOutOfMemory;
  // The two drawings cover frames 0 to 13 of the 22-frame cut; no drawing is exposed from frame 14
  // on.
  for (std::int32_t f = 0; f <= 5; ++f) line->Expose(f, a1Id);
  for (std::int32_t f = 6; f <= 13; ++f) line->Expose(f, a2Id);

  // A push-in from the whole paper to its centre half over the cut.
  SetCameraKey(first->cameraKeys, {0, 0.0f, 0.0f, 1536.0f, 864.0f, kEaseLinear, 1.0f});
  // Frame 21 is the cut's last. The rectangle is half of 1536 x 864, and 384 and 216 are half of
  // what remains on each axis, which centres it.
  SetCameraKey(first->cameraKeys, {21, 384.0f, 216.0f, 768.0f, 432.0f, kEaseLinear, 1.0f});

  AudioTrack tone;
  if (const Status s = tone.SetPcm("dialogue.wav", kToneRate, 1, DialogueTone()); s != kOk) return s;
  if (doc.AddAudioTrack(std::move(tone)) < 0) return kStatusOutOfMemory;
  doc.RecountFrames();
  out = std::move(doc);
  return kOk;
}

Status DemoStroke(Editor& editor, const BrushPreset& preset, float dx, float amplitude, float phase) {
  if (editor.strokeCel == nullptr) return kStatusInvalid;
  std::vector<StrokeSample> samples(65);
  // u runs from 0 to 1 inclusive, hence 65 samples. x goes from 230 to 1270 plus dx, pressure
  // rises from 0.25 to about 1 in the middle and falls back, and the stroke lasts 1.4 seconds.
  for (std::int32_t i = 0; i <= 64; ++i) {
    const float u = float(i) / 64.0f;
    StrokeSample& s = samples[std::size_t(i)];
    s.x = u * 1040.0f + 230.0f + dx;
    s.y = float(portable::Sin(double(u) * 6.28 + double(phase))) * amplitude + 430.0f;
    s.pressure = float(portable::Sin(double(u) * 3.14159)) * 0.75f + 0.25f;
    s.time = double(u) * 1.4;
  }
  return ReplayStroke(editor.strokeCel->raster, preset, samples);
}

void PaintDemoStrokes(Editor& editor, const BrushLibrary& library) {
  if (editor.strokeCel == nullptr) return;
  // A stroke that cannot be drawn just leaves the demo plainer: nothing here is the user's work.
  auto draw = [&](const DemoStrokeRow& row, float dx, float phase) {
    BrushPreset preset;
    if (library.GetPreset(row.preset, preset) != kOk) return;
    // The row's colour and size replace those of the library preset, in this local copy only.
    preset.color = row.color;
    preset.radius = row.size;
    static_cast<void>(DemoStroke(editor, preset, dx, row.amplitude, phase));
  };
  for (const DemoStrokeRow& row : kDemoStrokes) draw(row, row.dx, row.phase);

  // One more ink line on the drawing at the first cut's frame 0.
  Cut* first = editor.document.CutAt(0);
  const ExposureTrack* line = first ? first->Track(kLineLayer) : nullptr;
  // The cel comes from the exposure track, so the line lands on the drawing that frame 0 really
  // shows.
  Cel* shown = line ? editor.document.CelById(line->At(0)) : nullptr;
  if (shown != nullptr) {
    // DemoStroke takes its target from editor.strokeCel, so the pointer is switched for one stroke
    // and put back; otherwise later strokes would go into this cel.
    Cel* previous = editor.strokeCel;
    editor.strokeCel = shown;
    draw(kDemoStrokes[4], -110.0f, 5.9f);
    editor.strokeCel = previous;
  }
  editor.MarkRedraw();
}

}  // namespace velmo
