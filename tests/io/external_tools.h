#pragma once
// Runs the ecosystem's standard tools (ffmpeg, ffprobe, qpdf, pdftoppm...) from tests that check
// our files against them. Tests skip where a tool is absent; under Windows builds they always do.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace velmo::testing {

inline bool ToolAvailable(const std::string& tool) {
#ifdef _WIN32
  (void)tool;
  return false;
#else
  const std::string probe = "command -v " + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
#endif
}

// Runs a shell command with its output discarded; true when it exits with 0.
inline bool RunQuiet(const std::string& command) {
  const std::string line = command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Runs a shell command and returns its standard output.
inline std::string RunCapture(const std::string& command) {
  std::string out;
#ifndef _WIN32
  if (std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
#else
  (void)command;
#endif
  return out;
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag) {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace velmo::testing
