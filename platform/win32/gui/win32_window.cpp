#include "platform/win32/gui/win32_window.h"

#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/main_loop_wake.h"
#include "platform/pen_trace.h"
#include "platform/win32/gui/pointer_api.h"
#include "platform/win32/utf8.h"
#include "platform/window_title.h"

namespace velmo {
namespace {

constexpr wchar_t kClassName[] = L"VelmoWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr UINT_PTR kModalFrameTimer = 1;
constexpr UINT kModalFrameMilliseconds = 10;  // about the display's rate while the system holds the loop
constexpr std::size_t kTitleUnits = 512;      // UTF-16 units, terminator included
// What the system shows beside the program while it holds a session's end to keep the work.
constexpr wchar_t kSessionHoldReason[] = L"Keeping your unsaved work";
// WM_TABLET_QUERYSYSTEMGESTURESTATUS and the answer that turns press-and-hold, tap and barrel
// feedback and flicks off: a painting program wants the raw pen.
constexpr UINT kTabletQueryGestureStatus = 0x02CC;
constexpr LRESULT kNoTabletGestures = 0x10019;
// WM_SYSTIMER: not in the SDK headers. The system posts it for its own timers (caret, mouse tracking).
constexpr UINT kSystemTimerMessage = 0x0118;
// Posted by the console's stop handler, which runs on a thread of the system's own.
constexpr UINT kConsoleStopMessage = WM_APP + 0x5A;

// The editor's window while it lives, for the console's stop handler.
std::atomic<HWND> gStopWindow{nullptr};

// Set once the window is gone: the run's end has kept what it keeps.
HANDLE RunEndedEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset, never closed
  return event;
}

BOOL WINAPI OnConsoleStop(DWORD event) {
  if (!PostConsoleStop(event)) return FALSE;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;  // the loop ends the run
  // Closed, logged off or shut down: the process is ended as soon as this returns, so it returns
  // only once the run's end has kept the work (the system ends the process at its own time limit
  // regardless, and the program's exit ends this thread first when it comes sooner).
  if (const HANDLE ended = RunEndedEvent()) WaitForSingleObject(ended, INFINITE);
  return TRUE;
}

void WatchConsoleStops(HWND window) {
  if (const HANDLE ended = RunEndedEvent()) ResetEvent(ended);  // made before any stop can come
  gStopWindow.store(window);
  static std::once_flag once;
  std::call_once(once, [] { SetConsoleCtrlHandler(&OnConsoleStop, TRUE); });
}

bool dpiAwarenessGranted = false;  // stored only: older systems refuse and we carry on

void EnableDpiAwareness() {
  static std::once_flag once;
  std::call_once(once, [] {
    const PointerApi& api = GetPointerApi();
    if (api.setProcessDpiAwarenessContext) {
      dpiAwarenessGranted = api.setProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE;
    }
  });
}

// What a wake sets and the loop's wait watches beside the message queue. Made once and never
// closed: a worker may still wake while the window goes away, and setting a live event is harmless.
HANDLE WakeEvent() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
  return event;
}

void SetWakeEvent() {
  if (const HANDLE event = WakeEvent()) SetEvent(event);
}

}  // namespace

bool PostConsoleStop(DWORD event) {
  const HWND window = gStopWindow.load();
  return window != nullptr && PostMessageW(window, kConsoleStopMessage, WPARAM(event), 0) != FALSE;
}

Win32Window::~Win32Window() {
  if (gStopWindow.load() == window_) {
    gStopWindow.store(nullptr);
    if (const HANDLE ended = RunEndedEvent()) SetEvent(ended);
  }
  SetMainLoopWaker(nullptr);
  wintab_.Close();
  if (window_ != nullptr) {
    // The procedure must not reach a half-destroyed object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

Status Win32Window::Create(const std::string& title, std::int32_t width, std::int32_t height) {
  EnableDpiAwareness();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = &Win32Window::StaticWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));  // an id, not text
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // a second window in one process finds the class already there

  const UINT systemDpi = SystemDpi();
  scale_ = UiScaleOverride(float(systemDpi));
  RECT rect{0, 0, std::int32_t(float(std::max(width, kMinWindowWidth)) * scale_ + 0.5f),
            std::int32_t(float(std::max(height, kMinWindowHeight)) * scale_ + 0.5f)};
  const std::int32_t clientW = rect.right, clientH = rect.bottom;
  AdjustForDpi(rect, kWindowStyle, systemDpi);
  std::int32_t outerW = rect.right - rect.left, outerH = rect.bottom - rect.top;
  const std::int32_t frameW = outerW - clientW, frameH = outerH - clientH;
  std::int32_t x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    outerW = std::min<std::int32_t>(outerW, work.right - work.left);
    outerH = std::min<std::int32_t>(outerH, work.bottom - work.top);
    x = work.left + (work.right - work.left - outerW) / 2;
    y = work.top + (work.bottom - work.top - outerH) / 2;
  }
  window_ = CreateWindowExW(0, kClassName, L"", kWindowStyle, x, y, outerW, outerH, nullptr, nullptr,
                            instance, this);
  if (window_ == nullptr) {
    std::fprintf(stderr, "[Win32Window] CreateWindowExW failed (%lu)\n", GetLastError());
    return kStatusDevice;
  }
  SetTitle(title);
  width_ = outerW - frameW;
  height_ = outerH - frameH;
  const UINT dpi = WindowDpi(window_);
  scale_ = UiScaleOverride(float(dpi));

  const PointerApi& api = GetPointerApi();
  const bool perMonitorV2 = api.getWindowDpiAwarenessContext && api.areDpiAwarenessContextsEqual &&
                            api.areDpiAwarenessContextsEqual(api.getWindowDpiAwarenessContext(window_),
                                                             DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const bool mouseInPointer = api.isMouseInPointerEnabled && api.isMouseInPointerEnabled();
  PenTraceLog("velmo pen trace - built %s %s", __DATE__, __TIME__);
  PenTraceLog("window client %dx%d, dpi %u, per-monitor-v2 %d, mouse-in-pointer %d", width_, height_, dpi,
              perMonitorV2 ? 1 : 0, mouseInPointer ? 1 : 0);
  PenTraceLog("---- messages ----");
  if (IsPenTraceOn()) {
    const std::wstring text = L"Pen tracing is ON.\n\nWriting to:\n" +
                              WidenUtf8(PenTraceFilePath()) +
                              L"\n\nDraw for a few seconds, then close Velmo and send that file.";
    MessageBoxW(nullptr, text.c_str(), L"Velmo pen trace", MB_ICONINFORMATION);
  }
  wintab_.Open(window_, scale_, callbacks_.pointer);
  PenTraceLog("%s", wintab_.Status().c_str());
  if (WakeEvent() != nullptr) SetMainLoopWaker(&SetWakeEvent);
  WatchConsoleStops(window_);
  return kOk;
}

bool Win32Window::PumpEvents() {
  ClearMainLoopWake();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (RestingRepeat(msg)) continue;  // nothing moved: nobody's input, and no frame
    NotePointerRest(msg);
    // The system's own timer (WM_SYSTIMER) is bookkeeping, not input: wine posts it several
    // times a second to track a pointer resting over the window (for TrackMouseEvent), and
    // counting it kept the loop drawing a core's worth of frames. What it finds (the pointer
    // leaving) arrives as a message of its own.
    if (msg.message != kSystemTimerMessage) ++eventsTaken_;
    if (msg.message == WM_QUIT) quit_ = true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return !quit_;
}

void Win32Window::WaitEvents(double seconds) {
  if (!(seconds > 0.0)) return;
  HANDLE wake = WakeEvent();
  const bool forever = seconds >= 4.0e6;
  const double end = NowSeconds() + seconds;
  for (;;) {
    const double left = end - NowSeconds();
    if (!forever && !(left > 0.0)) return;
    // Whole milliseconds, rounded up: waking a little early would only find nothing due yet.
    const DWORD ms = forever ? INFINITE : DWORD(std::ceil(left * 1000.0));
    // Anything sent straight to the window during the wait or below is the next frame's.
    const std::uint64_t handled = messagesHandled_;
    // MWMO_INPUTAVAILABLE: input already queued but not yet looked at also ends the wait.
    const DWORD r = MsgWaitForMultipleObjectsEx(wake != nullptr ? 1 : 0, wake != nullptr ? &wake : nullptr, ms,
                                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 && wake != nullptr) ++eventsTaken_;  // the wake: its work is the next frame
    if (r != WAIT_OBJECT_0 + (wake != nullptr ? 1 : 0)) return;
    // A message. The system's own timers are served here and the rest goes on: a frame for
    // each would redraw an unchanged window several times a second under wine. Anything else
    // queued is the pump's.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, kSystemTimerMessage, kSystemTimerMessage, PM_REMOVE)) DispatchMessageW(&msg);
    // So are the reports of a pointer resting where it was (wine posts a mouse move after the
    // window's contents change): each would draw a frame, and the frame bring the next report.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && RestingRepeat(msg)) {
      MSG dropped;
      if (!PeekMessageW(&dropped, msg.hwnd, msg.message, msg.message, PM_REMOVE)) break;
    }
    if (messagesHandled_ != handled || PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
  }
}

namespace {

constexpr std::uint64_t kNonClientReport = std::uint64_t(1) << 40;

// A mouse message's place and buttons (its wParam); the non-client area's apart.
PointerReport MouseReport(const MSG& msg) {
  return {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam),
          std::uint64_t(msg.wParam) | (msg.message == WM_NCMOUSEMOVE ? kNonClientReport : 0)};
}

// A pointer message's place, pointer and flags; a pen or finger on the surface is never at rest
// (its pressure may change where it stands).
bool PointerInAir(const MSG& msg) { return !IS_POINTER_INCONTACT_WPARAM(msg.wParam); }

}  // namespace

bool Win32Window::RestingRepeat(const MSG& msg) const {
  if (msg.hwnd != window_) return false;
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) return mouseRest_.Repeats(MouseReport(msg));
  if (msg.message == WM_POINTERUPDATE && PointerInAir(msg))
    return pointerRest_.Repeats({GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam), std::uint64_t(msg.wParam)});
  return false;
}

void Win32Window::NotePointerRest(const MSG& msg) {
  if (msg.hwnd != window_) return;
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      mouseRest_.Take(MouseReport(msg));
      return;
    case WM_POINTERUPDATE:
      pointerRest_.Take({GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam), std::uint64_t(msg.wParam)});
      return;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
    case WM_POINTERLEAVE:
    case WM_POINTERDOWN:
    case WM_POINTERUP:
      // Wherever the pointer is next seen, the interface hears of it.
      mouseRest_.Forget();
      pointerRest_.Forget();
      return;
    default:
      return;
  }
}

void Win32Window::SetTitle(const std::string& utf8) {
  if (window_ == nullptr || !IsApplicableTitle(utf8)) return;
  wchar_t wide[kTitleUnits];
  // MB_ERR_INVALID_CHARS: a title that is not UTF-8 is refused rather than shown garbled.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, wide, int(kTitleUnits));
  if (n <= 0) return;  // too long or invalid: the title stays as it was
  SetWindowTextW(window_, wide);
}

void Win32Window::Show(bool visible) {
  if (window_ != nullptr) ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

bool Win32Window::BringToFront() {
  if (window_ == nullptr) return false;
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  // Windows lets only the thread that owns the foreground take it; joining its input queue for
  // the moment of the switch makes this thread one of the owners.
  const HWND foreground = GetForegroundWindow();
  const DWORD owner = foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD self = GetCurrentThreadId();
  const bool attached = owner != 0 && owner != self && AttachThreadInput(self, owner, TRUE) != FALSE;
  BringWindowToTop(window_);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetActiveWindow(window_);
  SetFocus(window_);
  if (attached) AttachThreadInput(self, owner, FALSE);
  return GetForegroundWindow() == window_;
}

void Win32Window::SetFullscreen(bool on) {
  if (window_ == nullptr || on == fullscreen_) return;
  if (on) {
    windowed_.length = sizeof windowed_;
    GetWindowPlacement(window_, &windowed_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPlacement(window_, &windowed_);
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  }
  fullscreen_ = on;
}

LRESULT CALLBACK Win32Window::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Window* self = nullptr;
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self != nullptr) self->window_ = window;
  } else {
    self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->WndProc(message, wParam, lParam);
}

void Win32Window::RunFrameCallback() {
  if (!frame_ || inFrame_) return;
  inFrame_ = true;
  frame_();
  inFrame_ = false;
}

void Win32Window::MinimumTrackSize(MINMAXINFO& info) const {
  RECT rect{0, 0, std::int32_t(float(kMinWindowWidth) * scale_), std::int32_t(float(kMinWindowHeight) * scale_)};
  AdjustForDpi(rect, kWindowStyle, window_ != nullptr ? WindowDpi(window_) : SystemDpi());
  info.ptMinTrackSize.x = rect.right - rect.left;
  info.ptMinTrackSize.y = rect.bottom - rect.top;
}

LRESULT Win32Window::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The questions the system asks about where a resting pointer is change nothing.
  if (message != kSystemTimerMessage && message != WM_NCHITTEST && message != WM_SETCURSOR) ++messagesHandled_;
  // The button-up that releases the capture is not a capture lost mid-stroke.
  handlingButtonUp_ = message == WM_LBUTTONUP;
  // The end of the session is the run's own business, whatever the interface library makes of it.
  switch (message) {
    case WM_QUERYENDSESSION:
      // Nothing to ask the user: the session's end keeps the unsaved work as a stop from outside
      // does, in the recovery snapshot the next start offers. A long film takes seconds to write
      // and a forced end waits only a few after the question, so the write starts here, and the
      // system is told why the program holds the end while it runs.
      if (callbacks_.sessionEnding && callbacks_.sessionEnding() && !holdingSessionEnd_) {
        holdingSessionEnd_ = true;
        // The end is held all the same where the system takes no reason (wine has none).
        reasonShown_ = ShutdownBlockReasonCreate(window_, kSessionHoldReason) != FALSE;
        if (!reasonShown_)
          std::fprintf(stderr, "[Win32Window] the system was not told why the session's end waits (error %lu)\n",
                       static_cast<unsigned long>(GetLastError()));
      }
      return TRUE;
    case WM_ENDSESSION:
      // The system ends the process as soon as this returns: the work is kept before it does.
      if (wParam != FALSE) {
        quit_ = true;
        if (callbacks_.sessionEnd) callbacks_.sessionEnd();
      }
      if (reasonShown_) static_cast<void>(ShutdownBlockReasonDestroy(window_));  // shown only while the end waits
      reasonShown_ = false;
      holdingSessionEnd_ = false;
      return 0;
    case kConsoleStopMessage: {
      quit_ = true;
      // A modal dialog up (the common file dialogs run their own loop on this thread) is
      // cancelled, so the loop comes round to the run's end.
      const HWND popup = GetLastActivePopup(window_);
      if (popup != nullptr && popup != window_) PostMessageW(popup, WM_CLOSE, 0, 0);
      return 0;
    }
    default:
      break;
  }
  if (callbacks_.raw) {
    const Win32Message fields{window_, message, wParam, lParam};
    if (callbacks_.raw(RawMessage{&fields})) return 1;
  }
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      // Minimised: 0 x 0, so the shell sleeps instead of drawing into nothing; nobody is told.
      width_ = LOWORD(lParam);
      height_ = HIWORD(lParam);
      if (wParam != SIZE_MINIMIZED) {
        if (callbacks_.resize) callbacks_.resize(width_, height_);
        if (inSizeMove_) RunFrameCallback();
      }
      return 0;
    case WM_CLOSE:
      // Never destroys the window: the shell decides, usually after asking about unsaved work.
      if (!callbacks_.close || callbacks_.close()) quit_ = true;
      return 0;
    case WM_GETMINMAXINFO:
      MinimumTrackSize(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      if (callbacks_.key) {
        KeyEvent key;
        key.key = std::uint32_t(wParam);
        key.down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        key.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        key.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        key.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        callbacks_.key(key);
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_SYSCHAR:
      // Alt+letter would beep for want of a menu; Alt+Space still opens the system menu.
      if (wParam == VK_SPACE) return DefWindowProcW(window_, message, wParam, lParam);
      return 0;
    case WM_TIMER:
      if (wParam != kModalFrameTimer) return DefWindowProcW(window_, message, wParam, lParam);
      RunFrameCallback();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      HandleMouse(message, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window_ && !handlingButtonUp_) HandleMouseCaptureLost();
      return 0;
    case WM_ENTERSIZEMOVE:
      // The system runs its own loop until the drag ends; the timer keeps the frame going.
      inSizeMove_ = true;
      SetTimer(window_, kModalFrameTimer, kModalFrameMilliseconds, nullptr);
      return 0;
    case WM_EXITSIZEMOVE:
      KillTimer(window_, kModalFrameTimer);
      inSizeMove_ = false;
      return 0;
    case WM_POINTERUPDATE:
    case WM_POINTERDOWN:
    case WM_POINTERUP:
      if (HandlePenPointer(message, wParam)) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_POINTERCAPTURECHANGED:
      HandlePointerCaptureChanged(wParam);
      return 0;
    case kTabletQueryGestureStatus:
      return kNoTabletGestures;
    case WM_DPICHANGED: {
      scale_ = UiScaleOverride(float(HIWORD(wParam)));
      wintab_.SetScale(scale_);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case wintab::kPacketMessage:
    case wintab::kProximityMessage: {
      const double now = NowSeconds();
      if (wintab_.HandleMessage(message, wParam, lParam, palms_.PenRecent(now), now)) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

Status CreatePlatformWindow(const std::string& title, std::int32_t width, std::int32_t height,
                            const WindowCallbacks& callbacks, std::unique_ptr<Window>& out) {
  auto window = std::make_unique<Win32Window>(callbacks);
  const Status status = window->Create(title, width, height);
  if (status != kOk) return status;  // the half-made window goes with `window`
  out = std::move(window);
  return kOk;
}

}  // namespace velmo
