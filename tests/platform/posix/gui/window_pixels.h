#pragma once
// What the X server shows in a window, read back from the server itself: what a frame
// presented, as opposed to what the renderer drew in its own target.

#include "model/image.h"

struct SDL_Window;

namespace velmo {

// RGBA, alpha 255; false when the window is not on X11 or cannot be read.
bool ReadWindowFromServer(SDL_Window* window, Image& out);

}  // namespace velmo
