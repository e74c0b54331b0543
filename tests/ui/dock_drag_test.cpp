// Dock cards dragged by their headers in a private interface context: a card steps past its
// neighbour's middle, crosses into the other column before the card under the pointer, shows its
// title at the pointer between the columns, and dock.ini is written when the button goes up. The
// dock body scrolls under the program's own scrollbar. The order edits behind it are tabled.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/dock.h"
#include "ui/dock_drag.h"
#include "ui/dock_settings.h"
#include "ui/theme.h"

namespace velmo {
namespace {

using Order = std::array<std::int32_t, kDockCardCount>;

TEST(DockDragLogic, StepsAndDropsFollowTheMiddlesOfTheCards) {
  const std::vector<CardSpan> spans{{0, 0, 100}, {1, 110, 150}, {3, 160, 260}};
  struct Case {
    std::int32_t card;
    float y;
    std::int32_t step;
  };
  for (const Case c : {Case{0, 120, 0}, Case{0, 131, 1}, Case{1, 49, -1}, Case{1, 51, 0}, Case{1, 211, 1},
                       Case{3, 129, -1}, Case{3, 400, 0}, Case{5, 0, 0}})
    EXPECT_EQ(DockDragStep(spans, c.card, c.y), c.step) << "card " << c.card << " at y " << c.y;
  EXPECT_EQ(DockDropBefore(spans, 49), 0);
  EXPECT_EQ(DockDropBefore(spans, 51), 1);
  EXPECT_EQ(DockDropBefore(spans, 300), -1);
}

TEST(DockDragLogic, OrderEditsSkipCardsOfTheOtherSideAndHiddenOnes) {
  DockSettings dock;  // 0-4 left, 5-6 right
  dock.shown[kCardPalette] = false;
  EXPECT_TRUE(StepCardInOrder(dock, kCardColor, 1));  // past the hidden palette, to values
  EXPECT_EQ(dock.order, (Order{2, 1, 0, 3, 4, 5, 6}));
  EXPECT_FALSE(StepCardInOrder(dock, kCardBrush, 1));  // the scenes card is on the other side
  EXPECT_FALSE(StepCardInOrder(dock, kCardScenes, -1));
  MoveCardToSide(dock, kCardTools, kSideRight, kCardCamera);
  EXPECT_EQ(dock.order, (Order{2, 1, 0, 4, 5, 3, 6}));
  EXPECT_EQ(dock.side[kCardTools], kSideRight);
  MoveCardToSide(dock, kCardCamera, kSideLeft, -1);
  EXPECT_EQ(dock.order, (Order{2, 1, 0, 4, 5, 3, 6}));
  EXPECT_EQ(dock.side[kCardCamera], kSideLeft);
}

struct DockDragTest : ::testing::Test {
  test::ImGuiScope scope;
  test::Scratch scratch;
  std::unique_ptr<AppState> app = test::FilmApp();
  void SetUp() override {
    ApplyTheme(kThemeDark);
    SetDockIniPathForTest(scratch.File("dock.ini"));
    Dock() = DockSettings{};
    Dock().folded.fill(true);  // header-only cards: their places do not hang on the bodies
    DockDragState() = DockDrag{};
  }
  void TearDown() override {
    Dock() = DockSettings{};
    DockDragState() = DockDrag{};
    SetDockIniPathForTest("");
  }
  void Step(float x, float y, int button = -1, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(x, y);
    if (button >= 0) io.AddMouseButtonEvent(button, down);
    test::Frame([&] {
      DrawDockColumn(*app, 0, 20, 280, 560, kSideLeft);
      DrawDockColumn(*app, 520, 20, 280, 560, kSideRight);
    });
  }
  // The card's frame as drawn in the last frame.
  ImRect CardRect(std::int32_t card) {
    char name[16];
    std::snprintf(name, sizeof name, "/##card%d", int(card));
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (w->Active && std::string(w->Name).find(name) != std::string::npos) return w->Rect();
    ADD_FAILURE() << "card " << card << " was not drawn";
    return ImRect();
  }
  // Presses the card's header and pulls it 20 px down, out of the header: the drag begins.
  void Grab(std::int32_t card) {
    const ImRect r = CardRect(card);
    const float x = r.Min.x + 60, y = r.Min.y + 16;
    Step(x, y);
    Step(x, y, 0, true);
    Step(x, y + 20);
    Step(x, y + 20);
    ASSERT_EQ(DockDragState().card, card);
  }
  std::string DockIni() {
    std::ifstream in(scratch.File("dock.ini"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(DockDragTest, CardStepsPastItsNeighbourAndTheOrderIsWrittenOnRelease) {
  for (int i = 0; i < 3; ++i) Step(400, 300);  // the cards fit their contents over the first frames
  Grab(kCardColor);
  EXPECT_FALSE(std::ifstream(scratch.File("dock.ini")).good()) << "written before the drag ended";
  const ImRect palette = CardRect(kCardPalette);
  Step(60, palette.GetCenter().y + 4);
  Step(60, palette.GetCenter().y + 4);
  EXPECT_EQ(Dock().order, (Order{1, 0, 2, 3, 4, 5, 6}));
  Step(60, palette.GetCenter().y + 4, 0, false);
  Step(60, palette.GetCenter().y + 4);
  EXPECT_EQ(DockDragState().card, -1);
  EXPECT_NE(DockIni().find("order=palette,color,values,tools,brush,scenes,camera\nfolded=1,1,1,1,1,1,1\n"),
            std::string::npos)
      << DockIni();
}

TEST_F(DockDragTest, CardCrossesToTheOtherColumnWithItsTitleAtThePointer) {
  for (int i = 0; i < 3; ++i) Step(400, 300);  // the cards fit their contents over the first frames
  Grab(kCardValues);
  Step(400, 300);  // between the columns
  EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0) << "no drag label between the columns";
  const ImRect scenes = CardRect(kCardScenes);
  Step(600, scenes.Min.y + 3);
  Step(600, scenes.Min.y + 3);
  EXPECT_EQ(Dock().side[kCardValues], kSideRight);
  EXPECT_EQ(Dock().order, (Order{0, 1, 3, 4, 2, 5, 6}));
  Step(600, scenes.Min.y + 3, 0, false);
  Step(600, scenes.Min.y + 3);
  EXPECT_EQ(DockDragState().card, -1);
  EXPECT_TRUE(Dock().folded[kCardValues]) << "the release that ends a drag is no fold click";
  EXPECT_NE(DockIni().find("side=L,L,L,L,R,R,R\n"), std::string::npos) << DockIni();
}

TEST_F(DockDragTest, DockBodyScrollsUnderTheProgramsOwnScrollbar) {
  Dock().folded.fill(false);
  for (int i = 0; i < 3; ++i) Step(100, 300);
  ImGuiWindow* body = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && w->ParentWindow != nullptr && std::string(w->ParentWindow->Name) == "##dockL") body = w;
  ASSERT_NE(body, nullptr);
  ASSERT_GT(body->ScrollMax.y, 0.0f) << "the left column's cards fit without scrolling";
  const float top = CardRect(kCardColor).Min.y;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (w->Active && std::string(w->Name).rfind("##dockL/", 0) == 0) {
      EXPECT_FALSE(w->ScrollbarY) << w->Name << " shows the library's own scrollbar";
    }
  }
  ImGui::GetIO().AddMouseWheelEvent(0.0f, -1.0f);
  Step(100, 300);
  Step(100, 300);
  EXPECT_LT(CardRect(kCardColor).Min.y, top) << "the wheel did not scroll the dock";
}

}  // namespace
}  // namespace velmo
