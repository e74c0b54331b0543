#pragma once
#include <cstdint>
#include <string>

namespace velmo {

struct RunAppOptions {
  bool screenshot = false;
  std::string screenshotPath;
  bool demo = false;
  bool bridge = false;
  std::string projectPath;  // empty: none
  std::int32_t width = 1600;
  std::int32_t height = 1000;
};

// The interactive editor. Returns the process exit code.
int RunApp(const RunAppOptions& options);

}  // namespace velmo
