// The graphics section of the start-up report on Linux: the display server SDL talks to, the
// tablets XInput2 lists and the OpenGL renderer behind it. Builds without the front end link this
// too: their window stand-in refuses, and the section says so.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/machine_report.h"
#include "platform/posix/tablet_report.h"
#include "platform/window.h"

namespace velmo {
namespace {

constexpr unsigned kGlVendor = 0x1F00;
constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlVersion = 0x1F02;

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// "x11 (:0)" or "wayland (wayland-0)": the driver SDL chose and the display it named.
std::string DisplayServer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string text = driver ? driver : "(unknown)";
  const std::string wayland = EnvOrEmpty("WAYLAND_DISPLAY");
  const std::string x11 = EnvOrEmpty("DISPLAY");
  if (driver && SDL_strcasecmp(driver, "wayland") == 0 && !wayland.empty()) text += " (" + wayland + ")";
  else if (driver && SDL_strcasecmp(driver, "x11") == 0 && !x11.empty()) text += " (" + x11 + ")";
  return text;
}

// The current context's strings; glGetString comes through SDL so that builds without the front
// end need no OpenGL library of their own.
void AddContextLines(std::vector<std::string>& lines) {
  using GetStringFn = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  auto text = [&](unsigned name) -> std::string {
    const unsigned char* s = getString ? getString(name) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "(unknown)";
  };
  lines.push_back(ReportLine("display", DisplayServer()));
  for (std::string& tablet : DescribeTablets()) lines.push_back(std::move(tablet));
  if (SDL_GL_GetCurrentContext() == nullptr) {
    lines.push_back(ReportLine("renderer", "(no current OpenGL context)"));
    return;
  }
  lines.push_back(ReportLine("renderer", text(kGlRenderer)));
  lines.push_back(ReportLine("gl version", text(kGlVersion)));
  lines.push_back(ReportLine("gl vendor", text(kGlVendor)));
}

}  // namespace

std::vector<std::string> DescribeGraphics(const Renderer* running) {
  std::vector<std::string> lines;
  if (running) {
    AddContextLines(lines);
    lines.push_back(ReportLine("VERDICT", "the app is running here."));
    return lines;
  }
  // Without a display name SDL has nothing to connect to; say so rather than try.
  if (EnvOrEmpty("DISPLAY").empty() && EnvOrEmpty("WAYLAND_DISPLAY").empty() && EnvOrEmpty("SDL_VIDEODRIVER").empty()) {
    lines.push_back(ReportLine("display", "none - neither DISPLAY nor WAYLAND_DISPLAY is set."));
    lines.push_back(ReportLine("VERDICT", "no display here, so no window can open; the console"));
    lines.push_back("                 modes (--doctor, --headless, the self-tests) still work.");
    return lines;
  }
  std::unique_ptr<Window> window;
  if (CreatePlatformWindow("Velmo doctor", 320, 200, WindowCallbacks{}, window) != kOk || !window) {
    lines.push_back(ReportLine("window", "FAILED - could not open a window on the display."));
    lines.push_back(ReportLine("VERDICT", "no usable display. Check that the X11 or Wayland"));
    lines.push_back("                 session is running and allows this user.");
    return lines;
  }
  std::unique_ptr<Renderer> renderer = CreatePlatformRenderer();
  if (renderer->Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) {
    lines.push_back(ReportLine("display", DisplayServer()));
    lines.push_back(ReportLine("device", std::string("FAILED (") + renderer->LastError() + ")"));
    lines.push_back(ReportLine("VERDICT", "no OpenGL 3.3 device. Update the display"));
    lines.push_back("                 driver; if this is a virtual machine, turn on");
    lines.push_back("                 its 3D acceleration.");
  } else {
    AddContextLines(lines);
    lines.push_back(ReportLine("VERDICT", "the app should run here."));
  }
  renderer.reset();  // the context belongs to the window: it goes first
  window.reset();
  return lines;
}

}  // namespace velmo
