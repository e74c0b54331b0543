// Dear ImGui's Win32 and Direct3D 11 back ends behind interface_backend.h. The interface works
// in the window's logical pixels like the canvas and pointer input: one scale everywhere. The
// Win32 back end thinks in client pixels, so its display size and mouse positions are brought
// over here after it has run.
#include <windows.h>
#include <windowsx.h>

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <cstdio>
#include <cstring>

#include "platform/interface_backend.h"
#include "platform/interface_scale.h"
#include "platform/win32/gui/d3d11_renderer.h"
#include "platform/win32/gui/win32_window.h"

// The back end declares its handler for the program to declare again (it pulls in no windows.h).
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace velmo {
namespace {

bool platformUp = false;
bool rendererUp = false;
Window* attached = nullptr;

float AttachedScale() { return InterfaceScale(attached); }

// Input the window itself must hear whatever the interface makes of it: a button-up kept
// from the window would leave a stroke or drag open (see Win32Window::WndProc).
bool IsPointerInput(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_CAPTURECHANGED ||
         (message >= WM_NCPOINTERUPDATE && message <= WM_POINTERCAPTURECHANGED);
}

}  // namespace

Status InitInterfaceBackends(Window& window, Renderer& renderer) {
  if (ImGui::GetCurrentContext() == nullptr) {
    std::fprintf(stderr, "[interface] no ImGui context to attach the back ends to\n");
    return kStatusInvalid;
  }
  if (window.NativeHandle() == nullptr || std::strcmp(renderer.Name(), "D3D11") != 0) {
    std::fprintf(stderr, "[interface] %s renderer cannot carry the DX11 back end\n", renderer.Name());
    return kStatusDevice;
  }
  auto& d3d = static_cast<D3D11Renderer&>(renderer);
  if (d3d.Device() == nullptr || d3d.Context() == nullptr) {
    std::fprintf(stderr, "[interface] the D3D11 renderer has no device\n");
    return kStatusDevice;
  }
  if (!ImGui_ImplWin32_Init(window.NativeHandle())) {
    std::fprintf(stderr, "[interface] Win32 back end failed to start\n");
    return kStatusDevice;
  }
  platformUp = true;
  if (!ImGui_ImplDX11_Init(d3d.Device(), d3d.Context())) {
    std::fprintf(stderr, "[interface] DX11 back end failed to start\n");
    ShutdownInterfaceBackends();
    return kStatusDevice;
  }
  rendererUp = true;
  attached = &window;
  return kOk;
}

void InterfaceBackendsNewFrame() {
  if (rendererUp) ImGui_ImplDX11_NewFrame();
  if (!platformUp) return;
  ImGui_ImplWin32_NewFrame();
  if (!ShowInterfaceInLogicalPixels(attached)) return;
  const float scale = AttachedScale();
  ImGuiIO& io = ImGui::GetIO();
  // The back end may have polled the cursor in client pixels just now; the same position in
  // logical pixels comes after it and wins.
  const HWND hwnd = static_cast<HWND>(attached->NativeHandle());
  POINT at;
  if (GetForegroundWindow() == hwnd && !io.WantSetMousePos && GetCursorPos(&at) && ScreenToClient(hwnd, &at)) {
    io.AddMousePosEvent(float(at.x) / scale, float(at.y) / scale);
  }
}

bool ForwardToInterface(const RawMessage& message) {
  if (!platformUp || message.native == nullptr) return false;
  const auto* m = static_cast<const Win32Message*>(message.native);
  const LRESULT used = ImGui_ImplWin32_WndProcHandler(m->window, m->message, m->wParam, m->lParam);
  if (m->message == WM_MOUSEMOVE || m->message == WM_NCMOUSEMOVE) {
    POINT at{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    // Non-client moves come in screen coordinates.
    if (m->message == WM_MOUSEMOVE || ScreenToClient(m->window, &at)) {
      const float scale = AttachedScale();
      ImGui::GetIO().AddMousePosEvent(float(at.x) / scale, float(at.y) / scale);
    }
  }
  if (IsPointerInput(m->message)) return false;
  return used != 0;
}

void ShutdownInterfaceBackends() {
  attached = nullptr;
  if (rendererUp) ImGui_ImplDX11_Shutdown();
  if (platformUp) ImGui_ImplWin32_Shutdown();
  rendererUp = false;
  platformUp = false;
}

}  // namespace velmo
