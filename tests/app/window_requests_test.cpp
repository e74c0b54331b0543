// F11 and View > Fullscreen reach the window: the request toggles it once and is cleared, and
// the menu's tick follows what the window answers, also when it refuses the switch.
#include "app/window_requests.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

class StubWindow : public Window {
 public:
  bool refuses = false;
  bool fullscreen = false;
  std::vector<bool> calls;
  bool PumpEvents() override { return true; }
  void* NativeHandle() const override { return nullptr; }
  std::int32_t Width() const override { return 800; }
  std::int32_t Height() const override { return 600; }
  float DpiScale() const override { return 1.0f; }
  void SetTitle(const std::string&) override {}
  void SetEventHandler(std::function<void()>) override {}
  void Show(bool) override {}
  void SetFullscreen(bool on) override {
    calls.push_back(on);
    if (!refuses) fullscreen = on;
  }
  bool IsFullscreen() const override { return fullscreen; }
};

TEST(WindowRequests, FullscreenRequestTogglesOnceAndTheTickFollowsTheWindow) {
  struct Case {
    const char* what;
    bool requested, fullscreenBefore, refuses;
    std::vector<bool> calls;
    bool shown;
  };
  const Case cases[] = {
      {"no request", false, false, false, {}, false},
      {"no request, already fullscreen", false, true, false, {}, true},
      {"windowed goes fullscreen", true, false, false, {true}, true},
      {"fullscreen goes back", true, true, false, {false}, false},
      {"the system refuses", true, false, true, {true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState app;
    StubWindow window;
    window.fullscreen = c.fullscreenBefore;
    window.refuses = c.refuses;
    app.requests.view.fullscreenRequested = c.requested;
    ServeWindowRequests(app, window);
    EXPECT_EQ(window.calls, c.calls);
    EXPECT_EQ(app.requests.view.fullscreenShown, c.shown);
    EXPECT_FALSE(app.requests.view.fullscreenRequested);
    ServeWindowRequests(app, window);  // the next frame does nothing more
    EXPECT_EQ(window.calls.size(), c.calls.size());
  }
}

}  // namespace
}  // namespace velmo
