#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace velmo {

struct BridgeChromeRects;
struct BridgeControl;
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
  // What the bridge asks of the interface: its strip rectangles of the last layout, and an
  // interface option by key. Empty: the bridge answers that there is no layout or no such key.
  std::function<bool(BridgeChromeRects&)> chromeRects;
  std::function<bool(const std::string& key, std::int32_t value)> setUiOption;
  std::function<bool(const std::string& key)> isUiOption;
  // The interface snapshot's members for the bridge's "chrome" line; empty: the line is left out.
  std::function<std::string()> chromeState;
  // A shown control by name and the dialog covering it, for the bridge's "press".
  std::function<bool(const std::string& name, BridgeControl& out)> findControl;
  // The field guide chosen in the interface (0 16:9, 1 3:2, 2 4:3, 3 full field), read before
  // the first film is made so its camera key frames the paper as the guide does; empty: 16:9.
  std::function<std::int32_t()> fieldGuide;
};

// The interactive editor. Returns the process exit code: 0 after a normal run, 1 when the window
// or the graphics device could not be made or a screenshot could not be written.
int RunApp(const RunAppOptions& options);

}  // namespace velmo
