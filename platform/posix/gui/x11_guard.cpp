#include "platform/posix/gui/x11_guard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace velmo {
namespace {

constexpr int kPrintedErrorsMax = 8;  // a server that refuses every frame must not flood the console

std::atomic<int> gPrinted{0};
// The watch under way: errors for requests from `gWatchFirst` on, on `gWatchDisplay`, are
// counted for it and not printed. One at a time, on the thread that draws.
std::atomic<Display*> gWatchDisplay{nullptr};
std::atomic<unsigned long> gWatchFirst{0};
std::atomic<std::uint64_t> gWatchErrors{0};
std::atomic<int> gWatchCode{0};
std::atomic<int> gWatchRequest{0};

int OnXError(Display* display, XErrorEvent* error) {
  if (display == gWatchDisplay.load() && error->serial >= gWatchFirst.load()) {
    gWatchErrors.fetch_add(1);
    gWatchCode.store(error->error_code);
    gWatchRequest.store(error->request_code);
    return 0;
  }
  // No text lookup here: a handler may not talk to the server, and the codes are what a bug
  // report needs.
  const int printed = gPrinted.fetch_add(1);
  if (printed < kPrintedErrorsMax) {
    std::fprintf(stderr, "[x11] the X server refused a request (error %d, request %d.%d); going on\n",
                 int(error->error_code), int(error->request_code), int(error->minor_code));
  } else if (printed == kPrintedErrorsMax) {
    std::fprintf(stderr, "[x11] more X errors; no more are shown\n");
  }
  return 0;
}

Display* X11Display(SDL_Window* window, ::Window* handle = nullptr) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (handle != nullptr) *handle = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
  ::Window handle = 0;
  Display* display = X11Display(window, &handle);
  if (display == nullptr || handle == 0) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(display, handle, &root, &x, &y, &w, &h, &border, &depth) == 0 || w < 1 || h < 1) return false;
  width = int(w);
  height = int(h);
  return true;
}

void InstallX11ErrorHandler() {
  XSetErrorHandler(OnXError);
}

void X11ErrorWatch::Begin(SDL_Window* window) {
  code_ = request_ = 0;
  Display* display = X11Display(window);
  display_ = display;
  if (display == nullptr) return;
  gWatchErrors.store(0);
  gWatchFirst.store(NextRequest(display));
  gWatchDisplay.store(display);
}

std::uint64_t X11ErrorWatch::End() {
  auto* display = static_cast<Display*>(display_);
  if (display == nullptr) return 0;
  XSync(display, False);  // every error for the requests so far has been handled when it returns
  gWatchDisplay.store(nullptr);
  display_ = nullptr;
  code_ = gWatchCode.load();
  request_ = gWatchRequest.load();
  return gWatchErrors.exchange(0);
}

}  // namespace velmo
