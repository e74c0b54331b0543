#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/interface_backend.h"
#include "tests/platform/posix/gui/gui_session.h"

namespace velmo {
namespace {

class InterfaceTest : public WindowTest {
 protected:
  void SetUp() override { ImGui::CreateContext(); }
  void TearDown() override {
    ShutdownInterfaceBackends();
    ImGui::DestroyContext();
    WindowTest::TearDown();
  }
};

TEST_F(InterfaceTest, DrawDataLandsInTheBackBuffer) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  ASSERT_EQ(InitInterfaceBackends(*window, *renderer), kOk);
  InterfaceBackendsNewFrame();
  ImGui::NewFrame();
  ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(10, 10), ImVec2(30, 20),
                                                IM_COL32(255, 0, 0, 255));
  ImGui::Render();
  renderer->BeginFrame(0.0f, 0.0f, 1.0f, 1.0f);
  renderer->DrawInterface();
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  // The interface draws in logical pixels; the back buffer holds physical ones.
  const float scale = window->DpiScale();
  const auto at = [&](float x, float y) { return shot.GetPixel(std::int32_t(x * scale), std::int32_t(y * scale)); };
  EXPECT_EQ(at(20, 15), PackRgba(255, 0, 0, 255));
  EXPECT_EQ(at(35, 15), PackRgba(0, 0, 255, 255));
}

TEST_F(InterfaceTest, ForwardedEventsReachTheInterfaceAndTheWindowAlike) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  ASSERT_EQ(InitInterfaceBackends(*window, *renderer), kOk);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
  motion.motion.x = 42;
  motion.motion.y = 24;
  // Nothing is used up, so the window still turns the event into pointer input.
  EXPECT_FALSE(ForwardToInterface(RawMessage{&motion}));
  InterfaceBackendsNewFrame();
  ImGui::NewFrame();
  // Window pixels become the interface's logical pixels, as pointer input does.
  EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.x, 42.0f / window->DpiScale());
  EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.y, 24.0f / window->DpiScale());
  EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, float(window->Width()) / window->DpiScale());
  ImGui::EndFrame();
}

TEST_F(InterfaceTest, DrawInterfaceWithoutBackEndsDrawsNothing) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  renderer->BeginFrame(0.0f, 0.0f, 1.0f, 1.0f);
  renderer->DrawInterface();  // no back end attached: must not touch the lists
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  EXPECT_EQ(shot.GetPixel(0, 0), PackRgba(0, 0, 255, 255));
  EXPECT_FALSE(ForwardToInterface(RawMessage{nullptr}));
}

}  // namespace
}  // namespace velmo
