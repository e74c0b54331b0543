#pragma once
// The cel codec the program used before (stb's PNG writer and zlib, stb's decoder), for the
// benchmarks that set today's beside it in one run.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "bench/stb_png_before.h"
#include "io/png_io.h"

// stb_image_write defines these without declaring them in the header's API part.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

namespace velmo::bench {

// Automatic filters and filter 0, the shorter kept (the automatic one on a tie).
inline bool EncodePngBefore(const Image& image, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> straight;
  ToStraightRgba(image, straight);
  int n = 0;
  unsigned char* automatic = stbi_write_png_to_mem(straight.data(), image.width * 4, image.width, image.height, 4, &n);
  unsigned char* unfiltered = nullptr;
  const int m = bench_png_write_unfiltered(image.width, image.height, straight.data(), &unfiltered);
  const bool takeRaw = unfiltered && (!automatic || m < n);
  if (takeRaw) out.assign(unfiltered, unfiltered + m);
  else if (automatic) out.assign(automatic, automatic + n);
  std::free(automatic);
  std::free(unfiltered);
  return automatic || unfiltered;
}

inline bool DecodePngBefore(const std::vector<std::uint8_t>& png, Image& out) {
  int w = 0, h = 0, comp = 0;
  stbi_uc* px = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &comp, 4);
  if (!px) return false;
  const bool ok = out.SetFromStraightRgba(px, w, h) == kOk;
  stbi_image_free(px);
  return ok;
}

inline std::vector<std::uint8_t> DeflateBefore(const std::vector<std::uint8_t>& raw) {
  int n = 0;
  unsigned char* z = stbi_zlib_compress(const_cast<std::uint8_t*>(raw.data()), int(raw.size()), &n, 8);
  std::vector<std::uint8_t> out(z, z + (z ? n : 0));
  std::free(z);
  return out;
}

}  // namespace velmo::bench
