#pragma once
// The Linux window: one SDL2 window made for OpenGL, whose event pump turns SDL events into the
// window callbacks. X11 and Wayland hold no modal loop while the user sizes or moves the window,
// so the frame callback is kept but never needs running from here.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pointer_event.h"
#include "platform/pointer_rest.h"
#include "platform/posix/gui/x11_placement.h"
#include "platform/posix/gui/xi2_pen_input.h"
#include "platform/window.h"

namespace velmo {

class SdlWindow final : public Window {
 public:
  explicit SdlWindow(const WindowCallbacks& callbacks) : callbacks_(callbacks) {}
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() override;

  // Starts SDL's video, makes the hidden window at the logical size (raised to the minimum) and
  // titles it. kStatusDevice with a line on stderr when there is no display or no window.
  Status Open(const std::string& title, std::int32_t width, std::int32_t height);

  bool PumpEvents() override;
  void WaitEvents(double seconds) override;
  std::uint64_t EventsTaken() const override { return eventsTaken_; }
  std::uint64_t WindowChangesTaken() const override { return windowChangesTaken_; }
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

 private:
  // Counts an event and hands it to the interface library, then to the callbacks.
  void Take(const SDL_Event& event);
  void Dispatch(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // Keeps mouseHeld_ and fingersHeld_ up to date with a pointer event about to be delivered.
  void NoteHeld(const PointerEvent& pointer);
  // Delivers a cancel for every pointer still held, and forgets them.
  void CancelHeldPointers();
  // Reads the drawable size and the pixel density back from SDL.
  void RefreshSize();
  // Hands on the pen samples XInput2 delivered, each with its own time.
  void DeliverPenEvents();
  // A mouse move to where the pointer was, with the same buttons (platform/pointer_rest.h).
  bool RestingRepeat(const SDL_Event& event) const;
  // Keeps pointerRest_ up to date with an event about to be taken.
  void NotePointerRest(const SDL_Event& event);

  WindowCallbacks callbacks_;
  std::function<void()> frame_;
  SDL_Window* window_ = nullptr;
  Uint32 windowId_ = 0;
  bool videoStarted_ = false;
  std::int32_t width_ = 0;   // drawable, physical pixels; 0 x 0 while minimised
  std::int32_t height_ = 0;
  float density_ = 1.0f;     // drawable pixels per window unit
  float scale_ = 1.0f;
  bool minimised_ = false;
  bool fullscreen_ = false;
  // Where the window stood before the program laid it over the display itself (no window
  // manager would); set only while it lies there.
  std::optional<X11Placement> windowedPlacement_;
  bool quit_ = false;        // once set, stays set
  std::uint64_t eventsTaken_ = 0;
  std::uint64_t windowChangesTaken_ = 0;  // SDL_WINDOWEVENTs among them
  std::optional<SDL_Event> waited_;  // the event that ended the last wait, for the next pump
  // Pointers pressed and not yet lifted: losing the focus cancels them, since their release may
  // never reach this window.
  std::optional<PointerEvent> mouseHeld_;
  std::vector<PointerEvent> fingersHeld_;
  // Pens with pressure and tilt on X11; the mouse events the server makes from them are dropped.
  Xi2PenInput pens_;
  std::vector<PointerEvent> penEvents_;  // reused between frames
  PointerRest pointerRest_;  // the last mouse move taken
};

}  // namespace velmo
