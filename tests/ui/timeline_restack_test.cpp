// Restacking in the layer column: where a dragged layer or group lands, from the row list alone,
// and the drags, the group header's click and the inline rename driven through a private
// interface context.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "model/document.h"
#include "tests/ui/timeline_test_steps.h"
#include "tests/ui/ui_test_support.h"
#include "ui/timeline.h"
#include "ui/timeline_layout.h"
#include "ui/timeline_restack.h"

namespace velmo {
namespace {

// Layers a..e (bottom to top), c and d in group "G"; the strip at (0, 500), 1000 x 300, so the
// rows from the top are e, [G], d, c, b, a, each 30 px from y 560.
struct RestackSheet {
  Document doc;
  TimelineView view;
  TimelineLayout layout;
  explicit RestackSheet(bool topGroup = false) {
    for (const char* n : {"a", "b", "c", "d", "e"}) doc.AddLayer(n);
    doc.AddCut("01", 10, 0);
    doc.RecountFrames();
    const std::uint32_t g = doc.AddLayerGroup("G")->id;
    doc.LayerAt(2)->group = g;
    doc.LayerAt(3)->group = g;
    if (topGroup) doc.LayerAt(4)->group = doc.AddLayerGroup("K")->id;
    ComputeTimelineLayout(&doc, 0, view, 0, 500, 1000, 300, layout);
  }
};

TEST(TimelineRestack, LayerTargets) {
  RestackSheet s;
  ASSERT_EQ(s.layout.rows.size(), 6u);
  ASSERT_EQ(s.layout.rows[1].layer, -1);
  struct Case {
    const char* what;
    std::int32_t dragged;
    float y;
    std::int32_t index, group;
    float line;
  } cases[] = {
      {"a onto e: the top", 0, 575, 4, -1, 560},
      {"e onto b: below it", 4, 695, 1, -1, 710},
      {"e onto the header's upper half: out of groups, above the group", 4, 592, 4, -1, 590},
      {"e onto the header's lower half: joins at the group's top", 4, 610, 4, 0, 620},
      {"a onto the header's lower half", 0, 610, 3, 0, 620},
      {"d onto its own header: stays at the top", 3, 610, 3, 0, 620},
      {"a onto c: joins the group at c's place", 0, 665, 2, 0, 650},
      {"below the rows: the last row", 4, 900, 0, -1, 740},
      {"above the rows: the first row", 0, 100, 4, -1, 560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayerRestackTarget t = LayerRestackTargetAt(s.doc, s.layout, c.dragged, c.y);
    EXPECT_EQ(t.index, c.index);
    EXPECT_EQ(t.group, c.group);
    EXPECT_FLOAT_EQ(t.lineY, c.line);
  }
}

TEST(TimelineRestack, GroupTargetsSnapOutOfGroupRuns) {
  RestackSheet s;  // rows: e, [G], d, c, b, a
  struct Case {
    const char* what;
    float y;
    std::int32_t slot, target;
  } cases[] = {
      {"over e: above e", 563, 0, 4},
      {"inside its own run: out to the header", 620, 1, 1},
      {"between c and b", 668, 4, 1},
      {"between b and a", 720, 5, 0},
      {"past the last row: the bottom", 745, 6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GroupRestackTarget t = GroupRestackTargetAt(s.doc, s.layout, 0, c.y);
    EXPECT_EQ(t.slot, c.slot);
    EXPECT_EQ(t.target, c.target);
  }
  RestackSheet k(true);  // rows: [K], e, [G], d, c, b, a; K is dragged
  EXPECT_EQ(GroupRestackTargetAt(k.doc, k.layout, 1, 560 + 3.4f * 30).target, 3);  // snaps above G: G's top layer
  EXPECT_EQ(GroupRestackTargetAt(k.doc, k.layout, 1, 560 + 4.3f * 30).slot, 5);    // snaps below G
  EXPECT_EQ(GroupRestackTargetAt(k.doc, k.layout, 1, 560 + 4.3f * 30).target, 1);
}

// ---- Driven through the panel ----

using test::kSheetRow0;
using test::SheetStep;

std::string StackNames(const AppState& app) {
  std::string s;
  for (const auto& l : app.editor.document.layers) s += l->name + " ";
  return s;
}

TEST(TimelineRestack, DrawingAloneChangesNothing) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  Document& doc = app->editor.document;
  doc.LayerAt(1)->group = doc.AddLayerGroup("G")->id;
  app->requests.document.unsavedChanges = 0;
  for (int i = 0; i < 4; ++i) SheetStep(*app, 80 + float(i) * 40, kSheetRow0 + 20 + float(i) * 30);
  EXPECT_EQ(app->requests.document.unsavedChanges, 0);
  EXPECT_EQ(app->editor.history.PushCount(), 0u);
}

TEST(TimelineRestack, DraggingALayerRowRestacksInOneStepAndRightClickCancels) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();  // rows from the top: line, color, bg
  app->requests.document.unsavedChanges = 0;
  const float bg = kSheetRow0 + 75;
  SheetStep(*app, 80, bg);
  SheetStep(*app, 80, bg, 0, true);
  SheetStep(*app, 80, bg - 10);
  SheetStep(*app, 80, kSheetRow0 + 5, 1, true);  // a right-click drops the drag
  SheetStep(*app, 80, kSheetRow0 + 5, 1, false);
  SheetStep(*app, 80, kSheetRow0 + 5, 0, false);
  EXPECT_EQ(StackNames(*app), "bg color line ");
  EXPECT_EQ(app->editor.history.PushCount(), 0u);

  SheetStep(*app, 110, bg);  // away from the first press, so this one is no double-click
  SheetStep(*app, 110, bg, 0, true);
  SheetStep(*app, 110, bg - 10);
  SheetStep(*app, 110, kSheetRow0 + 5);
  SheetStep(*app, 110, kSheetRow0 + 5, 0, false);
  SheetStep(*app, 110, kSheetRow0 + 5);
  EXPECT_EQ(StackNames(*app), "color line bg ");
  EXPECT_EQ(app->editor.history.PushCount(), 1u);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Move Layer");
  EXPECT_EQ(app->editor.activeLayer, 2);
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(StackNames(*app), "bg color line ");
}

TEST(TimelineRestack, GroupHeaderClickFoldsButADragRestacks) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  Document& doc = app->editor.document;
  doc.LayerAt(1)->group = doc.AddLayerGroup("G")->id;  // rows: line, [G], color, bg
  app->requests.document.unsavedChanges = 0;
  const float header = kSheetRow0 + 45;
  SheetStep(*app, 100, header);
  SheetStep(*app, 100, header, 0, true);
  SheetStep(*app, 100, header, 0, false);
  SheetStep(*app, 100, header);
  EXPECT_TRUE(doc.LayerGroupAt(0)->folded);
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);  // the fold is saved with the film
  SheetStep(*app, 100, header, 0, true);
  SheetStep(*app, 100, header, 0, false);
  EXPECT_FALSE(doc.LayerGroupAt(0)->folded);

  SheetStep(*app, 100, header, 0, true);
  SheetStep(*app, 100, header + 20);
  SheetStep(*app, 100, kSheetRow0 + 5);
  SheetStep(*app, 100, kSheetRow0 + 5, 0, false);
  EXPECT_FALSE(doc.LayerGroupAt(0)->folded);  // a drag is no click
  EXPECT_EQ(app->requests.layers.groupMoveGroup, std::int32_t(doc.LayerGroupAt(0)->id));
  EXPECT_EQ(app->requests.layers.groupMoveTarget, 2);  // gathers right above "line"
}

TEST(TimelineRestack, DoubleClickRenamesALayerInOneStep) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  const float y = kSheetRow0 + 45;  // "color"
  SheetStep(*app, 80, y);
  SheetStep(*app, 80, y, 0, true);
  SheetStep(*app, 80, y, 0, false);
  SheetStep(*app, 80, y, 0, true);  // the second click of a double-click
  SheetStep(*app, 80, y, 0, false);
  SheetStep(*app, 80, y);
  ImGuiIO& io = ImGui::GetIO();
  io.AddInputCharactersUTF8("ink");
  SheetStep(*app, 80, y);
  io.AddKeyEvent(ImGuiKey_Enter, true);
  SheetStep(*app, 80, y);
  io.AddKeyEvent(ImGuiKey_Enter, false);
  SheetStep(*app, 80, y);
  EXPECT_EQ(app->editor.document.LayerAt(1)->name, "ink");
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Rename Layer");
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(app->editor.document.LayerAt(1)->name, "color");
}

}  // namespace
}  // namespace velmo
