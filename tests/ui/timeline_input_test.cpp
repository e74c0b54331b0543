// The timeline panel driven through a private interface context with synthetic pointer events:
// a key drag and a hold drag each leave one undo step; a right-click on a layer row makes that
// layer active before its popup opens.
#include <gtest/gtest.h>
#include <imgui.h>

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
