#pragma once
// Placing the window where no window manager does. On an X server without one (a bare virtual
// display, some remote desktops) a fullscreen request is a message nobody reads: the window
// keeps its size while SDL reports the screen's. The program then moves and sizes the window
// itself, which such a server carries out at once. Kept free of our own headers: Xlib's macros
// would clash with our names.

struct SDL_Window;

namespace velmo {

struct X11Placement {
  int x = 0;  // on the screen, pixels
  int y = 0;
  int width = 0;
  int height = 0;
};

// Whether the window is on an X server where no client manages the windows (nobody redirects
// what the root window's children ask for); false for a window that is not an X11 one.
bool X11WithoutWindowManager(SDL_Window* window);

// The window's place on the screen as the X server has it; false when it would not say.
bool X11WindowPlacement(SDL_Window* window, X11Placement& out);

// Moves and sizes the window and waits until the server has done it; false when it is not an
// X11 window or the server refused.
bool X11PlaceWindow(SDL_Window* window, const X11Placement& place);

}  // namespace velmo
