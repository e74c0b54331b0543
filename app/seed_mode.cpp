#include "app/seed_mode.h"

#include <cstdio>

#include "paint/brush_library.h"
#include "platform/paths.h"

namespace velmo {

int SeedBrushFolder(const std::string& folder) {
  // Only what is missing: presets the user has tuned keep their settings.
  if (BrushLibrary::InstallDefaults(folder, false) != kOk)
    std::fprintf(stderr, "[seed] cannot create the brush folders in %s\n", folder.c_str());
  BrushLibrary library;
  library.Load(folder);
  std::printf("[seed] %s - %d presets\n", folder.c_str(), library.Count());
  std::fflush(stdout);
  return library.Count() <= 0 ? 1 : 0;
}

int RunSeed() { return SeedBrushFolder(DataFilePath("brushes")); }

}  // namespace velmo
