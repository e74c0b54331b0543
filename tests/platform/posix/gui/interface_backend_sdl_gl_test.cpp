#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>

#include "platform/gui/interface_damage.h"
#include "platform/interface_backend.h"
#include "tests/platform/posix/gui/gui_session.h"
#include "tests/platform/posix/gui/window_pixels.h"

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

// A frame drawn in its damaged parts alone leaves the very pixels of the same frame drawn whole:
// nothing outside the parts is touched (a translucent panel blended twice would darken), nothing
// inside is missed, at every scale (this runs again at 1.5).
TEST_F(InterfaceTest, APartialFrameLeavesTheSamePixelsAsAWholeOne) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  ASSERT_TRUE(renderer->KeepsFrames());
  renderer->SetScale(window->DpiScale());
  ASSERT_EQ(InitInterfaceBackends(*window, *renderer), kOk);
  Image canvas;
  ASSERT_EQ(canvas.Resize(300, 200), kOk);
  for (std::int32_t y = 0; y < 200; ++y)
    for (std::int32_t x = 0; x < 300; ++x) canvas.SetPixel(x, y, PackRgba(std::uint8_t(x), std::uint8_t(y), 90, 255));
  CanvasView view;
  view.panX = -40.0f;
  view.panY = -30.0f;
  const auto frame = [&](float at) {
    InterfaceBackendsNewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(420, 40));
    ImGui::SetNextWindowSize(ImVec2(200, 120));
    ImGui::Begin("Panel");
    ImGui::Text("frame %d", int(at));
    ImGui::End();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRectFilled(ImVec2(60, 60), ImVec2(400, 160), IM_COL32(255, 255, 255, 96));
    for (float x = 50.0f + at; x < 380.0f; x += 10.0f) dl->AddLine(ImVec2(x, 100), ImVec2(x + 5.0f, 100), IM_COL32(0, 0, 0, 200), 2.0f);
    dl->AddText(ImVec2(80.0f + at * 3.0f, 130), IM_COL32(255, 255, 0, 255), "crawling");
    ImGui::Render();
  };
  const auto draw = [&](const FrameDamage& damage, Image& shot) {
    if (damage.whole) renderer->BeginFrame(0.1f, 0.1f, 0.12f, 1.0f);
    else renderer->BeginPartialFrame(0.1f, 0.1f, 0.12f, 1.0f, damage.rects);
    ASSERT_EQ(renderer->DrawCanvas(canvas, view, nullptr), kOk);
    renderer->DrawInterface();
    ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
    renderer->Present(false);
  };
  InterfaceDamage damage;
  Image first, partial, whole;
  frame(3.0f);  // every glyph baked before: a font texture update makes a frame whole
  draw(damage.Next(*ImGui::GetDrawData(), false), first);
  frame(0.0f);
  draw(damage.Next(*ImGui::GetDrawData(), false), first);
  frame(3.0f);
  const FrameDamage part = damage.Next(*ImGui::GetDrawData(), false);
  ASSERT_FALSE(part.whole);
  ASSERT_FALSE(part.Nothing());
  draw(part, partial);
  draw(FrameDamage{}, whole);
  ASSERT_EQ(partial.width, whole.width);
  std::int64_t differing = 0, firstX = -1, firstY = -1;
  for (std::int32_t y = 0; y < whole.height; ++y)
    for (std::int32_t x = 0; x < whole.width; ++x)
      if (partial.GetPixel(x, y) != whole.GetPixel(x, y) && differing++ == 0) firstX = x, firstY = y;
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
  EXPECT_NE(first.pixels, whole.pixels) << "the two frames differ, or this shows nothing";
}

// A partial frame reaches the window in its parts, where they are (a part near the top must not
// land near the bottom), and the rest of the window keeps the frame before.
TEST_F(InterfaceTest, APartialFrameShowsItsPartsOnTheWindow) {
  VELMO_OPEN_OR_SKIP(OpenRenderer(640, 400));
  window->Show(true);
  for (int i = 0; i < 20; ++i) static_cast<void>(window->PumpEvents());
  auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
  renderer->BeginFrame(0.0f, 0.0f, 1.0f, 1.0f);
  renderer->Present(false);
  const std::vector<PixelRect> parts = {{10, 20, 209, 59}, {600, 0, 639, 3}};
  renderer->BeginPartialFrame(1.0f, 0.0f, 0.0f, 1.0f, parts);
  renderer->Present(false);
  Image drawn, shown;
  ASSERT_EQ(renderer->ReadBackbuffer(drawn), kOk);
  if (!ReadWindowFromServer(sdl, shown)) GTEST_SKIP() << "the window cannot be read back from the X server";
  ASSERT_EQ(shown.width, drawn.width);
  ASSERT_EQ(shown.height, drawn.height);
  EXPECT_EQ(drawn.GetPixel(10, 20), PackRgba(255, 0, 0, 255));
  EXPECT_EQ(drawn.GetPixel(639, 3), PackRgba(255, 0, 0, 255));
  EXPECT_EQ(drawn.GetPixel(10, 60), PackRgba(0, 0, 255, 255));
  std::int64_t differing = 0, firstX = -1, firstY = -1;
  for (std::int32_t y = 0; y < drawn.height; ++y)
    for (std::int32_t x = 0; x < drawn.width; ++x)
      if (shown.GetPixel(x, y) != drawn.GetPixel(x, y) && differing++ == 0) firstX = x, firstY = y;
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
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

// With the window focused, the SDL back end's new frame also puts in the system's global pointer,
// which SDL on X11 updates from XInput2's raw motion alone: a pointer moved by XTest or a warp
// (xdotool, a remote desktop) left it stale, and the interface's pointer went back there every
// frame while the window reported it elsewhere. The window's report is where the pointer is.
TEST_F(InterfaceTest, AFocusedWindowsPointerIsWhereTheWindowReportsIt) {
  VELMO_OPEN_OR_SKIP(OpenRenderer(640, 400));
  auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
  window->Show(true);
  SDL_SetWindowInputFocus(sdl);
  // Waits on the focus event itself (bounded), so a loaded machine runs the test instead of skipping it.
  for (int i = 0; i < 200 && SDL_GetKeyboardFocus() != sdl; ++i) {
    window->WaitEvents(0.05);
    static_cast<void>(window->PumpEvents());  // the test's own window: it is not asked to close
  }
  if (SDL_GetKeyboardFocus() != sdl) GTEST_SKIP() << "the window never got the focus";
  ASSERT_EQ(InitInterfaceBackends(*window, *renderer), kOk);
  int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(sdl, &windowX, &windowY);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(sdl);
  // Anywhere the system's global pointer is not.
  motion.motion.x = globalX - windowX == 42 ? 43 : 42;
  motion.motion.y = 24;
  EXPECT_FALSE(ForwardToInterface(RawMessage{&motion}));
  for (int frame = 0; frame < 2; ++frame) {  // the next frame too, with no new report
    InterfaceBackendsNewFrame();
    ImGui::NewFrame();
    EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.x, float(motion.motion.x) / window->DpiScale()) << "frame " << frame;
    EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.y, 24.0f / window->DpiScale()) << "frame " << frame;
    ImGui::EndFrame();
  }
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
