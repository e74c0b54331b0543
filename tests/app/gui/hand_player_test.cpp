// Hand steps are played as the input a person's keyboard and mouse would make: a private
// interface context with no window sees each step in the frame after it is played.
#include "app/gui/hand_player.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "tests/ui/ui_test_support.h"

namespace velmo {
namespace {

struct HandRig {
  test::ImGuiScope scope;
  std::unique_ptr<AppState> app = test::FilmApp();
  FrameContext ctx;
  HandQueue hand;
  HandRig() {
    ctx.app = app.get();
    app->requests.view.canvasRect = {100.0f, 100.0f, 400.0f, 300.0f};
  }
  void Queue(const std::string& steps) {
    std::string error;
    ASSERT_TRUE(ParseHandSteps(steps, HandKeyByName, hand.steps, error)) << error;
  }
  // One step played, then the frame that sees it.
  void Step() {
    PlayHandStep(ctx, hand);
    test::Frame();
  }
};

TEST(HandPlayer, AChordHoldsTheLeftHandModifierKeysAndTheirFlags) {
  struct Case {
    const char* chord;
    ImGuiKey key;
    ImGuiKey modifier;
  };
  const Case cases[] = {{"ctrl+z", ImGuiKey_LeftCtrl, ImGuiMod_Ctrl},
                        {"shift+z", ImGuiKey_LeftShift, ImGuiMod_Shift},
                        {"alt+z", ImGuiKey_LeftAlt, ImGuiMod_Alt}};
  for (const Case& c : cases) {
    HandRig rig;
    rig.Queue(std::string("kd ") + c.chord + "; ku " + c.chord);
    rig.Step();
    EXPECT_TRUE(ImGui::IsKeyDown(c.key)) << c.chord;
    EXPECT_TRUE(ImGui::IsKeyDown(c.modifier)) << c.chord;
    EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_Z)) << c.chord;
    rig.Step();
    EXPECT_FALSE(ImGui::IsKeyDown(c.key)) << c.chord;
    EXPECT_FALSE(ImGui::IsKeyDown(c.modifier)) << c.chord;
  }
}

TEST(HandPlayer, ALeftPressOutsideTheCanvasIsALongPressCandidateUntilLetGo) {
  struct Case {
    const char* move;
    bool candidate;
  };
  const Case cases[] = {{"m 50 50", true}, {"m 650 300", true}, {"m 200 200", false}};
  for (const Case& c : cases) {
    HandRig rig;
    rig.app->requests.gesture.longPressPromoted = true;  // left from an earlier press
    rig.Queue(std::string(c.move) + "; d; w 2; u; m 1 1");
    rig.Step();
    rig.Step();
    EXPECT_EQ(rig.app->requests.gesture.penDownOutsideCanvas, c.candidate) << c.move;
    EXPECT_FALSE(rig.app->requests.gesture.longPressPromoted) << c.move;
    for (int frame = 0; frame < 3; ++frame) rig.Step();  // two frames of waiting, then the release
    EXPECT_FALSE(rig.app->requests.gesture.penDownOutsideCanvas) << c.move << ": the release ends it";
  }
  HandRig rig;  // a queue that ends with the button down lets go, and ends the candidate too
  rig.Queue("m 50 50; d");
  rig.Step();
  rig.Step();
  EXPECT_FALSE(rig.app->requests.gesture.penDownOutsideCanvas);
}

}  // namespace
}  // namespace velmo
