/*
 * Checks the SDL window by queuing hand-made SDL events and comparing what comes out of its
 * callbacks and getters. The helpers fill an event with the window's ID, Push queues it, and
 * PumpEvents offers it to the raw callback first and then, unless that keeps it, to the pointer,
 * key, resize or close callback, whose calls the fixture logs. Events carry window pixels or
 * fractions of the window, while pointer reports are in logical pixels, hence the divisions by
 * DpiScale. The last two tests use no fixture and steer SDL through environment variables instead.
 */
#include "platform/posix/gui/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/main_loop_wake.h"
#include "tests/platform/posix/gui/gui_session.h"

namespace velmo {
namespace {

SDL_Window* Native(Window& window) { return static_cast<SDL_Window*>(window.NativeHandle()); }

// Queues an event as if the system had sent it to the window.
void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// Fields left at zero include the new size, so a size event made here tells the window that
// something changed but not to what.
SDL_Event WindowEvent(Window& window, Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(Native(window));
  e.window.event = what;
  return e;
}

// The state is derived from the type, so the two cannot disagree. A `which` of SDL_TOUCH_MOUSEID
// marks the event as one SDL made from a touch.
SDL_Event MouseButton(Window& window, Uint32 type, Uint8 button, int x, int y,
                      Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = SDL_GetWindowID(Native(window));
  e.button.which = which;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// motion.state stays 0, meaning no button held; a test that needs one sets it afterwards.
SDL_Event MouseMotion(Window& window, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(Native(window));
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Unlike the mouse events, x and y are fractions of the window from 0 to 1. One touchId for all
// leaves fingerId to tell fingers apart.
SDL_Event Finger(Window& window, Uint32 type, SDL_FingerID id, float x, float y, float pressure) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = pressure;
  e.tfinger.windowID = SDL_GetWindowID(Native(window));
  return e;
}

TEST_F(WindowTest, SmallerThanTheMinimumIsRaisedToIt) {
  VELMO_OPEN_OR_SKIP(OpenWindow(300, 200));
  const float scale = window->DpiScale();
  // The size is rounded to the nearest pixel, but the minimum given to SDL is rounded down, so it
  // cannot come out above the window's own size. A product of 601.5 gives 602 and 601.
  EXPECT_EQ(window->Width(), int(std::floor(kMinWindowWidth * scale + 0.5f)));
  EXPECT_EQ(window->Height(), int(std::floor(kMinWindowHeight * scale + 0.5f)));
  int minWidth = 0, minHeight = 0;
  SDL_GetWindowMinimumSize(Native(*window), &minWidth, &minHeight);
  EXPECT_EQ(minWidth, int(std::floor(kMinWindowWidth * scale)));
  EXPECT_EQ(minHeight, int(std::floor(kMinWindowHeight * scale)));
  EXPECT_FALSE(window->Minimized());
}

// The loop's rest: a wake from another thread ends the wait, wakes before one pump reach the
// window once, and a message already queued ends it at once and stays for the pump.
TEST_F(WindowTest, TheWaitEndsOnAWakeOrAQueuedMessage) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  (void)window->PumpEvents();
  const int seen = rawSeen;
  std::uint64_t taken = window->EventsTaken();
  std::uint64_t changes = window->WindowChangesTaken();
  std::thread worker([] {
    WakeMainLoop();
    WakeMainLoop();
  });
  window->WaitEvents(30.0);  // bounded: a lost wake fails below instead of hanging
  // Joining before the pump makes sure both wakes have been sent; otherwise the second could
  // arrive after it and be counted apart.
  worker.join();
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(window->EventsTaken(), taken + 1) << "two wakes before a pump are one event";
  EXPECT_EQ(rawSeen, seen) << "a wake is the loop's own: the interface never sees it";
  EXPECT_EQ(window->WindowChangesTaken(), changes) << "a wake changes nothing the window shows";

  taken = window->EventsTaken();
  Push(WindowEvent(*window, SDL_WINDOWEVENT_EXPOSED));
  window->WaitEvents(30.0);
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(window->EventsTaken(), taken + 1) << "the wait left the message for the pump";
  EXPECT_EQ(window->WindowChangesTaken(), changes + 1) << "an uncovered window is drawn whole next";
}

// A mouse move to where the pointer already was, with the same buttons, is a pointer at rest:
// no event for the loop, nothing for the interface, and no end to a wait (each would draw a
// frame). A move, a button, or the pointer leaving and coming back is news again.
TEST_F(WindowTest, APointerRestingWhereItWasIsNoEventAndEndsNoWait) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  (void)window->PumpEvents();
  struct Step {
    const char* what;
    std::vector<SDL_Event> events;
    bool throughTheWait;  // queued before a wait, which keeps what ends it for the pump
    std::uint64_t taken;
  };
  SDL_Event held = MouseMotion(*window, 200, 150);
  held.motion.state = SDL_BUTTON_LMASK;
  // The steps share one window and build on each other, so their order matters: each is judged
  // against where the one before left the pointer. The last repeats the motion before it exactly
  // and still counts 3, for the leave, the enter and the motion, because the pointer was away in
  // between.
  const Step steps[] = {
      {"the pointer arrives", {MouseMotion(*window, 200, 150)}, false, 1},
      {"it rests there", {MouseMotion(*window, 200, 150), MouseMotion(*window, 200, 150)}, false, 0},
      {"a rest ends no wait", {MouseMotion(*window, 200, 150)}, true, 0},
      {"it moves a pixel", {MouseMotion(*window, 201, 150)}, false, 1},
      {"a button held where it rests", {held}, false, 1},
      {"it leaves and comes back to the same place",
       {WindowEvent(*window, SDL_WINDOWEVENT_LEAVE), WindowEvent(*window, SDL_WINDOWEVENT_ENTER), held}, true, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const std::uint64_t taken = window->EventsTaken();
    const int seen = rawSeen;
    for (const SDL_Event& e : s.events) Push(e);
    if (s.throughTheWait) window->WaitEvents(0.05);  // a rest must not end it early, nor leave it to the pump
    ASSERT_TRUE(window->PumpEvents());
    EXPECT_EQ(window->EventsTaken() - taken, s.taken);
    // The raw callback must see as many events as were counted, so a resting move has to be
    // dropped before it gets there.
    EXPECT_EQ(std::uint64_t(rawSeen - seen), s.taken) << "the interface heard of a pointer at rest";
  }
}

TEST_F(WindowTest, StartsHiddenAtTheRequestedLogicalSize) {
  VELMO_OPEN_OR_SKIP(OpenWindow(1000, 700));
  const float scale = window->DpiScale();
  // A forced scale must come through unchanged; at 1.5 the 1000 by 700 window below would be 1500
  // by 1050 pixels.
  if (const char* forced = std::getenv("VELMO_DPI_SCALE")) {
    EXPECT_FLOAT_EQ(scale, std::stof(forced));
  }
  EXPECT_EQ(window->Width(), int(std::floor(1000 * scale + 0.5f)));
  EXPECT_EQ(window->Height(), int(std::floor(700 * scale + 0.5f)));
  EXPECT_NE(SDL_GetWindowFlags(Native(*window)) & SDL_WINDOW_HIDDEN, 0u);
  EXPECT_STREQ(SDL_GetWindowTitle(Native(*window)), "velmo test");
  window->Show(true);
  EXPECT_EQ(SDL_GetWindowFlags(Native(*window)) & SDL_WINDOW_HIDDEN, 0u);
}

TEST_F(WindowTest, LeftMouseButtonBecomesPointerEventsInLogicalPixels) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  const float scale = window->DpiScale();
  Push(MouseButton(*window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 30));
  Push(MouseMotion(*window, 44, 36));
  Push(MouseButton(*window, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 40));
  // Read after the pushes, so an event's own time may lie a little earlier; the check below allows
  // one second for that.
  const double before = NowSeconds();
  ASSERT_TRUE(window->PumpEvents());
  ASSERT_EQ(log.pointers.size(), 3u);
  const PointerKind kinds[] = {PointerKind::kDown, PointerKind::kMove, PointerKind::kUp};
  const float xs[] = {40, 44, 50};
  const float ys[] = {30, 36, 40};
  for (int i = 0; i < 3; ++i) {
    const PointerEvent& e = log.pointers[std::size_t(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.kind, kinds[i]);
    EXPECT_EQ(e.source, PointerSource::kMouse);
    EXPECT_EQ(e.id, 0u);
    EXPECT_FLOAT_EQ(e.x, xs[i] / scale);
    EXPECT_FLOAT_EQ(e.y, ys[i] / scale);
    EXPECT_FLOAT_EQ(e.pressure, 1.0f);
    EXPECT_FLOAT_EQ(e.tiltX, 0.0f);
    EXPECT_FALSE(e.eraser);
    EXPECT_LE(e.time, NowSeconds());
    EXPECT_GT(e.time, before - 1.0);  // back-dated by its queue time only
  }
}

TEST_F(WindowTest, OtherButtonsAndTouchMadeMouseEventsAreNotPointerInput) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  Push(MouseButton(*window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10));
  Push(MouseButton(*window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 10));
  // SDL also makes mouse events from touches; passing these on would report a finger twice, once
  // as touch and once as mouse.
  Push(MouseButton(*window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID));
  Push(MouseMotion(*window, 12, 12, SDL_TOUCH_MOUSEID));
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_TRUE(log.pointers.empty());
  EXPECT_EQ(rawSeen, 4);  // the interface library still sees all of them
}

TEST_F(WindowTest, FingersBecomeTouchEventsWithTheirIds) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  // Fractions are scaled by the logical size: at 1024 logical pixels wide, 0.25 lands at 256 and
  // 1.0 at the full 1024, not pulled back inside.
  const float logicalWidth = float(window->Width()) / window->DpiScale();
  const float logicalHeight = float(window->Height()) / window->DpiScale();
  Push(Finger(*window, SDL_FINGERDOWN, 11, 0.25f, 0.5f, 0.75f));
  Push(Finger(*window, SDL_FINGERMOTION, 12, 0.5f, 0.5f, 0.0f));  // no pressure reported
  Push(Finger(*window, SDL_FINGERUP, 11, 1.0f, 0.0f, 1.0f));
  ASSERT_TRUE(window->PumpEvents());
  ASSERT_EQ(log.pointers.size(), 3u);
  // The zero pressure comes out as 1, and finger 12 may move without a down seen before.
  const struct {
    PointerKind kind;
    std::uint32_t id;
    float x, y, pressure;
  } kExpected[] = {{PointerKind::kDown, 11, 0.25f * logicalWidth, 0.5f * logicalHeight, 0.75f},
                   {PointerKind::kMove, 12, 0.5f * logicalWidth, 0.5f * logicalHeight, 1.0f},
                   {PointerKind::kUp, 11, logicalWidth, 0.0f, 1.0f}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const PointerEvent& e = log.pointers[i];
    EXPECT_EQ(e.kind, kExpected[i].kind);
    EXPECT_EQ(e.source, PointerSource::kTouch);
    EXPECT_EQ(e.id, kExpected[i].id);
    EXPECT_FLOAT_EQ(e.x, kExpected[i].x);
    EXPECT_FLOAT_EQ(e.y, kExpected[i].y);
    EXPECT_FLOAT_EQ(e.pressure, kExpected[i].pressure);
  }
}

// Losing the focus mid-drag sends the release elsewhere: every pointer still held is cancelled
// where it last was, and one already lifted is not.
TEST_F(WindowTest, LosingTheFocusCancelsThePointersStillHeld) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  Push(MouseButton(*window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
  Push(MouseMotion(*window, 30, 20));
  Push(Finger(*window, SDL_FINGERDOWN, 11, 0.5f, 0.5f, 1.0f));
  Push(Finger(*window, SDL_FINGERDOWN, 12, 0.25f, 0.25f, 1.0f));
  Push(Finger(*window, SDL_FINGERUP, 12, 0.25f, 0.25f, 1.0f));
  Push(WindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST));
  ASSERT_TRUE(window->PumpEvents());
  // Five reports for the five pointer events, then two cancels: one for finger 11 and one for the
  // mouse. Finger 12 was lifted and gets none.
  ASSERT_EQ(log.pointers.size(), 7u);
  const PointerEvent& finger = log.pointers[5];
  EXPECT_EQ(finger.kind, PointerKind::kCancel);
  EXPECT_EQ(finger.source, PointerSource::kTouch);
  EXPECT_EQ(finger.id, 11u);
  const PointerEvent& mouse = log.pointers[6];
  EXPECT_EQ(mouse.kind, PointerKind::kCancel);
  EXPECT_EQ(mouse.source, PointerSource::kMouse);
  // The cancel is placed at the last move, (30, 20), not where the button went down.
  EXPECT_FLOAT_EQ(mouse.x, log.pointers[1].x);
  EXPECT_FLOAT_EQ(mouse.y, log.pointers[1].y);

  // Nothing is held any more: a second focus loss cancels nothing.
  Push(WindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST));
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_EQ(log.pointers.size(), 7u);
}

TEST_F(WindowTest, RawHookThatKeepsAnEventStopsEveryCallback) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  // Set after the window is open, so events from making it were handled as usual. From here the
  // raw callback keeps each event, and even a close does not end the pump.
  rawAnswer = true;
  Push(MouseButton(*window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
  Push(WindowEvent(*window, SDL_WINDOWEVENT_CLOSE));
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_EQ(rawSeen, 2);
  EXPECT_TRUE(log.pointers.empty());
  EXPECT_EQ(log.closes, 0);
}

TEST_F(WindowTest, RawMessageCarriesTheSdlEvent) {
  Uint32 type = 0;
  WindowCallbacks callbacks;
  // The callback writes to `type` by reference, so `type` is declared before the window and
  // outlives it. It holds the type of the last event seen, hence the pump before the push.
  callbacks.raw = [&type](const RawMessage& m) {
    type = static_cast<const SDL_Event*>(m.native)->type;
    return false;
  };
  std::unique_ptr<Window> own;
  VELMO_OPEN_OR_SKIP(CreatePlatformWindow("raw", 800, 600, callbacks, own) == kOk);
  (void)own->PumpEvents();
  Push(MouseMotion(*own, 3, 4));
  ASSERT_TRUE(own->PumpEvents());
  EXPECT_EQ(type, Uint32(SDL_MOUSEMOTION));
}

TEST_F(WindowTest, CloseButtonQuitsOnlyWhenTheCloseCallbackAgrees) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  // While the callback answers false the request is dropped: the pump still returns true and a
  // later close asks again.
  closeAnswer = false;
  Push(WindowEvent(*window, SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(log.closes, 1);
  EXPECT_NE(window->NativeHandle(), nullptr);  // never destroyed by a close request
  closeAnswer = true;
  Push(WindowEvent(*window, SDL_WINDOWEVENT_CLOSE));
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_EQ(log.closes, 2);
  EXPECT_FALSE(window->PumpEvents());  // the quit flag stays set
}

TEST_F(WindowTest, CloseWithoutACloseCallbackQuits) {
  std::unique_ptr<Window> own;
  VELMO_OPEN_OR_SKIP(CreatePlatformWindow("no close callback", 800, 600, {}, own) == kOk);
  (void)own->PumpEvents();
  Push(WindowEvent(*own, SDL_WINDOWEVENT_CLOSE));
  EXPECT_FALSE(own->PumpEvents());
}

TEST_F(WindowTest, QuitEventEndsThePump) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // SDL_QUIT ends the loop without asking: the close callback would answer false here, and it is
  // not called.
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_EQ(log.closes, 0);
}

TEST_F(WindowTest, MinimisedWindowHasNoAreaAndTellsNobody) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  const std::int32_t width = window->Width();
  const std::int32_t height = window->Height();
  Push(WindowEvent(*window, SDL_WINDOWEVENT_MINIMIZED));
  Push(WindowEvent(*window, SDL_WINDOWEVENT_SIZE_CHANGED));  // ignored while minimised
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_EQ(window->Width(), 0);
  EXPECT_EQ(window->Height(), 0);
  EXPECT_TRUE(window->Minimized());
  EXPECT_TRUE(log.resizes.empty());
  // Restoring brings the old size back and reports it once, after the size event above was passed
  // over in silence.
  Push(WindowEvent(*window, SDL_WINDOWEVENT_RESTORED));
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_EQ(window->Width(), width);
  EXPECT_EQ(window->Height(), height);
  ASSERT_EQ(log.resizes.size(), 1u);
  EXPECT_EQ(log.resizes[0], std::make_pair(width, height));
}

TEST_F(WindowTest, SizeChangeReportsTheDrawableSize) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  SDL_SetWindowSize(Native(*window), 1100, 800);
  // The pushed event holds no size, so the window has to ask SDL. SDL may queue an event of its
  // own for the resize, which is why the last report is checked and not their number.
  Push(WindowEvent(*window, SDL_WINDOWEVENT_SIZE_CHANGED));
  ASSERT_TRUE(window->PumpEvents());
  ASSERT_FALSE(log.resizes.empty());
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(Native(*window), &drawableWidth, &drawableHeight);
  EXPECT_EQ(log.resizes.back(), std::make_pair(drawableWidth, drawableHeight));
  EXPECT_EQ(window->Width(), drawableWidth);
  EXPECT_EQ(window->Height(), drawableHeight);
}

TEST_F(WindowTest, KeysCarryTheirModifiers) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(Native(*window));
  key.key.state = SDL_PRESSED;
  key.key.keysym.sym = SDLK_z;
  // One key from the left and one from the right: either side must set the flag. No real key is
  // down, so the flags come from the event.
  key.key.keysym.mod = KMOD_LCTRL | KMOD_RSHIFT;
  Push(key);
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  key.key.keysym.mod = KMOD_LALT;
  Push(key);
  ASSERT_TRUE(window->PumpEvents());
  ASSERT_EQ(log.keys.size(), 2u);
  EXPECT_EQ(log.keys[0].key, std::uint32_t(SDLK_z));
  EXPECT_TRUE(log.keys[0].down);
  EXPECT_TRUE(log.keys[0].ctrl);
  EXPECT_TRUE(log.keys[0].shift);
  EXPECT_FALSE(log.keys[0].alt);
  EXPECT_FALSE(log.keys[1].down);
  EXPECT_FALSE(log.keys[1].ctrl);
  EXPECT_TRUE(log.keys[1].alt);
}

TEST_F(WindowTest, TitlesAreUtf8AndABadOneLeavesTheOldTitle) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  const std::string good = "Velmo \xE2\x80\x93 sc\xC3\xA8ne \xF0\x9F\x8E\xAC";
  window->SetTitle(good);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(Native(*window))), good);
  // 0xC3 opens a two-byte sequence that never ends. This title and the 512-byte one below are
  // refused whole, neither cut nor repaired.
  window->SetTitle("broken \xC3");
  EXPECT_EQ(std::string(SDL_GetWindowTitle(Native(*window))), good);
  window->SetTitle(std::string(512, 'a'));
  EXPECT_EQ(std::string(SDL_GetWindowTitle(Native(*window))), good);
}

TEST_F(WindowTest, ReplacesAWindowAlreadyInTheSlot) {
  VELMO_OPEN_OR_SKIP(OpenWindow());
  // An alias of the fixture's own pointer, so TearDown releases the new window. The slot already
  // holds a window, and making another in it must succeed and drop the first.
  std::unique_ptr<Window>& slot = window;
  ASSERT_EQ(CreatePlatformWindow("second", 800, 600, {}, slot), kOk);
  EXPECT_STREQ(SDL_GetWindowTitle(Native(*slot)), "second");
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
 public:
  // Notes the old value before changing it; null removes the variable. The value is copied because
  // a later setenv may overwrite what getenv points to, but the name is kept as a bare pointer and
  // must outlive the object, as literals do.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedEnv() {
    // Newest first, so a name set twice ends at its first value: after A to B to C, the undo goes
    // back to B and then A.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->set) {
        setenv(it->name, it->value.c_str(), 1);
      } else {
        unsetenv(it->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    // Tells a variable that was unset from one that was empty, as both are saved with an empty
    // value.
    bool set;
  };
  std::vector<Saved> saved_;
};

// Lines of `text` that start with `prefix`.
int LinesStartingWith(const std::string& text, const std::string& prefix) {
  int count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    // A last line without a newline has been counted already. Text ending in a newline leaves `at`
    // at the size, so no empty line follows.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

// With no display to open, creation fails with a status and one line, and the slot is untouched.
// SDL may find a driver that shows nothing (offscreen): that counts as no display too.
TEST(WindowWithoutDisplay, FailsWithDeviceStatusAndOneLine) {
  const struct {
    const char* name;
    const char* driver;  // SDL_VIDEODRIVER; null lets SDL try all it has
  } kCases[] = {{"an X11 program without DISPLAY", "x11"}, {"whatever SDL can find", nullptr}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Declared before the slot, so the window goes first and the environment is restored after it,
    // anew for each case.
    ScopedEnv env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("SDL_VIDEODRIVER", c.driver);
    std::unique_ptr<Window> slot;
    testing::internal::CaptureStderr();
    const Status status = CreatePlatformWindow("no display", 800, 600, {}, slot);
    const std::string err = testing::internal::GetCapturedStderr();
    // Success is allowed when SDL may choose freely; with x11 named and no DISPLAY, it falls
    // through and fails the checks below.
    if (status == kOk && c.driver == nullptr) {
      // A machine with a console display (KMS) really has one; it must be a visible driver.
      const std::string driver = SDL_GetCurrentVideoDriver();
      EXPECT_NE(driver, "offscreen");
      EXPECT_NE(driver, "dummy");
      continue;
    }
    EXPECT_EQ(status, kStatusDevice);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(LinesStartingWith(err, "[SdlWindow] "), 1) << err;
    EXPECT_NE(err.find("[SdlWindow] no display: "), std::string::npos) << err;
  }
}

TEST(WindowWithoutDisplay, InvisibleDriverIsUsedWhenAskedForByName) {
  ScopedEnv env;
  // Naming the driver is what makes it acceptable: picked by SDL itself, the same driver counts as
  // no display in the test above.
  env.Set("SDL_VIDEODRIVER", "offscreen");
  std::unique_ptr<Window> slot;
  if (CreatePlatformWindow("offscreen", 800, 600, {}, slot) != kOk) {
    GTEST_SKIP() << "this SDL has no offscreen driver";
  }
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  EXPECT_GE(slot->Width(), int(std::floor(kMinWindowWidth * slot->DpiScale())));
}

}  // namespace
}  // namespace velmo
