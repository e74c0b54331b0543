// The project look over any file: IsProjectArchive reads only an archive's tail and directory,
// and must answer without reading past what the file holds, whatever counts and offsets the
// bytes claim. It reads from disk, so each input is written to a file of this run's own first.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "io/project_archive_look.h"

namespace {

// One file per run, named at random so that runs side by side never share it; gone at exit.
struct ScratchFile {
  std::string path;
  ScratchFile() {
    std::random_device random;
    const std::string name = "velmo-project-look-" + std::to_string(random()) + ".bin";
    path = (std::filesystem::temp_directory_path() / name).string();
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::string& ScratchPath() {
  static const ScratchFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) return 0;
  }
  static_cast<void>(velmo::IsProjectArchive(path));  // the answer may be either; the reading is what is tried
  return 0;
}
