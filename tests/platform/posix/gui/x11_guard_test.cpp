// The window and the renderer where the X server and SDL disagree about the window's size, and
// the X error handler that keeps a refused request from ending the program. The virtual display
// the tests run on has no window manager, so nobody but the program itself honours a fullscreen
// request there.
#include "platform/posix/gui/x11_guard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/posix/gui/gui_session.h"
#include "tests/platform/posix/gui/window_pixels.h"
// Last: Xlib's macros (Status among them) would rename our declarations.
#include <SDL_syswm.h>
#include <X11/Xproto.h>

namespace velmo {
namespace {

SDL_Window* Native(velmo::Window& window) { return static_cast<SDL_Window*>(window.NativeHandle()); }

// The window's X display and id; null when it is not an X11 window.
Display* X11Of(SDL_Window* window, ::Window& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  id = info.info.x11.window;
  return info.info.x11.display;
}

bool ServerSize(SDL_Window* window, int& width, int& height) {
  ::Window id = 0;
  Display* display = X11Of(window, id);
  if (display == nullptr) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, id, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void Pump(velmo::Window& window) {
  for (int i = 0; i < 20; ++i) static_cast<void>(window.PumpEvents());
}

// A window id no client made: every request on it is refused with BadWindow.
constexpr ::Window kNoSuchWindow = 0x1fffff;

TEST_F(WindowTest, TheSizeReportedIsTheOneTheServerGaveTheWindow) {
  VELMO_OPEN_OR_SKIP(OpenWindow(800, 600));
  int serverWidth = 0, serverHeight = 0;
  if (!ServerSize(Native(*window), serverWidth, serverHeight)) GTEST_SKIP() << "not an X11 window";
  window->Show(true);
  Pump(*window);
  // On a server without a window manager nobody grants the request: SDL reports the screen's
  // size all the same. Under a window manager that grants it, the server's size is the screen's.
  window->SetFullscreen(true);
  Pump(*window);
  ASSERT_TRUE(ServerSize(Native(*window), serverWidth, serverHeight));
  EXPECT_EQ(window->Width(), serverWidth);
  EXPECT_EQ(window->Height(), serverHeight);
  ASSERT_FALSE(log.resizes.empty());
  EXPECT_EQ(log.resizes.back(), std::make_pair(serverWidth, serverHeight));
  window->SetFullscreen(false);
  Pump(*window);
  ASSERT_TRUE(ServerSize(Native(*window), serverWidth, serverHeight));
  EXPECT_EQ(window->Width(), serverWidth);
  EXPECT_EQ(window->Height(), serverHeight);
}

// Where the server has the window: its corner on the screen and its size.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}
bool ServerPlacement(SDL_Window* window, Placement& out) {
  ::Window id = 0, child = 0;
  Display* display = X11Of(window, id);
  XWindowAttributes attributes{};
  if (display == nullptr || XGetWindowAttributes(display, id, &attributes) == 0) return false;
  out.width = attributes.width;
  out.height = attributes.height;
  return XTranslateCoordinates(display, id, attributes.root, 0, 0, &out.x, &out.y, &child) != 0;
}

// Nobody redirects what the root's children ask for: no window manager runs.
bool NoWindowManager(SDL_Window* window) {
  ::Window id = 0;
  Display* display = X11Of(window, id);
  XWindowAttributes root{};
  return display != nullptr && XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
         (root.all_event_masks & SubstructureRedirectMask) == 0;
}

// Without a window manager the program lays the window over the display itself, so fullscreen
// is what the window really is, and leaving it puts the window back where it stood.
TEST_F(WindowTest, FullscreenWithoutAWindowManagerCoversTheDisplayAndComesBack) {
  VELMO_OPEN_OR_SKIP(OpenWindow(800, 600));
  Placement before;
  if (!ServerPlacement(Native(*window), before)) GTEST_SKIP() << "not an X11 window";
  if (!NoWindowManager(Native(*window))) GTEST_SKIP() << "a window manager runs: it decides";
  window->Show(true);
  Pump(*window);
  ASSERT_TRUE(ServerPlacement(Native(*window), before));
  SDL_Rect bounds{};
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Native(*window)), &bounds), 0);
  ASSERT_NE(before, (Placement{bounds.x, bounds.y, bounds.w, bounds.h}))
      << "the test needs a window smaller than the screen";

  window->SetFullscreen(true);
  Pump(*window);
  Placement full;
  ASSERT_TRUE(ServerPlacement(Native(*window), full));
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_EQ(full, (Placement{bounds.x, bounds.y, bounds.w, bounds.h}));
  EXPECT_EQ(window->Width(), full.width);
  EXPECT_EQ(window->Height(), full.height);
  ASSERT_FALSE(log.resizes.empty());
  EXPECT_EQ(log.resizes.back(), std::make_pair(full.width, full.height));

  window->SetFullscreen(false);
  Pump(*window);
  Placement back;
  ASSERT_TRUE(ServerPlacement(Native(*window), back));
  EXPECT_FALSE(window->IsFullscreen());
  EXPECT_EQ(back, before);
  EXPECT_EQ(window->Width(), before.width);
  EXPECT_EQ(window->Height(), before.height);
}

// A frame drawn larger than the window (the size a toolkit reported before the server said
// otherwise) is shown whole, never copied in parts from outside the window.
TEST_F(WindowTest, APartialFrameLargerThanTheWindowIsShownWhole) {
  VELMO_OPEN_OR_SKIP(OpenRenderer(800, 600));
  ::Window id = 0;
  if (X11Of(Native(*window), id) == nullptr) GTEST_SKIP() << "not an X11 window";
  window->Show(true);
  Pump(*window);
  renderer->Resize(window->Width() + 300, window->Height() + 200);
  renderer->BeginFrame(0.0f, 0.0f, 1.0f, 1.0f);
  renderer->Present(false);
  const std::vector<PixelRect> parts = {{window->Width() + 100, 10, window->Width() + 299, 59}, {10, 20, 209, 59}};
  renderer->BeginPartialFrame(1.0f, 0.0f, 0.0f, 1.0f, parts);
  X11ErrorWatch watch;
  watch.Begin(Native(*window));
  testing::internal::CaptureStderr();
  renderer->Present(false);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(watch.End(), 0u) << "X error " << watch.LastCode() << " for request " << watch.LastRequest();
  // Nothing was refused, so partial presents stay on.
  EXPECT_EQ(said.find("refused"), std::string::npos) << said;
  // The window shows the frame's lower left: OpenGL's origin is at the bottom.
  Image shown;
  if (!ReadWindowFromServer(Native(*window), shown)) return;
  ASSERT_EQ(shown.width, window->Width());
  ASSERT_EQ(shown.height, window->Height());
  EXPECT_EQ(shown.GetPixel(10, 0), PackRgba(0, 0, 255, 255));
  EXPECT_EQ(shown.GetPixel(10, shown.height - 1), PackRgba(0, 0, 255, 255));
}

TEST_F(WindowTest, ARefusedRequestIsCountedAndTheProgramGoesOn) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  ::Window id = 0;
  Display* display = X11Of(Native(*window), id);
  if (display == nullptr) GTEST_SKIP() << "not an X11 window";
  // Outside a watch the error is printed and nothing else happens (Xlib's own handler exits).
  XMapWindow(display, kNoSuchWindow);
  XSync(display, False);
  X11ErrorWatch watch;
  watch.Begin(Native(*window));
  XMapWindow(display, kNoSuchWindow);
  XUnmapWindow(display, kNoSuchWindow);
  EXPECT_EQ(watch.End(), 2u);
  EXPECT_EQ(watch.LastCode(), BadWindow);
  EXPECT_EQ(watch.LastRequest(), X_UnmapWindow);
  // Requests the server takes count nothing, and the window still answers.
  watch.Begin(Native(*window));
  XMapWindow(display, id);
  EXPECT_EQ(watch.End(), 0u);
  EXPECT_TRUE(window->PumpEvents());
}

}  // namespace
}  // namespace velmo
