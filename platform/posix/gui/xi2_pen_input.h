#pragma once
// Pen pressure, tilt and the eraser end on X11, read through XInput2 on SDL's own connection:
// SDL hands the XInput2 events of its window to an event watch as system window events, whose
// data lives only while the watch runs, so they are translated there and kept for the window's
// dispatch. Without an X server, without XInput 2.2 or without a tablet the pen stays the
// mouse it is to SDL, and the console says so once.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pointer_event.h"
#include "platform/posix/xi2_pen_translation.h"

namespace velmo {

class Xi2PenInput {
 public:
  Xi2PenInput() = default;
  ~Xi2PenInput();
  Xi2PenInput(const Xi2PenInput&) = delete;
  Xi2PenInput& operator=(const Xi2PenInput&) = delete;

  // Watches `window`'s pens from now on; false when the pen stays the mouse.
  bool Start(SDL_Window* window);
  bool Active() const { return display_ != nullptr; }

  // Scale from window pixels to logical pixels for the events to come.
  void SetScale(float scale) { scale_ = scale; }
  // The pen events translated since the last call, oldest first.
  void TakeEvents(std::vector<PointerEvent>& out);
  // Core mouse events now are the pen's own, made up by the server: they are dropped.
  bool PenNear(double now) const { return translator_.PenNear(now); }

 private:
  static int Watch(void* self, SDL_Event* event);
  void OnGenericEvent(void* cookie);
  void RefreshDevices(bool announce);

  void* display_ = nullptr;  // SDL's Display*
  unsigned long window_ = 0;
  int opcode_ = 0;
  float scale_ = 1.0f;
  XiPenTranslator translator_;
  std::vector<PointerEvent> pending_;
};

}  // namespace velmo
