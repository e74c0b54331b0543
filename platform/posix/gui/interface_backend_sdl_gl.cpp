#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl2.h>

#include <cstdio>

#include "platform/interface_backend.h"
#include "platform/interface_scale.h"

namespace velmo {
namespace {

// Which back ends are attached, so shutdown and forwarding stay safe in any order.
bool platformUp = false;
bool rendererUp = false;
// The window whose logical pixels the interface works in (see interface_scale.h).
Window* attached = nullptr;

float AttachedScale() { return InterfaceScale(attached); }

// The pointer where the window last reported it, in the interface's logical pixels; unknown once
// it left the window. The SDL back end's new frame, while the window has the focus, also puts in
// the system's global pointer, which SDL on X11 keeps from XInput2's raw motion alone: a pointer
// moved by XTest or a warp (xdotool, a remote desktop, an accessibility tool) leaves that stale,
// and the interface's pointer snapped back to it every frame. The window's own report wins.
bool pointerKnown = false;
ImVec2 pointerReported;

}  // namespace

Status InitInterfaceBackends(Window& window, Renderer& renderer) {
  if (ImGui::GetCurrentContext() == nullptr) {
    std::fprintf(stderr, "[interface] no ImGui context to attach the back ends to\n");
    return kStatusInvalid;
  }
  auto* sdlWindow = static_cast<SDL_Window*>(window.NativeHandle());
  // The renderer made its context current in Init; it is the one the interface draws with.
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  if (sdlWindow == nullptr || context == nullptr) {
    std::fprintf(stderr, "[interface] %s renderer has no OpenGL context\n", renderer.Name());
    return kStatusDevice;
  }
  if (!ImGui_ImplSDL2_InitForOpenGL(sdlWindow, context)) {
    std::fprintf(stderr, "[interface] SDL2 back end failed to start\n");
    return kStatusDevice;
  }
  platformUp = true;
  if (!ImGui_ImplOpenGL3_Init("#version 330")) {
    std::fprintf(stderr, "[interface] OpenGL 3 back end failed to start\n");
    ShutdownInterfaceBackends();
    return kStatusDevice;
  }
  rendererUp = true;
  attached = &window;
  return kOk;
}

void InterfaceBackendsNewFrame() {
  if (rendererUp) ImGui_ImplOpenGL3_NewFrame();
  if (!platformUp) return;
  ImGui_ImplSDL2_NewFrame();
  if (pointerKnown) ImGui::GetIO().AddMousePosEvent(pointerReported.x, pointerReported.y);
  ShowInterfaceInLogicalPixels(attached);
}

bool ForwardToInterface(const RawMessage& message) {
  if (platformUp && message.native != nullptr) {
    const auto* event = static_cast<const SDL_Event*>(message.native);
    const bool fromTouch = ((event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) &&
                            event->button.which == SDL_TOUCH_MOUSEID) ||
                           (event->type == SDL_MOUSEMOTION && event->motion.which == SDL_TOUCH_MOUSEID);
    if (fromTouch) {
      // The mouse SDL makes up from a finger: the fingers themselves reach the interface
      // through the pointer arbitration, which decides whether a finger presses, scrolls or pinches.
    } else if (event->type == SDL_MOUSEMOTION) {
      // Window pixels (physical on X11, where SDL does not scale) into the interface's logical ones.
      const float toLogical = 1.0f / AttachedScale();
      int drawableW = 0, windowW = 0, h = 0;
      SDL_Window* w = SDL_GetWindowFromID(event->motion.windowID);
      if (w != nullptr) {
        SDL_GL_GetDrawableSize(w, &drawableW, &h);
        SDL_GetWindowSize(w, &windowW, &h);
      }
      const float toPhysical = windowW > 0 && drawableW > 0 ? float(drawableW) / float(windowW) : 1.0f;
      ImGuiIO& io = ImGui::GetIO();
      io.AddMouseSourceEvent(ImGuiMouseSource_Mouse);
      pointerReported = ImVec2(float(event->motion.x) * toPhysical * toLogical, float(event->motion.y) * toPhysical * toLogical);
      pointerKnown = true;
      io.AddMousePosEvent(pointerReported.x, pointerReported.y);
    } else {
      if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_LEAVE) pointerKnown = false;
      ImGui_ImplSDL2_ProcessEvent(event);
    }
  }
  // The SDL back end answers true for every event it reads, mouse and keys included; passing
  // that on would starve the window of pointer, size and close events. The interface tells
  // the shell what it wants through WantCaptureMouse instead, so nothing is used up here.
  return false;
}

void ShutdownInterfaceBackends() {
  attached = nullptr;
  pointerKnown = false;
  if (rendererUp) ImGui_ImplOpenGL3_Shutdown();
  if (platformUp) ImGui_ImplSDL2_Shutdown();
  rendererUp = false;
  platformUp = false;
}

}  // namespace velmo
