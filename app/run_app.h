#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace velmo {

struct FrameContext;

struct RunAppOptions {
  bool screenshot = false;
  std::string screenshotPath;
  bool demo = false;
  bool bridge = false;
  std::string projectPath;  // empty: none
  std::int32_t width = 1600;
  std::int32_t height = 1000;
  // The interface's pass over each frame (menus, docks, dialogs); the interface sits above the
  // shell, so main hands it in.
  std::function<void(FrameContext&)> chrome;
};

// The interactive editor. Returns the process exit code: 0 after a normal run, 1 when the window
// or the graphics device could not be made or a screenshot could not be written.
int RunApp(const RunAppOptions& options);

}  // namespace velmo
