#include "platform/posix/gui/sdl_window.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/main_loop_wake.h"
#include "platform/posix/gui/sdl_display_scale.h"
#include "platform/posix/gui/sdl_pointer_input.h"
#include "platform/posix/gui/x11_guard.h"
#include "platform/posix/gui/x11_placement.h"
#include "platform/window_title.h"

namespace velmo {
namespace {

// SDL falls back to drivers that show nothing when no display answers; an interactive program
// on one of them would run unseen for ever. They are used only when asked for by name.
bool IsInvisibleDriver(const char* driver) {
  return driver != nullptr &&
         (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

bool DriverAskedFor(const char* driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint or SDL_VIDEODRIVER
  return asked != nullptr && SDL_strcasestr(asked, driver) != nullptr;
}

// Window units for a length in physical pixels, rounded up so the client never falls short.
int WindowUnits(float physical, float density) {
  return int(std::ceil(physical / density - 0.001f));
}

// The event a wake pushes: registered once per process, (Uint32)-1 when SDL had none left.
std::atomic<Uint32> gWakeEventType{Uint32(-1)};

// Any thread: SDL's queue is thread-safe, and a push also ends a wait in SDL_WaitEventTimeout.
void PushWakeEvent() {
  const Uint32 type = gWakeEventType.load();
  if (type == Uint32(-1)) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

// SDL turns SIGINT and SIGTERM into SDL_QUIT. A closed terminal (SIGHUP) and SIGQUIT would end
// the program on the spot and lose the unsaved work; they end the run the same way instead. The
// handler may call nothing that takes a lock, so it only writes to a pipe, and a thread waiting
// on the pipe pushes the event.
int gStopPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gStopPipe[1], &byte, 1);
  errno = saved;
}

void WatchStopSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (::pipe2(gStopPipe, O_CLOEXEC) != 0) return;
    std::thread([] {
      char byte;
      for (;;) {
        const ssize_t n = ::read(gStopPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
      }
    }).detach();
    for (const int sig : {SIGHUP, SIGQUIT}) {
      struct sigaction old {};
      // A hangup the starter chose to ignore (nohup) stays ignored. SIGQUIT is taken even so: a
      // shell starts every background program with it ignored, not by anyone's choice.
      if (sig == SIGHUP && ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      struct sigaction sa {};
      sa.sa_handler = OnStopSignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;
      ::sigaction(sig, &sa, nullptr);
    }
  });
}

}  // namespace

SdlWindow::~SdlWindow() {
  SetMainLoopWaker(nullptr);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Status SdlWindow::Open(const std::string& title, std::int32_t width, std::int32_t height) {
  // Closing the window must reach the close callback, not end the program behind its back.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click that activates the window also starts a stroke, as it does on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A stroke dragged out of the window keeps reporting until the button comes up.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  // SDL turns the desktop compositor off for its windows by default, which suits games only.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "[SdlWindow] no display: %s\n", SDL_GetError());
    return kStatusDevice;
  }
  videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsInvisibleDriver(driver) && !DriverAskedFor(driver)) {
    std::fprintf(stderr, "[SdlWindow] no display: only SDL's \"%s\" video driver started\n", driver);
    return kStatusDevice;
  }
  // After SDL's video: SDL's own X error handler ends the program on any refused request.
  if (driver != nullptr && SDL_strcasecmp(driver, "x11") == 0) InstallX11ErrorHandler();
  WatchStopSignals();
  // The program reads no dropped files; unread drop events would leak SDL's strings.
  SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // every frame is drawn off screen first
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  const int logicalWidth = std::max(width, kMinWindowWidth);
  const int logicalHeight = std::max(height, kMinWindowHeight);
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, logicalWidth,
                             logicalHeight,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                 SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    std::fprintf(stderr, "[SdlWindow] SDL_CreateWindow failed: %s\n", SDL_GetError());
    return kStatusDevice;
  }
  windowId_ = SDL_GetWindowID(window_);
  if (gWakeEventType.load() == Uint32(-1)) gWakeEventType.store(SDL_RegisterEvents(1));
  SetMainLoopWaker(&PushWakeEvent);

  // The scale is known only once the window sits on a display; it is still hidden, so sizing
  // it now shows no jump.
  density_ = PixelDensity(window_);
  scale_ = WindowUiScale(window_);
  const int minWidth = WindowUnits(std::floor(kMinWindowWidth * scale_), density_);
  const int minHeight = WindowUnits(std::floor(kMinWindowHeight * scale_), density_);
  int clientWidth = WindowUnits(std::floor(logicalWidth * scale_ + 0.5f), density_);
  int clientHeight = WindowUnits(std::floor(logicalHeight * scale_ + 0.5f), density_);
  SDL_Rect work{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &work) == 0 && work.w > 0 && work.h > 0) {
    // Too big for the desktop: cut to it (SDL keeps the minimum size regardless).
    clientWidth = std::min(clientWidth, work.w);
    clientHeight = std::min(clientHeight, work.h);
  }
  SDL_SetWindowMinimumSize(window_, minWidth, minHeight);
  SDL_SetWindowSize(window_, std::max(clientWidth, minWidth), std::max(clientHeight, minHeight));
  const int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(display >= 0 ? display : 0);
  SDL_SetWindowPosition(window_, centred, centred);
  SetTitle(title);
  RefreshSize();
  static_cast<void>(pens_.Start(window_));  // false: the pen stays the mouse, as the console says
  return kOk;
}

void SdlWindow::RefreshSize() {
  int drawableWidth = 0, drawableHeight = 0;
  // On X11 the server is asked: SDL reports the size it requested, and a fullscreen request a
  // window manager ignores (or a server without one) leaves the window as it was. Drawn at
  // SDL's size, the frame would be cut off, and partial copies would reach past the window.
  if (!X11WindowSize(window_, drawableWidth, drawableHeight))
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
  width_ = drawableWidth;
  height_ = drawableHeight;
  density_ = PixelDensity(window_);
}

bool SdlWindow::PumpEvents() {
  ClearMainLoopWake();
  if (waited_) {
    const SDL_Event first = *waited_;
    waited_.reset();
    Take(first);
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) Take(event);
  DeliverPenEvents();
  return !quit_;
}

void SdlWindow::Take(const SDL_Event& event) {
  // Pen samples were translated while SDL read the events queued ahead of this one.
  DeliverPenEvents();
  // An X11 message reached the pen reader through its event watch as SDL read it; the copy
  // left in the queue is nobody's input.
  if (event.type == SDL_SYSWMEVENT) return;
  if (RestingRepeat(event)) return;  // nothing moved: nobody's input, and no frame
  NotePointerRest(event);
  ++eventsTaken_;
  if (event.type == SDL_WINDOWEVENT) ++windowChangesTaken_;
  if (event.type == gWakeEventType.load()) return;  // its work is the frame that follows
  // The interface library sees every event first and may keep it to itself.
  if (callbacks_.raw && callbacks_.raw(RawMessage{&event})) return;
  Dispatch(event);
}

void SdlWindow::DeliverPenEvents() {
  if (!pens_.Active()) return;
  pens_.SetScale(density_ / scale_);
  penEvents_.clear();
  pens_.TakeEvents(penEvents_);
  eventsTaken_ += penEvents_.size();  // pen samples are input the loop must wake for, like any event
  for (const PointerEvent& e : penEvents_) {
    NoteHeld(e);
    if (callbacks_.pointer) callbacks_.pointer(e);
  }
}

void SdlWindow::WaitEvents(double seconds) {
  if (!(seconds > 0.0) || waited_) return;
  // The event that ends the wait is taken and kept for the next pump, first of all: left in the
  // queue it could sit behind SDL's poll sentinel and miss the pump that follows, and the frame
  // after it would be drawn without it.
  SDL_Event event;
  const bool forever = seconds >= double(std::numeric_limits<int>::max() / 1000);
  const Uint64 end = SDL_GetTicks64() + (forever ? 0 : Uint64(std::ceil(seconds * 1000.0)));
  for (;;) {
    // Whole milliseconds, rounded up: waking a little early would only find nothing due yet.
    const Uint64 now = SDL_GetTicks64();
    if (!forever && now >= end) return;
    const int got = forever ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, int(end - now));
    if (got != 1) return;
    // A pointer resting where it was ends no wait: the wait goes on for the time that is left.
    if (RestingRepeat(event)) continue;
    waited_ = event;
    return;
  }
}

namespace {

PointerReport MotionReport(const SDL_MouseMotionEvent& motion) {
  return {motion.x, motion.y, motion.state};
}

}  // namespace

bool SdlWindow::RestingRepeat(const SDL_Event& event) const {
  return event.type == SDL_MOUSEMOTION && event.motion.windowID == windowId_ &&
         pointerRest_.Repeats(MotionReport(event.motion));
}

void SdlWindow::NotePointerRest(const SDL_Event& event) {
  if (event.type == SDL_MOUSEMOTION && event.motion.windowID == windowId_) {
    pointerRest_.Take(MotionReport(event.motion));
  } else if (event.type == SDL_WINDOWEVENT &&
             (event.window.event == SDL_WINDOWEVENT_ENTER || event.window.event == SDL_WINDOWEVENT_LEAVE ||
              event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
    pointerRest_.Forget();  // wherever the pointer is next seen, the interface hears of it
  }
}

void SdlWindow::Dispatch(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // a signal (Ctrl+C in the terminal), the counterpart of WM_QUIT
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      if (event.window.windowID == windowId_) HandleWindowEvent(event.window);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (callbacks_.key) {
        const Uint16 mod = event.key.keysym.mod;
        KeyEvent key;
        key.key = static_cast<std::uint32_t>(event.key.keysym.sym);
        key.down = event.type == SDL_KEYDOWN;
        key.ctrl = (mod & KMOD_CTRL) != 0;
        key.shift = (mod & KMOD_SHIFT) != 0;
        key.alt = (mod & KMOD_ALT) != 0;
        callbacks_.key(key);
      }
      return;
    default:
      break;
  }
  // Pointer input (the mouse is captured while a button is held: see the hint in Open).
  if (!callbacks_.pointer) return;
  PointerMapping mapping;
  mapping.windowToLogical = density_ / scale_;
  mapping.logicalWidth = float(width_) / scale_;
  mapping.logicalHeight = float(height_) / scale_;
  PointerEvent pointer;
  if (!PointerFromSdlEvent(event, mapping, NowSeconds(), pointer)) return;
  // The server moves the mouse with the pen too: counted twice, a sample would draw twice. A
  // drag the mouse itself began before the pen came near still ends as the mouse's.
  if (pointer.source == PointerSource::kMouse && !mouseHeld_ && pens_.PenNear(NowSeconds())) return;
  NoteHeld(pointer);
  callbacks_.pointer(pointer);
}

void SdlWindow::NoteHeld(const PointerEvent& pointer) {
  const bool lifted = pointer.kind == PointerKind::kUp || pointer.kind == PointerKind::kCancel;
  if (pointer.source == PointerSource::kMouse) {
    if (pointer.kind == PointerKind::kDown || (mouseHeld_ && !lifted))
      mouseHeld_ = pointer;
    else if (lifted)
      mouseHeld_.reset();
    return;
  }
  auto held = std::find_if(fingersHeld_.begin(), fingersHeld_.end(),
                           [&](const PointerEvent& f) { return f.id == pointer.id; });
  if (lifted) {
    if (held != fingersHeld_.end()) fingersHeld_.erase(held);
  } else if (held != fingersHeld_.end()) {
    *held = pointer;
  } else if (pointer.kind == PointerKind::kDown) {
    fingersHeld_.push_back(pointer);
  }
}

void SdlWindow::CancelHeldPointers() {
  std::vector<PointerEvent> held = std::move(fingersHeld_);
  fingersHeld_.clear();
  if (mouseHeld_) held.push_back(*mouseHeld_);
  mouseHeld_.reset();
  if (!callbacks_.pointer) return;
  for (PointerEvent e : held) {
    e.kind = PointerKind::kCancel;
    e.time = NowSeconds();
    callbacks_.pointer(e);
  }
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (minimised_) return;
      RefreshSize();
      if (callbacks_.resize) callbacks_.resize(width_, height_);
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
      // The shell sleeps instead of drawing while there is no area; nobody is told a size.
      minimised_ = true;
      width_ = 0;
      height_ = 0;
      return;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (!minimised_) return;  // a size change, if any, comes as SIZE_CHANGED
      minimised_ = false;
      RefreshSize();
      if (callbacks_.resize) callbacks_.resize(width_, height_);
      return;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      // Moved onto another monitor: its DPI may differ, as with WM_DPICHANGED.
      RefreshSize();
      scale_ = WindowUiScale(window_);
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Another window took the input mid-drag: the release goes there, so the stroke or drag
      // under way is cancelled here rather than left open.
      CancelHeldPointers();
      return;
    case SDL_WINDOWEVENT_CLOSE:
      // Never destroys the window: the shell decides, usually after asking about unsaved work.
      if (!callbacks_.close || callbacks_.close()) quit_ = true;
      return;
    default:
      return;
  }
}

void SdlWindow::SetTitle(const std::string& utf8) {
  if (window_ == nullptr || !IsApplicableTitle(utf8)) return;
  SDL_SetWindowTitle(window_, utf8.c_str());
}

void SdlWindow::Show(bool visible) {
  if (window_ == nullptr) return;
  if (visible) {
    SDL_ShowWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

void SdlWindow::SetFullscreen(bool on) {
  if (window_ == nullptr || on == fullscreen_) return;
  // Desktop fullscreen keeps the display mode; leaving it restores the windowed placement.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "[SdlWindow] SDL_SetWindowFullscreen failed: %s\n", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  // On an X server without a window manager the request is a message nobody reads: the window
  // would keep its size while the menu says fullscreen. It is laid over the display here, and
  // put back where it was on the way out.
  if (on) {
    X11Placement before;
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (X11WithoutWindowManager(window_) && display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 &&
        X11WindowPlacement(window_, before) &&
        (before.x != bounds.x || before.y != bounds.y || before.width != bounds.w || before.height != bounds.h)) {
      if (X11PlaceWindow(window_, X11Placement{bounds.x, bounds.y, bounds.w, bounds.h})) {
        windowedPlacement_ = before;
      } else {
        // Neither way to the whole screen: the window says what it is.
        std::fprintf(stderr, "[SdlWindow] the X server kept the window's size; staying windowed\n");
        static_cast<void>(SDL_SetWindowFullscreen(window_, 0));
        fullscreen_ = false;
      }
    }
  } else if (windowedPlacement_) {
    if (!X11PlaceWindow(window_, *windowedPlacement_))
      std::fprintf(stderr, "[SdlWindow] the X server would not put the window back\n");
    windowedPlacement_.reset();
  }
}

bool SdlWindow::BringToFront() {
  if (window_ == nullptr) return false;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window_);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  // Raising asks the window manager; the focus itself is set directly where the system allows it.
  static_cast<void>(SDL_SetWindowInputFocus(window_));
  SDL_PumpEvents();
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0 || SDL_GetKeyboardFocus() == window_;
}

Status CreatePlatformWindow(const std::string& title, std::int32_t width, std::int32_t height,
                            const WindowCallbacks& callbacks, std::unique_ptr<Window>& out) {
  auto window = std::make_unique<SdlWindow>(callbacks);
  const Status status = window->Open(title, width, height);
  if (status != kOk) return status;  // the half-made window goes with `window`
  out = std::move(window);  // any window already there goes now
  return kOk;
}

}  // namespace velmo
