/*
 * Feeds pointer events to HandleStrokeSamples and checks what each tool leaves in the app state:
 * undo steps, selection, pen colour, text point or layer notice. ToolApp builds the state with one
 * tool active, and ToolEvent and Drag make the events. A drag needs its down, moves and up or
 * cancel in that order, since the state between events lives in app.requests. Snapping the line
 * and the notice's opacity are plain functions and are tested without events.
 */
#include "app/tool_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/stroke_input.h"
#include "model/cut.h"
#include "model/layer.h"

namespace velmo {
namespace {

// A 64 x 48 film, one layer, one cut, canvas placed one to one at the window's origin.
std::unique_ptr<AppState> ToolApp(Tool tool) {
  auto app = std::make_unique<AppState>();
  Document doc(64, 48);
  doc.AddLayer("line");
  doc.AddCut("01", 4, 0);
  // The film is complete and recounted before it is moved into the editor; doc must not be used
  // after that.
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  app->pen.radius = 2.0f;
  app->pen.color = BrushColorFromRgba(0xFF2040C0u);
  app->requests.tool.activeTool = tool;
  return app;
}

// As large as the canvas, so window and canvas coordinates agree and the tests can give canvas
// pixels directly.
const StrokeInputArea kWindow{0.0f, 0.0f, 64.0f, 48.0f, false};

PointerEvent ToolEvent(PointerKind kind, float x, float y, float pressure = 1.0f) {
  PointerEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.pressure = pressure;
  return e;
}

// Sends a whole gesture with one move halfway, so a tool sees more than its two ends. Passing
// kCancel as last breaks the drag off at the point where it would have ended.
void Drag(AppState& app, float x0, float y0, float x1, float y1, PointerKind last = PointerKind::kUp,
          StrokeInputArea area = kWindow) {
  HandleStrokeSamples(app, ToolEvent(PointerKind::kDown, x0, y0), area);
  HandleStrokeSamples(app, ToolEvent(PointerKind::kMove, (x0 + x1) / 2, (y0 + y1) / 2), area);
  HandleStrokeSamples(app, ToolEvent(PointerKind::kMove, x1, y1), area);
  HandleStrokeSamples(app, ToolEvent(last, x1, y1), area);
}

// Counts pixels whose alpha, the fourth byte of each, is not 0. A film without cel 0 counts as
// having no ink, so callers need not check for it.
std::size_t InkedPixels(const AppState& app) {
  const Cel* cel = app.editor.document.CelById(0);
  if (cel == nullptr) return 0;
  std::size_t n = 0;
  for (std::size_t i = 3; i < cel->raster.pixels.size(); i += 4) n += cel->raster.pixels[i] != 0;
  return n;
}

TEST(ToolInput, ALineIsOneUndoStepLabelledLine) {
  auto app = ToolApp(Tool::kLine);
  Drag(*app, 5, 5, 50, 30);
  EXPECT_FALSE(app->requests.stroke.lineDragging);
  ASSERT_EQ(app->editor.history.Count(), 1);
  EXPECT_STREQ(app->editor.history.At(0)->Label(), "Line");
  // The line is about 51 pixels long with a pen radius of 2, so 50 is a loose lower bound that
  // does not depend on how its edges are smoothed.
  EXPECT_GT(InkedPixels(*app), 50u);
}

TEST(ToolInput, ALineClickWithoutMovingDrawsNothing) {
  auto app = ToolApp(Tool::kLine);
  // The pointer travels only about 0.7 pixels, which still counts as a click, and a click must
  // leave no empty undo step.
  Drag(*app, 5, 5, 5.5f, 5.5f);
  EXPECT_EQ(app->editor.history.Count(), 0);
}

TEST(ToolInput, ALineReleasedOverTheInterfaceStillEnds) {
  auto app = ToolApp(Tool::kLine);
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kDown, 5, 5), kWindow);
  StrokeInputArea busy = kWindow;
  // The up event comes while the interface claims the mouse and lies outside the window area. It
  // must still be handled, or the line would go on following a pointer that has no button down.
  busy.interfaceWantsMouse = true;
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kUp, 200, 200), busy);
  EXPECT_FALSE(app->requests.stroke.lineDragging);
}

TEST(ToolInput, CancelAbandonsLineAndSelectionDrags) {
  auto app = ToolApp(Tool::kLine);
  Drag(*app, 5, 5, 50, 30, PointerKind::kCancel);
  EXPECT_FALSE(app->requests.stroke.lineDragging);
  EXPECT_EQ(app->editor.history.Count(), 0);
  // The same app goes on with another tool, so the cancelled line must have left nothing behind
  // that disturbs the marquee.
  app->requests.tool.activeTool = Tool::kMarquee;
  Drag(*app, 5, 5, 50, 30, PointerKind::kCancel);
  EXPECT_FALSE(app->requests.select.selectDragging);
  EXPECT_FALSE(app->requests.select.hasSelection);
}

// The angle goes to the nearest step and the length is kept: (10, 1) lies at about 6 degrees and
// becomes (10.05, 0), since the square root of 101 is 10.05. (10, 9) lies at about 42 degrees and
// goes to the diagonal. Without shift the point comes back unchanged.
TEST(ToolInput, ShiftSnapsTheLineToTheHorizontalKeepingItsLength) {
  const CanvasPoint p = SnapLineAngle({0, 0}, {10, 1}, true);
  EXPECT_NEAR(p.x, std::sqrt(101.0f), 1e-3);
  EXPECT_NEAR(p.y, 0.0f, 1e-4);
  const CanvasPoint free = SnapLineAngle({0, 0}, {10, 1}, false);
  EXPECT_EQ(free.y, 1.0f);
  const CanvasPoint diagonal = SnapLineAngle({0, 0}, {10, 9}, true);
  EXPECT_NEAR(diagonal.x, diagonal.y, 1e-4);
}

TEST(ToolInput, MarqueeDragSelectsItsRectangle) {
  auto app = ToolApp(Tool::kMarquee);
  Drag(*app, 10, 10, 30, 20);
  EXPECT_FALSE(app->requests.select.selectDragging);
  ASSERT_TRUE(app->requests.select.hasSelection);
  const PixelRect& b = app->requests.select.selection.bounds;
  EXPECT_NEAR(b.x0, 10, 1);
  EXPECT_NEAR(b.x1, 30, 1);
  EXPECT_FALSE(app->requests.select.selectionOutline.empty());
}

TEST(ToolInput, LassoCollectsItsPointsAndSelects) {
  auto app = ToolApp(Tool::kLasso);
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kDown, 10, 10), kWindow);
  for (auto [x, y] : {std::pair{40.0f, 10.0f}, {40.0f, 40.0f}, {10.0f, 40.0f}})
    HandleStrokeSamples(*app, ToolEvent(PointerKind::kMove, x, y), kWindow);
  // One down and three moves make four events, so lassoPoints must hold at least two entries for
  // each.
  EXPECT_GE(app->requests.select.lassoPoints.size(), 8u);
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kUp, 10, 40), kWindow);
  EXPECT_TRUE(app->requests.select.hasSelection);
}

TEST(ToolInput, FillPaintsTheEmptyCelAndLocksArmThePadlock) {
  auto app = ToolApp(Tool::kFill);
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kDown, 10, 10), kWindow);
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kUp, 10, 10), kWindow);
  EXPECT_EQ(app->editor.history.Count(), 1);

  // On a locked layer the down event alone decides: no undo step is made, and the notice starts at
  // age 0 with the padlock.
  auto locked = ToolApp(Tool::kFill);
  locked->editor.document.LayerAt(0)->locked = true;
  HandleStrokeSamples(*locked, ToolEvent(PointerKind::kDown, 10, 10), kWindow);
  EXPECT_EQ(locked->editor.history.Count(), 0);
  EXPECT_EQ(locked->requests.stroke.noticeAge, 0.0f);
  EXPECT_EQ(locked->requests.stroke.noticeIcon, LayerNoticeIcon::kPadlock);
}

TEST(ToolInput, EyedropTakesTheStraightColourAndReturnsToThePreviousTool) {
  auto app = ToolApp(Tool::kBrush);
  // A wide stroke puts the picked point (20, 10) well inside the paint, away from its soft edge.
  app->pen.radius = 6.0f;
  Drag(*app, 10, 10, 30, 10);
  const BrushColor painted = app->pen.color;
  // The pen gets another colour first, so a match below can only come from the picked pixel. A
  // difference of 2 per channel is allowed for rounding.
  app->pen.color = BrushColor{1, 2, 3, 255};
  app->requests.tool.previousTool = Tool::kBrush;
  app->requests.tool.activeTool = Tool::kEyedrop;
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kDown, 20, 10), kWindow);
  EXPECT_EQ(app->requests.tool.activeTool, Tool::kBrush);
  EXPECT_NEAR(app->pen.color.r, painted.r, 2);
  EXPECT_NEAR(app->pen.color.g, painted.g, 2);
  EXPECT_NEAR(app->pen.color.b, painted.b, 2);

  // A transparent pixel leaves the colour alone but still hands the tool back.
  app->requests.tool.activeTool = Tool::kEyedrop;
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kDown, 60, 45), kWindow);
  EXPECT_EQ(app->requests.tool.activeTool, Tool::kBrush);
  EXPECT_NEAR(app->pen.color.r, painted.r, 2);
}

TEST(ToolInput, TextClickPlacesAFlooredPointAndOpensPlacing) {
  auto app = ToolApp(Tool::kText);
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kDown, 12.7f, 9.2f), kWindow);
  EXPECT_TRUE(app->requests.stroke.textRequested);
  EXPECT_TRUE(app->requests.textTool.placing);
  EXPECT_EQ(app->requests.stroke.textPoint.x, 12.0f);
  EXPECT_EQ(app->requests.stroke.textPoint.y, 9.0f);
}

TEST(ToolInput, ADownOutsideTheHoleStartsNothing) {
  auto app = ToolApp(Tool::kMarquee);
  // The point (30, 30) is on the canvas but outside this 20 x 20 area, so it is the area that
  // stops the drag.
  StrokeInputArea small{0, 0, 20, 20, false};
  HandleStrokeSamples(*app, ToolEvent(PointerKind::kDown, 30, 30), small);
  EXPECT_FALSE(app->requests.select.selectDragging);
}

TEST(ToolInput, TheLayerNoticeFadesInHoldsAndFadesOut) {
  EXPECT_NEAR(LayerNoticeOpacity(0.06f), 0.5f, 1e-4);
  EXPECT_EQ(LayerNoticeOpacity(0.3f), 1.0f);
  EXPECT_GT(LayerNoticeOpacity(1.0f), 0.0f);
  EXPECT_EQ(LayerNoticeOpacity(kLayerNoticeSeconds), 0.0f);
  auto app = ToolApp(Tool::kBrush);
  // With no action pending on an unlocked layer there is nothing to announce, and the call returns
  // false.
  ASSERT_TRUE(!ArmPendingLayerAction(*app, 1, 1));
  app->editor.document.LayerAt(0)->locked = true;
  ASSERT_TRUE(ArmLockedLayerNotice(*app, 1, 1));
  // Ageing stops at kLayerNoticeSeconds, where the opacity is 0, however long the step is.
  AgeLayerNotice(*app, 2.0f);
  EXPECT_EQ(app->requests.stroke.noticeAge, kLayerNoticeSeconds);
}

}  // namespace
}  // namespace velmo
