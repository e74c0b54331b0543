// The layer column's edits of groups, names and the stack: each one undo step that undo and redo
// turn back and forth exactly (groups, names, order and every track compared whole), and each
// marks the film changed after standing a running autosave write down. An edit that changes
// nothing pushes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/layer_grouping.h"
#include "editor/scene_edits.h"
#include "editor/timeline_edits.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

using test::BuildFilm;
using test::PutCel;

// Everything the column's edits may touch, comparable whole.
struct Picture {
  std::vector<std::string> names;        // bottom to top
  std::vector<std::string> groups;       // each layer's group name, "" for none
  std::vector<std::string> groupList;    // "name/visible/folded"
  std::vector<std::vector<std::uint32_t>> tracks;  // per cut, per layer, whole
  std::vector<std::string> cutNames;
  bool operator==(const Picture&) const = default;
};

Picture Take(const Editor& ed) {
  const Document& doc = ed.document;
  Picture p;
  for (const auto& l : doc.layers) {
    p.names.push_back(l->name);
    const LayerGroup* g = doc.LayerGroupById(l->group);
    p.groups.push_back(g ? g->name : "");
  }
  for (const LayerGroup& g : doc.layerGroups)
    p.groupList.push_back(g.name + "/" + (g.visible ? "v" : "h") + "/" + (g.folded ? "f" : "o"));
  for (const auto& c : doc.cuts) {
    p.cutNames.push_back(c->name);
    for (const ExposureTrack& t : c->tracks) p.tracks.push_back(t.cels);
  }
  return p;
}

// Layers a b c d e (bottom to top), each with its own drawing on frame 0; c and d in "G".
struct GroupedFilm {
  Editor ed;
  std::uint8_t changed = 0;
  GroupedFilm() {
    BuildFilm(ed, {"a", "b", "c", "d", "e"}, {6, 4});
    for (std::int32_t l = 0; l < 5; ++l) PutCel(ed, 0, l, {0, 1});
    LayerGroup* g = ed.document.AddLayerGroup("G");
    ed.document.LayerAt(2)->group = g->id;
    ed.document.LayerAt(3)->group = g->id;
    ed.changed = &changed;
  }
  std::string Order() const {
    std::string s;
    for (const auto& l : ed.document.layers) {
      const LayerGroup* g = ed.document.LayerGroupById(l->group);
      s += l->name + (g ? "(" + g->name + ")" : "") + " ";
    }
    return s;
  }
};

struct GroupEditCase {
  const char* what;
  std::function<bool(Editor&)> edit;
  const char* label;        // null: nothing may be pushed
  const char* order;        // bottom to top, with groups, after the edit
};

TEST(LayerGrouping, EditsAreOneStepThatUndoAndRedoTurnExactly) {
  const GroupEditCase cases[] = {
      {"new group from one layer", [](Editor& ed) { return NewGroupFromLayers(ed, 0, 1); }, "New Group",
       "a(Group 2) b c(G) d(G) e "},
      {"group a range (selection)", [](Editor& ed) { return NewGroupFromLayers(ed, 0, 2); }, "New Group",
       "a(Group 2) b(Group 2) c(G) d(G) e "},
      {"add to group", [](Editor& ed) { return AddLayerToGroup(ed, 4, 0); }, "Add to Group",
       "a b c(G) d(G) e(G) "},
      {"remove from group", [](Editor& ed) { return RemoveLayerFromGroup(ed, 3); }, "Remove from Group",
       "a b c(G) d e "},
      {"dissolve", [](Editor& ed) { return DissolveLayerGroup(ed, 0); }, "Dissolve Group", "a b c d e "},
      {"rename group", [](Editor& ed) { return RenameLayerGroup(ed, 0, "Heads"); }, "Rename Group",
       "a b c(Heads) d(Heads) e "},
      {"rename layer", [](Editor& ed) { return RenameLayer(ed, 1, "ink"); }, "Rename Layer",
       "a ink c(G) d(G) e "},
      {"rename cut", [](Editor& ed) { return RenameCutEdit(ed, 1, "chase"); }, "Rename Cut", "a b c(G) d(G) e "},
      // Restacking: place and group in one step; the tracks travel with their layers.
      {"restack up, ungrouped", [](Editor& ed) { return RestackLayer(ed, 0, 4, -1); }, "Move Layer",
       "b c(G) d(G) e a "},
      {"restack into a group", [](Editor& ed) { return RestackLayer(ed, 4, 3, 0); }, "Move Layer",
       "a b c(G) e(G) d(G) "},
      {"restack out of a group, same place", [](Editor& ed) { return RestackLayer(ed, 3, 3, -1); }, "Move Layer",
       "a b c(G) d e "},
      {"restack down and into a group", [](Editor& ed) { return RestackLayer(ed, 0, 2, 0); }, "Move Layer",
       "b c(G) a(G) d(G) e "},
      // Nothing to do: nothing pushed, nothing marked.
      {"restack onto itself", [](Editor& ed) { return RestackLayer(ed, 2, 2, 0); }, nullptr, "a b c(G) d(G) e "},
      {"restack out of range", [](Editor& ed) { return RestackLayer(ed, 0, 5, -1); }, nullptr, "a b c(G) d(G) e "},
      {"restack to a missing group", [](Editor& ed) { return RestackLayer(ed, 0, 1, 7); }, nullptr,
       "a b c(G) d(G) e "},
      {"add to a missing group", [](Editor& ed) { return AddLayerToGroup(ed, 0, 3); }, nullptr, "a b c(G) d(G) e "},
      {"add to its own group", [](Editor& ed) { return AddLayerToGroup(ed, 2, 0); }, nullptr, "a b c(G) d(G) e "},
      {"remove an ungrouped layer", [](Editor& ed) { return RemoveLayerFromGroup(ed, 0); }, nullptr,
       "a b c(G) d(G) e "},
      {"empty layer name", [](Editor& ed) { return RenameLayer(ed, 0, ""); }, nullptr, "a b c(G) d(G) e "},
      {"same cut name", [](Editor& ed) { return RenameCutEdit(ed, 0, "01"); }, nullptr, "a b c(G) d(G) e "},
      {"empty group range", [](Editor& ed) { return NewGroupFromLayers(ed, 3, 3); }, nullptr, "a b c(G) d(G) e "},
  };
  for (const GroupEditCase& c : cases) {
    SCOPED_TRACE(c.what);
    GroupedFilm f;
    const Picture before = Take(f.ed);
    const std::map<std::string, std::uint32_t> celOf = [&] {
      std::map<std::string, std::uint32_t> m;
      for (std::int32_t l = 0; l < 5; ++l) m[f.ed.document.LayerAt(l)->name] = f.ed.document.CutAt(0)->tracks[std::size_t(l)].At(0);
      return m;
    }();
    const std::uint32_t pushes = f.ed.history.PushCount();
    int stoodDown = 0;  // a running autosave write is stood down before the film changes
    f.ed.autosaver = [&stoodDown] { ++stoodDown; };
    const bool did = c.edit(f.ed);
    EXPECT_EQ(f.Order(), c.order);
    if (c.label == nullptr) {
      EXPECT_FALSE(did);
      EXPECT_EQ(f.ed.history.PushCount(), pushes);
      EXPECT_EQ(f.changed, 0);
      EXPECT_EQ(Take(f.ed), before);
      continue;
    }
    EXPECT_TRUE(did);
    EXPECT_GT(stoodDown, 0);
    EXPECT_EQ(f.changed, 1);
    ASSERT_EQ(f.ed.history.PushCount(), pushes + 1);
    EXPECT_STREQ(f.ed.history.UndoLabel(), c.label);
    // Each layer still shows its own drawing wherever it went.
    for (std::int32_t l = 0; l < 5; ++l) {
      const std::string& name = f.ed.document.LayerAt(l)->name;
      if (celOf.count(name)) {
        EXPECT_EQ(f.ed.document.CutAt(0)->tracks[std::size_t(l)].At(0), celOf.at(name));
      }
    }
    const Picture after = Take(f.ed);
    ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
    EXPECT_EQ(Take(f.ed), before);
    ASSERT_EQ(f.ed.history.Redo(f.ed.document), kOk);
    EXPECT_EQ(Take(f.ed), after);
  }
}

TEST(LayerGrouping, RestackFollowsTheActiveLayerAndMovesLockedLayersWhole) {
  GroupedFilm f;
  f.ed.document.LayerAt(0)->locked = true;
  const std::vector<std::uint32_t> track = f.ed.document.CutAt(0)->tracks[0].cels;
  ASSERT_TRUE(RestackLayer(f.ed, 0, 3, -1));
  EXPECT_EQ(f.ed.activeLayer, 3);
  EXPECT_TRUE(f.ed.document.LayerAt(3)->locked);
  EXPECT_EQ(f.ed.document.CutAt(0)->tracks[3].cels, track);  // its exposures travel unchanged
}

TEST(LayerGrouping, ShowFoldAndLiveGroupRenameMarkTheFilmChanged) {
  GroupedFilm f;
  const std::uint32_t pushes = f.ed.history.PushCount();
  EXPECT_TRUE(SetLayerGroupVisible(f.ed, 0, false));
  EXPECT_FALSE(f.ed.document.IsLayerVisible(2));
  EXPECT_EQ(f.changed, 1);
  f.changed = 0;
  EXPECT_FALSE(SetLayerGroupVisible(f.ed, 0, false));  // already hidden
  EXPECT_EQ(f.changed, 0);
  EXPECT_TRUE(SetLayerGroupFolded(f.ed, 0, true));
  EXPECT_EQ(f.changed, 1);
  EXPECT_EQ(f.ed.history.PushCount(), pushes);  // neither is an undo step
  // The name field renames as it is typed, then leaves one step.
  const GroupingState before = CaptureGrouping(f.ed.document);
  f.ed.document.LayerGroupAt(0)->name = "H";
  f.ed.document.LayerGroupAt(0)->name = "He";
  ASSERT_TRUE(PushGroupingChange(f.ed, "Rename Group", before));
  EXPECT_FALSE(PushGroupingChange(f.ed, "Rename Group", CaptureGrouping(f.ed.document)));
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(f.ed.document.LayerGroupAt(0)->name, "G");
}

TEST(LayerGrouping, TweenMenuReasons) {
  Editor ed;
  BuildFilm(ed, {"ink"}, {10});
  auto keyed = [&](std::initializer_list<int> frames, bool strokes) {
    const std::int32_t id = PutCel(ed, 0, 0, frames);
    if (strokes) ed.document.CelAt(id)->strokes.resize(1);
  };
  EXPECT_STREQ(TweenMenuReason(ed.document, 0, 0, 2), "needs a key");
  keyed({1}, true);
  EXPECT_STREQ(TweenMenuReason(ed.document, 0, 0, 0), "needs a key");
  EXPECT_STREQ(TweenMenuReason(ed.document, 0, 0, 3), "needs a next key");
  keyed({2}, true);
  EXPECT_STREQ(TweenMenuReason(ed.document, 0, 0, 1), "no gap to fill");
  keyed({6}, false);
  EXPECT_STREQ(TweenMenuReason(ed.document, 0, 0, 3), "keys need strokes");
  ed.document.CelAt(ed.document.CutAt(0)->tracks[0].At(6))->strokes.resize(1);
  EXPECT_EQ(TweenMenuReason(ed.document, 0, 0, 3), nullptr);
  EXPECT_STREQ(TweenMenuReason(ed.document, 0, 5, 3), "needs a key");  // no such layer
}

}  // namespace
}  // namespace velmo
