#pragma once
#include <string>

namespace velmo {

// --seed: installs the built-in brushes into the data folder's "brushes" folder, restoring the
// stock values of any built-in the user edited (other presets are left alone), loads it and
// prints "[seed] <folder> - <n> presets". 1 when a preset could not be written or the folder holds
// none, and then nothing the seed made is left; else 0.
int RunSeed();
// The same on any brush folder.
int SeedBrushFolder(const std::string& folder);

}  // namespace velmo
