// The timeline panel driven through a private interface context with synthetic pointer events:
// a key drag and a hold drag each leave one undo step that touches only the cells the drag moved;
// a right-click on a layer row makes that layer active before its popup opens.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "tests/ui/timeline_test_steps.h"
#include "tests/ui/ui_test_support.h"
#include "ui/timeline.h"

namespace velmo {
namespace {

using test::kSheetCells;
using test::kSheetRow0;
using test::PutHold;
using test::SheetStep;

TEST(TimelineInput, KeyDragIsOneRetimeStep) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  const std::uint32_t cel = PutHold(*app, 2, 0, 3);
  const float y = kSheetRow0 + 15, x = kSheetCells + 13;
  SheetStep(*app, x, y);
  SheetStep(*app, x, y, 0, true);
  SheetStep(*app, x + 26 * 5, y);
  SheetStep(*app, x + 26 * 5, y);
  SheetStep(*app, x + 26 * 5, y, 0, false);
  SheetStep(*app, x + 26 * 5, y);
  const ExposureTrack& t = app->editor.document.CutAt(0)->tracks[2];
  EXPECT_EQ(t.At(0), -1);
  EXPECT_EQ(t.At(5), std::int32_t(cel));
  EXPECT_EQ(app->editor.history.PushCount(), 1u);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Retime Key");
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(t.At(0), std::int32_t(cel));
  EXPECT_EQ(t.At(2), std::int32_t(cel));
}

// The top row as letters: 'A' and 'B' the two cels, '.' empty.
std::string TopRow(const AppState& app, std::uint32_t a, std::uint32_t b) {
  const Cut& cut = *app.editor.document.CutAt(0);
  std::string s;
  for (std::int32_t f = 0; f < cut.length; ++f) {
    const std::int32_t c = cut.tracks[2].At(f);
    s += c == std::int32_t(a) ? 'A' : c == std::int32_t(b) ? 'B' : c < 0 ? '.' : '?';
  }
  return s;
}

struct SheetRetime {
  const char* name;
  std::int32_t key, to;  // cut frames: the key pressed, where the pointer lets go
  bool cancel;           // a right-click before the release
  const char* row;       // the track after the release
};

// [A x6, B x8, empty...] in a 22-frame cut. The release and the cancel leave B's hold alone when
// A is dragged; undo gives the track as it was and redo the dragged one.
TEST(TimelineInput, KeyClickDragAndCancelKeepTheNextDrawing) {
  const char* kStart = "AAAAAABBBBBBBB........";
  const SheetRetime cases[] = {
      {"click", 0, 0, false, kStart},
      {"first key right", 0, 4, false, "....AABBBBBBBB........"},
      {"second key left", 6, 3, false, "AAABBBBBBBBBBB........"},
      {"second key right", 6, 9, false, "AAAAAAAAABBBBB........"},
      {"cancelled", 0, 4, true, kStart},
  };
  for (const SheetRetime& c : cases) {
    SCOPED_TRACE(c.name);
    test::ImGuiScope scope;
    auto app = test::FilmApp();
    app->editor.document.CutAt(0)->length = 22;
    app->editor.document.RecountFrames();
    const std::uint32_t a = PutHold(*app, 2, 0, 6), b = PutHold(*app, 2, 6, 14);
    ASSERT_EQ(TopRow(*app, a, b), kStart);
    const float y = kSheetRow0 + 15, x = kSheetCells + 13 + 26.0f * float(c.key), to = x + 26.0f * float(c.to - c.key);
    SheetStep(*app, x, y);
    SheetStep(*app, x, y, 0, true);
    SheetStep(*app, to, y);
    SheetStep(*app, to, y);
    if (c.cancel) {
      SheetStep(*app, to, y, 1, true);
      SheetStep(*app, to, y, 1, false);
    }
    SheetStep(*app, to, y, 0, false);
    SheetStep(*app, to, y);
    EXPECT_EQ(TopRow(*app, a, b), c.row);
    History& h = app->editor.history;
    if (std::string(c.row) == kStart) {
      EXPECT_EQ(h.PushCount(), 0u);
      continue;
    }
    ASSERT_EQ(h.PushCount(), 1u);
    EXPECT_STREQ(h.UndoLabel(), "Retime Key");
    ASSERT_EQ(h.Undo(app->editor.document), kOk);
    EXPECT_EQ(TopRow(*app, a, b), kStart);
    ASSERT_EQ(h.Redo(app->editor.document), kOk);
    EXPECT_EQ(TopRow(*app, a, b), c.row);
    ASSERT_EQ(h.Undo(app->editor.document), kOk);
    EXPECT_EQ(TopRow(*app, a, b), kStart);
  }
}

// On a film with a key on every frame each drag across the sheet starts on a key: with Shift held
// it selects the block it spans and changes nothing, as "The Dope Sheet" tells; without Shift it
// moves the key it started on.
TEST(TimelineInput, AShiftDragOverKeysSelectsABlockAndLeavesTheFilm) {
  struct Case {
    bool shift;
    SheetBlock block;  // the selection after the release, when the drag selects
    std::uint32_t pushes;
  };
  const Case cases[] = {{true, {1, 3, 1, 5}, 0u}, {false, {}, 1u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift ? "with Shift" : "without Shift");
    test::ImGuiScope scope;
    auto app = test::FilmApp();
    for (std::int32_t layer : {1, 2})
      for (std::int32_t f = 0; f < 8; ++f) static_cast<void>(PutHold(*app, layer, f, f + 1));
    const float x = kSheetCells + 26 + 13, y = kSheetRow0 + 15;  // frame 1 of the top row
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Shift, c.shift);
    SheetStep(*app, x, y);
    SheetStep(*app, x, y, 0, true);
    SheetStep(*app, x + 26 * 2, y + 30);
    SheetStep(*app, x + 26 * 3, y + 30);  // frame 4 of the second row
    SheetStep(*app, x + 26 * 3, y + 30, 0, false);
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Shift, false);
    SheetStep(*app, x + 26 * 3, y + 30);
    EXPECT_EQ(app->editor.history.PushCount(), c.pushes);
    if (c.pushes != 0u) continue;
    const SheetBlock& b = app->requests.timeline.sheetBlock;
    EXPECT_EQ(b.layer0, c.block.layer0);
    EXPECT_EQ(b.layer1, c.block.layer1);
    EXPECT_EQ(b.frame0, c.block.frame0);
    EXPECT_EQ(b.frame1, c.block.frame1);
  }
}

TEST(TimelineInput, HoldDragIsOneResizeStep) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  const std::uint32_t cel = PutHold(*app, 2, 0, 3);
  const float y = kSheetRow0 + 15, x = kSheetCells + 26 * 3 - 3;  // the end handle of the hold
  SheetStep(*app, x, y);
  SheetStep(*app, x, y, 0, true);
  SheetStep(*app, x + 26 * 4, y);
  SheetStep(*app, x + 26 * 4, y);
  SheetStep(*app, x + 26 * 4, y, 0, false);
  const ExposureTrack& t = app->editor.document.CutAt(0)->tracks[2];
  EXPECT_EQ(t.At(6), std::int32_t(cel));
  EXPECT_EQ(t.At(7), -1);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Resize Hold");
  EXPECT_EQ(app->editor.history.PushCount(), 1u);
}

TEST(TimelineInput, RightClickCancelsAKeyDrag) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  const std::uint32_t cel = PutHold(*app, 2, 0, 3);
  const float y = kSheetRow0 + 15, x = kSheetCells + 13;
  SheetStep(*app, x, y);
  SheetStep(*app, x, y, 0, true);
  SheetStep(*app, x + 26 * 5, y);
  SheetStep(*app, x + 26 * 5, y, 1, true);
  SheetStep(*app, x + 26 * 5, y, 1, false);
  SheetStep(*app, x + 26 * 5, y, 0, false);
  const ExposureTrack& t = app->editor.document.CutAt(0)->tracks[2];
  EXPECT_EQ(t.At(0), std::int32_t(cel));
  EXPECT_EQ(t.At(5), -1);
  EXPECT_EQ(app->editor.history.PushCount(), 0u);
}

TEST(TimelineInput, RightClickOnLayerRowMakesItActive) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  app->editor.activeLayer = 0;
  const float y = kSheetRow0 + 30 + 15;  // the second row: "color", layer 1
  SheetStep(*app, 80, y);
  SheetStep(*app, 80, y, 1, true);
  SheetStep(*app, 80, y, 1, false);
  EXPECT_EQ(app->editor.activeLayer, 1);
}

TEST(TimelineInput, EyeToggleMarksTheFilmChanged) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  app->requests.document.unsavedChanges = 0;
  const float y = kSheetRow0 + 7 + 7;
  SheetStep(*app, 6 + 7, y);
  SheetStep(*app, 6 + 7, y, 0, true);
  SheetStep(*app, 6 + 7, y, 0, false);
  EXPECT_FALSE(app->editor.document.LayerAt(2)->visible);
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);
}

}  // namespace
}  // namespace velmo
