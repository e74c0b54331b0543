// The Win32 window driven by messages sent straight to its procedure: sizing, closing, the
// modal-loop frame, and mouse input ending every stroke it starts. Skipped where no window can
// be made at all.
#include "platform/win32/gui/win32_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/main_loop_wake.h"

namespace velmo {
namespace {

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks.pointer = [this](const PointerEvent& e) { events.push_back(e); };
    callbacks.resize = [this](std::int32_t w, std::int32_t h) { resizes.push_back({w, h}); };
    callbacks.close = [this] {
      ++closes;
      return false;  // the shell's answer: a request, never a quit
    };
    std::unique_ptr<Window> made;
    if (CreatePlatformWindow("Velmo test", 800, 500, callbacks, made) != kOk || !made) return;
    window = std::move(made);
    hwnd = static_cast<HWND>(window->NativeHandle());
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(hwnd, message, wParam, lParam);
  }

  WindowCallbacks callbacks;
  std::unique_ptr<Window> window;
  HWND hwnd = nullptr;
  std::vector<PointerEvent> events;
  std::vector<std::pair<std::int32_t, std::int32_t>> resizes;
  int closes = 0;
};

#define WINDOW_OR_SKIP() \
  if (!window) GTEST_SKIP() << "no window could be made here"

TEST_F(Win32WindowTest, IsMadeHiddenAtLeastTheMinimumSize) {
  WINDOW_OR_SKIP();
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_GT(window->DpiScale(), 0.0f);
  EXPECT_GE(window->Width(), std::int32_t(float(kMinWindowWidth) * window->DpiScale()) - 1);
  EXPECT_GE(window->Height(), std::int32_t(float(kMinWindowHeight) * window->DpiScale()) - 1);
}

TEST_F(Win32WindowTest, MinimisingStoresNoAreaAndTellsNobody) {
  WINDOW_OR_SKIP();
  int frames = 0;
  window->SetEventHandler([&] { ++frames; });
  Send(WM_ENTERSIZEMOVE);
  Send(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  EXPECT_EQ(window->Width(), 0);
  EXPECT_EQ(window->Height(), 0);
  EXPECT_TRUE(window->Minimized()) << "the shell sleeps instead of dividing by a zero size";
  EXPECT_TRUE(resizes.empty());
  EXPECT_EQ(frames, 0);
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 700));
  Send(WM_EXITSIZEMOVE);
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].first, 1000);
  EXPECT_EQ(resizes[0].second, 700);
  EXPECT_EQ(frames, 1) << "a size change inside a size-move runs the frame";
}

TEST_F(Win32WindowTest, TheModalTimerRunsTheFrameButNeverInsideItself) {
  WINDOW_OR_SKIP();
  int frames = 0;
  window->SetEventHandler([&] {
    ++frames;
    Send(WM_TIMER, 1);  // a frame that pumps messages would otherwise run itself again
  });
  Send(WM_ENTERSIZEMOVE);
  Send(WM_TIMER, 1);
  Send(WM_TIMER, 1);
  Send(WM_TIMER, 2);  // not ours
  Send(WM_EXITSIZEMOVE);
  EXPECT_EQ(frames, 2);
}

// The loop's rest: a wake from another thread ends the wait, and a message already posted ends
// it at once and stays for the pump.
TEST_F(Win32WindowTest, TheWaitEndsOnAWakeOrAPostedMessage) {
  WINDOW_OR_SKIP();
  window->PumpEvents();
  std::uint64_t taken = window->EventsTaken();
  std::thread worker([] { WakeMainLoop(); });
  window->WaitEvents(30.0);  // bounded: a lost wake fails below instead of hanging
  worker.join();
  EXPECT_EQ(window->EventsTaken(), taken + 1) << "the wait ended on the wake";
  EXPECT_TRUE(window->PumpEvents());

  ASSERT_TRUE(PostMessageW(hwnd, WM_NULL, 0, 0));
  taken = window->EventsTaken();
  window->WaitEvents(30.0);
  EXPECT_EQ(window->EventsTaken(), taken) << "a message is counted by the pump, not the wait";
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_GE(window->EventsTaken(), taken + 1) << "the wait left the message for the pump";
}

// The system's own timer message, which wine posts several times a second while the pointer
// rests over the window, is no input: the pump takes it without counting an event, and a rest
// serves it and goes on instead of ending for a frame that would change nothing.
TEST_F(Win32WindowTest, TheSystemsOwnTimerIsNoEventAndDoesNotEndTheRest) {
  WINDOW_OR_SKIP();
  constexpr UINT kSystemTimer = 0x0118;
  constexpr WPARAM kMouseTracking = 0xFFFA;
  window->PumpEvents();
  const std::uint64_t taken = window->EventsTaken();
  ASSERT_TRUE(PostMessageW(hwnd, kSystemTimer, kMouseTracking, 0));
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(window->EventsTaken(), taken) << "the pump counted it as an event";
  ASSERT_TRUE(PostMessageW(hwnd, kSystemTimer, kMouseTracking, 0));
  window->WaitEvents(0.05);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, hwnd, kSystemTimer, kSystemTimer, PM_NOREMOVE)) << "the rest ended on it";
  EXPECT_EQ(window->EventsTaken(), taken);
  // Anything else still ends the rest and is counted by the pump.
  ASSERT_TRUE(PostMessageW(hwnd, kSystemTimer, kMouseTracking, 0));
  ASSERT_TRUE(PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)));
  window->WaitEvents(30.0);
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(window->EventsTaken(), taken + 1);
}

// A mouse move to where the pointer already was, with the same buttons, is a pointer at rest
// (wine posts one after the window's contents change): the pump neither counts nor hands it on,
// and a rest drops it and goes on. A move, a button, or the pointer leaving and coming back is
// news again.
TEST_F(Win32WindowTest, APointerRestingWhereItWasIsNoEventAndEndsNoRest) {
  WINDOW_OR_SKIP();
  window->PumpEvents();
  struct Post {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  struct Step {
    const char* what;
    std::vector<Post> posts;
    bool throughTheRest;
    std::uint64_t taken;
  };
  const Post rest{WM_MOUSEMOVE, 0, MAKELPARAM(200, 150)};
  const Post held{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 150)};
  const Step steps[] = {
      {"the pointer arrives", {rest}, false, 1},
      {"it rests there", {rest, rest}, false, 0},
      {"a rest ends no wait", {rest}, true, 0},
      {"it moves a pixel", {{WM_MOUSEMOVE, 0, MAKELPARAM(201, 150)}}, false, 1},
      {"a button held where it rests", {{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(201, 150)}}, false, 1},
      {"it leaves and comes back to the same place",
       {{WM_MOUSELEAVE, 0, 0}, {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(201, 150)}}, false, 2},
      {"held still", {held, held}, false, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const std::uint64_t taken = window->EventsTaken();
    for (const Post& p : s.posts) ASSERT_TRUE(PostMessageW(hwnd, p.message, p.wParam, p.lParam));
    if (s.throughTheRest) {
      window->WaitEvents(0.05);
      MSG msg;
      EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) << "the rest ended on it";
    }
    EXPECT_TRUE(window->PumpEvents());
    EXPECT_EQ(window->EventsTaken() - taken, s.taken);
  }
}

TEST_F(Win32WindowTest, ClosingOnlyAsksTheShell) {
  WINDOW_OR_SKIP();
  EXPECT_EQ(Send(WM_CLOSE), 0);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(IsWindow(hwnd)) << "never destroyed here";
  EXPECT_TRUE(window->PumpEvents());
}

// The session's end asks nothing (the work is kept in the recovery snapshot), and the work is
// kept before the window answers the end itself: the system may end the process right after. A
// session end that was called off keeps nothing and goes on.
TEST_F(Win32WindowTest, TheSessionsEndKeepsTheWorkBeforeTheWindowAnswers) {
  WINDOW_OR_SKIP();
  int ends = 0;
  bool answered = false;
  window.reset();
  callbacks.sessionEnd = [&] {
    EXPECT_FALSE(answered) << "kept after the window had answered";
    ++ends;
  };
  std::unique_ptr<Window> made;
  ASSERT_EQ(CreatePlatformWindow("Velmo test", 800, 500, callbacks, made), kOk);
  window = std::move(made);
  hwnd = static_cast<HWND>(window->NativeHandle());

  EXPECT_EQ(Send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_EQ(closes, 0) << "the session's end is no close box: nothing is asked";
  Send(WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);  // another program refused: the session goes on
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(window->PumpEvents());
  Send(WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  answered = true;
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(window->PumpEvents()) << "the run ends after it, should the system let it";
}

// The session's first word starts the keeping at once and tells the system why the program holds
// the end, in the words the system shows beside it, until the end has been answered, whether the
// session ends or goes on.
TEST_F(Win32WindowTest, TheSessionsFirstWordStartsTheKeepingAndSaysWhy) {
  WINDOW_OR_SKIP();
  int begun = 0;
  window.reset();
  callbacks.sessionEnding = [&] {
    ++begun;
    return true;
  };
  std::unique_ptr<Window> made;
  ASSERT_EQ(CreatePlatformWindow("Velmo test", 800, 500, callbacks, made), kOk);
  window = std::move(made);
  hwnd = static_cast<HWND>(window->NativeHandle());
  const auto* win = static_cast<const Win32Window*>(window.get());
  // Wine takes no reason and cannot be asked for one (the call ends the process there): there
  // the window's own hold is what is seen.
  const bool systemKeepsReasons = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
  const auto reason = [&] {
    wchar_t text[MAX_STR_BLOCKREASON] = {0};
    DWORD units = MAX_STR_BLOCKREASON;
    return ShutdownBlockReasonQuery(hwnd, text, &units) ? std::wstring(text) : std::wstring();
  };
  for (const WPARAM ends : {WPARAM(FALSE), WPARAM(TRUE)}) {
    EXPECT_EQ(Send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_TRUE(win->HoldsSessionEnd());
    if (systemKeepsReasons) {
      EXPECT_EQ(reason(), L"Keeping your unsaved work");
    }
    Send(WM_ENDSESSION, ends, ENDSESSION_LOGOFF);
    EXPECT_FALSE(win->HoldsSessionEnd()) << "held only until the end is answered";
    if (systemKeepsReasons) {
      EXPECT_EQ(reason(), L"") << "held only until the end is answered";
    }
  }
  EXPECT_EQ(begun, 2);
}

// The console's stop events (Ctrl+C, the console closed) end the run as a stop signal does on
// Linux: the window quits without asking, and the run's end keeps the work.
TEST_F(Win32WindowTest, AConsoleStopEndsTheRunWithoutAsking) {
  WINDOW_OR_SKIP();
  EXPECT_TRUE(window->PumpEvents());
  ASSERT_TRUE(PostConsoleStop(CTRL_C_EVENT));
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_EQ(closes, 0);
  window.reset();
  EXPECT_FALSE(PostConsoleStop(CTRL_CLOSE_EVENT)) << "without the window, the system's default ends the process";
}

TEST_F(Win32WindowTest, ATitleOfMoreThan511UnitsIsNotApplied) {
  WINDOW_OR_SKIP();
  window->SetTitle("Velmo - \xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC");
  wchar_t text[64] = {};
  GetWindowTextW(hwnd, text, 64);
  EXPECT_EQ(std::wstring(text), L"Velmo - \u0424\u0438\u043b\u044c\u043c");
  window->SetTitle(std::string(600, 'x'));
  GetWindowTextW(hwnd, text, 64);
  EXPECT_EQ(std::wstring(text), L"Velmo - \u0424\u0438\u043b\u044c\u043c");
}

TEST_F(Win32WindowTest, MouseStrokesArriveInLogicalPixelsAndAlwaysEnd) {
  WINDOW_OR_SKIP();
  const float scale = window->DpiScale();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 45));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(31, 46));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, PointerKind::kDown);
  EXPECT_EQ(events[0].source, PointerSource::kMouse);
  EXPECT_FLOAT_EQ(events[0].x, 30.0f / scale);
  EXPECT_FLOAT_EQ(events[0].y, 45.0f / scale);
  EXPECT_EQ(events[1].kind, PointerKind::kUp);

  // Another window takes the mouse mid-stroke: its button-up will never come here.
  events.clear();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  Send(WM_CAPTURECHANGED, 0, 0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, PointerKind::kCancel);
  EXPECT_EQ(events[1].source, PointerSource::kMouse);
  ReleaseCapture();
  Send(WM_CAPTURECHANGED, 0, 0);
  EXPECT_EQ(events.size(), 2u) << "one end per stroke";
}

TEST_F(Win32WindowTest, APointerTakenBySystemIsCancelled) {
  WINDOW_OR_SKIP();
  Send(WM_POINTERCAPTURECHANGED, MAKEWPARAM(42, 0), 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PointerKind::kCancel);
  EXPECT_EQ(events[0].id, 42u);
}

TEST_F(Win32WindowTest, TabletGesturesAreSwitchedOffAndAltLettersDoNotBeep) {
  WINDOW_OR_SKIP();
  EXPECT_EQ(Send(0x02CC), 0x10019);
  EXPECT_EQ(Send(WM_SYSCHAR, 'f', 0), 0);
}

TEST(Win32WindowRaw, TheRawHookSeesEveryMessageFirstAndMayKeepIt) {
  WindowCallbacks callbacks;
  int closes = 0;
  std::vector<UINT> seen;
  callbacks.close = [&] { return ++closes, false; };
  callbacks.raw = [&](const RawMessage& m) {
    const auto* fields = static_cast<const Win32Message*>(m.native);
    seen.push_back(fields->message);
    return fields->message == WM_CLOSE;
  };
  std::unique_ptr<Window> window;
  if (CreatePlatformWindow("raw", 800, 500, callbacks, window) != kOk) GTEST_SKIP() << "no window";
  EXPECT_EQ(SendMessageW(static_cast<HWND>(window->NativeHandle()), WM_CLOSE, 0, 0), 1);
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(seen.empty());
}

}  // namespace
}  // namespace velmo
