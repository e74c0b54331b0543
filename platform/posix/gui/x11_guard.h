#pragma once
// What the program needs from Xlib directly, beside SDL: the real size of a window, and an
// error handler. Xlib's own handler ends the program on the first protocol error, and SDL's
// passes errors on to it; one refused request (a partial copy from a drawable smaller than we
// thought) must not take the user's work with it. Kept free of our own headers: Xlib's macros
// (Status, Window) would clash with our names.

#include <cstdint>

struct SDL_Window;

namespace velmo {

// The window's size in pixels as the X server has it; false when it is not an X11 window or the
// server would not say. SDL reports the size it asked for, which a window manager (or the lack
// of one) may never have granted.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

// Installs the program's X error handler in place of whatever is there: each error is printed,
// at most a few lines a run, and the program goes on. Call each time SDL's video has started:
// SDL puts in a handler of its own, which ends the program.
void InstallX11ErrorHandler();

// A stretch of requests whose errors the caller handles itself: nothing is printed for them.
// End waits until the server has handled every request sent so far and answers the number of
// errors among the requests sent since Begin (0 when none, or without an X11 window).
class X11ErrorWatch {
 public:
  void Begin(SDL_Window* window);
  std::uint64_t End();
  // The X error code and the request code of the latest error counted by End.
  int LastCode() const { return code_; }
  int LastRequest() const { return request_; }

 private:
  void* display_ = nullptr;
  int code_ = 0;
  int request_ = 0;
};

}  // namespace velmo
