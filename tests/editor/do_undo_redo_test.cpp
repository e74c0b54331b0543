// Every Editor action that changes the film leaves one undo step, and doing it, undoing it and
// redoing it are the same change: the film after redo is the film the action made, and the film
// after undo is the film before it (cels the action made may stay in the table, shown nowhere).
// A layer's or group's flag set after a step (no step of its own) comes back with the redo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/app_state.h"
#include "editor/canvas_size_action.h"
#include "editor/editor.h"
#include "editor/layer_actions.h"
#include "editor/layer_grouping.h"
#include "editor/scene_edits.h"
#include "model/commands/batch_command.h"
#include "paint/bucket_fill.h"
#include "paint/free_transform.h"
#include "paint/linework.h"
#include "paint/selection_mask.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

// ---------------------------------------------------------------------------------------------
// The film by value, and the first place two of them differ
// ---------------------------------------------------------------------------------------------

struct FilmState {
  // A snapshot holds its own copies of the film's parts, so it can be compared after the document
  // has been edited, undone and redone. The active layer, the playhead and the history belong to
  // the editor and are not part of it.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t frameCount = 0;
  float fps = 0.0f;
  std::string title;
  std::vector<Layer> layers;
  std::vector<LayerGroup> groups;
  std::vector<Cut> cuts;
  std::vector<Scene> scenes;
  // The position in this list is the slot in the document's cel table, so a removed cel must keep
  // an empty entry or the later ones would be compared with the wrong cels.
  std::vector<std::optional<Cel>> cels;  // by id; empty for a tombstone
  std::vector<AudioTrack> audio;
  Palette palette;
};

// Layers, cuts and cels sit behind pointers in the document and are copied through them; copying
// the pointers would let a later edit change the snapshot as well. The other parts are plain
// values and are copied whole.
FilmState Capture(const Document& doc) {
  FilmState s;
  s.width = doc.width;
  s.height = doc.height;
  s.frameCount = doc.frameCount;
  s.fps = doc.fps;
  s.title = doc.title;
  for (const auto& layer : doc.layers) s.layers.push_back(*layer);
  s.groups = doc.layerGroups;
  for (const auto& cut : doc.cuts) s.cuts.push_back(*cut);
  s.scenes = doc.scenes;
  // A null slot becomes an empty optional instead of being skipped. With slots {cel, null, cel}
  // the snapshot has three entries and the last stays at index 2.
  for (const auto& cel : doc.cels) s.cels.push_back(cel ? std::optional<Cel>(*cel) : std::nullopt);
  s.audio = doc.audioTracks;
  s.palette = doc.palette;
  return s;
}

// The three numbers are long whatever the caller passes, so the format may use at most three
// conversions and each must be %ld. Unused numbers are ignored, and a text longer than 159
// characters is cut off rather than overrunning the buffer.
std::string Say(const char* format, long a = 0, long b = 0, long c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Like the other difference helpers, it returns an empty string for equal values and otherwise
// names the first field group that differs. FirstDifference puts the layer's index in front.
std::string LayerDifference(const Layer& x, const Layer& y) {
  if (x.id != y.id || x.name != y.name) return "id or name";
  if (x.visible != y.visible || x.locked != y.locked || x.alphaLock != y.alphaLock || x.clip != y.clip)
    return "flags";
  if (x.opacity != y.opacity || x.blend != y.blend || x.kind != y.kind || x.group != y.group)
    return "opacity, blend, kind or group";
  return {};
}

// Tracks are compared by the cel id shown on each frame, not by how they are stored, so two tracks
// that differ only in trailing blanks are equal.
std::string CutDifference(const Cut& x, const Cut& y) {
  if (x.id != y.id || x.name != y.name || x.length != y.length || x.inTimeline != y.inTimeline ||
      x.scene != y.scene)
    return "id, name, length, scene or timeline flag";
  // The count is checked first because the loop below uses one index for both track lists. The
  // camera keys further down follow the same pattern.
  if (x.tracks.size() != y.tracks.size()) return "track count";
  for (std::size_t t = 0; t < x.tracks.size(); ++t) {
    // A track may end early or carry trailing blanks: both read as empty frames.
    const std::int32_t n = std::max(x.tracks[t].Length(), y.tracks[t].Length());
    // Running to the longer length finds a drawing past the end of the shorter track. With lengths
    // 3 and 5, frames 3 and 4 are read from both, and At must answer blank for the track that has
    // ended.
    for (std::int32_t f = 0; f < n; ++f)
      if (x.tracks[t].At(f) != y.tracks[t].At(f))
        return Say("track %ld frame %ld shows %ld", long(t), f, y.tracks[t].At(f));
  }
  if (x.cameraKeys.size() != y.cameraKeys.size()) return "camera key count";
  for (std::size_t k = 0; k < x.cameraKeys.size(); ++k) {
    // Keys are compared by position and with exact floats. Undo and redo must bring back the very
    // same numbers, so a value that is merely close counts as a difference.
    const CameraKey& p = x.cameraKeys[k];
    const CameraKey& q = y.cameraKeys[k];
    if (p.frame != q.frame || p.x != q.x || p.y != q.y || p.w != q.w || p.h != q.h || p.ease != q.ease ||
        p.easeStrength != q.easeStrength)
      return Say("camera key %ld", long(k));
  }
  return {};
}

// Two lists are the same when they hold the same strokes in the same order, with equal colour and
// equal position and radius at each point. The floats are compared exactly.
bool SameStrokes(const StrokeList& a, const StrokeList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The point counts must match before the inner loop, which reads both strokes with the same
    // index.
    if (a[i].Rgba() != b[i].Rgba() || a[i].points.size() != b[i].points.size()) return false;
    for (std::size_t k = 0; k < a[i].points.size(); ++k) {
      const LinePoint& p = a[i].points[k];
      const LinePoint& q = b[i].points[k];
      if (p.x != q.x || p.y != q.y || p.radius != q.radius) return false;
    }
  }
  return true;
}

// The checks go from cheap to costly, and each makes the next one possible: the raster sizes must
// agree before the pixel loop, because the loop takes its bounds from x and reads y with them.
std::string CelDifference(const Cel& x, const Cel& y) {
  if (x.id != y.id || x.name != y.name || x.generated != y.generated) return "id, name or generated flag";
  if (x.raster.width != y.raster.width || x.raster.height != y.raster.height) return "raster size";
  for (std::int32_t py = 0; py < x.raster.height; ++py)
    for (std::int32_t px = 0; px < x.raster.width; ++px)
      if (x.raster.GetPixel(px, py) != y.raster.GetPixel(px, py)) return Say("pixel (%ld, %ld)", px, py);
  // A kept plane is in the file even with no id on it; its size matters only when kept.
  const SwatchIndexPlane& p = x.indexPlane;
  // The message is worded for y, the film under test: x is the wanted cel, so a plane found only
  // in y is one it should not keep, and a plane found only in x is missing.
  const SwatchIndexPlane& q = y.indexPlane;
  if (p.HasStorage() != q.HasStorage()) return q.HasStorage() ? "a plane it should not keep" : "no plane";
  if (p.HasStorage() && (p.width != q.width || p.height != q.height)) return "plane size";
  // This loop also runs when neither cel has a plane, where it relies on Get giving the same
  // answer for both. Its bounds are those of the raster, already known to be equal.
  for (std::int32_t py = 0; py < x.raster.height; ++py)
    for (std::int32_t px = 0; px < x.raster.width; ++px)
      if (p.Get(px, py) != q.Get(px, py)) return Say("swatch id at (%ld, %ld)", px, py);
  // Strokes are compared apart from the pixels, since a linework cel could show the right raster
  // and still have lost the strokes it is baked from.
  if (!SameStrokes(x.strokes, y.strokes)) return "strokes";
  return {};
}

// The sample data and the levels are compared as well as the settings, so a track that comes back
// with the right name but other sound is reported.
std::string AudioDifference(const AudioTrack& x, const AudioTrack& y) {
  if (x.name != y.name || x.rate != y.rate || x.channels != y.channels || x.offset != y.offset ||
      x.gain != y.gain || x.mute != y.mute || x.samples != y.samples || x.levels != y.levels)
    return "sound track";
  return {};
}

std::string PaletteDifference(const Palette& x, const Palette& y) {
  // The next swatch id counts as part of the palette. If an undo removed an added swatch but left
  // the counter advanced, the film would not be as it was, and this check shows it.
  if (x.name != y.name || x.groups != y.groups || x.nextSwatchId != y.nextSwatchId) return "palette";
  if (x.swatches.size() != y.swatches.size()) return "swatch count";
  for (std::size_t i = 0; i < x.swatches.size(); ++i) {
    const Swatch& s = x.swatches[i];
    const Swatch& t = y.swatches[i];
    if (s.id != t.id || s.name != t.name || s.rgba != t.rgba || s.group != t.group) return Say("swatch %ld", long(i));
  }
  return {};
}

// Cels an action made are left in the table when it is undone (exposed nowhere), so an undone
// film may hold more cel slots than the film before the action.
enum class Slots { kExact, kNewCelsMayStay };

// Empty when the films are the same; else where `got` first departs from `want`.
std::string FirstDifference(const FilmState& want, const FilmState& got, Slots slots) {
  // Parts are compared in a fixed order and the first mismatch is returned, so later ones go
  // unmentioned. Each list's length is checked before its elements, which keeps the shared index
  // valid in both films.
  if (want.width != got.width || want.height != got.height) return "canvas size";
  if (want.frameCount != got.frameCount) return Say("film length %ld, not %ld", got.frameCount, want.frameCount);
  if (want.fps != got.fps || want.title != got.title) return "fps or title";
  if (want.layers.size() != got.layers.size())
    return Say("%ld layers, not %ld", long(got.layers.size()), long(want.layers.size()));
  for (std::size_t i = 0; i < want.layers.size(); ++i)
    if (std::string d = LayerDifference(want.layers[i], got.layers[i]); !d.empty())
      return Say("layer %ld: ", long(i)) + d;
  if (want.groups.size() != got.groups.size()) return "layer group count";
  for (std::size_t i = 0; i < want.groups.size(); ++i) {
    // Groups are matched by position, so a group that comes back in another place among the groups
    // is a difference even when its own fields are right.
    const LayerGroup& x = want.groups[i];
    const LayerGroup& y = got.groups[i];
    if (x.id != y.id || x.name != y.name || x.visible != y.visible || x.folded != y.folded) return "layer group";
  }
  if (want.cuts.size() != got.cuts.size()) return "cut count";
  for (std::size_t i = 0; i < want.cuts.size(); ++i)
    if (std::string d = CutDifference(want.cuts[i], got.cuts[i]); !d.empty()) return Say("cut %ld: ", long(i)) + d;
  if (want.scenes.size() != got.scenes.size()) return "scene count";
  for (std::size_t i = 0; i < want.scenes.size(); ++i)
    if (want.scenes[i].name != got.scenes[i].name || want.scenes[i].folded != got.scenes[i].folded) return "scene";
  const bool extraAllowed = slots == Slots::kNewCelsMayStay;
  // Fewer slots than wanted is an error in either mode; more slots is an error only for kExact. If
  // 7 are wanted and 8 are found, kNewCelsMayStay goes on to compare the first 7, while kExact
  // stops here.
  if (got.cels.size() < want.cels.size() || (!extraAllowed && got.cels.size() != want.cels.size()))
    return Say("%ld cel slots, not %ld", long(got.cels.size()), long(want.cels.size()));
  // Only the wanted slots are visited, so an extra cel's content is not looked at. That it is
  // shown nowhere follows from the cuts, whose exposures have already been found equal above.
  for (std::size_t i = 0; i < want.cels.size(); ++i) {
    // Both entries must be filled or both empty. After this check, testing the wanted one alone is
    // enough before both are dereferenced.
    if (want.cels[i].has_value() != got.cels[i].has_value()) return Say("cel %ld tombstone", long(i));
    if (!want.cels[i]) continue;
    if (std::string d = CelDifference(*want.cels[i], *got.cels[i]); !d.empty()) return Say("cel %ld: ", long(i)) + d;
  }
  if (want.audio.size() != got.audio.size()) return "sound track count";
  for (std::size_t i = 0; i < want.audio.size(); ++i)
    if (std::string d = AudioDifference(want.audio[i], got.audio[i]); !d.empty()) return d;
  return PaletteDifference(want.palette, got.palette);
}

TEST(FilmComparer, SeesEveryAspectAnActionMightLeaveBehind) {
  // The comparer is the test's eye: each of these small changes must show.
  Editor base;
  BuildFilm(base, {"a", "b"}, {4});
  // The lambdas below use this index on other films. That works because each of those films is
  // built with the same calls in the same order, so its cel lands in the same slot.
  const std::int32_t x = PutCel(base, 0, 0, {0, 1});
  const FilmState film = Capture(base.document);
  const std::function<void(Document&)> changes[] = {
      [&](Document& d) { d.CelAt(x)->raster.SetPixel(3, 3, 0xFF000001u); },
      [&](Document& d) {
        ASSERT_EQ(d.CelAt(x)->indexPlane.Allocate(kFilmW, kFilmH), kOk);
        d.CelAt(x)->indexPlane.Set(1, 1, 0);
      },
      [&](Document& d) { d.CelAt(x)->strokes.resize(1); },
      [&](Document& d) { d.CutAt(0)->Track(1)->Expose(3, std::uint32_t(x)); },
      [&](Document& d) { d.CutAt(0)->length = 5; },
      [&](Document& d) { d.LayerAt(1)->opacity = 0.5f; },
      [&](Document& d) { SetCameraKey(d.CutAt(0)->cameraKeys, CameraKey{2, 1, 1, 8, 8}); },
      [&](Document& d) { (void)d.palette.Add("new", 0xFF00FF00u, 0); },
      [&](Document& d) { d.audioTracks.emplace_back().name = "voice"; },
      [&](Document& d) { d.NewCel("late"); },
      [&](Document& d) { ASSERT_EQ(d.CelAt(x)->indexPlane.Allocate(kFilmW, kFilmH), kOk); },
      [&](Document& d) { d.AddLayerGroup("empty"); },
      [&](Document& d) { d.scenes[0].folded = true; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // Each change gets a newly built film. Were they applied one after another to one film, the
    // first visible change would hide whether the later ones are seen.
    Editor ed;
    BuildFilm(ed, {"a", "b"}, {4});
    PutCel(ed, 0, 0, {0, 1});
    changes[i](ed.document);
    EXPECT_NE(FirstDifference(film, Capture(ed.document), Slots::kExact), "") << "change " << i;
  }
  // Only a cel made after the snapshot, shown nowhere, passes as "may stay".
  Editor ed;
  BuildFilm(ed, {"a", "b"}, {4});
  // Built as the base film is, so the cel made next is the one thing that sets the two apart.
  PutCel(ed, 0, 0, {0, 1});
  ed.document.NewCel("left behind");
  EXPECT_EQ(FirstDifference(film, Capture(ed.document), Slots::kNewCelsMayStay), "");
}

// ---------------------------------------------------------------------------------------------
// The fixture film
// ---------------------------------------------------------------------------------------------

constexpr std::uint32_t kFixtureInk = 0xFF1E140Au;  // the "ink" swatch's colour
constexpr std::uint32_t kFixtureRed = 0xFF0000FFu;

// Layers: 0 "ink" (cel layer, indexed), 1 "lines" (linework), 2 "wash" (painterly).
// Cut "01", 10 frames:  ink   P P P . Q . Q . . .     (Q is shown in two runs: shared)
//                       lines A . . . B . . . . .
//                       wash  W W W W W W W W W W
// Cut "02", 4 frames:   ink   R R . .   wash . . S S
struct FixtureIds {
  // The letters are those of the chart above, and -1 means not made yet. BuildFixture fills in
  // every one of them, together with the palette id of the "ink" swatch.
  std::int32_t p = -1, q = -1, r = -1, s = -1, w = -1, a = -1, b = -1;
  std::uint32_t ink = 0;
};

// Paints the square into the raster and, when swatch is 0 or more, writes that swatch id for the
// same pixels. A negative swatch changes pixels only and allocates no plane, which is how the wash
// is made.
void PaintSquare(Cel& cel, std::int32_t x0, std::int32_t y0, std::int32_t size, std::uint32_t rgba,
                 std::int32_t swatch) {
  // The plane is allocated the first time an id is needed. The ASSERT inside leaves only this
  // helper, so the caller carries on after a failure, though the test is marked as failed.
  if (swatch >= 0 && !cel.indexPlane.HasStorage()) {
    ASSERT_EQ(cel.indexPlane.Allocate(kFilmW, kFilmH), kOk);
  }
  for (std::int32_t y = y0; y < y0 + size; ++y)
    for (std::int32_t x = x0; x < x0 + size; ++x) {
      cel.raster.SetPixel(x, y, rgba);
      if (swatch >= 0) cel.indexPlane.Set(x, y, swatch);
    }
}

StrokeList FixtureBar(float y) {
  // One stroke of two points, running level from x 4 to x 20 at the given height, with radius 2 at
  // both ends.
  StrokeList strokes(1);
  strokes[0].points = {{4, y, 2}, {20, y, 2}};
  strokes[0].SetRgba(0xFF102030u);
  return strokes;
}

// Builds the film directly on the document, without going through the editor's actions. The order
// matters: layers and cuts come first, then the palette, because the squares need the swatch id,
// and then the cels with their strokes.
FixtureIds BuildFixture(Editor& ed) {
  FixtureIds id;
  BuildFilm(ed, {"ink", "lines", "wash"}, {10, 4});
  Document& doc = ed.document;
  doc.LayerAt(1)->kind = kLayerLinework;
  doc.LayerAt(2)->kind = kLayerPainterly;
  id.ink = doc.palette.Add("ink", kFixtureInk, 0);
  (void)doc.palette.Add("paper", 0xFFF0F0F0u, 0);

  id.p = PutCel(ed, 0, 0, {0, 1, 2}, "A1");
  // Covers pixels 4 to 9 in both directions. The fills, lassos and turns further down are placed
  // in relation to this square.
  PaintSquare(*doc.CelAt(id.p), 4, 4, 6, kFixtureInk, std::int32_t(id.ink));
  // Exposed on frames 4 and 6 with a blank between them. An edit at one of the two frames
  // therefore meets a cel that is also shown elsewhere, which is what the shared-cel actions need.
  id.q = PutCel(ed, 0, 0, {4, 6}, "A5");
  PaintSquare(*doc.CelAt(id.q), 14, 6, 4, kFixtureInk, std::int32_t(id.ink));
  id.r = PutCel(ed, 1, 0, {0, 1}, "A1");
  id.w = PutCel(ed, 0, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "C1");
  // Half-transparent grey with no swatch id, so this cel gives the film ink that only the raster
  // knows about.
  PaintSquare(*doc.CelAt(id.w), 0, 12, 10, 0x80404040u, -1);
  id.s = PutCel(ed, 1, 2, {2, 3}, "C3");

  id.a = PutCel(ed, 0, 1, {0}, "B1");
  id.b = PutCel(ed, 0, 1, {4}, "B5");
  doc.CelAt(id.a)->strokes = FixtureBar(4);
  doc.CelAt(id.b)->strokes = FixtureBar(14);
  // The strokes were written straight into the cels, so the rasters have to be baked from them
  // here. Otherwise the film would start with linework whose pixels do not match its strokes.
  for (std::int32_t c : {id.a, id.b}) Linework::Rasterize(doc.CelAt(c)->strokes, doc.CelAt(c)->raster);

  SetCameraKey(doc.CutAt(0)->cameraKeys, CameraKey{0, 0, 0, 32, 24});
  // The second key differs from the first in position and size and has an ease with its own
  // strength, so losing either ease field would show in the comparison.
  SetCameraKey(doc.CutAt(0)->cameraKeys, CameraKey{9, 4, 2, 24, 18, kEaseBoth, 0.5f});
  AudioTrack voice;
  // 800 samples at 8000 a second make a tenth of a second of sound. EXPECT is used because an
  // ASSERT returns without a value, which does not compile in a function that returns FixtureIds.
  EXPECT_EQ(voice.SetPcm("voice", 8000, 1, std::vector<std::int16_t>(800, 1200)), kOk);
  doc.AddAudioTrack(std::move(voice));
  return id;
}

// ---------------------------------------------------------------------------------------------
// What the callers of the actions do
// ---------------------------------------------------------------------------------------------

void At(Editor& ed, std::int32_t layer, std::int32_t filmFrame) {
  // The frame counts through the whole film, not within a cut. The first cut has 10 frames, so
  // frame 12 is frame 2 of the second cut.
  ed.activeLayer = layer;
  ed.playhead = filmFrame;
}

// A linework pen-up whose curve points the engine recorded.
void Gesture(Editor& ed, std::int32_t mode, std::vector<StrokeSample> samples) {
  // The cel has to be asked for first: beforeImage must be a copy of the very cel the stroke lands
  // on, taken before any of its pixels change.
  Cel* cel = ed.CelForDrawing();
  ASSERT_NE(cel, nullptr);
  ed.beforeImage = cel->raster;
  ed.engine.brush = BrushPreset{};
  ed.engine.brush.mode = mode;
  ed.engine.brush.radius = 2.0f;
  ed.engine.recorded = std::move(samples);
  cel->raster.SetPixel(30, 22, 0xFFFFFFFFu);  // the engine's live dabs, which the strokes' bake replaces
  // The changed area is given with inclusive corners, hence the minus one. It covers the whole
  // paper, so the pixel set above lies inside it.
  ed.EndStroke(cel, true, {0, 0, kFilmW - 1, kFilmH - 1}, mode == kBrushEraser ? "Erase" : "Line", nullptr);
}

std::vector<StrokeSample> Across(float y) {
  std::vector<StrokeSample> samples;
  // Whole numbers are exact in a float, so the loop gives exactly 25 samples, at x 2, 3 and so on
  // up to 26.
  for (float x = 2; x <= 26; x += 1) samples.push_back({x, y, 1.0f, 0, 0, 0.0});
  return samples;
}

// The transform tool's commit: the caller owns the batch and pushes it.
void TransformBlock(Editor& ed, FrameBlock block, const FreeTransform& t, const SelectionMask* selection) {
  // Transform writes its changes into the batch it is handed, and the Push makes them one step.
  // However many cels the block touches, a single undo takes them all back.
  auto batch = std::make_unique<BatchCommand>("Transform");
  ed.Transform(block, t, selection, -1, *batch);
  ed.history.Push(std::move(batch));
}

FreeTransform Moved(float dx, float dy) {
  FreeTransform t;
  t.offsetX = dx;
  t.offsetY = dy;
  return t;
}

FreeTransform Turned(float radians, float scale) {
  // The pivot is the centre of P's square: its pixels 4 to 9 span the range from 4 to 10, whose
  // middle is 7. The square therefore turns and scales in place before the shift of 3 to the
  // right.
  FreeTransform t;
  t.pivotX = 7.0f;
  t.pivotY = 7.0f;
  t.rotation = radians;
  t.scaleX = scale;
  t.scaleY = scale;
  t.offsetX = 3.0f;
  return t;
}

// A four-cornered lasso; by default over the left part of P's square and paper beside it.
SelectionMask Lasso(float x0 = 2, float y0 = 2, float x1 = 8, float y1 = 11) {
  SelectionMask mask;
  mask.Resize(kFilmW, kFilmH);
  // With the defaults the corners are (2, 2), (8, 3), (8, 11) and (3, 11). The top and left edges
  // slant, so the selection is not a plain rectangle.
  const float xy[] = {x0, y0, x1, y0 + 1, x1, y1, x0 + 1, y1};
  SelectionMask::FillPolygon(mask.coverage, kFilmW, kFilmH, xy, 4);
  // FillPolygon is handed only the coverage array, so the mask's other fields must be brought in
  // line by hand: the flag is cleared and the bounds are worked out from the new coverage.
  mask.all = 0;
  mask.RecomputeBounds();
  return mask;
}

BrushPreset InkBrush() {
  BrushPreset brush;
  // The same colour as the "ink" swatch, so a fill that also passes that swatch's id writes pixels
  // and ids that agree.
  brush.color = BrushColorFromRgba(kFixtureInk);
  return brush;
}

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

struct Action {
  const char* name;
  const char* label;  // the one undo step it leaves
  // It may leave steps of its own, since the test counts the history only after it has run.
  std::function<void(Editor&, const FixtureIds&)> prepare;  // film or editor set-up before "before"
  // Must change the film and push exactly one step, and the step's label must equal the one above.
  // The test stops at an action that changes nothing.
  std::function<void(Editor&, const FixtureIds&)> run;
};

// A row with no set-up still needs something to call, because calling an empty std::function
// throws.
void Nothing(Editor&, const FixtureIds&) {}

const std::vector<Action>& Actions() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // while the test walks through it.
  static const std::vector<Action> actions = {
      // Stroke commits: pixels changed by stroke input, then one step.
      {"indexed stroke on its own cel", "Paint Stroke",
       [](Editor& ed, const FixtureIds& id) { ed.inkSwatch = std::int32_t(id.ink); },
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 1); DabAt(ed, 12, 12, kFixtureInk); }},
      {"eraser stroke over indexed ink", "Erase", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 0); DabAt(ed, 5, 5, 0u, "Erase"); }},
      {"stroke on a shared cel", "Paint Stroke", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 6); DabAt(ed, 2, 2, kFixtureRed); }},
      {"stroke on an empty frame fills behind", "Paint Stroke",
       [](Editor& ed, const FixtureIds& id) { ed.inkSwatch = std::int32_t(id.ink); },
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 9); DabAt(ed, 20, 3, kFixtureInk); }},
      {"stroke on the painterly layer", "Paint Stroke", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 2, 3); DabAt(ed, 20, 20, kFixtureRed); }},
      {"linework pen", "Line", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 1, 0); Gesture(ed, kBrushPen, Across(18)); }},
      {"linework pen on an empty frame", "Line", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 1, 2); Gesture(ed, kBrushPen, Across(9)); }},
      {"linework eraser", "Erase", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 1, 4); Gesture(ed, kBrushEraser, {{12, 14, 1, 0, 0, 0}}); }},

      // Cel operations at the playhead.
      {"clear a raster cel", "Clear Cel", Nothing, [](Editor& ed, const FixtureIds&) { At(ed, 0, 2); ed.ClearCel(); }},
      {"clear a shared cel", "Clear Cel", Nothing, [](Editor& ed, const FixtureIds&) { At(ed, 0, 4); ed.ClearCel(); }},
      {"clear a linework cel", "Clear Cel", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 1, 0); ed.ClearCel(); }},
      {"flip an indexed cel", "Flip Cel", Nothing, [](Editor& ed, const FixtureIds&) { At(ed, 0, 1); ed.FlipCel(); }},
      {"flip a shared cel", "Flip Cel", Nothing, [](Editor& ed, const FixtureIds&) { At(ed, 0, 6); ed.FlipCel(); }},
      {"flip a linework cel", "Flip Cel", Nothing, [](Editor& ed, const FixtureIds&) { At(ed, 1, 4); ed.FlipCel(); }},
      {"fill an empty frame", "Fill", Nothing,
       [](Editor& ed, const FixtureIds& id) {
         // Frame 3 is the gap between P, which ends on frame 2, and Q, which starts on frame 4.
         // There is no drawing here, so the fill has to bring a cel into being within its one
         // step.
         At(ed, 0, 3); ed.Fill(1, 1, FillOptions{}, InkBrush(), nullptr, std::int32_t(id.ink), nullptr);
       }},
      {"alpha-locked fill recolours", "Fill",
       [](Editor& ed, const FixtureIds&) { ed.document.LayerAt(0)->alphaLock = true; },
       [](Editor& ed, const FixtureIds&) {
         // Neither connection nor colour limits this fill, since contiguous is off and the
         // tolerance is 255. What restricts it is the alpha lock set in the preparation. The
         // starting point (6, 6) lies inside P's square.
         FillOptions everything;
         everything.contiguous = 0;
         everything.tolerance = 255;
         BrushPreset red;
         red.color = BrushColorFromRgba(kFixtureRed);
         At(ed, 0, 0); ed.Fill(6, 6, everything, red, nullptr, -1, nullptr);
       }},
      {"fill that grows, closes gaps and softens", "Fill", Nothing,
       [](Editor& ed, const FixtureIds& id) {
         // Several fill options are switched on together, so the step has to restore a result that
         // reaches beyond the plainly matching pixels and has softened edges.
         FillOptions wide;
         wide.grow = 2;
         wide.gapClose = 2;
         wide.soften = 1;
         wide.tolerance = 8;
         At(ed, 0, 2);
         // The start (1, 20) is bare paper below and to the left of P's square, so the fill runs
         // around the ink rather than recolouring it.
         ed.Fill(1, 20, wide, InkBrush(), nullptr, std::int32_t(id.ink), nullptr);
       }},
      {"fill through a selection", "Fill", Nothing,
       [](Editor& ed, const FixtureIds& id) {
         // The lasso reaches from x 2 to 8 and y 2 to 11, so the fill's start at (1, 20) is
         // outside it. The film must still change, and the undo must bring back what changed.
         const SelectionMask lasso = Lasso();
         At(ed, 0, 2); ed.Fill(1, 20, FillOptions{}, InkBrush(), &lasso, std::int32_t(id.ink), nullptr);
       }},

      // Exposure edits.
      {"cut frames across two cuts", "Cut Frames", Nothing,
       [](Editor& ed, const FixtureIds&) { ed.CutFrames({0, 3, 8, 12}, true); }},
      {"paste frames past the film's end and the top layer", "Paste Frames",
       [](Editor& ed, const FixtureIds&) { ed.CutFrames({0, 3, 0, 3}, false); },
       [](Editor& ed, const FixtureIds&) { At(ed, 1, 12); (void)ed.PasteFrames(nullptr); }},
      {"paste frames over a hold", "Paste Frames",
       [](Editor& ed, const FixtureIds&) { ed.CutFrames({0, 1, 3, 5}, false); },
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 1); (void)ed.PasteFrames(nullptr); }},
      {"duplicate a cel layer", "Duplicate Layer", Nothing,
       [](Editor& ed, const FixtureIds&) { ed.DuplicateLayer(0); }},
      {"duplicate a linework layer", "Duplicate Layer", Nothing,
       [](Editor& ed, const FixtureIds&) { ed.DuplicateLayer(1); }},
      {"expose on twos", "Expose On Twos", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 0); ed.ExposeOn(2); }},
      {"expose on threes grows the cut", "Expose On Threes", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 0); ed.ExposeOn(3); }},
      {"expose on fives", "Expose On N", Nothing, [](Editor& ed, const FixtureIds&) { At(ed, 1, 2); ed.ExposeOn(5); }},
      {"new cel fills behind", "New Cel", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 9); ed.NewCel(false); }},
      {"new cel copying the drawing before", "Expose Cel", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 3); ed.NewCel(true); }},
      {"new cel over a drawing", "Expose Cel", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 0, 1); ed.NewCel(false); }},
      {"remove a key", "Remove Key", Nothing, [](Editor& ed, const FixtureIds&) { At(ed, 0, 1); ed.RemoveKey(); }},

      // Block transforms (the caller pushes the batch).
      {"transform moves an indexed cel", "Transform", Nothing,
       [](Editor& ed, const FixtureIds&) { TransformBlock(ed, {0, 1, 0, 3}, Moved(5, 3), nullptr); }},
      {"transform copies a cel shown outside the block", "Transform", Nothing,
       [](Editor& ed, const FixtureIds&) { TransformBlock(ed, {0, 1, 4, 5}, Moved(-3, 2), nullptr); }},
      {"transform through a lasso", "Transform", Nothing,
       [](Editor& ed, const FixtureIds&) {
         // The lasso ends at x 8 while P's square goes on to x 9, so the selection takes only part
         // of the ink and the rest has to stay behind.
         const SelectionMask lasso = Lasso();
         TransformBlock(ed, {0, 1, 0, 1}, Moved(9, 4), &lasso);
       }},
      {"transform through a lasso copies a shared cel", "Transform", Nothing,
       [](Editor& ed, const FixtureIds&) {
         // This lasso lies over Q's square, which covers x 14 to 17 and y 6 to 9. The block holds
         // frames 3 and 4, its end being exclusive, so Q is also shown outside it, on frame 6, and
         // must stay unchanged there.
         const SelectionMask lasso = Lasso(13, 5, 17, 9);
         TransformBlock(ed, {0, 1, 3, 5}, Turned(0.2f, 1.0f), &lasso);
       }},
      {"transform turns and scales", "Transform", Nothing,
       [](Editor& ed, const FixtureIds&) { TransformBlock(ed, {0, 1, 0, 1}, Turned(0.4f, 1.5f), nullptr); }},
      {"transform moves linework", "Transform", Nothing,
       [](Editor& ed, const FixtureIds&) { TransformBlock(ed, {1, 2, 0, 5}, Moved(2, 3), nullptr); }},
      {"transform a block over every layer and both cuts", "Transform", Nothing,
       [](Editor& ed, const FixtureIds&) { TransformBlock(ed, {0, 3, 0, 14}, Turned(-0.25f, 0.75f), nullptr); }},

      {"tween", "Tween", Nothing,
       [](Editor& ed, const FixtureIds&) { At(ed, 1, 2); EXPECT_EQ(ed.Tween(2), nullptr); }},
  };
  return actions;
}

// Each row goes through do, undo, redo and undo on a film of its own. Four snapshots or
// comparisons tie these together, so a step that loses something on its second pass is caught as
// well as one that fails at once.
TEST(DoUndoRedo, EveryActionUndoesToTheFilmBeforeAndRedoesToTheFilmItMade) {
  for (const Action& action : Actions()) {
    SCOPED_TRACE(action.name);
    Editor ed;
    const FixtureIds id = BuildFixture(ed);
    action.prepare(ed, id);
    // Counted after the preparation, so the steps it may have left do not count against the
    // action.
    const std::int32_t steps = ed.history.Count();
    const FilmState before = Capture(ed.document);

    action.run(ed, id);
    ASSERT_EQ(ed.history.Count(), steps + 1) << "one action, one step";
    EXPECT_STREQ(ed.history.UndoLabel(), action.label);
    const FilmState made = Capture(ed.document);
    // Without this check an action that did nothing to the film would pass all the comparisons
    // below.
    ASSERT_NE(FirstDifference(before, made, Slots::kExact), "") << "the action changed nothing";

    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    const FilmState undone = Capture(ed.document);
    // Cels the action made may remain in the table, so extra slots are allowed here and nowhere
    // else in this test.
    EXPECT_EQ(FirstDifference(before, undone, Slots::kNewCelsMayStay), "") << "after undo";

    ASSERT_EQ(ed.history.Redo(ed.document), kOk);
    // Exact, slot count included: the redo has to show the cels the action made and must not add
    // new ones to the table.
    EXPECT_EQ(FirstDifference(made, Capture(ed.document), Slots::kExact), "") << "after redo";

    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    // Compared with the first undone film, not with the film before the action. The left-over cels
    // are already counted in it, so the comparison can be exact and a table that grows with each
    // round is found.
    EXPECT_EQ(FirstDifference(undone, Capture(ed.document), Slots::kExact), "") << "after the second undo";
  }
}

// ---------------------------------------------------------------------------------------------
// An edit after the paper changes
// ---------------------------------------------------------------------------------------------

// Cutting the paper down or growing it may leave a cel's swatch-id plane with no id on it; the
// plane is still the cel's (the file keeps it). An edit after the change keeps it as the redo
// of both steps does: the film after undo of both and redo of both is the film they made.
struct PaperChange {
  const char* name;
  // Takes the whole application state, not just the editor, because a paper change is asked for
  // through its requests.
  std::function<void(AppState&)> run;
};

// The corners name the first and the last pixel kept. The changes below are placed against P's
// square, which covers x 4 to 9: columns 20 to 22 miss it and columns 6 to 8 cut through it.
void CropTo(AppState& app, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  SelectionMask& sel = app.requests.select.selection;
  // The size comes from the document as it is now, since an earlier change may already have
  // altered the paper.
  sel.Resize(app.editor.document.width, app.editor.document.height);
  // FillRect gets the far edges, one past the last pixel: keeping columns 20 to 22 means filling
  // from 20 to 23, three columns wide.
  SelectionMask::FillRect(sel.coverage, sel.width, sel.height, float(x0), float(y0), float(x1 + 1), float(y1 + 1));
  sel.all = 0;
  sel.RecomputeBounds();
  app.requests.canvasSize.cropToSelectionRequested = true;
  HandleCanvasSizeRequest(app);
}

// The anchor counts the nine positions row by row from the top left, so 0 is top-left, 1 is top, 4
// is the centre and 8 is bottom-right.
void SizeTo(AppState& app, std::int32_t w, std::int32_t h, std::int32_t anchor) {
  CanvasSizeRequest& r = app.requests.canvasSize;
  r.canvasNewWidth = w;
  r.canvasNewHeight = h;
  r.canvasAnchor = anchor;
  r.canvasSizeRequested = true;
  HandleCanvasSizeRequest(app);
}

std::vector<PaperChange> PaperChanges() {
  std::vector<PaperChange> changes = {
      {"crop to a strip beside the ink", [](AppState& a) { CropTo(a, 20, 0, 22, 23); }},
      {"crop to a strip through the ink", [](AppState& a) { CropTo(a, 6, 0, 8, 23); }},
      {"grow tall, then wide and short from the top",
       [](AppState& a) {
         // Two paper changes in a row, so more than one step can lie beneath the edit. The test
         // therefore undoes and redoes as many steps as the history holds.
         SizeTo(a, 28, 40, 4);
         SizeTo(a, 60, 10, 1);
       }},
  };
  // The place in this list is the anchor number used in the loop below, so the order must not
  // change. The list is static because PaperChange keeps only the pointer to the name.
  static const char* const kAnchors[] = {"size with the top-left anchor",    "size with the top anchor",
                                         "size with the top-right anchor",   "size with the left anchor",
                                         "size with the centre anchor",      "size with the right anchor",
                                         "size with the bottom-left anchor", "size with the bottom anchor",
                                         "size with the bottom-right anchor"};
  // Each lambda captures the anchor by value, as it runs long after the loop variable is gone.
  for (std::int32_t anchor = 0; anchor < 9; ++anchor)
    changes.push_back({kAnchors[anchor], [anchor](AppState& a) { SizeTo(a, 12, 30, anchor); }});
  return changes;
}

struct PaperEdit {
  const char* name;
  std::function<void(Editor&, const FixtureIds&)> run;  // on P, the cel "ink" shows on frame 2
};

// Everything on the cel rubbed out by one stroke.
void EraseAll(Editor& ed) {
  // The same order as in Gesture: get the cel, copy its raster, then change it. The area comes
  // from the raster's own size, because the paper no longer has the fixture's size when this runs.
  Cel* cel = ed.CelForDrawing();
  ASSERT_NE(cel, nullptr);
  ed.beforeImage = cel->raster;
  cel->raster.Fill(0u);
  ed.EndStroke(cel, true, {0, 0, cel->raster.width - 1, cel->raster.height - 1}, "Erase", nullptr);
}

std::vector<PaperEdit> PaperEdits() {
  return {
      {"stroke without a swatch", [](Editor& ed, const FixtureIds&) { ed.inkSwatch = -1; DabAt(ed, 0, 0); }},
      {"stroke with the ink swatch",
       [](Editor& ed, const FixtureIds& id) { ed.inkSwatch = std::int32_t(id.ink); DabAt(ed, 0, 0, kFixtureInk); }},
      {"eraser over everything", [](Editor& ed, const FixtureIds&) { ed.inkSwatch = -1; EraseAll(ed); }},
      {"fill without a swatch",
       [](Editor& ed, const FixtureIds&) {
         BrushPreset red;
         red.color = BrushColorFromRgba(kFixtureRed);
         ed.Fill(0, 0, FillOptions{}, red, nullptr, -1, nullptr);
       }},
      {"fill with the ink swatch",
       [](Editor& ed, const FixtureIds& id) {
         ed.Fill(0, 0, FillOptions{}, InkBrush(), nullptr, std::int32_t(id.ink), nullptr);
       }},
      {"flip", [](Editor& ed, const FixtureIds&) { ed.FlipCel(); }},
      {"transform", [](Editor& ed, const FixtureIds&) { TransformBlock(ed, {0, 1, 0, 3}, Moved(1, 1), nullptr); }},
  };
}

TEST(DoUndoRedo, AnEditAfterThePaperChangesRedoesToTheFilmItMade) {
  // Each of the 12 paper changes is tried with each of the 7 edits, 84 films in all, every one
  // built anew.
  for (const PaperChange& change : PaperChanges())
    for (const PaperEdit& edit : PaperEdits()) {
      SCOPED_TRACE(std::string(change.name) + ", " + edit.name);
      AppState app;
      Editor& ed = app.editor;
      const FixtureIds id = BuildFixture(ed);
      const FilmState start = Capture(ed.document);
      change.run(app);
      ASSERT_GE(ed.history.Count(), 1) << "the paper did not change";
      // The playhead is set after the paper change. Film frame 1 of layer 0 shows P, which is the
      // cel the edits are written for.
      At(ed, 0, 1);
      edit.run(ed, id);
      // Includes the steps of the paper change, so the loops below go all the way back to the
      // fixture and then forward through every step again.
      const std::int32_t steps = ed.history.Count();
      const FilmState made = Capture(ed.document);

      for (std::int32_t n = 0; n < steps; ++n) ASSERT_EQ(ed.history.Undo(ed.document), kOk);
      // Both the paper change and the edit may have made cels, and those can stay in the table
      // after the undos. The film after the redos gets no such allowance.
      EXPECT_EQ(FirstDifference(start, Capture(ed.document), Slots::kNewCelsMayStay), "") << "after the undos";
      for (std::int32_t n = 0; n < steps; ++n) ASSERT_EQ(ed.history.Redo(ed.document), kOk);
      EXPECT_EQ(FirstDifference(made, Capture(ed.document), Slots::kExact), "") << "after the redos";
    }
}

// ---------------------------------------------------------------------------------------------
// Flags set after a layer step
// ---------------------------------------------------------------------------------------------

// A layer's eye, lock, alpha lock, clip, opacity and blend, a group's eye and fold, a cut's place
// in the timeline and a scene's fold change without a step. Set after a layer, group, cut or scene
// step, the flag comes back with the redo of that step: the film after undo and redo is the film
// before the undo.
enum class FlagKind {
  kHide,
  kLock,
  kAlphaLock,
  kClip,
  kOpacity,
  kBlend,
  kHideGroup,
  kFoldGroup,
  kLeaveCutOut,
  kFoldScene
};

struct FlagEdit {
  FlagKind kind;
  // The name as it is after the step. Steps move, add and remove things, so an index could point
  // at something else by the time the flag is set or checked.
  const char* target;  // a layer's, a group's, a cut's or a scene's name
};

// Returns the first layer with that name, or null. The names in the fixture are unique, and the
// pointer should be used before another step changes the layers.
Layer* LayerNamed(Document& doc, const char* name) {
  for (auto& l : doc.layers)
    if (l->name == name) return l.get();
  return nullptr;
}

// Returns -1 when there is no such group. The emptying test reads that answer as proof that the
// group is gone.
std::int32_t GroupIndexNamed(const Document& doc, const char* name) {
  for (std::int32_t g = 0; g < doc.LayerGroupCount(); ++g)
    if (doc.LayerGroupAt(g)->name == name) return g;
  return -1;
}

std::int32_t CutIndexNamed(const Document& doc, const char* name) {
  for (std::int32_t c = 0; c < doc.CutCount(); ++c)
    if (doc.CutAt(c)->name == name) return c;
  return -1;
}

std::int32_t SceneIndexNamed(const Document& doc, const char* name) {
  for (std::int32_t s = 0; s < doc.SceneCount(); ++s)
    if (doc.SceneAt(s)->name == name) return s;
  return -1;
}

bool IsGroupFlag(FlagKind k) { return k == FlagKind::kHideGroup || k == FlagKind::kFoldGroup; }

// Sets the flag as the layer column, its popup and the shortcuts do; false when the target is gone.
bool SetFlag(AppState& app, const FlagEdit& f) {
  Editor& ed = app.editor;
  if (f.kind == FlagKind::kLeaveCutOut) return SetCutIncluded(ed, CutIndexNamed(ed.document, f.target), false);
  if (f.kind == FlagKind::kFoldScene) {
    const std::int32_t s = SceneIndexNamed(ed.document, f.target);
    // The call toggles, so a scene that is already folded must be refused first, or setting the
    // flag would unfold it.
    return s >= 0 && !ed.document.SceneAt(s)->folded && ToggleSceneFolded(ed, s);
  }
  if (IsGroupFlag(f.kind)) {
    const std::int32_t g = GroupIndexNamed(ed.document, f.target);
    if (g < 0) return false;
    return f.kind == FlagKind::kHideGroup ? SetLayerGroupVisible(ed, g, false) : SetLayerGroupFolded(ed, g, true);
  }
  // What is left is a layer flag, as the cut, scene and group kinds have returned above. These
  // fields are written directly and leave no step in the history.
  Layer* l = LayerNamed(ed.document, f.target);
  if (l == nullptr) return false;
  switch (f.kind) {
    case FlagKind::kHide: l->visible = false; break;
    case FlagKind::kLock: l->locked = true; break;
    case FlagKind::kAlphaLock: l->alphaLock = true; break;
    case FlagKind::kClip: l->clip = true; break;
    // 0.25 is exact in binary, so FlagHolds can test for it with ==.
    case FlagKind::kOpacity: l->opacity = 0.25f; break;
    case FlagKind::kBlend: l->blend = kBlendMultiply; break;
    default: break;
  }
  // The fields above were written without an editor call, so the editor has to be told here that
  // the film changed and needs drawing again.
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

// Whether the target is in the film with the flag set.
bool FlagHolds(AppState& app, const FlagEdit& f) {
  Document& doc = app.editor.document;
  if (f.kind == FlagKind::kLeaveCutOut) {
    // A name that is no longer in the film gives index -1, and the null check below turns that
    // into "the flag does not hold". The scene and group lookups work the same way.
    const Cut* c = doc.CutAt(CutIndexNamed(doc, f.target));
    return c != nullptr && !c->inTimeline;
  }
  if (f.kind == FlagKind::kFoldScene) {
    const Scene* s = doc.SceneAt(SceneIndexNamed(doc, f.target));
    return s != nullptr && s->folded;
  }
  if (IsGroupFlag(f.kind)) {
    const LayerGroup* g = doc.LayerGroupAt(GroupIndexNamed(doc, f.target));
    return g != nullptr && (f.kind == FlagKind::kHideGroup ? !g->visible : g->folded);
  }
  // A missing layer answers false, so a redo that fails to bring the layer back is reported just
  // like one that loses the flag.
  const Layer* l = LayerNamed(doc, f.target);
  if (l == nullptr) return false;
  switch (f.kind) {
    case FlagKind::kHide: return !l->visible;
    case FlagKind::kLock: return l->locked;
    case FlagKind::kAlphaLock: return l->alphaLock;
    case FlagKind::kClip: return l->clip;
    case FlagKind::kOpacity: return l->opacity == 0.25f;
    case FlagKind::kBlend: return l->blend == kBlendMultiply;
    default: return false;
  }
}

// Layers "a" (bottom) to "d"; the group "g" holds "c" and "d". Each layer shows one cel in the
// first of the cuts "01", "02" and "03"; "01" and "02" are in "SCENE 1", "03" in "SCENE 2".
std::unique_ptr<AppState> FlagFixture() {
  // Everything is set directly on the document, so the history stays empty. The tests rely on that
  // when they expect a count of 1 after a single step.
  auto app = std::make_unique<AppState>();
  BuildFilm(app->editor, {"a", "b", "c", "d"}, {4, 3, 2});
  for (std::int32_t l = 0; l < 4; ++l) PutCel(app->editor, 0, l, {0, 1});
  Document& doc = app->editor.document;
  // The id is copied out at once; both layers and the group are tied together by this id, not by
  // the group's position.
  const std::uint32_t g = doc.AddLayerGroup("g")->id;
  doc.LayerAt(2)->group = g;
  doc.LayerAt(3)->group = g;
  doc.AddScene("SCENE 2");
  doc.CutAt(2)->scene = 1;
  // Comes after the last direct change to the cuts, since the scene was assigned without an edit
  // function that could have kept the frame counts up to date.
  doc.RecountFrames();
  return app;
}

void Ask(AppState& app, std::int32_t active, const std::function<void(LayerRequests&)>& ask) {
  // The active layer is set before the request is filled in, because requests such as merge and
  // delete name no layer themselves. Processing follows at once, as it would in the interface's
  // next round.
  app.editor.activeLayer = active;
  ask(app.requests.layers);
  ProcessLayerRequests(app);
}

struct FlagCase {
  const char* name;
  // Must push exactly one step; the test stops when the history holds any other number.
  std::function<void(AppState&)> step;  // one step, asked for as the interface asks
  FlagEdit flag;
  // False means the state after the undo is not checked at all. After undoing a rename, for
  // instance, no layer has the new name, so the flag could not be looked up.
  bool keptByUndo;  // the target is in the film after the undo too, and keeps the flag
};

std::vector<FlagCase> FlagCases() {
  // Layer 1, "b", is merged into the layer below it, so the result is looked up as "a".
  const auto merge = [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.mergeDownRequested = true; }); };
  // Things a step creates are found by the names they are given. With four layers, one group and
  // two scenes in the fixture, the new ones are called "layer 5", "Group 2" and "SCENE 3".
  return {
      {"merge down, hide the merged layer", merge, {FlagKind::kHide, "a"}, true},
      {"merge down, lock the merged layer", merge, {FlagKind::kLock, "a"}, true},
      {"merge down, alpha-lock the merged layer", merge, {FlagKind::kAlphaLock, "a"}, true},
      {"merge down, clip the merged layer", merge, {FlagKind::kClip, "a"}, true},
      {"merge down, fade the merged layer", merge, {FlagKind::kOpacity, "a"}, false},
      {"merge down, blend the merged layer", merge, {FlagKind::kBlend, "a"}, false},
      {"merge down, hide the layer above", merge, {FlagKind::kHide, "c"}, true},
      {"new layer, hide it",
       [](AppState& a) { Ask(a, 0, [](LayerRequests& r) { r.newLayerRequested = true; }); },
       {FlagKind::kHide, "layer 5"}, false},
      {"duplicate a layer, hide the copy",
       [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.duplicateLayerRequested = true; }); },
       {FlagKind::kHide, "b copy"}, false},
      {"delete a layer, hide the one below",
       [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.deleteLayerRequested = true; }); },
       {FlagKind::kHide, "a"}, true},
      {"move a layer, hide it",
       [](AppState& a) {
         Ask(a, 0, [](LayerRequests& r) {
           // Moves "a" from the bottom to index 1, so the layer has a different index before and
           // after the undo while its name stays the same.
           r.moveLayerFrom = 0;
           r.moveLayerTo = 1;
         });
       },
       {FlagKind::kHide, "a"}, true},
      {"rename a layer, hide it", [](AppState& a) { ASSERT_TRUE(RenameLayer(a.editor, 1, "bee")); },
       {FlagKind::kHide, "bee"}, false},
      {"rename a layer, lock it", [](AppState& a) { ASSERT_TRUE(RenameLayer(a.editor, 1, "bee")); },
       {FlagKind::kLock, "bee"}, false},
      {"rename a layer, hide another", [](AppState& a) { ASSERT_TRUE(RenameLayer(a.editor, 1, "bee")); },
       {FlagKind::kHide, "a"}, true},
      {"move a group, hide it",
       [](AppState& a) {
         Ask(a, 0, [&a](LayerRequests& r) {
           // The request takes the group's id, whereas the edit functions called directly in this
           // table take its index.
           r.groupMoveGroup = std::int32_t(a.editor.document.LayerGroupAt(0)->id);
           r.groupMoveTarget = 0;
         });
       },
       {FlagKind::kHideGroup, "g"}, true},
      {"new group, hide it", [](AppState& a) { ASSERT_TRUE(NewGroupFromLayers(a.editor, 0, 2)); },
       {FlagKind::kHideGroup, "Group 2"}, false},
      {"new group, fold it", [](AppState& a) { ASSERT_TRUE(NewGroupFromLayers(a.editor, 0, 2)); },
       {FlagKind::kFoldGroup, "Group 2"}, false},
      {"new group, hide another", [](AppState& a) { ASSERT_TRUE(NewGroupFromLayers(a.editor, 0, 2)); },
       {FlagKind::kHideGroup, "g"}, true},
      {"rename a group, hide it", [](AppState& a) { ASSERT_TRUE(RenameLayerGroup(a.editor, 0, "gee")); },
       {FlagKind::kHideGroup, "gee"}, false},
      {"add a layer to a group, hide the group", [](AppState& a) { ASSERT_TRUE(AddLayerToGroup(a.editor, 1, 0)); },
       {FlagKind::kHideGroup, "g"}, true},
      {"take a layer out of a group, fold the group",
       [](AppState& a) { ASSERT_TRUE(RemoveLayerFromGroup(a.editor, 3)); }, {FlagKind::kFoldGroup, "g"}, true},
      {"drag a layer into a group, hide the group",
       [](AppState& a) { ASSERT_TRUE(RestackLayer(a.editor, 0, 1, 0)); }, {FlagKind::kHideGroup, "g"}, true},
      {"dissolve a group, hide a layer it held",
       [](AppState& a) { ASSERT_TRUE(DissolveLayerGroup(a.editor, 0)); }, {FlagKind::kHide, "c"}, true},
      {"rename a cut, leave it out of the timeline",
       [](AppState& a) { ASSERT_TRUE(RenameCutEdit(a.editor, 0, "intro")); }, {FlagKind::kLeaveCutOut, "intro"},
       false},
      {"rename a cut, leave another out", [](AppState& a) { ASSERT_TRUE(RenameCutEdit(a.editor, 0, "intro")); },
       {FlagKind::kLeaveCutOut, "02"}, true},
      {"move a cut, leave it out",
       [](AppState& a) {
         a.editor.activeCut = 0;
         ASSERT_TRUE(MoveActiveCutEdit(a.editor, 1));
       },
       {FlagKind::kLeaveCutOut, "01"}, true},
      {"new scene, fold the first", [](AppState& a) { ASSERT_TRUE(NewSceneEdit(a.editor)); },
       {FlagKind::kFoldScene, "SCENE 1"}, true},
      {"new scene, fold it", [](AppState& a) { ASSERT_TRUE(NewSceneEdit(a.editor)); },
       {FlagKind::kFoldScene, "SCENE 3"}, false},
      {"new cut, fold its scene",
       [](AppState& a) {
         a.editor.activeCut = 0;
         ASSERT_TRUE(NewCutEdit(a.editor));
       },
       {FlagKind::kFoldScene, "SCENE 1"}, true},
      {"duplicate a cut, fold another scene",
       [](AppState& a) {
         a.editor.activeCut = 0;
         ASSERT_TRUE(DuplicateCutEdit(a.editor));
       },
       {FlagKind::kFoldScene, "SCENE 2"}, true},
      {"rename a scene, fold it", [](AppState& a) { ASSERT_TRUE(RenameSceneEdit(a.editor, 1, "coda")); },
       {FlagKind::kFoldScene, "coda"}, false},
      {"rename a cut, fold its scene", [](AppState& a) { ASSERT_TRUE(RenameCutEdit(a.editor, 0, "intro")); },
       {FlagKind::kFoldScene, "SCENE 1"}, true},
      {"move a cut into the next scene, fold that scene",
       [](AppState& a) {
         // Cut "02" is the last one in "SCENE 1", so a move by one place takes it across the
         // border into "SCENE 2".
         a.editor.activeCut = 1;
         ASSERT_TRUE(MoveActiveCutEdit(a.editor, 1));
       },
       {FlagKind::kFoldScene, "SCENE 2"}, true},
      {"delete the first scene, fold the one after",
       [](AppState& a) { ASSERT_TRUE(DeleteSceneEdit(a.editor, 0)); }, {FlagKind::kFoldScene, "SCENE 2"}, true},
      {"delete the last scene, fold the one before",
       [](AppState& a) { ASSERT_TRUE(DeleteSceneEdit(a.editor, 1)); }, {FlagKind::kFoldScene, "SCENE 1"}, true},
  };
}

// The flag is set between the step and its undo. A step that stored its result only when it was
// made would put the old flag value back on redo, and this test would show it.
TEST(DoUndoRedo, AFlagSetAfterAStepComesBackWithItsRedo) {
  for (const FlagCase& c : FlagCases()) {
    SCOPED_TRACE(c.name);
    auto app = FlagFixture();
    Editor& ed = app->editor;
    c.step(*app);
    ASSERT_EQ(ed.history.Count(), 1) << "the step was not taken";
    ASSERT_TRUE(SetFlag(*app, c.flag));
    ASSERT_EQ(ed.history.Count(), 1) << "the flag is no step of its own";
    // Taken after the flag is set, so the redo is measured against the flagged film and not
    // against the film the step itself made.
    const FilmState flagged = Capture(ed.document);

    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    // Checked only for targets that exist on both sides of the step; there the undo must leave the
    // newer flag alone.
    if (c.keptByUndo) {
      EXPECT_TRUE(FlagHolds(*app, c.flag)) << "the undo took the flag back";
    }
    ASSERT_EQ(ed.history.Redo(ed.document), kOk);
    EXPECT_EQ(FirstDifference(flagged, Capture(ed.document), Slots::kExact), "") << "after undo and redo";
    // The comparison above would also report a lost flag, but this one says so directly, even when
    // another difference is the first to be named.
    EXPECT_TRUE(FlagHolds(*app, c.flag)) << "the redo lost the flag";
  }
}

// ---------------------------------------------------------------------------------------------
// A step that empties a layer group
// ---------------------------------------------------------------------------------------------

// A group holds at least one layer (a film read from a file has no empty group): the step that
// takes a group's last layer away takes the group with it, its undo puts the group back as it
// went (its place among the groups, its name, eye and fold) and its redo takes it again.
struct EmptyingCase {
  const char* name;
  // Takes one step on the film from EmptyingFixture, where layer 1 is all that "h" holds and
  // layers 2 and 3 make up "g".
  std::function<void(AppState&)> step;
  const char* gone;  // the group the step empties, null for none
};

// The flag fixture with a second group "h" before "g", holding only "b", hidden and folded.
std::unique_ptr<AppState> EmptyingFixture() {
  auto app = FlagFixture();
  Document& doc = app->editor.document;
  // A copy, not a reference, because the original is popped off the list two lines on.
  // AddLayerGroup is still used so that the group gets a proper id.
  LayerGroup h = *doc.AddLayerGroup("h");
  h.visible = false;
  h.folded = true;
  doc.layerGroups.pop_back();
  // Putting "h" in front makes its place matter: an undo that simply appended the group would
  // leave "g" before "h", and the comparison by position would fail. The group indexes are now 0
  // for "h" and 1 for "g".
  doc.layerGroups.insert(doc.layerGroups.begin(), h);
  doc.LayerAt(1)->group = h.id;
  return app;
}

TEST(DoUndoRedo, AStepThatEmptiesAGroupTakesItAndItsUndoBringsItBack) {
  // The range given to NewGroupFromLayers excludes its end: (1, 2) is "b" alone, while (2, 4) is
  // "c" and "d" and so empties "g". Rows with null take a layer from a group that still has
  // another, or merge into one that stays.
  const EmptyingCase cases[] = {
      {"delete the group's layer", [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.deleteLayerRequested = true; }); },
       "h"},
      {"merge the group's layer down", [](AppState& a) { Ask(a, 1, [](LayerRequests& r) { r.mergeDownRequested = true; }); },
       "h"},
      {"merge into the group's layer", [](AppState& a) { Ask(a, 2, [](LayerRequests& r) { r.mergeDownRequested = true; }); },
       nullptr},
      {"delete one of two layers", [](AppState& a) { Ask(a, 3, [](LayerRequests& r) { r.deleteLayerRequested = true; }); },
       nullptr},
      {"take the layer out of its group", [](AppState& a) { ASSERT_TRUE(RemoveLayerFromGroup(a.editor, 1)); }, "h"},
      {"add the layer to another group", [](AppState& a) { ASSERT_TRUE(AddLayerToGroup(a.editor, 1, 1)); }, "h"},
      {"drag the layer into another group", [](AppState& a) { ASSERT_TRUE(RestackLayer(a.editor, 1, 2, 1)); }, "h"},
      {"drag the layer out of its group", [](AppState& a) { ASSERT_TRUE(RestackLayer(a.editor, 1, 0, -1)); }, "h"},
      {"make a new group of the layer", [](AppState& a) { ASSERT_TRUE(NewGroupFromLayers(a.editor, 1, 2)); }, "h"},
      {"make a new group of the other group's layers",
       [](AppState& a) { ASSERT_TRUE(NewGroupFromLayers(a.editor, 2, 4)); }, "g"},
  };
  for (const EmptyingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = EmptyingFixture();
    Editor& ed = app->editor;
    const FilmState before = Capture(ed.document);
    c.step(*app);
    ASSERT_EQ(ed.history.Count(), 1) << "the step was not taken";
    const Document& doc = ed.document;
    // The rule is checked for all remaining groups, not just the one named in the row, so a step
    // that empties one group while handling another is caught too.
    for (const LayerGroup& g : doc.layerGroups)
      EXPECT_TRUE(std::any_of(doc.layers.begin(), doc.layers.end(), [&](const auto& l) { return l->group == g.id; }))
          << "the group \"" << g.name << "\" is left with no layer";
    // A null name means that no group should be emptied, so there is nothing to look for.
    if (c.gone) {
      EXPECT_LT(GroupIndexNamed(doc, c.gone), 0) << "the emptied group stayed";
    }
    const FilmState made = Capture(ed.document);

    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    const FilmState undone = Capture(ed.document);
    // The group must return at its old index with its name, hidden eye and fold, since groups are
    // compared in order and field by field.
    EXPECT_EQ(FirstDifference(before, undone, Slots::kNewCelsMayStay), "") << "after undo";
    ASSERT_EQ(ed.history.Redo(ed.document), kOk);
    EXPECT_EQ(FirstDifference(made, Capture(ed.document), Slots::kExact), "") << "after redo";
    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    // The second undo starts from a redone step, so it shows whether the redo kept what is needed
    // to bring the group back again.
    EXPECT_EQ(FirstDifference(undone, Capture(ed.document), Slots::kExact), "") << "after the second undo";
  }
}

}  // namespace
}  // namespace velmo::test
