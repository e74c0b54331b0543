#include "io/png_io.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <stb_image.h>

#include "io/byte_order.h"
#include "io/png_codec.h"
#include "io/png_rows.h"
#include "io/read_file.h"
#include "io/scratch_pool.h"
#include "io/staged_file.h"
#include "platform/file_ops.h"

namespace velmo {
namespace {

constexpr std::uint64_t kMaxPngFileBytes = std::uint64_t(1) << 30;
constexpr std::int64_t kParallelEncodePixels = 512 * 512;
constexpr std::uint64_t kMaxPixelsPerByte = 4096;

std::atomic<bool> gSmallerFiles{true};

bool ReadPngFile(const std::string& path, std::vector<std::uint8_t>& bytes, const char** why) {
  switch (ReadWholeFile(path, kMaxPngFileBytes, bytes)) {
    case ReadFileResult::kOk: return true;
    case ReadFileResult::kCannotOpen: *why = "cannot open file"; return false;
    case ReadFileResult::kTooLarge: *why = "file too large"; return false;
    case ReadFileResult::kReadFailed: *why = "read error"; return false;
  }
  return false;
}

// stb trusts a PNG's chunk lengths and its header's size: a 50-byte file can make it allocate
// a gigabyte. Walk the chunks first: each must lie inside the data, and the image data must be
// long enough to inflate to the size the header promises (deflate cannot beat about 1032:1).
bool PngStructureIsPlausible(const std::uint8_t* data, std::size_t size, const char** why) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 8 || !std::equal(kSignature, kSignature + 8, data)) return true;  // not a PNG: stb decides
  std::uint64_t width = 0, height = 0, bitsPerPixel = 0, imageData = 0;
  std::size_t at = 8;
  while (at + 12 <= size) {
    const std::uint64_t length = GetBe32(data + at);
    const std::uint8_t* type = data + at + 4;
    if (length > size - at - 12) {
      *why = "chunk runs past the end of the data";
      return false;
    }
    if (std::equal(type, type + 4, "IHDR") && length >= 13) {
      width = GetBe32(data + at + 8);
      height = GetBe32(data + at + 12);
      static constexpr std::uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
      const std::uint8_t depth = data[at + 16], colorType = data[at + 17];
      bitsPerPixel = colorType < 7 ? std::uint64_t(kChannels[colorType]) * depth : 0;
    } else if (std::equal(type, type + 4, "IDAT")) {
      imageData += length;
    } else if (std::equal(type, type + 4, "IEND")) {
      break;
    }
    at += std::size_t(length) + 12;
  }
  if (width == 0 || height == 0 || bitsPerPixel == 0) return true;  // stb reports the bad header
  const std::uint64_t rowBytes = 1 + (width * bitsPerPixel + 7) / 8;
  if (rowBytes * height > imageData * 1040 + 4096) {
    *why = "image data too short for the size in its header";
    return false;
  }
  return true;
}

// Decodes into out, leaving it untouched on failure; why receives the decoder's reason.
Status DecodeInto(const std::uint8_t* data, std::size_t size, Image& out, const char** why) {
  if (size > std::size_t(INT32_MAX)) {
    *why = "data too large";
    return kStatusBadFormat;
  }
  if (!PngStructureIsPlausible(data, size, why)) return kStatusBadFormat;
  // The layout the program writes (every cel) skips the general decoder.
  if (IsRgba8Png(data, size)) return ReadRgbaPng(data, size, out, why);
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &comp)) {
    *why = stbi_failure_reason() ? stbi_failure_reason() : "unknown";
    return kStatusBadFormat;
  }
  if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) * 4u > kMaxImageBytes) {
    *why = "image too large";
    return kStatusBadFormat;
  }
  // The other formats get a coarser bound of the same kind: no encoding they use packs more than
  // a few thousand pixels into a byte, so a short file claiming a huge picture is damaged.
  if (std::uint64_t(w) * std::uint64_t(h) > std::uint64_t(size) * kMaxPixelsPerByte + (1u << 20)) {
    *why = "image data too short for the size in its header";
    return kStatusBadFormat;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
  if (pixels == nullptr) {
    *why = stbi_failure_reason() ? stbi_failure_reason() : "unknown";
    return kStatusBadFormat;
  }
  Image decoded;
  const Status s = decoded.SetFromStraightRgba(pixels, w, h);
  stbi_image_free(pixels);
  if (s != kOk) {
    *why = "image too large";
    return s;
  }
  out = std::move(decoded);
  return kOk;
}

}  // namespace

void SetSmallerPngFiles(bool on) { gSmallerFiles.exchange(on); }
bool SmallerPngFiles() { return gSmallerFiles.load(); }

namespace {

// Straight alpha from premultiplied for one pixel.
inline void StraightenPixel(const std::uint8_t* src, std::uint8_t* dst) {
  const unsigned a = src[3];
  if (a == 0 || a == 255) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
  } else {
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (src[c] * 255u + a / 2) / a;
      dst[c] = std::uint8_t(v > 255u ? 255u : v);  // a colour byte above its alpha is invalid input
    }
  }
  dst[3] = std::uint8_t(a);
}

inline bool ClearOrOpaque(std::uint8_t a) { return a == 0 || a == 255; }

// Straight alpha from premultiplied, for `count` pixels. Four pixels that are each clear or
// opaque (a frame on paper, the bare parts of a cel) stay as they are: copied whole.
void StraightenPixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const std::uint8_t* s = src + i * 4;
    std::uint8_t* d = dst + i * 4;
    if (ClearOrOpaque(s[3]) && ClearOrOpaque(s[7]) && ClearOrOpaque(s[11]) && ClearOrOpaque(s[15])) {
      std::memcpy(d, s, 16);
    } else {
      for (int k = 0; k < 16; k += 4) StraightenPixel(s + k, d + k);
    }
  }
  for (; i < count; ++i) StraightenPixel(src + i * 4, dst + i * 4);
}

// Straight alpha from premultiplied, into `dst` of width x height x 4 bytes. Pages of a cel that
// were never written are zero and are not read: on a system without a shared zero page, reading
// them would make the whole cel resident (model/large_pages.h). A page boundary never splits a
// pixel: blocks start on a multiple of 64 bytes.
void StraightRgbaInto(const Image& image, std::uint8_t* dst) {
  const std::size_t n = std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0)) * 4;
  if (image.pixels.size() < n) {
    std::fill(dst, dst + n, std::uint8_t(0));
    return;
  }
  const UntouchedPages untouched(image.pixels.data(), n);
  if (!untouched.Known() || reinterpret_cast<std::uintptr_t>(image.pixels.data()) % 4 != 0) {
    StraightenPixels(image.pixels.data(), dst, n / 4);
    return;
  }
  for (std::size_t at = 0; at < n;) {
    const std::size_t end = untouched.PieceEnd(at);
    if (untouched.Untouched(at, end - at)) std::memset(dst + at, 0, end - at);
    else StraightenPixels(image.pixels.data() + at, dst + at, (end - at) / 4);
    at = end;
  }
}

// The straight-alpha copy an encode works from: written once, never cleared first.
Scratch StraightRgba(const Image& image) {
  Scratch out(std::size_t(image.width) * std::size_t(image.height) * 4);
  StraightRgbaInto(image, out.get());
  return out;
}

}  // namespace

void ToStraightRgba(const Image& image, std::vector<std::uint8_t>& out) {
  out.resize(std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0)) * 4);
  StraightRgbaInto(image, out.data());
}

Status DecodePng(const std::uint8_t* data, std::size_t size, Image& out) {
  if (data == nullptr || size == 0) return kStatusInvalid;
  const char* why = "";
  const Status s = DecodeInto(data, size, out, &why);
  if (s != kOk) std::fprintf(stderr, "[png_io] decode failed (%s)\n", why);
  return s;
}

Status LoadPng(const std::string& path, Image& out) {
  std::vector<std::uint8_t> bytes;
  const char* why = "";
  if (!ReadPngFile(path, bytes, &why) || (bytes.empty() && (why = "empty file")) ||
      DecodeInto(bytes.data(), bytes.size(), out, &why) != kOk) {
    std::fprintf(stderr, "[png_io] load failed: %s (%s)\n", path.c_str(), why);
    return kStatusNotFound;
  }
  return kOk;
}

Status LoadPicture(const std::string& path, Image& out, ExifOrientation& orientation) {
  orientation = ExifOrientation::kUpright;
  std::vector<std::uint8_t> bytes;
  const char* why = "";
  if (!ReadPngFile(path, bytes, &why) || (bytes.empty() && (why = "empty file")) ||
      DecodeInto(bytes.data(), bytes.size(), out, &why) != kOk) {
    std::fprintf(stderr, "[png_io] load failed: %s (%s)\n", path.c_str(), why);
    return kStatusNotFound;
  }
  if (ReadExifOrientation(bytes.data(), bytes.size(), orientation) != kOk)
    std::fprintf(stderr, "[png_io] %s: damaged EXIF block, the picture is taken as stored\n", path.c_str());
  return kOk;
}

Status EncodePngBytes(const std::uint8_t* straightRgba, std::int32_t width, std::int32_t height,
                      std::vector<std::uint8_t>& out, PngEncodeCores cores, DeflateEffort effort) {
  if (straightRgba == nullptr || width <= 0 || height <= 0 ||
      std::uint64_t(width) * std::uint64_t(height) * 4u > kMaxImageBytes)
    return kStatusBadFormat;
  if (effort == DeflateEffort::kQuick) {
    if (!WriteRgbaPng(straightRgba, width, height, PngRowFilters::kAutomatic, out, effort)) return kStatusBadFormat;
    return kOk;
  }
  // With the smaller-files flag the image is also written with filter 0 on every row, unless it is
  // blank (an empty cel): the automatic choice takes filter 0 on every blank row, so both files
  // would be the same.
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  const bool blank = AllZero(straightRgba, bytes);
  const bool both = gSmallerFiles.load() && !blank;
  std::vector<std::uint8_t> automatic, unfiltered;
  bool okAuto = false, okRaw = false;
  if (both && cores == PngEncodeCores::kUpToTwo && std::int64_t(width) * height >= kParallelEncodePixels) {
    // The two encodes share nothing, so a large image encodes both ways at once.
    std::thread raw([&] { okRaw = WriteRgbaPng(straightRgba, width, height, PngRowFilters::kNone, unfiltered); });
    okAuto = WriteRgbaPng(straightRgba, width, height, PngRowFilters::kAutomatic, automatic);
    raw.join();
  } else {
    okAuto = WriteRgbaPng(straightRgba, width, height, PngRowFilters::kAutomatic, automatic);
    if (both) okRaw = WriteRgbaPng(straightRgba, width, height, PngRowFilters::kNone, unfiltered);
  }
  // The unfiltered file only when strictly shorter: on a tie the automatic one stays.
  if (okRaw && (!okAuto || unfiltered.size() < automatic.size())) {
    out = std::move(unfiltered);
  } else if (okAuto) {
    out = std::move(automatic);
  } else {
    return kStatusBadFormat;
  }
  return kOk;
}

Status EncodePng(const Image& image, std::vector<std::uint8_t>& out, PngEncodeCores cores, DeflateEffort effort) {
  if (image.width <= 0 || image.height <= 0 || image.Empty()) return kStatusInvalid;
  const auto straight = StraightRgba(image);
  const Status s = EncodePngBytes(straight.get(), image.width, image.height, out, cores, effort);
  if (s != kOk) std::fprintf(stderr, "[png_io] encode failed (%dx%d)\n", int(image.width), int(image.height));
  return s;
}

Status SavePng(const std::string& path, const Image& image, SaveFault* fault) {
  if (image.width <= 0 || image.height <= 0 || image.Empty()) return kStatusInvalid;
  const auto straight = StraightRgba(image);
  std::vector<std::uint8_t> png;
  if (EncodePngBytes(straight.get(), image.width, image.height, png) != kOk) {
    std::fprintf(stderr, "[png_io] encode failed: %s\n", path.c_str());
    return kStatusBadFormat;
  }
  return WritePngFile(path, png, fault);
}

Status WritePngFile(const std::string& path, const std::vector<std::uint8_t>& png, SaveFault* fault) {
  // Through the writer: a failed write keeps the earlier file and leaves nothing of its own.
  WholeFileOptions options;
  options.toDisk = false;  // pictures are written by the hundred; each is checked whole on close
  const WriteOutcome out =
      WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), options);
  if (fault) *fault = out.fault;
  if (out.ok()) return kOk;
  std::fprintf(stderr, "[png_io] write failed: %s\n", path.c_str());
  return out.status == kStatusWriteFailed ? kStatusWriteFailed : kStatusBadFormat;
}

}  // namespace velmo
