/*
 * Exercises the document through its layers, cuts, scenes, groups, cels and sounds, checking what
 * an edit to one does to the others. Many tests build a small film from layer names and cut
 * lengths, edit it, then look drawings up by cut, layer and frame. The rules at stake are one
 * track per layer in each cut, in layer order, and ids that are not handed out twice. Fields such
 * as inTimeline are written directly, so RecountFrames has to follow before frame totals are read.
 */
#include "model/document.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/model/tiny_film.h"

namespace velmo {
namespace {

using testing::TinyFilm;

TEST(Document, ConstructionKeepsFactoryValuesForBadSizes) {
  // One bad dimension discards both: the valid height of 600 is dropped along with the zero width.
  Document bad(0, 600);
  EXPECT_EQ(bad.width, 1920);
  EXPECT_EQ(bad.height, 1080);
  Document ok(800, 600);
  EXPECT_EQ(ok.width, 800);
  EXPECT_EQ(ok.height, 600);
  EXPECT_EQ(ok.fps, 24.0f);
  EXPECT_EQ(ok.frameCount, 1);
  ASSERT_EQ(ok.palette.GroupCount(), 1);
  EXPECT_EQ(ok.palette.groups[0].name, "Colors");
  EXPECT_EQ(ok.palette.name, "Palette");
  ok.AddLayer("x");
  // A reset of the whole document, not a filling of gaps: the layer goes and the valid 800 by 600
  // is replaced.
  ok.InitDefaults();
  EXPECT_EQ(ok.LayerCount(), 0);
  EXPECT_EQ(ok.width, 1920);
}

TEST(Document, AddCutMakesASceneAndClampsSceneIndex) {
  Document doc(8, 8);
  // There is no scene yet, so one is made and index 3 comes down to 0. The length of 0 is raised
  // to 1, since a cut lasts at least a frame.
  Cut* first = doc.AddCut("01", 0, 3);
  ASSERT_EQ(doc.SceneCount(), 1);
  EXPECT_EQ(doc.SceneAt(0)->name, "SCENE 1");
  EXPECT_EQ(first->scene, 0);
  EXPECT_EQ(first->length, 1);
  doc.AddScene("two");
  // An index out of range on either side lands in the last scene, so -1 gives 1 here and not 0.
  // The lengths 1, 4 and 4 add up to the 9 frames below.
  EXPECT_EQ(doc.AddCut("02", 4, 7)->scene, 1);
  EXPECT_EQ(doc.AddCut("03", 4, -1)->scene, 1);
  EXPECT_EQ(doc.frameCount, 9);
  // Writing the field leaves frameCount stale until the recount, which then takes off this cut's
  // single frame.
  doc.CutAt(0)->inTimeline = false;
  doc.RecountFrames();
  EXPECT_EQ(doc.frameCount, 8);
}

TEST(Document, RemoveSceneRehomesCutsAndRefusesTheLastScene) {
  Document doc(8, 8);
  doc.AddScene("A");
  doc.AddScene("B");
  doc.AddScene("C");
  doc.AddCut("a", 1, 0);
  doc.AddCut("b", 1, 1);
  doc.AddCut("c", 1, 2);
  EXPECT_EQ(doc.RemoveScene(5), kStatusUnavailable);
  // Scene indices above the removed one drop by one, so b goes from 1 to 0 and c from 2 to 1. Cut
  // a loses its own scene and is kept in the one now at 0.
  EXPECT_EQ(doc.RemoveScene(0), kOk);
  EXPECT_EQ(doc.CutAt(0)->scene, 0);
  EXPECT_EQ(doc.CutAt(1)->scene, 0);
  EXPECT_EQ(doc.CutAt(2)->scene, 1);
  EXPECT_EQ(doc.RemoveScene(0), kOk);
  // One scene is left, so the index is valid but the removal is refused. The status differs from
  // the one for a bad index.
  EXPECT_EQ(doc.RemoveScene(0), kStatusInvalid);
  EXPECT_EQ(doc.SceneCount(), 1);
}

TEST(Document, LayerReshapingKeepsOneTrackPerLayerInEveryCut) {
  TinyFilm film({"a", "b", "c"}, {4, 4});
  const std::uint32_t onB = film.Expose(0, 1, 0);
  const std::uint32_t onC = film.Expose(1, 2, 3);

  // An order must name each layer exactly once; a repeat or a short list is refused. Entry i is
  // the old index of the layer that ends up at i, so {2, 0, 1} brings c to the bottom and b to
  // index 2, with their tracks following in both cuts.
  EXPECT_EQ(film.doc.ReorderLayers({0, 0, 1}), kStatusInvalid);
  EXPECT_EQ(film.doc.ReorderLayers({0, 1}), kStatusInvalid);
  EXPECT_EQ(film.doc.ReorderLayers({2, 0, 1}), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(film.Shows(0, 2, 0), std::int32_t(onB));
  EXPECT_EQ(film.Shows(1, 0, 3), std::int32_t(onC));

  EXPECT_EQ(film.doc.MoveLayer(0, 0), kOk);
  EXPECT_EQ(film.doc.MoveLayer(0, 5), kStatusUnavailable);
  // The target is the index after the move: c leaves 0, a and b slide down, and c lands on 2.
  EXPECT_EQ(film.doc.MoveLayer(0, 2), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(film.Shows(1, 2, 3), std::int32_t(onC));

  film.doc.AddLayer("d");
  EXPECT_TRUE(film.TracksMatchLayers());
  EXPECT_EQ(film.doc.CutAt(1)->Track(3)->Length(), 0);
  // Taking out b moves c and its tracks from index 2 to 1 in each cut.
  EXPECT_EQ(film.doc.RemoveLayer(1), kOk);
  EXPECT_EQ(film.doc.RemoveLayer(9), kStatusUnavailable);
  EXPECT_TRUE(film.TracksMatchLayers());
  EXPECT_EQ(film.Shows(1, 1, 3), std::int32_t(onC));

  // An inserted layer keeps its own id and brings a track list with one entry per cut. Index 99 is
  // clamped to the end, which is 3 here, and the id counter moves past 40, so the next layer gets
  // 41.
  Layer back;
  back.id = 40;
  back.name = "back";
  ExposureTrack t;
  t.Expose(2, onB);
  EXPECT_EQ(film.doc.InsertLayerAt(99, back, {t}), kOk);
  EXPECT_TRUE(film.TracksMatchLayers());
  EXPECT_EQ(film.doc.LayerIndexById(40), 3);
  EXPECT_EQ(film.Shows(0, 3, 2), std::int32_t(onB));
  EXPECT_EQ(film.Shows(1, 3, 2), -1);  // the list was shorter: an empty track
  EXPECT_EQ(film.doc.AddLayer("e")->id, 41u);
}

TEST(Document, IdsAreNeverReused) {
  TinyFilm film({"a"}, {3, 3});
  std::set<std::uint32_t> cutIds;
  // Collected before the removal, so the set still holds the removed cut's id.
  for (const auto& c : film.doc.cuts) cutIds.insert(c->id);
  EXPECT_EQ(film.doc.RemoveCut(1), kOk);
  const std::uint32_t again = film.doc.AddCut("x", 1, 0)->id;
  EXPECT_EQ(cutIds.count(again), 0u);

  film.doc.NewCel();
  film.doc.NewCel();
  film.doc.NewCel();
  // The slot stays occupied after this: lookups give null, but ids 0 to 2 are spent and the next
  // cel is 3.
  film.doc.TombstoneCel(2);
  film.doc.TombstoneCel(99);  // past the table: ignored
  EXPECT_EQ(film.doc.CelById(2), nullptr);
  EXPECT_EQ(film.doc.CelAt(-1), nullptr);
  EXPECT_EQ(film.doc.NewCel()->id, 3u);

  Cut copy("copy", 2, 1);
  copy.id = 9;
  // Puts the counter below the id of the cut about to be inserted. The insert keeps 9 and must
  // lift the counter to 10, or a later cut would get 9 again.
  film.doc.nextCutId = 4;
  EXPECT_EQ(film.doc.InsertCut(0, copy), kOk);
  EXPECT_EQ(film.doc.CutAt(0)->id, 9u);
  EXPECT_EQ(film.doc.nextCutId, 10u);

  const std::uint32_t firstLayer = film.doc.LayerAt(0)->id;
  EXPECT_EQ(film.doc.RemoveLayer(0), kOk);
  EXPECT_NE(film.doc.AddLayer("b")->id, firstLayer);
}

TEST(Document, ExhaustedIdCountersRefuseInsteadOfHandingOutNone) {
  Document doc(8, 8);
  // kNoId marks the absence of an id, so a counter that has reached it has nothing left to give.
  doc.nextLayerId = kNoId;
  doc.nextCutId = kNoId;
  doc.nextGroupId = kNoId;
  EXPECT_EQ(doc.AddLayer("x"), nullptr);
  EXPECT_EQ(doc.AddCut("x", 1, 0), nullptr);
  EXPECT_EQ(doc.AddLayerGroup("g"), nullptr);
  // This cut carries no id of its own and would need one from the spent counter.
  EXPECT_EQ(doc.InsertCut(0, Cut("y", 1, 0)), kStatusBadFormat);
  EXPECT_EQ(doc.CutCount(), 0);
  EXPECT_EQ(doc.LayerCount(), 0);
}

TEST(Document, CutAtFrameSkipsCutsOutsideTheTimeline) {
  TinyFilm film({"a"}, {3, 5, 4});
  // Without the middle cut, cut 0 covers frames 0 to 2 and cut 2 covers 3 to 6. Frame 7 is
  // therefore past the end, and the skipped cut has no start frame.
  film.doc.CutAt(1)->inTimeline = false;
  film.doc.RecountFrames();
  std::int32_t local = -9;
  EXPECT_EQ(film.doc.CutAtFrame(3, &local), 2);
  EXPECT_EQ(local, 0);
  EXPECT_EQ(film.doc.CutAtFrame(7), -1);
  EXPECT_EQ(film.doc.CutAtFrame(-1), -1);
  EXPECT_EQ(film.doc.CutStartFrame(1), -1);
  EXPECT_EQ(film.doc.CutStartFrame(2), 3);
  EXPECT_EQ(film.doc.FilmFrameCount(), 7);
  // The recount also pulls the playhead back to the last of the 7 frames.
  film.doc.currentFrame = 20;
  film.doc.RecountFrames();
  EXPECT_EQ(film.doc.currentFrame, 6);
}

TEST(Document, GroupLayerOrderGathersMembersAboveTheTarget) {
  TinyFilm film({"0", "1", "2", "3", "4"}, {1});
  const std::uint32_t g = film.doc.AddLayerGroup("g")->id;
  film.doc.LayerAt(0)->group = g;
  film.doc.LayerAt(3)->group = g;
  struct Case {
    std::int32_t target;
    std::vector<std::int32_t> want;
  };
  // Members are layers 0 and 3. Target 2 gives 1, 2, then the members in their old order, then 4;
  // -1 puts them at the bottom. An empty result means no move: 3 is itself a member, and 5 and -2
  // are out of range.
  const Case cases[] = {{2, {1, 2, 0, 3, 4}}, {-1, {0, 3, 1, 2, 4}}, {3, {}}, {5, {}}, {-2, {}}};
  for (const Case& c : cases) EXPECT_EQ(film.doc.GroupLayerOrder(g, c.target), c.want) << c.target;
  EXPECT_TRUE(film.doc.GroupLayerOrder(kNoGroup, 2).empty());

  film.doc.LayerAt(3)->group = kNoGroup;
  film.doc.LayerAt(1)->group = g;
  EXPECT_TRUE(film.doc.GroupLayerOrder(g, -1).empty());  // already gathered at the bottom
}

TEST(Document, GroupsDropAndReleaseTheirLayers) {
  TinyFilm film({"a", "b"}, {1});
  const std::uint32_t g1 = film.doc.AddLayerGroup("g1")->id;
  film.doc.AddLayerGroup("g2");
  film.doc.LayerAt(1)->group = g1;
  // A hidden group hides its layers even though their own switch is on. An index with no layer
  // counts as not visible.
  film.doc.LayerGroupById(g1)->visible = false;
  EXPECT_FALSE(film.doc.IsLayerVisible(1));
  EXPECT_TRUE(film.doc.IsLayerVisible(0));
  EXPECT_FALSE(film.doc.IsLayerVisible(2));
  // Only g2 goes, as g1 still holds layer b. Removing g1 by id then frees b, which shows again.
  EXPECT_EQ(film.doc.DropEmptyLayerGroups(), 1);
  EXPECT_EQ(film.doc.RemoveLayerGroup(77), kStatusNotFound);
  EXPECT_EQ(film.doc.RemoveLayerGroup(g1), kOk);
  EXPECT_EQ(film.doc.LayerAt(1)->group, kNoGroup);
  EXPECT_TRUE(film.doc.IsLayerVisible(1));
}

TEST(Document, UnreferencedCelsListsOnlyLiveCelsNoTrackShows) {
  TinyFilm film({"a"}, {4, 4});
  const std::uint32_t kept = film.Expose(0, 0, 0);
  const std::uint32_t orphan = film.Expose(1, 0, 1);
  const std::uint32_t dead = film.Expose(1, 0, 2);
  const std::uint32_t loose = film.doc.NewCel()->id;
  // Cels outlive the cut that showed them, so orphan and dead now have no track. Only dead is then
  // tombstoned, which keeps it off the list.
  EXPECT_EQ(film.doc.RemoveCut(1), kOk);
  film.doc.TombstoneCel(dead);
  EXPECT_EQ(film.doc.UnreferencedCels(), (std::vector<std::uint32_t>{orphan, loose}));
  (void)kept;
}

TEST(Document, MemoryStatsCountEveryKindOfStorage) {
  TinyFilm film({"a"}, {1});
  Cel* cel = film.doc.NewCel("n");
  EXPECT_EQ(cel->indexPlane.Allocate(8, 8), kOk);
  cel->strokes.push_back(LineStroke{{{1, 1, 1}, {2, 2, 1}}});
  film.doc.NewCel();
  // A tombstoned cel counts as empty and no longer as live.
  film.doc.TombstoneCel(1);
  AudioTrack t;
  EXPECT_EQ(t.SetPcm("s", 100, 1, std::vector<std::int16_t>(10, 1)), kOk);
  film.doc.AddAudioTrack(std::move(t));
  MemoryStats stats;
  film.doc.CountCels(stats);
  EXPECT_EQ(stats.liveCels, 1);
  EXPECT_EQ(stats.emptyCels, 1);
  // Lower bounds, not exact sizes: 64 pixels at 4 bytes in the raster and 64 entries at 2 bytes in
  // the index plane.
  EXPECT_GE(stats.rasters, 8u * 8u * 4u);
  EXPECT_GE(stats.indices, 8u * 8u * 2u);
  EXPECT_EQ(stats.linework, 32u + 24u);
  EXPECT_GE(stats.audio, 20u + 4096u);
  // A tombstoned id and one past the table each add nothing.
  EXPECT_EQ(film.doc.CelBytes({1, 500}), 0u);
  EXPECT_GE(film.doc.CelBytes({0}), 256u + 128u + 56u);
  EXPECT_TRUE(film.doc.HasAudibleAudio());
  film.doc.audioTracks[0].mute = true;
  EXPECT_FALSE(film.doc.HasAudibleAudio());
}

}  // namespace
}  // namespace velmo
