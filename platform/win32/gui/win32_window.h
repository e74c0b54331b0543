#pragma once
// The Windows window: a plain Win32 window whose procedure turns messages into the callbacks
// of WindowCallbacks. Pen, touch and mouse handling lives in win32_pointer_input.cpp; the
// rest (creation, the message pump, sizing, DPI, the modal-loop timer) in win32_window.cpp.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pointer_rest.h"
#include "platform/pointer_translation.h"
#include "platform/win32/gui/wintab_fallback.h"
#include "platform/window.h"

namespace velmo {

// What RawMessage::native points at on Windows: the message as the procedure received it.
struct Win32Message {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The console's stop events (Ctrl+C, Ctrl+Break, the console closed, a logoff, a shutdown) end
// the run as a stop signal does on Linux: the editor's window is told to quit, and its run's end
// keeps the unsaved work. What the console's handler does first: false when no window of the
// editor is there to tell (the system's default then ends the process).
bool PostConsoleStop(DWORD event);

class Win32Window final : public Window {
 public:
  explicit Win32Window(const WindowCallbacks& callbacks) : callbacks_(callbacks) {}
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;
  ~Win32Window() override;

  // Makes the hidden window; kStatusDevice when the system refuses.
  Status Create(const std::string& title, std::int32_t width, std::int32_t height);

  bool PumpEvents() override;
  void WaitEvents(double seconds) override;
  std::uint64_t EventsTaken() const override { return eventsTaken_; }
  void* NativeHandle() const override { return window_; }
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  float DpiScale() const override { return scale_; }
  void SetTitle(const std::string& utf8) override;
  void SetEventHandler(std::function<void()> frame) override { frame_ = std::move(frame); }
  void Show(bool visible) override;
  void SetFullscreen(bool on) override;
  bool IsFullscreen() const override { return fullscreen_; }
  bool BringToFront() override;
  // Between the session's first word that started keeping the work and the end's answer.
  bool HoldsSessionEnd() const { return holdingSessionEnd_; }

 private:
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs the frame from inside the system's modal size or move loop, never inside itself.
  void RunFrameCallback();
  void MinimumTrackSize(MINMAXINFO& info) const;
  // A mouse or hovering pointer's report that repeats the last one taken (platform/pointer_rest.h).
  bool RestingRepeat(const MSG& msg) const;
  // Keeps mouseRest_ and pointerRest_ up to date with a message about to be taken.
  void NotePointerRest(const MSG& msg);

  // Pointer input (win32_pointer_input.cpp). Each answers false to decline the message.
  bool HandlePenPointer(UINT message, WPARAM wParam);
  bool HandleTouchPointer(UINT message, UINT32 id);
  void HandlePointerCaptureChanged(WPARAM wParam);
  void HandleMouse(UINT message, LPARAM lParam);
  void HandleMouseCaptureLost();
  void MouseTrail(LPARAM lParam);
  void Deliver(const PointerEvent& event);
  ClientMapping Mapping() const;

  HWND window_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  float scale_ = 1.0f;
  bool quit_ = false;
  bool holdingSessionEnd_ = false;  // the session's first word started keeping the work
  bool reasonShown_ = false;        // and the system took the reason it shows for the wait
  std::uint64_t eventsTaken_ = 0;
  std::uint64_t messagesHandled_ = 0;  // by the window procedure, but for the system's own timer
  WindowCallbacks callbacks_;
  std::function<void()> frame_;
  bool fullscreen_ = false;
  WINDOWPLACEMENT windowed_{};
  bool inSizeMove_ = false;
  bool inFrame_ = false;

  // Pointer state.
  std::vector<POINTER_PEN_INFO> penHistory_;
  std::vector<PenSample> penSamples_;
  std::vector<PointerEvent> pending_;
  std::vector<std::uint32_t> penContacts_;  // pens that went down and have not come up
  PalmRejector palms_;
  TrailPoint lastTrail_;
  bool lastTrailValid_ = false;
  bool mouseDown_ = false;  // a mouse Down was delivered and no Up yet
  PointerRest mouseRest_;    // the last mouse move taken
  PointerRest pointerRest_;  // the last pointer update taken
  bool handlingButtonUp_ = false;
  WintabFallback wintab_;
};

}  // namespace velmo
