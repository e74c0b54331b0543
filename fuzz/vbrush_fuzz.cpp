// .vbrush import: any bytes as a pack file, imported into an empty library. A failed import
// adds nothing; a successful one adds one preset whose files lie inside the library folders;
// the unpacking folder is gone either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/brush_files.h"
#include "assets/brush_library.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path work = velmo::PathFromUtf8(velmo::TempFolder()) / "velmo_vbrush_fuzz";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work / "scratch", ec);
  const std::string pack = velmo::PathToUtf8(work / "in.vbrush");
  if (!velmo::WriteFileBytes(pack, std::vector<std::uint8_t>(data, data + size))) std::abort();

  velmo::BrushLibrary lib;
  static_cast<void>(lib.Load(velmo::PathToUtf8(work / "lib")));  // always kOk: missing folders read as empty
  lib.scratchParent = velmo::PathToUtf8(work / "scratch");
  const int index = lib.ImportPack(pack);
  if (!fs::is_empty(work / "scratch", ec)) std::abort();
  if (index < 0) {
    if (lib.Count() != 0) std::abort();
    return 0;
  }
  if (index != 0 || lib.Count() != 1) std::abort();
  const fs::path file = velmo::PathFromUtf8(lib.paths[0]);
  if (file.parent_path() != work / "lib" / "presets" || !fs::is_regular_file(file, ec)) std::abort();
  const velmo::BrushPreset& p = lib.presets[0];
  if (!p.tip.empty() && (p.tipImage == nullptr || !fs::is_regular_file(work / "lib" / "tips" / velmo::PathFromUtf8(p.tip + ".png"), ec)))
    std::abort();
  if (!p.texture.empty() &&
      (p.textureImage == nullptr || !fs::is_regular_file(work / "lib" / "textures" / velmo::PathFromUtf8(p.texture + ".png"), ec)))
    std::abort();
  // Nothing else appeared in the work folder.
  for (const auto& e : fs::directory_iterator(work, ec)) {
    const std::string name = velmo::PathToUtf8(e.path().filename());
    if (name != "in.vbrush" && name != "lib" && name != "scratch") std::abort();
  }
  return 0;
}
