// A layer's menu, opened with a right-click on its row and driven through a private interface
// context: one drag of the Opacity slider is one "Layer Opacity" step taken at the release (a
// drag that ends where the layer's opacity began records nothing), a Blend mode chosen is one
// "Blend Mode" step, and undo and redo put each back.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "model/film_print.h"
#include "tests/ui/timeline_test_steps.h"
#include "tests/ui/ui_test_support.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

using test::kSheetRow0;
using test::SheetStep;

constexpr float kRowY = kSheetRow0 + 30 + 15;  // the second row: layer 1

// Opens layer 1's menu; the named control's rect inside it.
void OpenMenu(AppState& app) {
  SheetStep(app, 80, kRowY);
  SheetStep(app, 80, kRowY, 1, true);
  SheetStep(app, 80, kRowY, 1, false);
  SheetStep(app, 80, kRowY);
}

UiPoint Centre(const char* name, float along = 0.5f) {
  UiPoint a, b;
  EXPECT_TRUE(LookUpUiRect(name, a, b)) << name << " is not shown";
  return UiPoint{a.x + (b.x - a.x) * along, (a.y + b.y) * 0.5f};
}

void Click(AppState& app, UiPoint p) {
  SheetStep(app, p.x, p.y);
  SheetStep(app, p.x, p.y, 0, true);
  SheetStep(app, p.x, p.y, 0, false);
  SheetStep(app, p.x, p.y);
}

// Presses on the slider at `from` of its width, moves through `via`, lets go there.
void DragSlider(AppState& app, float from, std::initializer_list<float> via) {
  const UiPoint press = Centre("layer.opacity", from);
  SheetStep(app, press.x, press.y);
  SheetStep(app, press.x, press.y, 0, true);
  UiPoint at = press;
  for (float v : via) {
    at = Centre("layer.opacity", v);
    SheetStep(app, at.x, at.y);
  }
  SheetStep(app, at.x, at.y, 0, false);
  SheetStep(app, at.x, at.y);
  SheetStep(app, at.x, at.y);
}

TEST(LayerMenu, AnOpacityDragIsOneStepTakenAtTheRelease) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  Editor& ed = app->editor;
  const std::uint64_t start = FilmPrint(ed.document);
  OpenMenu(*app);
  const UiPoint press = Centre("layer.opacity", 0.8f);
  SheetStep(*app, press.x, press.y);
  SheetStep(*app, press.x, press.y, 0, true);
  for (float v : {0.6f, 0.3f, 0.1f}) {
    const UiPoint at = Centre("layer.opacity", v);
    SheetStep(*app, at.x, at.y);
  }
  EXPECT_LT(ed.document.LayerAt(1)->opacity, 0.2f) << "the layer follows the slider while it is held";
  EXPECT_EQ(ed.history.PushCount(), 0u) << "nothing is recorded before the release";
  const UiPoint end = Centre("layer.opacity", 0.1f);
  SheetStep(*app, end.x, end.y, 0, false);
  SheetStep(*app, end.x, end.y);
  const float faded = ed.document.LayerAt(1)->opacity;
  EXPECT_LT(faded, 0.2f);
  ASSERT_EQ(ed.history.PushCount(), 1u);
  EXPECT_STREQ(ed.history.UndoLabel(), "Layer Opacity");
  const std::uint64_t made = FilmPrint(ed.document);
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerAt(1)->opacity, 1.0f);
  EXPECT_EQ(FilmPrint(ed.document), start);
  ASSERT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerAt(1)->opacity, faded);
  EXPECT_EQ(FilmPrint(ed.document), made);
}

TEST(LayerMenu, AnOpacityDragBackToWhereItBeganRecordsNothing) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  Editor& ed = app->editor;
  const std::uint64_t start = FilmPrint(ed.document);
  OpenMenu(*app);
  DragSlider(*app, 0.99f, {0.5f, 0.2f, 0.99f});  // the layer begins at 100%, the slider's right end
  EXPECT_EQ(ed.document.LayerAt(1)->opacity, 1.0f);
  EXPECT_EQ(ed.history.PushCount(), 0u);
  EXPECT_EQ(FilmPrint(ed.document), start);
}

TEST(LayerMenu, TwoDragsAreTwoSteps) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  Editor& ed = app->editor;
  OpenMenu(*app);
  DragSlider(*app, 0.7f, {0.5f});
  DragSlider(*app, 0.5f, {0.3f});
  ASSERT_EQ(ed.history.PushCount(), 2u);
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_GT(ed.document.LayerAt(1)->opacity, 0.4f);
  EXPECT_LT(ed.document.LayerAt(1)->opacity, 0.6f);
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerAt(1)->opacity, 1.0f);
}

TEST(LayerMenu, ABlendModeChosenIsOneStep) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  Editor& ed = app->editor;
  const std::uint64_t start = FilmPrint(ed.document);
  OpenMenu(*app);
  Click(*app, Centre("layer.blend"));
  Click(*app, Centre("layer.blend.0"));  // the mode it has: nothing changes
  EXPECT_EQ(ed.history.PushCount(), 0u);
  Click(*app, Centre("layer.blend"));
  Click(*app, Centre("layer.blend.1"));
  EXPECT_EQ(ed.document.LayerAt(1)->blend, kBlendMultiply);
  ASSERT_EQ(ed.history.PushCount(), 1u);
  EXPECT_STREQ(ed.history.UndoLabel(), "Blend Mode");
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerAt(1)->blend, kBlendNormal);
  EXPECT_EQ(FilmPrint(ed.document), start);
  ASSERT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerAt(1)->blend, kBlendMultiply);
}

}  // namespace
}  // namespace velmo
