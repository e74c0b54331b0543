/*
 * Builds films in memory for save and load tests and compares two of them field by field.
 * BuildSampleFilm fills an empty document with unusual values and gaps in the numbering, the test
 * saves and loads it, and ExpectSameFilm checks the result. Cel ids and layer group ids may change
 * on the way, so those are translated before they are compared; nearly everything else must match
 * exactly, floats included. The builders and the comparison share no state.
 */
#pragma once
// A small film that touches every part of "project.json" and every entry kind, and an exact
// comparison of two films as a save and load must keep them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/document.h"

namespace velmo::testing {

// 64 x 48, 12 fps: layers "bg" (in group "clean", multiply, painterly, clipped) and "ink"
// (linework, locked, 0.85), an empty group "rough"; cels 0 "A1" (index plane), 1 (tombstoned),
// 2 "A2" (strokes, generated), 3 "unused"; scenes "S1" and folded "S2"; cuts "01" (6 frames,
// two camera keys) and "02" (3 frames, out of the timeline, scene 1); sound "beep" (mono) and
// "hum" (stereo, offset 5, gain 0.4, muted); palette "Torture" with a hole at id 1 and a group.
// A 16x16 film of one layer and one two-frame cut, its one cel inked with `ink` at (3, 3).
inline Document OneCelFilm(std::uint32_t ink) {
  Document doc(16, 16);
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", 2, 0);
  Cel* cel = doc.NewCel("a");
  // The raster can be written straight after NewCel, unlike the index plane, which BuildSampleFilm
  // allocates first.
  cel->raster.SetPixel(3, 3, ink);
  cut->Track(0)->Expose(0, cel->id);
  doc.RecountFrames();
  return doc;
}

// Expects a document without cels, layers or scenes, because the code below uses literal ids and
// indexes: the first cel must get id 0 and the first scene index 0.
inline void BuildSampleFilm(Document& doc) {
  EXPECT_EQ(doc.SetCanvasSize(64, 48), kOk);
  doc.fps = 12.0f;
  Layer* bg = doc.AddLayer("bg");
  Layer* ink = doc.AddLayer("ink");
  doc.AddLayerGroup("rough");
  // Groups are stored by value, so adding another one may move them and leave this pointer
  // dangling. Add further groups before this line.
  LayerGroup* clean = doc.AddLayerGroup("clean");
  clean->visible = false;
  clean->folded = true;
  // Holds the group's id, not its position; ExpectSameFilm turns it into a position.
  bg->group = clean->id;
  bg->blend = kBlendMultiply;
  bg->kind = kLayerPainterly;
  bg->clip = true;
  bg->visible = false;
  ink->kind = kLayerLinework;
  ink->locked = true;
  ink->alphaLock = true;
  // 0.85 has no exact binary form, so it comes back equal only if the file keeps enough digits.
  ink->opacity = 0.85f;
  doc.AddScene("S1");
  doc.AddScene("S2")->folded = true;
  // The name holds a two-byte UTF-8 character. The blank after it also ends the hex escape, which
  // would otherwise swallow the b of "bounce".
  Cut* c1 = doc.AddCut("01 \xC2\xB7 bounce", 6, 0);
  Cut* c2 = doc.AddCut("02", 3, 1);
  c2->inTimeline = false;

  Cel* a1 = doc.NewCel("A1");
  doc.NewCel("gone");
  Cel* a2 = doc.NewCel("A2");
  doc.NewCel("unused");
  // Leaves an empty slot in the middle of the list. The live cels 0, 2 and 3 must come back from a
  // load as 0, 1 and 2.
  doc.TombstoneCel(1);
  for (std::int32_t y = 0; y < 48; ++y)
    for (std::int32_t x = 0; x < 64; ++x) {
      // Alpha wraps, as at (63, 47), where 252 + 47 = 299 becomes 43. The colours are a / 2 and a
      // / 3, never above alpha, so the PNG round trip keeps them exactly.
      const std::uint8_t a = std::uint8_t((x * 4 + y) & 0xFF);
      a1->raster.SetPixel(x, y, PackRgba(std::uint8_t(a / 2), 0, std::uint8_t(a / 3), a));
      if (x > y) a2->raster.SetPixel(x, y, PackRgba(200, 60, 40, 255));
    }
  // The plane needs its size before Set can be used on it.
  EXPECT_EQ(a1->indexPlane.Allocate(64, 48), kOk);
  for (std::int32_t y = 0; y < 16; ++y)
    for (std::int32_t x = 0; x < 64; ++x) a1->indexPlane.Set(x, y, 0);
  // A block of 32 x 12 cells with value 2, apart from the band of zeros in rows 0 to 15, so the
  // plane holds more than one value and has untouched cells between and around them.
  for (std::int32_t y = 20; y < 32; ++y)
    for (std::int32_t x = 8; x < 40; ++x) a1->indexPlane.Set(x, y, 2);
  LineStroke s;
  // These coordinates and radii are exact in binary, so equality is a fair test.
  s.points = {{1.5f, 2.0f, 3.0f}, {40.25f, 30.0f, 0.5f}};
  s.SetRgba(0x80102030u);
  a2->strokes.push_back(s);
  a2->strokes.push_back(LineStroke{});  // a stroke without points survives too
  a2->generated = true;

  // Frames 2 and 4 are skipped on this track, so gaps have to survive as well. Cel 3 is exposed
  // nowhere, yet the comparison expects it to be kept.
  c1->Track(1)->Expose(0, 0);
  c1->Track(1)->Expose(1, 0);
  c1->Track(1)->Expose(3, 2);
  c1->Track(1)->Expose(5, 2);
  c1->Track(0)->Expose(2, 0);
  c2->Track(1)->Expose(0, 2);
  // The two keys sit on the first and last frame of the six-frame cut and differ in easing.
  SetCameraKey(c1->cameraKeys, CameraKey{0, 0.0f, 0.0f, 64.0f, 48.0f, kEaseBoth, 0.75f});
  SetCameraKey(c1->cameraKeys, CameraKey{5, 8.5f, 5.25f, 32.0f, 24.0f, kEaseLinear, 1.0f});
  doc.RecountFrames();

  // At 8000 samples a second, beep lasts 0.1 s. The 600 samples of hum are shared by two channels,
  // 300 each.
  std::vector<std::int16_t> beep(800), hum(600);
  // A step of 0.3455752 radians at 8000 Hz is a tone of about 440 Hz. The peak of 12000 fits in 16
  // bits, so the cast cannot overflow.
  for (std::size_t i = 0; i < beep.size(); ++i) beep[i] = std::int16_t(std::sin(double(i) * 0.3455752) * 12000.0);
  for (std::size_t i = 0; i < hum.size(); ++i) hum[i] = std::int16_t(std::sin(double(i) * 0.2) * 9000.0);
  AudioTrack t1;
  EXPECT_EQ(t1.SetPcm("beep", 8000, 1, beep), kOk);
  doc.AddAudioTrack(std::move(t1));
  AudioTrack t2;
  EXPECT_EQ(t2.SetPcm("hum", 8000, 2, hum), kOk);
  t2.offset = 5;
  t2.gain = 0.4f;
  t2.mute = true;
  // The track is moved away here, so its fields have to be set before this call.
  doc.AddAudioTrack(std::move(t2));

  doc.palette.name = "Torture";
  doc.palette.AddGroup("skin");
  doc.palette.Add("ink", 0xFF181414u, 0);
  doc.palette.Add("scratch", 0xFF030201u, 0);
  doc.palette.Add("skin", 0xFFAAC8F0u, 1);
  doc.palette.Add("cloth", 0x80B46E3Cu, 0);
  // Erasing after all four adds puts the hole between ids in use: the swatches at positions 0, 1
  // and 2 have ids 0, 2 and 3, so a loader cannot derive the id from the position.
  doc.palette.EraseIndex(1);
}

// Cels compared through the tracks: a load renumbers cels densely, so cel i of `loaded` is the
// i-th live cel of `saved`.
inline void ExpectSameFilm(const Document& saved, const Document& loaded) {
  EXPECT_EQ(saved.width, loaded.width);
  EXPECT_EQ(saved.height, loaded.height);
  EXPECT_EQ(saved.fps, loaded.fps);
  EXPECT_EQ(saved.FilmFrameCount(), loaded.FilmFrameCount());
  // The loop below indexes both lists, so differing sizes must stop here. ASSERT leaves only this
  // function; the calling test goes on.
  ASSERT_EQ(saved.layerGroups.size(), loaded.layerGroups.size());
  for (std::size_t i = 0; i < saved.layerGroups.size(); ++i) {
    EXPECT_EQ(saved.layerGroups[i].name, loaded.layerGroups[i].name);
    EXPECT_EQ(saved.layerGroups[i].visible, loaded.layerGroups[i].visible);
    EXPECT_EQ(saved.layerGroups[i].folded, loaded.layerGroups[i].folded);
  }
  // Turns a group id into its position, or -1 if no group has it. A load may hand out new ids, but
  // the order of the groups has to stay.
  auto groupIndex = [](const Document& d, std::uint32_t id) {
    for (std::size_t i = 0; i < d.layerGroups.size(); ++i)
      if (d.layerGroups[i].id == id) return std::int32_t(i);
    return std::int32_t(-1);
  };
  ASSERT_EQ(saved.layers.size(), loaded.layers.size());
  for (std::size_t i = 0; i < saved.layers.size(); ++i) {
    const Layer& a = *saved.layers[i];
    const Layer& b = *loaded.layers[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.alphaLock, b.alphaLock);
    EXPECT_EQ(a.clip, b.clip);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(groupIndex(saved, a.group), groupIndex(loaded, b.group));
  }
  // Maps each saved cel id to the id expected after loading. Tombstoned slots keep kNoCel and use
  // up no number: in the sample film 0, 2, 3 map to 0, 1, 2.
  std::vector<std::uint32_t> newId(saved.cels.size(), kNoCel);
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < saved.cels.size(); ++i)
    if (saved.cels[i]) newId[i] = next++;
  ASSERT_EQ(loaded.cels.size(), std::size_t(next));
  for (std::size_t i = 0; i < saved.cels.size(); ++i) {
    if (!saved.cels[i]) continue;
    const Cel& a = *saved.cels[i];
    const Cel* b = loaded.CelById(newId[i]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a.name, b->name);
    EXPECT_EQ(a.generated, b->generated);
    EXPECT_EQ(a.raster.width, b->raster.width);
    EXPECT_EQ(a.raster.height, b->raster.height);
    // Compared inside EXPECT_TRUE so that a mismatch prints the cel number and not the contents of
    // two pixel arrays.
    EXPECT_TRUE(a.raster.pixels == b->raster.pixels) << "cel " << i << " pixels";
    EXPECT_EQ(a.indexPlane.width, b->indexPlane.width);
    EXPECT_TRUE(a.indexPlane.stored == b->indexPlane.stored) << "cel " << i << " plane";
    ASSERT_EQ(a.strokes.size(), b->strokes.size());
    for (std::size_t s = 0; s < a.strokes.size(); ++s) {
      EXPECT_EQ(a.strokes[s].Rgba(), b->strokes[s].Rgba());
      ASSERT_EQ(a.strokes[s].points.size(), b->strokes[s].points.size());
      for (std::size_t p = 0; p < a.strokes[s].points.size(); ++p) {
        EXPECT_EQ(a.strokes[s].points[p].x, b->strokes[s].points[p].x);
        EXPECT_EQ(a.strokes[s].points[p].y, b->strokes[s].points[p].y);
        EXPECT_EQ(a.strokes[s].points[p].radius, b->strokes[s].points[p].radius);
      }
    }
  }
  ASSERT_EQ(saved.scenes.size(), loaded.scenes.size());
  for (std::size_t i = 0; i < saved.scenes.size(); ++i) {
    EXPECT_EQ(saved.scenes[i].name, loaded.scenes[i].name);
    EXPECT_EQ(saved.scenes[i].folded, loaded.scenes[i].folded);
  }
  ASSERT_EQ(saved.cuts.size(), loaded.cuts.size());
  for (std::size_t i = 0; i < saved.cuts.size(); ++i) {
    const Cut& a = *saved.cuts[i];
    const Cut& b = *loaded.cuts[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.inTimeline, b.inTimeline);
    EXPECT_EQ(a.scene, b.scene);
    ASSERT_EQ(a.tracks.size(), b.tracks.size());
    for (std::size_t t = 0; t < a.tracks.size(); ++t) {
      // Runs to the longer of the two tracks, so exposures lost or added at the end are noticed as
      // well.
      const std::int32_t n = std::max(a.tracks[t].Length(), b.tracks[t].Length());
      for (std::int32_t f = 0; f < n; ++f) {
        const std::int32_t sa = a.tracks[t].At(f);
        // Saved frames without a cel are expected as -1, others under their new id: a frame
        // showing cel 2 of the sample film must show cel 1 after loading.
        const std::int32_t want = (sa >= 0 && std::size_t(sa) < newId.size()) ? std::int32_t(newId[std::size_t(sa)]) : -1;
        EXPECT_EQ(want, b.tracks[t].At(f)) << "cut " << i << " track " << t << " frame " << f;
      }
    }
    ASSERT_EQ(a.cameraKeys.size(), b.cameraKeys.size());
    for (std::size_t k = 0; k < a.cameraKeys.size(); ++k) {
      const CameraKey& ka = a.cameraKeys[k];
      const CameraKey& kb = b.cameraKeys[k];
      EXPECT_EQ(ka.frame, kb.frame);
      EXPECT_EQ(ka.x, kb.x);
      EXPECT_EQ(ka.y, kb.y);
      EXPECT_EQ(ka.w, kb.w);
      EXPECT_EQ(ka.h, kb.h);
      EXPECT_EQ(ka.ease, kb.ease);
      EXPECT_EQ(ka.easeStrength, kb.easeStrength);
    }
  }
  ASSERT_EQ(saved.audioTracks.size(), loaded.audioTracks.size());
  for (std::size_t i = 0; i < saved.audioTracks.size(); ++i) {
    const AudioTrack& a = saved.audioTracks[i];
    const AudioTrack& b = loaded.audioTracks[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.rate, b.rate);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_TRUE(a.samples == b.samples);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.gain, b.gain);
    EXPECT_EQ(a.mute, b.mute);
  }
  EXPECT_EQ(saved.palette.name, loaded.palette.name);
  EXPECT_EQ(saved.palette.groups, loaded.palette.groups);
  ASSERT_EQ(saved.palette.swatches.size(), loaded.palette.swatches.size());
  for (std::size_t i = 0; i < saved.palette.swatches.size(); ++i) {
    // Ids must match here, unlike those of cels and layer groups, so the hole in the palette has
    // to survive.
    EXPECT_EQ(saved.palette.swatches[i].id, loaded.palette.swatches[i].id);
    EXPECT_EQ(saved.palette.swatches[i].name, loaded.palette.swatches[i].name);
    EXPECT_EQ(saved.palette.swatches[i].rgba, loaded.palette.swatches[i].rgba);
    EXPECT_EQ(saved.palette.swatches[i].group, loaded.palette.swatches[i].group);
  }
}

}  // namespace velmo::testing
