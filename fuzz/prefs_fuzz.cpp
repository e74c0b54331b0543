// prefs.ini reader: any text leaves every bounded field inside its bounds and the ffmpeg path
// terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "io/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::Prefs p;
  velmo::ParsePrefsText(reinterpret_cast<const char*>(data), size, p);
  if (!(p.autosaveGrace >= 1.0) || !(p.autosaveCool >= 1.0)) std::abort();
  if (p.newW < 1 || p.newW > 8192 || p.newH < 1 || p.newH > 8192) std::abort();
  if (!(p.newFps >= 1.0f && p.newFps <= 120.0f)) std::abort();
  if (p.undoBudgetMb < 16 || p.undoBudgetMb > 4096) std::abort();
  if (std::memchr(p.ffmpegPath, 0, sizeof p.ffmpegPath) == nullptr) std::abort();
  return 0;
}
