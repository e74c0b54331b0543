// The dock cards driven through a private interface context with synthetic pointer and key
// events: palette drags and picks, a recolour through the swatch menu that reaches the
// composited frame, a camera field dragged back where it began, the Scenes card's move arrows, double-click rename and length drag, the
// Tools card's drag that reorders and saves the slots, and typing a value into a brush slider.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/camera_key_edits.h"
#include "editor/palette_edits.h"
#include "editor/scene_edits.h"
#include "paint/compositor.h"
#include "tests/ui/draw_list_probe.h"
#include "tests/ui/ui_test_support.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/dock_settings.h"
#include "ui/inline_rename.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

// A 300 x 600 window at the origin: content starts at (8, 8) and is 284 wide.
void Card(const std::function<void()>& body) {
  test::Frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 600));
    ImGui::Begin("##cardtest", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    body();
    ImGui::End();
  });
}

struct CardDriver {
  AppState& app;
  std::function<void(AppState&)> draw;
  void Step(float x, float y, int button = -1, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(x, y);
    if (button >= 0) io.AddMouseButtonEvent(button, down);
    Card([&] { draw(app); });
  }
  void Click(float x, float y, int button = 0) {
    Step(x, y);
    Step(x, y, button, true);
    Step(x, y, button, false);
  }
  void Key(ImGuiKey key) {
    ImGui::GetIO().AddKeyEvent(key, true);
    Card([&] { draw(app); });
    ImGui::GetIO().AddKeyEvent(key, false);
    Card([&] { draw(app); });
  }
  void Type(const char* text) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    Card([&] { draw(app); });
  }
};

struct CardsTest : ::testing::Test {
  test::ImGuiScope scope;
  test::Scratch scratch;
  std::unique_ptr<AppState> app = test::FilmApp();
  void SetUp() override {
    ApplyTheme(kThemeDark);
    SetDockIniPathForTest(scratch.File("dock.ini"));
    Dock() = DockSettings{};
    app->editor.changed = &app->requests.document.unsavedChanges;
  }
  void TearDown() override {
    Dock() = DockSettings{};
    SetDockIniPathForTest("");
  }
};

// Swatch k of the seeded palette (one group, 16 columns) has its centre here.
ImVec2 SwatchCentre(int k) { return ImVec2(11 + float(k % 16) * 16 + 7.5f, 11 + float(k / 16) * 16 + 7.5f); }

TEST_F(CardsTest, PaletteDragReordersAndAShortPressPicks) {
  CardDriver d{*app, DrawPaletteCard};
  d.Step(0, 0);
  Palette& pal = app->editor.document.palette;
  ASSERT_EQ(pal.SwatchCount(), 24);  // seeded on the first draw, as no step of the artist's
  EXPECT_EQ(app->requests.document.unsavedChanges, 0);
  EXPECT_EQ(app->editor.history.Count(), 0);
  const std::uint32_t first = pal.swatches[0].id;

  // A press that moves 10 px is a pick.
  const ImVec2 s1 = SwatchCentre(1);
  d.Step(s1.x, s1.y);
  d.Step(s1.x, s1.y, 0, true);
  d.Step(s1.x + 6, s1.y + 8);
  d.Step(s1.x + 6, s1.y + 8, 0, false);
  EXPECT_EQ(app->requests.tool.selectedSwatch, std::int32_t(pal.swatches[1].id));
  EXPECT_EQ(BrushColorToRgba(app->pen.color) & 0xFFFFFFu, pal.swatches[1].rgba & 0xFFFFFFu);
  EXPECT_EQ(app->editor.history.Count(), 0);

  // A drag onto the fourth cell is one "Reorder Swatch" step.
  const ImVec2 s0 = SwatchCentre(0), s3 = SwatchCentre(3);
  d.Step(s0.x, s0.y);
  d.Step(s0.x, s0.y, 0, true);
  d.Step(s0.x + 20, s0.y);
  d.Step(s3.x, s3.y);
  d.Step(s3.x, s3.y, 0, false);
  d.Step(s3.x, s3.y);
  EXPECT_EQ(pal.swatches[3].id, first);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Reorder Swatch");
  EXPECT_EQ(app->editor.history.Count(), 1);
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);
}

TEST_F(CardsTest, PaletteRecolourFromTheMenuReachesTheComposite) {
  CardDriver d{*app, DrawPaletteCard};
  d.Step(0, 0);
  Document& doc = app->editor.document;
  const Swatch swatch = doc.palette.swatches[0];
  // A pixel painted from the first swatch on the line layer at frame 0.
  Cel* cel = doc.NewCel("linked");
  ASSERT_EQ(cel->raster.Resize(doc.width, doc.height), kOk);
  cel->raster.SetPixel(5, 5, swatch.rgba);
  ASSERT_EQ(cel->indexPlane.Allocate(doc.width, doc.height), kOk);
  cel->indexPlane.Set(5, 5, std::int32_t(swatch.id));
  doc.CutAt(0)->Track(2)->Expose(0, cel->id);
  Image frame;
  ASSERT_EQ(RenderFrame(doc, 0, frame), kOk);
  ASSERT_EQ(frame.GetPixel(5, 5), swatch.rgba);

  app->pen.color = BrushColor{0x20, 0x60, 0xE0, 255};
  const ImVec2 s0 = SwatchCentre(0);
  d.Click(s0.x, s0.y, 1);
  d.Step(s0.x, s0.y);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  ImGuiWindow* menu = g.OpenPopupStack.back().Window;
  ASSERT_NE(menu, nullptr);
  // "Pick color", "Edit color...", "Set to current color": the third row.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = ImGui::GetFontSize() + style.ItemSpacing.y;
  const ImVec2 item(menu->Pos.x + 30, menu->Pos.y + style.WindowPadding.y + 2 * row + ImGui::GetFontSize() / 2);
  d.Click(item.x, item.y);
  d.Step(item.x, item.y);

  EXPECT_STREQ(app->editor.history.UndoLabel(), "Recolor Swatch");
  ASSERT_EQ(RenderFrame(doc, 0, frame), kOk);
  EXPECT_EQ(frame.GetPixel(5, 5), 0xFFE06020u);
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);
  ASSERT_EQ(app->editor.history.Undo(doc), kOk);
  ASSERT_EQ(RenderFrame(doc, 0, frame), kOk);
  EXPECT_EQ(frame.GetPixel(5, 5), swatch.rgba);
}

// The default film's Scenes card: toolbar (8..39), the scene header (44..63), cut 0 at y 68 with
// its body from x 46 and its length box at (76, 84) 40 x 16.
TEST_F(CardsTest, ScenesCardDoubleClickRenamesAndLengthDragIsOneStep) {
  CardDriver d{*app, DrawScenesCard};
  d.Step(0, 0);
  d.Click(200, 75);
  d.Click(200, 75);
  ASSERT_TRUE(InlineRenameActive(kRenameCut, 0));
  d.Step(200, 75);
  d.Type("Intro");
  d.Key(ImGuiKey_Enter);
  EXPECT_EQ(app->editor.document.CutAt(0)->name, "Intro");
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Rename Cut");

  d.Step(90, 92);
  d.Step(90, 92, 0, true);
  d.Step(100, 92);  // 10 px: two frames, 2 px kept
  d.Step(97, 92);   // back 3 px: nothing
  EXPECT_EQ(app->editor.document.CutAt(0)->length, 26);
  d.Step(97, 92, 0, false);
  d.Step(97, 92);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Cut Length");
  EXPECT_EQ(app->editor.history.Count(), 2);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(app->editor.document.CutAt(0)->length, 24);
}

// The toolbar's move buttons from x 213 and 239 at y 11, 23 x 21: each icon's arrowhead (its
// wide part) points the way its button moves the active cut.
TEST_F(CardsTest, ScenesCardArrowsPointTheWayTheirButtonsMoveTheCut) {
  ASSERT_TRUE(NewCutEdit(app->editor));  // a second cut in the same scene, now active
  CardDriver d{*app, DrawScenesCard};
  d.Step(0, 0);
  const std::vector<test::DrawnVertex> drawn = test::DrawnVertices("##cardtest");
  auto headUp = [&](float left) {
    const float cx = left + 11.5f, cy = 21.5f;
    float sum = 0.0f;
    int n = 0;
    for (const test::DrawnVertex& v : drawn) {
      if (v.colour != Theme().dimText || std::fabs(v.pos.y - cy) > 9.0f || std::fabs(v.pos.x - cx) > 9.0f) continue;
      if (std::fabs(v.pos.x - cx) < 2.5f) continue;  // the shaft
      sum += v.pos.y;
      ++n;
    }
    EXPECT_GT(n, 0) << "no arrowhead drawn at x " << left;
    return n > 0 && sum / float(n) < cy;
  };
  struct Case {
    float left;
    bool up;
    std::int32_t cutAfter;
  };
  for (const Case c : {Case{213, true, 0}, Case{239, false, 1}}) {
    EXPECT_EQ(headUp(c.left), c.up) << "the icon at x " << c.left;
    d.Click(c.left + 11.5f, 21.5f);
    EXPECT_EQ(app->editor.activeCut, c.cutAfter) << "the button at x " << c.left;
  }
}

TEST_F(CardsTest, ToolsCardDragMovesTheSwapCellFirstAndSavesTheOrder) {
  CardDriver d{*app, DrawToolsCard};
  d.Step(0, 0);
  // Ten visible cells (no linework layer): the swap cell is the tenth, row 2 column 1.
  const float cw = (284.0f - 6) / 4, ch = cw * 0.78f;
  const ImVec2 swap(8 + (cw + 2) + cw / 2, 8 + 2 * (ch + 2) + ch / 2);
  d.Step(swap.x, swap.y);
  d.Step(swap.x, swap.y, 0, true);
  d.Step(swap.x - 30, swap.y - 30);
  d.Step(20, 20);
  d.Step(20, 20, 0, false);
  EXPECT_EQ(Dock().toolOrder, (std::array<std::int32_t, kToolOrderCount>{-1, 6, 7, 8, 4, 9, 10, 3, 5, 11, 12}));
  std::ifstream in(scratch.File("dock.ini"));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("toolorder=-1,6,7,8,4,9,10,3,5,11,12"), std::string::npos) << text.str();

  // A click on the first tool cell (now Marquee, the second cell) picks it.
  d.Click(8 + (cw + 2) + cw / 2, 8 + ch / 2);
  EXPECT_EQ(app->requests.tool.activeTool, Tool::kMarquee);
}

// The W field shows whole pixels, but the camera it began from has fractions (293.4 between the
// keys, 160.4 on the second). A drag that comes back to where it began adds no key and changes
// none; one let go elsewhere is one "Camera Key" step.
TEST_F(CardsTest, CameraFieldDraggedBackToItsStartAddsNothing) {
  struct Case {
    const char* name;
    std::int32_t playhead;
    float end;  // where the pointer lets go, from where it pressed
    std::size_t keysAfter;
    std::int32_t steps;
  };
  const Case cases[] = {
      {"between keys, back to the start", 1, 0, 2, 0},
      {"on a key, back to the start", 6, 0, 2, 0},
      {"between keys, let go elsewhere", 1, 12, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ImGuiScope fresh;  // no press of an earlier case counts toward a double-click
    ApplyTheme(kThemeDark);
    app = test::FilmApp();
    app->editor.changed = &app->requests.document.unsavedChanges;
    CameraKeyList& keys = app->editor.document.CutAt(0)->cameraKeys;
    keys.clear();
    SetCameraKey(keys, {0, 0, 0, 320, 180, kEaseLinear, 1.0f});
    SetCameraKey(keys, {6, 100, 50, 160.4f, 90.3f, kEaseLinear, 1.0f});
    const CameraKeyList began = keys;
    app->editor.playhead = c.playhead;
    CardDriver d{*app, [](AppState& a) {
                   DrawCameraCard(a);
                   ServeCameraCard(a);
                 }};
    d.Step(0, 0);
    d.Step(0, 0);
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect("camera.w", a, b));
    const float x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
    const float startW = app->requests.camera.cameraRect.width;
    d.Step(x, y);
    d.Step(x, y, 0, true);
    d.Step(x + 12, y);
    d.Step(x + 12, y);
    EXPECT_TRUE(app->requests.camera.cameraEditing);  // the drag is live: the camera has moved
    EXPECT_NE(app->requests.camera.cameraRect.width, startW);
    d.Step(x + c.end, y);
    d.Step(x + c.end, y);
    d.Step(x + c.end, y, 0, false);
    d.Step(x + c.end, y);
    EXPECT_FALSE(app->requests.camera.cameraEditing);
    EXPECT_EQ(app->editor.history.Count(), c.steps);
    EXPECT_EQ(keys.size(), c.keysAfter);
    if (c.steps == 0 && keys.size() == began.size()) {
      for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].frame, began[i].frame);
        EXPECT_EQ(keys[i].w, began[i].w);
        EXPECT_EQ(keys[i].h, began[i].h);
        EXPECT_EQ(keys[i].x, began[i].x);
        EXPECT_EQ(keys[i].y, began[i].y);
      }
      EXPECT_EQ(app->requests.document.unsavedChanges, 0);
    }
  }
}

// Each camera field follows the pointer from where it was pressed, every pixel counted: short
// moves before the drag threshold are not lost, so a drag that ends where it began (however it
// wandered) leaves the camera exactly as it was and pushes no "Camera Key"; one that ends 3 px
// on has moved the field by 3.
TEST_F(CardsTest, CameraFieldsFollowThePointerFromThePress) {
  struct Path {
    const char* name;
    std::vector<float> moves;  // the pointer's places, from the press, the last one where it lets go
    float moved;               // how far the field ends from where it began
  };
  const Path paths[] = {
      {"+1, +3, back", {1, 3, 0}, 0},     {"+2, +4, back", {2, 4, 0}, 0},   {"-1, -3, back", {-1, -3, 0}, 0},
      {"+1, +2, +1, back", {1, 2, 1, 0}, 0}, {"+3, back", {3, 0}, 0},        {"+40, back", {40, 0}, 0},
      {"+1, +3", {1, 3}, 3},              {"-2, -5", {-2, -5}, -5},
  };
  struct FieldOf {
    const char* rect;
    float FloatRect::*value;
  };
  const FieldOf fields[] = {{"camera.x", &FloatRect::x},
                            {"camera.y", &FloatRect::y},
                            {"camera.w", &FloatRect::width},
                            {"camera.h", &FloatRect::height}};
  for (const FieldOf& field : fields) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(field.rect) + ": " + path.name);
      test::ImGuiScope fresh;  // no press of an earlier case counts toward a double-click
      ApplyTheme(kThemeDark);
      app = test::FilmApp();
      app->editor.changed = &app->requests.document.unsavedChanges;
      CameraKeyList& keys = app->editor.document.CutAt(0)->cameraKeys;
      keys.clear();
      SetCameraKey(keys, {0, 192, 108, 1536, 864, kEaseLinear, 1.0f});
      const CameraKeyList began = keys;
      CardDriver d{*app, [](AppState& a) {
                     DrawCameraCard(a);
                     ServeCameraCard(a);
                   }};
      d.Step(0, 0);
      d.Step(0, 0);
      const FloatRect start = app->requests.camera.cameraRect;
      ASSERT_EQ(start.width, 1536.0f);
      UiPoint a, b;
      ASSERT_TRUE(LookUpUiRect(field.rect, a, b));
      const float x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
      d.Step(x, y);
      d.Step(x, y, 0, true);
      for (float to : path.moves) d.Step(x + to, y);
      d.Step(x + path.moves.back(), y, 0, false);
      d.Step(x + path.moves.back(), y);
      EXPECT_FALSE(app->requests.camera.cameraEditing);
      const FloatRect& now = app->requests.camera.cameraRect;
      EXPECT_EQ(now.*field.value, start.*field.value + path.moved);
      if (path.moved == 0) {
        EXPECT_EQ(now.x, start.x);
        EXPECT_EQ(now.y, start.y);
        EXPECT_EQ(now.width, start.width);
        EXPECT_EQ(now.height, start.height);
        EXPECT_EQ(app->editor.history.Count(), 0);
        ASSERT_EQ(keys.size(), began.size());
        EXPECT_EQ(keys[0].x, began[0].x);
        EXPECT_EQ(keys[0].y, began[0].y);
        EXPECT_EQ(keys[0].w, began[0].w);
        EXPECT_EQ(keys[0].h, began[0].h);
        EXPECT_EQ(app->requests.document.unsavedChanges, 0);
      } else {
        ASSERT_EQ(app->editor.history.Count(), 1);
        EXPECT_STREQ(app->editor.history.UndoLabel(), "Camera Key");
      }
    }
  }
}

TEST_F(CardsTest, BrushSliderTakesATypedValue) {
  CardDriver d{*app, DrawBrushCard};
  d.Step(0, 0);
  // Tool marks (8..35), a 2 px gap, Size at y 47, Hardness at y 71, tracks right of the labels.
  d.Click(180, 78);
  d.Click(180, 78);
  d.Step(180, 78);
  d.Type("250");
  d.Key(ImGuiKey_Enter);
  EXPECT_FLOAT_EQ(app->pen.hardness, 1.0f);
  // A press on the Size track jumps the radius to the mouse: the track's middle is about 50 px.
  const float left = 8 + LabeledSliderColumn(), middle = left + (292 - left) / 2;
  d.Step(middle, 54);
  d.Step(middle, 54, 0, true);
  d.Step(middle, 54, 0, false);
  EXPECT_NEAR(app->pen.radius, 50.25f, 0.5f);
}

}  // namespace
}  // namespace velmo
