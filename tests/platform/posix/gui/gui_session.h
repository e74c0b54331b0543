#pragma once
// A hidden window and, when asked, an OpenGL renderer on it, for tests that need a display.
// Without one (no X server, no xvfb-run) the test is skipped with the reason.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/renderer.h"
#include "platform/window.h"

namespace velmo {

// Everything the window reported through its callbacks.
struct CallbackLog {
  std::vector<PointerEvent> pointers;
  std::vector<KeyEvent> keys;
  std::vector<std::pair<std::int32_t, std::int32_t>> resizes;
  int closes = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  // Makes the window; on failure the caller skips (see the macro below).
  bool OpenWindow(std::int32_t width = 1024, std::int32_t height = 640) {
    WindowCallbacks callbacks;
    callbacks.pointer = [this](const PointerEvent& e) { log.pointers.push_back(e); };
    callbacks.key = [this](const KeyEvent& e) { log.keys.push_back(e); };
    callbacks.resize = [this](std::int32_t w, std::int32_t h) { log.resizes.push_back({w, h}); };
    callbacks.close = [this] {
      ++log.closes;
      return closeAnswer;
    };
    callbacks.raw = [this](const RawMessage& m) {
      ++rawSeen;
      return rawAnswer;
    };
    if (CreatePlatformWindow("velmo test", width, height, callbacks, window) != kOk) return false;
    (void)window->PumpEvents();  // whatever the system queued while making the window
    log = {};
    rawSeen = 0;
    return true;
  }

  // Window plus renderer with a back buffer of the window's size, scale 1.
  bool OpenRenderer(std::int32_t width = 1024, std::int32_t height = 640) {
    if (!OpenWindow(width, height)) return false;
    renderer = CreatePlatformRenderer();
    if (renderer->Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) {
      ADD_FAILURE() << "renderer: " << renderer->LastError();
      return false;
    }
    renderer->SetScale(1.0f);
    return true;
  }

  void TearDown() override {
    renderer.reset();  // the context belongs to the window: renderer first
    window.reset();
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  CallbackLog log;
  bool closeAnswer = false;
  bool rawAnswer = false;
  int rawSeen = 0;
};

#define VELMO_OPEN_OR_SKIP(call) \
  if (!(call)) GTEST_SKIP() << "no display could be opened (run under xvfb-run)"

}  // namespace velmo
