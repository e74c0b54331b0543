#include "harness/scratch_folder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>

#include "assets/brush_files.h"
#include "platform/paths.h"

namespace velmo::harness {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  const unsigned long long stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::string unique =
      std::to_string(stamp) + "-" + std::to_string(entropy()) + "-" + std::to_string(counter.fetch_add(1));
  const fs::path folder = PathFromUtf8(TempFolder()) / PathFromUtf8(name + "-" + unique);
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (fs::create_directories(folder, ec)) path_ = PathToUtf8(folder);
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(PathFromUtf8(path_), ec);
}

std::string ScratchFolder::File(const std::string& name) const {
  return PathToUtf8(PathFromUtf8(path_) / PathFromUtf8(name));
}

}  // namespace velmo::harness
