// The graphics section of the start-up report on Windows: the Direct3D 11 device the program
// runs on, or one made for the report on a small window of its own.
#include <cstdio>
#include <memory>

#include "platform/machine_report.h"
#include "platform/win32/gui/d3d11_renderer.h"
#include "platform/window.h"

namespace velmo {
namespace {

void AddDeviceLines(const D3D11Renderer& renderer, std::vector<std::string>& lines) {
  const unsigned level = unsigned(renderer.FeatureLevel());
  char text[512];
  std::snprintf(text, sizeof text, "  device         %s", renderer.IsWarp() ? "WARP (software rasterizer)" : "hardware");
  lines.emplace_back(text);
  // The level holds its major number in bits 12 to 15 and its minor in bits 8 to 11: 0xB100 prints
  // as 11_1 and 0xA000 as 10_0.
  std::snprintf(text, sizeof text, "  feature level  %u_%u", (level >> 12) & 15u, (level >> 8) & 15u);
  lines.emplace_back(text);
  std::snprintf(text, sizeof text, "  swapchain      %s", renderer.IsFlipDiscard() ? "flip-discard" : "discard (pre-DXGI 1.4)");
  lines.emplace_back(text);
}

}  // namespace

// With a running renderer nothing new is created. With null, a window that is not shown here and a
// device on it are made, tried and destroyed before the report returns.
std::vector<std::string> DescribeGraphics(const Renderer* running) {
  std::vector<std::string> lines;
  if (running) {
    // A renderer of another type yields no device lines, only the verdict.
    if (const auto* d3d = dynamic_cast<const D3D11Renderer*>(running)) AddDeviceLines(*d3d, lines);
    lines.emplace_back("  VERDICT        the app is running here.");
    return lines;
  }
  std::unique_ptr<Window> window;
  if (CreatePlatformWindow("Velmo doctor", 320, 200, WindowCallbacks{}, window) != kOk || !window ||
      !window->NativeHandle()) {
    lines.emplace_back("  window         FAILED - could not create a Win32 window at all.");
    return lines;
  }
  {
    // The inner block destroys the renderer, and with it the swap chain bound to the window,
    // before the window itself is reset below.
    D3D11Renderer renderer;
    if (renderer.Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) {
      char text[512];
      // HRESULT is signed and failures are negative, so it is cast to print as eight hex digits:
      // E_FAIL reads 0x80004005.
      std::snprintf(text, sizeof text, "  device         FAILED (0x%08lX)",
                    static_cast<unsigned long>(renderer.LastHresult()));
      lines.emplace_back(text);
      lines.emplace_back("  VERDICT        no Direct3D 11 device. Update the display");
      lines.emplace_back("                 driver; if this is a virtual machine, turn on");
      lines.emplace_back("                 its 3D acceleration.");
    } else {
      AddDeviceLines(renderer, lines);
      lines.emplace_back("  VERDICT        the app should run here.");
    }
  }
  window.reset();
  return lines;
}

}  // namespace velmo
