/*
 * Runs the layer commands forwards and backwards on a small film and checks that the layer stack,
 * the tracks in the cuts and the exposures still agree. A TinyFilm is built from layer names and
 * cut lengths; its Expose and Shows take cut, layer and frame in that order. Commands built after
 * their edit start with Revert, the others with Apply. Several tests end with a repeated or
 * impossible call, which must return an error status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "model/commands/layer_stack_command.h"
#include "model/commands/merge_down_command.h"
#include "model/commands/move_layer_command.h"
#include "model/commands/reorder_layers_command.h"
#include "tests/model/tiny_film.h"

namespace velmo {
namespace {

using testing::TinyFilm;

TEST(LayerStackCommand, NewLayerUndoesAndRedoesWithItsId) {
  TinyFilm film({"a", "b"}, {3, 3});
  Layer* added = film.doc.AddLayer("new");
  // Read while the layer is still in the stack: after Revert it can be found again only by this
  // id.
  const std::uint32_t id = added->id;
  // The layer is already in the document at index 2, so the command records a finished edit and
  // Revert is the first call.
  LayerStackCommand cmd(true, 2, *added, {});
  EXPECT_STREQ(cmd.Label(), "New Layer");
  EXPECT_EQ(cmd.Revert(film.doc), kOk);
  EXPECT_EQ(film.doc.LayerIndexById(id), -1);
  EXPECT_TRUE(film.TracksMatchLayers());
  EXPECT_EQ(cmd.Apply(film.doc), kOk);
  EXPECT_EQ(film.doc.LayerIndexById(id), 2);
  EXPECT_TRUE(film.TracksMatchLayers());
  // Redo has to give the layer a track in the second cut too, and an empty one.
  EXPECT_EQ(film.doc.CutAt(1)->Track(2)->Length(), 0);
}

TEST(LayerStackCommand, DeleteThenUndoRestoresFlagsAndExposures) {
  TinyFilm film({"a", "mid", "c"}, {3, 3});
  Layer& mid = *film.doc.LayerAt(1);
  mid.opacity = 0.25f;
  mid.locked = true;
  mid.blend = kBlendScreen;
  const std::uint32_t e0 = film.Expose(0, 1, 0);
  const std::uint32_t e1 = film.Expose(1, 1, 2);
  // No tracks are passed in, yet Revert brings the exposures back, so Apply has to capture them
  // before the layer goes.
  LayerStackCommand del(false, 1, mid, {});
  EXPECT_EQ(del.Apply(film.doc), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"a", "c"}));
  // 104 fixed, 3 for the name "mid", and 4 for each track entry: the exposure at frame 0 makes a
  // track of 1, the one at frame 2 a track of 3. That is 123 in all.
  EXPECT_EQ(del.Bytes(), 104u + 3u + 4u * (1u + 3u));
  std::vector<std::uint32_t> held;
  del.CollectCelIds(held);
  // With the layer deleted, these cels are on no track of the film, so the command has to report
  // them as still in use. They come in cut order.
  EXPECT_EQ(held, (std::vector<std::uint32_t>{e0, e1}));
  EXPECT_EQ(del.Revert(film.doc), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"a", "mid", "c"}));
  EXPECT_EQ(film.doc.LayerAt(1)->opacity, 0.25f);
  EXPECT_TRUE(film.doc.LayerAt(1)->locked);
  EXPECT_EQ(film.doc.LayerAt(1)->blend, kBlendScreen);
  EXPECT_EQ(film.Shows(0, 1, 0), std::int32_t(e0));
  EXPECT_EQ(film.Shows(1, 1, 2), std::int32_t(e1));
  EXPECT_EQ(del.Apply(film.doc), kOk);
  // Index 1 now holds "c". A second Apply must report the missing layer instead of deleting
  // whatever took its place.
  EXPECT_EQ(del.Apply(film.doc), kStatusNotFound);
}

TEST(LayerOrderCommands, MoveAndReorderRoundTripTheStackAndTracks) {
  TinyFilm film({"a", "b", "c"}, {2});
  const std::uint32_t onA = film.Expose(0, 0, 0);
  MoveLayerCommand move(0, 2);
  EXPECT_EQ(move.Apply(film.doc), kOk);
  // The track travels with its layer: "a" went from index 0 to 2, and its exposure is found there.
  EXPECT_EQ(film.Shows(0, 2, 0), std::int32_t(onA));
  EXPECT_EQ(move.Revert(film.doc), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(film.Shows(0, 0, 0), std::int32_t(onA));
  EXPECT_EQ(MoveLayerCommand(0, 5).Apply(film.doc), kStatusUnavailable);

  // Each entry names the old index that fills that place, so {2, 0, 1} gives c, a, b. Read the
  // other way round it would give b, c, a, which is why this order was worth testing.
  ReorderLayersCommand reorder({2, 0, 1});
  EXPECT_EQ(reorder.Apply(film.doc), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(reorder.Revert(film.doc), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(film.Shows(0, 0, 0), std::int32_t(onA));
  // Index 5 has no layer behind it, so the order cannot be inverted and Revert has to refuse it.
  EXPECT_EQ(ReorderLayersCommand({0, 1, 5}).Revert(film.doc), kStatusInvalid);
  EXPECT_EQ(reorder.Bytes(), 44u);
  EXPECT_STREQ(reorder.Label(), "Move Layer Group");
}

TEST(MergeDownCommand, MergeUndoRedoRestoresBothLayers) {
  TinyFilm film({"low", "up", "top"}, {2, 2});
  film.doc.LayerAt(0)->opacity = 0.5f;
  const std::uint32_t low = film.doc.LayerAt(0)->id;
  const std::uint32_t up = film.doc.LayerAt(1)->id;
  const std::uint32_t lowCel = film.Expose(0, 0, 0);
  const std::uint32_t upCel = film.Expose(1, 1, 1);
  // One finished track per cut. The command places them on the lower layer and does no merging of
  // pixels here; 51 at frame 1 of the second cut is what Shows finds after Apply.
  ExposureTrack merged0, merged1;
  merged0.Expose(0, 50);
  merged1.Expose(1, 51);
  auto cmd = MakeMergeDownCommand(up, low, {merged0, merged1});
  EXPECT_STREQ(cmd->Label(), "Merge Down");
  EXPECT_EQ(cmd->Apply(film.doc), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"low", "top"}));
  // The merged layer goes to full opacity. The old 0.5 has to be kept by the command, since undo
  // brings it back.
  EXPECT_EQ(film.doc.LayerAt(0)->opacity, 1.0f);
  EXPECT_EQ(film.Shows(1, 0, 1), 51);
  EXPECT_EQ(cmd->Revert(film.doc), kOk);
  EXPECT_EQ(film.Stack(), (std::vector<std::string>{"low", "up", "top"}));
  EXPECT_EQ(film.doc.LayerAt(0)->opacity, 0.5f);
  EXPECT_EQ(film.Shows(0, 0, 0), std::int32_t(lowCel));
  EXPECT_EQ(film.Shows(1, 1, 1), std::int32_t(upCel));
  EXPECT_EQ(cmd->Apply(film.doc), kOk);
  EXPECT_EQ(film.doc.LayerIndexById(up), -1);
  EXPECT_TRUE(film.TracksMatchLayers());
  std::vector<std::uint32_t> held;
  cmd->CollectCelIds(held);
  // This is the second Apply. What it captures must replace the first capture, or the upper
  // layer's cel would be listed twice.
  EXPECT_EQ(std::count(held.begin(), held.end(), upCel), 1);
}

TEST(MergeDownCommand, RefusesLayersThatAreNotNeighbours) {
  TinyFilm film({"low", "mid", "up"}, {2});
  const std::uint32_t low = film.doc.LayerAt(0)->id;
  const std::uint32_t up = film.doc.LayerAt(2)->id;
  MergeDownCommand cmd(up, low, {});
  // Both ids exist, but "mid" lies between them, so the pair is refused before the stack changes.
  EXPECT_EQ(cmd.Apply(film.doc), kStatusNotFound);
  EXPECT_EQ(film.doc.LayerCount(), 3);
}

// With the lower layer gone, undo must fail without putting the upper layer back, so a retry
// cannot give the stack two layers with one id.
TEST(MergeDownCommand, RevertWithTheLowerLayerGoneChangesNothing) {
  TinyFilm film({"low", "up"}, {2});
  const std::uint32_t low = film.doc.LayerAt(0)->id;
  const std::uint32_t up = film.doc.LayerAt(1)->id;
  MergeDownCommand cmd(up, low, {});
  ASSERT_EQ(cmd.Apply(film.doc), kOk);
  // After the merge "other" sits at index 1, so removing index 0 takes out "low" and leaves one
  // layer.
  film.doc.AddLayer("other");
  EXPECT_EQ(film.doc.RemoveLayer(0), kOk);
  EXPECT_EQ(cmd.Revert(film.doc), kStatusNotFound);
  EXPECT_EQ(cmd.Revert(film.doc), kStatusNotFound);
  EXPECT_EQ(film.doc.LayerCount(), 1);
  EXPECT_EQ(film.doc.LayerIndexById(up), -1);
}

}  // namespace
}  // namespace velmo
