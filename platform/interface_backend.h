#pragma once
// The interface library's platform and renderer back ends (SDL2 + OpenGL 3 on Linux, Win32 +
// Direct3D 11 on Windows), so the shell drives Dear ImGui without knowing the system. The
// ImGui context is the shell's; these calls attach the back ends to it.

#include "model/status.h"
#include "platform/renderer.h"
#include "platform/window.h"

namespace velmo {

// After the context exists; kStatusDevice when a back end will not start.
Status InitInterfaceBackends(Window& window, Renderer& renderer);
// Before ImGui::NewFrame.
void InterfaceBackendsNewFrame();
// Hands a system message to the platform back end; true when it was used up.
bool ForwardToInterface(const RawMessage& message);
// Before the context is destroyed.
void ShutdownInterfaceBackends();

}  // namespace velmo
