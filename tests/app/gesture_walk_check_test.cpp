// The film side of tests/app/gesture_walk.py: the film every random sequence starts from, and the
// comparison of two saved films that the walk's checks come down to. Both run only when the
// walk hands their paths through the environment.
//
// Two films are the same when a person could not tell them apart: the canvas, the layers and
// their settings, the layer groups and the scenes with their flags, the cuts with their lengths and
// camera keys (bit for bit), the sound rows with their starts and sound, every frame as the
// compositor shows it, and every layer's own drawing on every frame, hidden or not, with its
// swatch ids (a recolour reaches only what they name; a kept plane with no id on it is still in
// the file). Cel ids and the order of cels in the file are
// not compared: an undo that gives back the same drawings under new ids gives back the same film.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "io/project_io.h"
#include "model/audio_track.h"
#include "model/cut.h"
#include "paint/compositor.h"

namespace velmo::gesture_walk_check {
namespace {

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

void Block(Cel& cel, std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h, std::uint32_t rgba) {
  for (std::int32_t y = y0; y < y0 + h; ++y)
    for (std::int32_t x = x0; x < x0 + w; ++x) cel.raster.SetPixel(x, y, rgba);
}

// 320 x 240, one cut "01" of 12 frames. "paper" holds one drawing on every frame; "ink" shows A on
// frames 1-3, B on 4-6 and A again on 7-9 (one drawing split into two runs), and nothing after.
// The camera has a key on frame 1 and a fractional one on frame 9. A quarter-second tone starts
// on frame 3, so the walk has a sound row to slide.
TEST(GestureWalk, WritesTheFilmEverySequenceStartsFrom) {
  const char* path = Env("VELMO_WALK_BASE");
  if (path == nullptr) GTEST_SKIP() << "run by gesture_walk.py";
  Document doc(320, 240);
  doc.palette.Add("ink", PackRgba(30, 30, 40, 255), 0);
  doc.palette.Add("paper", PackRgba(240, 236, 220, 255), 0);
  doc.AddLayer("paper");
  doc.AddLayer("ink");
  Cut* cut = doc.AddCut("01", 12, 0);
  Cel* paper = doc.NewCel("P1");
  paper->raster = Image(320, 240);
  Block(*paper, 0, 0, 320, 240, PackRgba(240, 236, 220, 255));
  Cel* a = doc.NewCel("A1");
  a->raster = Image(320, 240);
  Block(*a, 60, 60, 40, 30, PackRgba(30, 30, 40, 255));
  Cel* b = doc.NewCel("A4");
  b->raster = Image(320, 240);
  Block(*b, 180, 120, 50, 50, PackRgba(30, 30, 40, 255));
  for (std::int32_t f = 0; f < 12; ++f) cut->Track(0)->Expose(f, paper->id);
  for (std::int32_t f = 0; f < 9; ++f) cut->Track(1)->Expose(f, f >= 3 && f < 6 ? b->id : a->id);
  cut->cameraKeys = {{0, 0.0f, 0.0f, 320.0f, 240.0f}, {8, 96.47f, 12.25f, 200.5f, 150.375f}};
  AudioTrack tone;
  std::vector<std::int16_t> pcm(2000);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(i % 40 < 20 ? 8000 : -8000);
  ASSERT_EQ(tone.SetPcm("tone", 8000, 1, std::move(pcm)), kOk);
  tone.offset = 2;
  ASSERT_GE(doc.AddAudioTrack(std::move(tone)), 0);
  doc.RecountFrames();
  ASSERT_EQ(SaveProject(doc, path, nullptr), kOk);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The first difference between the films, "" when there is none.
std::string Difference(const Document& a, const Document& b) {
  if (a.width != b.width || a.height != b.height) return "canvas size";
  if (a.LayerCount() != b.LayerCount()) return "layer count";
  for (std::int32_t i = 0; i < a.LayerCount(); ++i) {
    const Layer& la = *a.LayerAt(i);
    const Layer& lb = *b.LayerAt(i);
    if (la.name != lb.name || la.kind != lb.kind || la.visible != lb.visible || la.locked != lb.locked ||
        la.blend != lb.blend || !SameBits(la.opacity, lb.opacity) || la.clip != lb.clip || la.alphaLock != lb.alphaLock)
      return "layer " + std::to_string(i) + " settings";
    const LayerGroup* ga = a.LayerGroupById(la.group);
    const LayerGroup* gb = b.LayerGroupById(lb.group);
    if (!ga != !gb || (ga && ga->name != gb->name)) return "layer " + std::to_string(i) + " group";
  }
  if (a.LayerGroupCount() != b.LayerGroupCount()) return "layer group count";
  for (std::int32_t g = 0; g < a.LayerGroupCount(); ++g) {
    const LayerGroup& ga = *a.LayerGroupAt(g);
    const LayerGroup& gb = *b.LayerGroupAt(g);
    if (ga.name != gb.name || ga.visible != gb.visible || ga.folded != gb.folded)
      return "layer group " + std::to_string(g);
  }
  if (a.SceneCount() != b.SceneCount()) return "scene count";
  for (std::int32_t s = 0; s < a.SceneCount(); ++s)
    if (a.SceneAt(s)->name != b.SceneAt(s)->name || a.SceneAt(s)->folded != b.SceneAt(s)->folded)
      return "scene " + std::to_string(s);
  if (a.CutCount() != b.CutCount()) return "cut count";
  for (std::int32_t c = 0; c < a.CutCount(); ++c) {
    const Cut& ca = *a.CutAt(c);
    const Cut& cb = *b.CutAt(c);
    const std::string cut = "cut " + std::to_string(c) + " ";
    if (ca.name != cb.name || ca.length != cb.length || ca.inTimeline != cb.inTimeline || ca.scene != cb.scene)
      return cut + "name, length or scene";
    if (ca.cameraKeys.size() != cb.cameraKeys.size()) return cut + "camera key count";
    for (std::size_t k = 0; k < ca.cameraKeys.size(); ++k) {
      const CameraKey& ka = ca.cameraKeys[k];
      const CameraKey& kb = cb.cameraKeys[k];
      if (ka.frame != kb.frame || !SameBits(ka.x, kb.x) || !SameBits(ka.y, kb.y) || !SameBits(ka.w, kb.w) ||
          !SameBits(ka.h, kb.h) || ka.ease != kb.ease || !SameBits(ka.easeStrength, kb.easeStrength))
        return cut + "camera key " + std::to_string(k);
    }
    // Each layer's own drawing on each frame: a frame pointing at a cel the film lacks reads as
    // a missing drawing, which no valid film has.
    for (std::int32_t l = 0; l < a.LayerCount(); ++l)
      for (std::int32_t f = 0; f < ca.length; ++f) {
        const std::int32_t ia = ca.Track(l) ? ca.Track(l)->At(f) : -1;
        const std::int32_t ib = cb.Track(l) ? cb.Track(l)->At(f) : -1;
        const Cel* ea = ia >= 0 ? a.CelById(std::uint32_t(ia)) : nullptr;
        const Cel* eb = ib >= 0 ? b.CelById(std::uint32_t(ib)) : nullptr;
        const std::string where = cut + "layer " + std::to_string(l) + " frame " + std::to_string(f + 1);
        if ((ia >= 0 && !ea) || (ib >= 0 && !eb)) return where + " shows a drawing the film does not have";
        if (!ea != !eb) return where + " exposed in one film only";
        if (ea && (ea->raster.pixels != eb->raster.pixels || ea->raster.width != eb->raster.width))
          return where + " drawing";
        if (ea && ea->indexPlane.HasStorage() != eb->indexPlane.HasStorage())
          return where + " swatch-id plane, kept in one film only";
        if (ea && (ea->indexPlane.width != eb->indexPlane.width || ea->indexPlane.stored != eb->indexPlane.stored))
          return where + " swatch ids";
      }
  }
  if (a.frameCount != b.frameCount) return "film length";
  Image ra, rb;
  for (std::int32_t f = 0; f < a.frameCount; ++f) {
    if (RenderFrame(a, f, ra) != kOk || RenderFrame(b, f, rb) != kOk) return "frame " + std::to_string(f + 1) + " render";
    if (ra.pixels != rb.pixels) return "frame " + std::to_string(f + 1) + " as shown";
  }
  if (a.audioTracks.size() != b.audioTracks.size()) return "sound track count";
  for (std::size_t t = 0; t < a.audioTracks.size(); ++t) {
    const AudioTrack& ta = a.audioTracks[t];
    const AudioTrack& tb = b.audioTracks[t];
    if (ta.offset != tb.offset) return "sound track " + std::to_string(t) + " start";
    if (ta.name != tb.name || ta.mute != tb.mute || !SameBits(ta.gain, tb.gain) || ta.samples != tb.samples)
      return "sound track " + std::to_string(t) + " sound or settings";
  }
  return "";
}

TEST(GestureWalk, ComparesTwoSavedFilms) {
  const char* first = Env("VELMO_WALK_A");
  const char* second = Env("VELMO_WALK_B");
  if (first == nullptr || second == nullptr) GTEST_SKIP() << "run by gesture_walk.py";
  Document a, b;
  ASSERT_EQ(LoadProject(first, a, nullptr), kOk) << first;
  ASSERT_EQ(LoadProject(second, b, nullptr), kOk) << second;
  const std::string difference = Difference(a, b);
  EXPECT_EQ(difference, "") << first << " and " << second << " differ in the " << difference;
}

}  // namespace
}  // namespace velmo::gesture_walk_check
