/*
 * Runs the editor's tween between two linework keys and checks the cels it generates, the undo
 * steps it records and the texts it refuses with. A small film is built afresh for each run, the
 * tween is called with a frame number, and the result is read back from the document and its
 * history. A null answer means success; otherwise the answer is the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "paint/linework.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

// The two keys differ in y alone, so a blend can be checked by the y of one point.
StrokeList TweenBar(float y) {
  StrokeList strokes(1);
  strokes[0].points = {{4, y, 2}, {20, y, 2}};
  return strokes;
}

// Layer 0 linework with keys on frames 0 and 4 of an 8-frame cut; layer 1 raster.
struct TweenFilm {
  Editor ed;
  std::int32_t keyA, keyB;
  TweenFilm() {
    BuildFilm(ed, {"lines", "paint"}, {8, 5});
    ed.document.LayerAt(0)->kind = kLayerLinework;
    keyA = PutCel(ed, 0, 0, {0}, "A1");
    keyB = PutCel(ed, 0, 0, {4}, "A5");
    ed.document.CelAt(keyA)->strokes = TweenBar(4);
    ed.document.CelAt(keyB)->strokes = TweenBar(12);
  }
};

TEST(Tween, FillsTheGapWithGeneratedBlendsInOneStep) {
  TweenFilm film;
  Editor& ed = film.ed;
  EXPECT_EQ(ed.Tween(2), nullptr);
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.At(0)->Label(), "Tween");
  // Frames 1 to 3 lie 1/4, 2/4 and 3/4 of the way from y 4 to y 12, giving 6, 8 and 10, and are
  // named A2 to A4.
  for (int f = 1; f <= 3; ++f) {
    const Cel* cel = ed.document.CelAt(Shown(ed, 0, 0, f));
    ASSERT_NE(cel, nullptr);
    EXPECT_TRUE(cel->generated);
    EXPECT_EQ(cel->name, "A" + std::to_string(f + 1));
    EXPECT_FLOAT_EQ(cel->strokes[0].points[0].y, 4.0f + 8.0f * float(f) / 4.0f);
    // The stored raster must match a fresh bake of the blended strokes, or the cel would show
    // something other than its linework.
    Image bake(kFilmW, kFilmH);
    Linework::Rasterize(cel->strokes, bake);
    EXPECT_EQ(bake.pixels, cel->raster.pixels);
  }
  EXPECT_EQ(ed.Tween(2), nullptr);  // generated cels are no keys: the same pair again
  // The repeated tween recorded a step of its own, so it takes two undos to empty the gap.
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  for (int f = 1; f <= 3; ++f) EXPECT_EQ(Shown(ed, 0, 0, f), -1);
  EXPECT_EQ(Shown(ed, 0, 0, 0), film.keyA);
}

TEST(Tween, RefusesWithItsTextAndChangesNothing) {
  struct Case {
    const char* expected;
    std::int32_t frame;
    void (*setUp)(TweenFilm&);
  };
  // Each setup breaks one condition. Clearing frame 0 leaves frame 2 with no key at or before it,
  // and frame 5 lies past the last key, on frame 4.
  const Case cases[] = {
      {"no cut here", 999, [](TweenFilm&) {}},
      {"no layer here", 2, [](TweenFilm& f) { f.ed.activeLayer = 5; }},
      {"not a linework layer", 2, [](TweenFilm& f) { f.ed.activeLayer = 1; }},
      {"layer locked", 2, [](TweenFilm& f) { f.ed.document.LayerAt(0)->locked = true; }},
      {"no key here", 2, [](TweenFilm& f) { f.ed.document.CutAt(0)->Track(0)->Expose(0, kNoCel); }},
      {"no next key", 5, [](TweenFilm&) {}},
      {"no gap between the keys", 0,
       [](TweenFilm& f) { f.ed.document.CutAt(0)->Track(0)->Expose(1, std::uint32_t(f.keyB)); }},
      {"keys need strokes", 2, [](TweenFilm& f) { f.ed.document.CelAt(f.keyB)->strokes.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TweenFilm film;
    c.setUp(film);
    // Taken after the setup, which may itself change exposures, so that a difference can come from
    // the tween alone.
    const auto exposures = AllExposures(film.ed);
    const std::int32_t slots = film.ed.document.CelSlotCount();
    const char* answer = film.ed.Tween(c.frame);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, c.expected);
    EXPECT_EQ(film.ed.history.Count(), 0);
    EXPECT_EQ(AllExposures(film.ed), exposures);
    EXPECT_EQ(film.ed.document.CelSlotCount(), slots);
  }
}

}  // namespace
}  // namespace velmo::test
