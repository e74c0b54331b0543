#pragma once
// The program's one top-level window, seen by the shell only through this interface. Each
// platform has one implementation (SDL2 on Linux, Win32 on Windows) made by
// CreatePlatformWindow. The window turns the system's input into callbacks and runs the frame
// itself while the system holds it in a modal size or move loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/status.h"
#include "platform/pointer_event.h"

namespace velmo {

struct KeyEvent {
  std::uint32_t key = 0;  // the platform's key code
  bool down = false;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// A system message on its way to the window, for the interface library's platform back end.
// `native` points at the platform's own record (an SDL_Event, or the Win32 message fields).
struct RawMessage {
  const void* native = nullptr;
};

struct WindowCallbacks {
  std::function<void(const PointerEvent&)> pointer;
  std::function<void(const KeyEvent&)> key;
  std::function<void(std::int32_t width, std::int32_t height)> resize;  // physical pixels
  std::function<bool()> close;                   // true lets the window quit
  std::function<bool(const RawMessage&)> raw;    // true: handled, nothing else sees it
  // The user's session ends (a Windows logoff or shutdown): the system may end the process as
  // soon as the window has answered, so whatever the run keeps at its end is kept now, before
  // returning. The window quits after it. Where the system stops a program by a signal instead
  // (SIGTERM, SIGHUP), the window just quits and the run's end keeps the work.
  std::function<void()> sessionEnd;
  // The first word of that end (Windows asks whether the session may end, answered yes at once):
  // the run starts keeping its work now, on a thread of its own, so the end finds it under way
  // or done. True while there is work being kept: the window then tells the system why the
  // program holds the session's end, until the end has been answered.
  std::function<bool()> sessionEnding;
};

class Window {
 public:
  virtual ~Window() = default;
  // Takes every waiting system message without blocking; false once the window wants to quit.
  virtual bool PumpEvents() = 0;
  // Sleeps until a system message is waiting, the main loop is woken (WakeMainLoop) or `seconds`
  // have passed, whichever comes first; the message stays for the next PumpEvents. At or below
  // 0 it returns at once; an infinite time waits for a message or a wake alone.
  virtual void WaitEvents(double seconds) { static_cast<void>(seconds); }
  // Messages PumpEvents has taken since the window was made, the main loop's wakes among them.
  virtual std::uint64_t EventsTaken() const { return 0; }
  // Those among them that may have changed what the window shows beyond the frames drawn into
  // it (uncovered, shown, resized, moved to another display): the next frame is drawn whole.
  // Unless a window knows better, every message counts.
  virtual std::uint64_t WindowChangesTaken() const { return EventsTaken(); }
  virtual void* NativeHandle() const = 0;
  virtual std::int32_t Width() const = 0;   // client area, physical pixels; 0 x 0 when minimised
  virtual std::int32_t Height() const = 0;
  virtual float DpiScale() const = 0;       // interface scale; 1.0 at 96 DPI
  virtual void SetTitle(const std::string& utf8) = 0;
  // The frame callback the window runs while the system holds it in a modal size or move loop.
  virtual void SetEventHandler(std::function<void()> frame) = 0;
  virtual void Show(bool visible) = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual bool IsFullscreen() const = 0;
  // Restores, raises and focuses the window; whether it now has the input focus.
  virtual bool BringToFront() { return false; }
  // Whether the window is minimised or otherwise has no area to draw into.
  virtual bool Minimized() const { return Width() <= 0 || Height() <= 0; }
};

// Smallest client area the window allows, in logical pixels.
inline constexpr std::int32_t kMinWindowWidth = 768;
inline constexpr std::int32_t kMinWindowHeight = 480;

// Makes the window (hidden; the shell shows it after the first frame). `width` and `height`
// are logical pixels, raised to the minimum. kOk with the window in `out` (a window already
// there is destroyed first); kStatusDevice with `out` unchanged when it cannot be made.
Status CreatePlatformWindow(const std::string& title, std::int32_t width, std::int32_t height,
                            const WindowCallbacks& callbacks, std::unique_ptr<Window>& out);

// The interface scale for a DPI value: VELMO_DPI_SCALE when it is set to a number from 0.5 to
// 8.0 (read once per process), else dpi / 96.
float UiScaleOverride(float dpi);

}  // namespace velmo
