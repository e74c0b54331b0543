/*
 * Supplies deterministic material for the self-tests and the means to compare it. One part builds
 * a film with unusual settings in nearly every area of the model, painting its cels through the
 * same test stroke that other tests can call. The other part reduces images to a pixel count or a
 * hash and compares stroke lists value by value. The linework check joins the two kinds of
 * comparison by baking strokes into a new image and comparing hashes.
 */
#include "harness/fixtures.h"

#include <algorithm>
#include <cmath>

#include "model/audio_track.h"
#include "model/camera_key.h"
#include "paint/linework.h"
#include "paint/portable_math.h"
#include "paint/stroke_engine.h"

namespace velmo::harness {
namespace {

// Step is in radians per sample, so 0.3455752 gives a period of about 18 samples. The cast drops
// the fraction, and amplitude must stay within the 16-bit range.
std::vector<std::int16_t> Tone(std::int32_t count, double step, double amplitude) {
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(count));
  // Portable sine: the samples are stored in projects and compared across platforms.
  for (std::int32_t i = 0; i < count; ++i) pcm[std::size_t(i)] = std::int16_t(portable::Sin(i * step) * amplitude);
  return pcm;
}

}  // namespace

std::int32_t CountInkedPixels(const Image& image) {
  std::int32_t n = 0;
  // Negative sizes count as zero, and widening before the multiplication keeps large sizes from
  // overflowing 32 bits.
  const std::size_t count = std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0));
  // A buffer shorter than its stated size counts as no ink, so the loop cannot read past its end.
  if (image.pixels.size() < count * 4) return 0;
  for (std::size_t i = 0; i < count; ++i) n += image.pixels[i * 4 + 3] != 0;
  return n;
}

// Width and height are not mixed in, so equal bytes in a different shape hash alike. An image
// without pixels returns the start value.
std::uint64_t HashImage(const Image& image) {
  std::uint64_t h = kImageHashStart;
  const std::size_t count = std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0)) * 4;
  // A short buffer is hashed as far as it goes, unlike the pixel count, which gives up.
  const std::size_t n = std::min(count, image.pixels.size());
  for (std::size_t i = 0; i < n; ++i) h = (h ^ image.pixels[i]) * 1099511628211ull;
  return h;
}

// This can hold only when the strokes alone reproduce the raster; paint added by other means
// changes the hash.
bool LineworkBakeMatches(const Cel& cel) {
  Image baked;
  if (baked.Resize(cel.raster.width, cel.raster.height) != kOk) return false;
  Linework::Rasterize(cel.strokes, baked);
  return HashImage(baked) == HashImage(cel.raster);
}

void PaintTestStroke(Image& target, BrushPreset preset, float x0, float y0, float x1, float y1) {
  std::vector<StrokeSample> samples;
  for (int i = 0; i <= 8; ++i) {
    // Eighths are exact in binary, so the last sample has t equal to 1. Halfway, at t 0.5, the
    // pressure is 0.65.
    const float t = float(i) * 0.125f;
    StrokeSample s;
    s.x = (x1 - x0) * t + x0;
    s.y = (y1 - y0) * t + y0;
    s.pressure = (1.0f - t) * 0.7f + 0.3f;
    s.tiltX = s.tiltY = 0.0f;
    s.time = double(t);
    samples.push_back(s);
  }
  (void)ReplayStroke(target, preset, samples);
}

// Order counts: the same strokes in another sequence are unequal.
bool StrokeListsEqual(const StrokeList& a, const StrokeList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const LineStroke& s = a[i];
    const LineStroke& t = b[i];
    if (s.r != t.r || s.g != t.g || s.b != t.b || s.a != t.a) return false;
    if (s.points.size() != t.points.size()) return false;
    for (std::size_t p = 0; p < s.points.size(); ++p) {
      // == is false for NaN and true for 0.0 against -0.0, exactly as wanted.
      if (!(s.points[p].x == t.points[p].x) || !(s.points[p].y == t.points[p].y) ||
          !(s.points[p].radius == t.points[p].radius))
        return false;
    }
  }
  return true;
}

void BuildTortureDocument(Document& doc, std::vector<std::int16_t>* beepSamples) {
  doc.fps = 12.0f;
  Layer* bg = doc.AddLayer("bg");
  Layer* line = doc.AddLayer("line");
  LayerGroup* rough = doc.AddLayerGroup("rough");
  (void)rough;
  // The id is kept and the group looked up again below, as is done for the cuts and cels, so later
  // steps need no pointer from before other additions.
  const std::uint32_t cleanId = doc.AddLayerGroup("clean")->id;
  bg->visible = false;
  bg->blend = 1;
  bg->kind = 1;
  bg->clip = true;
  bg->group = cleanId;
  line->opacity = 0.85f;
  line->locked = true;
  line->alphaLock = true;
  line->kind = 0;
  LayerGroup* clean = doc.LayerGroupById(cleanId);
  clean->visible = false;
  clean->folded = true;

  doc.AddScene("SCENE 1");
  doc.AddScene("SCENE 2")->folded = true;
  Cut* bounce = doc.AddCut("01 \xC2\xB7 bounce", 8, 0);
  const std::uint32_t bounceId = bounce->id;
  Cut* squash = doc.AddCut("02 \xC2\xB7 squash", 5, 1);
  squash->inTimeline = false;
  const std::uint32_t squashId = squash->id;

  Cel* a1 = doc.NewCel("A1");
  const std::uint32_t a1Id = a1->id;
  Cel* a2 = doc.NewCel("A2");
  const std::uint32_t a2Id = a2->id;
  a2->generated = true;

  BrushPreset pen;
  pen.radius = 9.0f;
  pen.hardness = 0.35f;
  pen.color = BrushColorFromRgba(0xFF283CC8u);
  PaintTestStroke(doc.CelById(a1Id)->raster, pen, 10, 180, 300, 20);
  pen.color = BrushColorFromRgba(0xFFC85A1Eu);
  PaintTestStroke(doc.CelById(a2Id)->raster, pen, 10, 20, 300, 180);

  bounce = doc.CutById(bounceId);
  // Frames 0 to 3 show A1 and 4 to 7 show A2.
  for (std::int32_t f = 0; f < 8; ++f) bounce->Track(1)->Expose(f, f < 4 ? a1Id : a2Id);
  bounce->Track(0)->Expose(2, a1Id);
  doc.CutById(squashId)->Track(1)->Expose(0, a2Id);
  doc.RecountFrames();

  SetCameraKey(bounce->cameraKeys, CameraKey{0, 0.0f, 0.0f, 320.0f, 200.0f, 3, 0.75f});
  SetCameraKey(bounce->cameraKeys, CameraKey{7, 80.0f, 50.0f, 160.0f, 100.0f, 0, 1.0f});

  std::vector<std::int16_t> beep = Tone(4000, 0.3455752, 12000.0);
  // The copy has to be taken here, because the samples are moved into the track just below.
  if (beepSamples != nullptr) *beepSamples = beep;
  AudioTrack beepTrack;
  (void)beepTrack.SetPcm("beep.wav", 8000, 1, std::move(beep));
  beepTrack.offset = 0;
  beepTrack.gain = 1.0f;
  beepTrack.mute = false;
  doc.AddAudioTrack(std::move(beepTrack));
  AudioTrack hum;
  (void)hum.SetPcm("hum.wav", 8000, 1, Tone(2400, 0.2, 9000.0));
  hum.offset = 5;
  hum.gain = 0.4f;
  hum.mute = true;
  doc.AddAudioTrack(std::move(hum));

  doc.palette.name = "Torture";
  doc.palette.Add("ink", 0xFF181414u, 0);
  const std::uint32_t scratch = doc.palette.Add("scratch", 0xFF030201u, 0);
  doc.palette.Add("skin", 0xFFAAC8F0u, 0);
  doc.palette.Add("cloth", 0xFFB46E3Cu, 0);
  doc.palette.EraseIndex(scratch);  // leaves id 1 as a hole

  SwatchIndexPlane& plane = doc.CelById(a1Id)->indexPlane;
  if (plane.Allocate(64, 48) == kOk) {
    // The three blocks tag 1024, 384 and 288 cells with swatches 0, 2 and 3. Id 1 is passed over
    // because it was erased, and the gaps between the blocks stay untagged.
    for (std::int32_t y = 0; y <= 15; ++y)
      for (std::int32_t x = 0; x < 64; ++x) plane.Set(x, y, 0);
    for (std::int32_t y = 20; y <= 31; ++y)
      for (std::int32_t x = 8; x <= 39; ++x) plane.Set(x, y, 2);
    for (std::int32_t y = 36; y <= 43; ++y)
      for (std::int32_t x = 24; x <= 59; ++x) plane.Set(x, y, 3);
  }
}

}  // namespace velmo::harness
