#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl2.h>

#include <cstdio>

#include "platform/interface_backend.h"

namespace velmo {
namespace {

// Which back ends are attached, so shutdown and forwarding stay safe in any order.
bool platformUp = false;
bool rendererUp = false;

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
  return kOk;
}

void InterfaceBackendsNewFrame() {
  if (rendererUp) ImGui_ImplOpenGL3_NewFrame();
  if (platformUp) ImGui_ImplSDL2_NewFrame();
}

bool ForwardToInterface(const RawMessage& message) {
  if (platformUp && message.native != nullptr) {
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(message.native));
  }
  // The SDL back end answers true for every event it reads, mouse and keys included; passing
  // that on would starve the window of pointer, size and close events. The interface tells
  // the shell what it wants through WantCaptureMouse instead, so nothing is used up here.
  return false;
}

void ShutdownInterfaceBackends() {
  if (rendererUp) ImGui_ImplOpenGL3_Shutdown();
  if (platformUp) ImGui_ImplSDL2_Shutdown();
  rendererUp = false;
  platformUp = false;
}

}  // namespace velmo
