#pragma once
// The interface works in the window's logical pixels, like the canvas and pointer input: one
// scale everywhere, also below 1. The platform back ends of Dear ImGui think in window pixels,
// so every system's glue brings their sizes over with these. Included only by the GUI back ends.

#include <imgui.h>

#include "platform/window.h"

namespace velmo {

// The window's interface scale; 1 without a window or when it reports none.
inline float InterfaceScale(const Window* window) {
  const float scale = window ? window->DpiScale() : 1.0f;
  return scale > 0.0f ? scale : 1.0f;
}

// After the platform back end's new frame: the display in logical pixels, drawn at the window's
// scale. False (nothing changed) when the window has no area, e.g. while minimised.
inline bool ShowInterfaceInLogicalPixels(const Window* window) {
  if (window == nullptr || window->Width() <= 0 || window->Height() <= 0) return false;
  const float scale = InterfaceScale(window);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(window->Width()) / scale, float(window->Height()) / scale);
  io.DisplayFramebufferScale = ImVec2(scale, scale);
  return true;
}

}  // namespace velmo
