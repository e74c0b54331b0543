#include "app/seed_mode.h"

#include <cstdio>

#include "assets/brush_library.h"
#include "editor/write_failure.h"
#include "platform/paths.h"

namespace velmo {

int SeedBrushFolder(const std::string& folder) {
  // Overwrite on: every one of the fifteen built-ins goes back to its stock values, wherever
  // the user moved it; presets of any other name are the user's and stay as they are.
  BrushFileFailure failure;
  if (BrushLibrary::InstallDefaults(folder, true, &failure) != kOk)
    std::fprintf(stderr, "[seed] %s\n",
                 WriteFailureText(failure.act == BrushFileAct::kMakeFolder ? "make the brushes folder" : "save the brush file",
                                  failure.path, failure.fault, "")
                     .c_str());
  BrushLibrary library;
  // An unreadable folder loads no preset, which the count below reports.
  static_cast<void>(library.Load(folder));
  std::printf("[seed] %s - %d presets\n", folder.c_str(), library.Count());
  std::fflush(stdout);
  return library.Count() <= 0 ? 1 : 0;
}

int RunSeed() { return SeedBrushFolder(SettingsFilePath("brushes")); }

}  // namespace velmo
