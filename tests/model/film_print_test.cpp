// The film's print moves with every part of the film an undo step owns and stays put for the
// switches (eye, lock, alpha lock, clip, a group's eye and fold, a cut's tick, a scene's fold, a
// sound's mute), the playhead and cels no cut shows.

#include "model/film_print.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "tests/model/tiny_film.h"

namespace velmo {
namespace {

// One named change to a film; the name labels the failure when the print reacts wrongly.
struct Edit {
  const char* name;
  std::function<void(Document&)> change;
};

// Builds a film with at least one of each thing the edits touch, so that their fixed indices, such
// as swatch 0, stroke 0 or camera key 0, find something to change. Two calls give films alike in
// content.
testing::TinyFilm Film() {
  testing::TinyFilm f({"a", "b"}, {4, 3});
  // Cut 0, layer 0, frame 1: the place Shown looks up.
  const std::uint32_t cel = f.Expose(0, 0, 1);
  f.doc.CelById(cel)->raster.SetPixel(2, 2, 0xFF0000FFu);
  // Left blank on purpose. Writing a swatch link into it must move the print, while releasing it
  // as it stands must not.
  EXPECT_EQ(f.doc.CelById(cel)->indexPlane.Allocate(8, 8), kOk);
  f.doc.CelById(cel)->strokes.push_back(LineStroke{{{1.0f, 1.0f, 2.0f}}, 0, 0, 0, 255});
  // Layer b starts inside a group, so taking it out is a real change.
  f.doc.LayerAt(1)->group = f.doc.AddLayerGroup("g")->id;
  SetCameraKey(f.doc.CutAt(0)->cameraKeys, {0, 0, 0, 8, 8, kEaseLinear, 1.0f});
  AudioTrack tone;
  EXPECT_EQ(tone.SetPcm("tone", 8000, 1, std::vector<std::int16_t>(80, 1000)), kOk);
  EXPECT_GE(f.doc.AddAudioTrack(std::move(tone)), 0);
  f.doc.palette.Add("ink", 0xFF000000u, 0);
  f.doc.RecountFrames();
  return f;
}

// Valid only while the first track shows a cel at frame 1. An empty frame reads as -1, which the
// cast would turn into a huge id, and the lookup would have no cel to dereference.
Cel& Shown(Document& d) { return *d.CelById(std::uint32_t(d.CutAt(0)->Track(0)->At(1))); }

TEST(FilmPrint, MovesWithEveryPartAStepOwns) {
  // The exposure edit makes a new cel and shows it on the empty second track; the cel alone would
  // not count, as the other test checks. An ASSERT that fails inside a lambda leaves only that
  // lambda, so the comparison after it still runs.
  const Edit edits[] = {
      {"canvas width", [](Document& d) { d.width = 9; }},
      {"frame rate", [](Document& d) { d.fps = 12.0f; }},
      {"title", [](Document& d) { d.title = "t"; }},
      {"layer name", [](Document& d) { d.LayerAt(0)->name = "x"; }},
      {"layer opacity", [](Document& d) { d.LayerAt(0)->opacity = 0.5f; }},
      {"layer blend", [](Document& d) { d.LayerAt(0)->blend = kBlendAdd; }},
      {"layer kind", [](Document& d) { d.LayerAt(0)->kind = kLayerLinework; }},
      {"layer group", [](Document& d) { d.LayerAt(1)->group = kNoGroup; }},
      {"layer order", [](Document& d) { ASSERT_EQ(d.MoveLayer(0, 1), kOk); }},
      {"group name", [](Document& d) { d.LayerGroupAt(0)->name = "h"; }},
      {"cut name", [](Document& d) { d.CutAt(0)->name = "x"; }},
      {"cut length", [](Document& d) { d.CutAt(0)->length = 5; }},
      {"cut scene", [](Document& d) { d.CutAt(1)->scene = 1; }},
      {"exposure", [](Document& d) { d.CutAt(0)->Track(1)->Expose(0, d.NewCel()->id); }},
      {"camera key", [](Document& d) { d.CutAt(0)->cameraKeys[0].x = 1.0f; }},
      {"camera ease", [](Document& d) { d.CutAt(0)->cameraKeys[0].ease = kEaseSlowOut; }},
      {"scene name", [](Document& d) { d.scenes[0].name = "x"; }},
      {"a shown cel's pixel", [](Document& d) { Shown(d).raster.SetPixel(0, 0, 0xFF00FF00u); }},
      {"a shown cel's swatch link", [](Document& d) { Shown(d).indexPlane.Set(1, 1, 0); }},
      {"a shown cel's stroke", [](Document& d) { Shown(d).strokes[0].points[0].x = 3.0f; }},
      {"a shown cel's name", [](Document& d) { Shown(d).name = "x"; }},
      {"sound start", [](Document& d) { d.audioTracks[0].offset = 2; }},
      {"sound gain", [](Document& d) { d.audioTracks[0].gain = 0.5f; }},
      {"sound samples", [](Document& d) { d.audioTracks[0].samples[3] = 7; }},
      {"swatch colour", [](Document& d) { d.palette.swatches[0].rgba = 0xFF0000FFu; }},
      {"swatch name", [](Document& d) { d.palette.swatches[0].name = "x"; }},
      {"swatch group name", [](Document& d) { d.palette.groups[0].name = "x"; }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // Built anew for each edit, so changes don't pile up and a failure belongs to one edit alone.
    testing::TinyFilm f = Film();
    const std::uint64_t before = FilmPrint(f.doc);
    // Guards the check below: a print that varied by itself would pass it without noticing the
    // edit.
    EXPECT_EQ(FilmPrint(f.doc), before) << "the print is not the same twice";
    e.change(f.doc);
    EXPECT_NE(FilmPrint(f.doc), before);
  }
}

TEST(FilmPrint, StaysForTheSwitchesAndWhatNoCutShows) {
  // Two cases concern storage rather than switches. The first track ends at frame 1, and exposing
  // an empty frame 3 lengthens it to 4 without showing anything new. The dropped index plane held
  // no links, so it must print the same as no plane at all.
  const Edit edits[] = {
      {"layer eye", [](Document& d) { d.LayerAt(0)->visible = false; }},
      {"layer lock", [](Document& d) { d.LayerAt(0)->locked = true; }},
      {"alpha lock", [](Document& d) { d.LayerAt(0)->alphaLock = true; }},
      {"clip", [](Document& d) { d.LayerAt(1)->clip = true; }},
      {"group eye", [](Document& d) { d.LayerGroupAt(0)->visible = false; }},
      {"group fold", [](Document& d) { d.LayerGroupAt(0)->folded = true; }},
      {"cut tick", [](Document& d) {
         // Unticking the second cut also shortens the counted film from 7 frames to 4, so neither
         // the tick nor the frame total may enter the print.
         d.CutAt(1)->inTimeline = false;
         d.RecountFrames();
       }},
      {"scene fold", [](Document& d) { d.scenes[0].folded = true; }},
      {"sound mute", [](Document& d) { d.audioTracks[0].mute = true; }},
      {"playhead", [](Document& d) { d.currentFrame = 2; }},
      {"a cel no cut shows", [](Document& d) { d.NewCel("loose")->raster.SetPixel(1, 1, 0xFFFFFFFFu); }},
      {"blank frames after the last drawing", [](Document& d) { d.CutAt(0)->Track(0)->Expose(3, kNoCel); }},
      {"a shown cel's blank plane dropped", [](Document& d) { Shown(d).indexPlane.Release(); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    testing::TinyFilm f = Film();
    // Taken from the same film the edit then changes, so the two prints differ only if the edit
    // reaches them.
    const std::uint64_t before = FilmPrint(f.doc);
    e.change(f.doc);
    EXPECT_EQ(FilmPrint(f.doc), before);
  }
}

}  // namespace
}  // namespace velmo
