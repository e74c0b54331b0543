#include "io/gif_io.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <stb_image.h>

#include "io/read_file.h"

namespace velmo {
namespace {

struct ProbeResult {
  GifInfo info;
  std::size_t endOfLastFrame = 0;  // just past the last complete frame's data
  std::vector<std::size_t> controlFlags;  // offsets of the graphic control extensions' packed bytes
};

std::size_t ColourTableBytes(std::uint8_t packed) {
  return (packed & 0x80) ? 3 * (std::size_t{1} << ((packed & 7) + 1)) : 0;
}

// Skips the sub-blocks at `pos` up to and past the zero length byte. False when a sub-block
// reaches or passes the end of the data.
bool SkipSubBlocks(const std::uint8_t* b, std::size_t count, std::size_t& pos) {
  for (;;) {
    if (pos >= count) return false;
    const std::size_t length = b[pos];
    if (length == 0) {
      ++pos;
      return true;
    }
    if (pos + 1 + length >= count) return false;
    pos += 1 + length;
  }
}

Status Probe(const std::uint8_t* b, std::size_t count, ProbeResult& out) {
  out = ProbeResult{};
  if (b == nullptr || count < 13 || std::memcmp(b, "GIF8", 4) != 0) return kStatusBadFormat;
  out.info.width = b[6] | (b[7] << 8);
  out.info.height = b[8] | (b[9] << 8);
  std::size_t pos = 13 + ColourTableBytes(b[10]);
  if (pos > count) return kStatusBadFormat;

  std::int32_t frames = 0;
  while (pos < count) {
    const std::uint8_t block = b[pos];
    if (block == 0x3B) break;
    if (block == 0x21) {
      if (count - pos < 3) break;
      if (b[pos + 1] == 0xF9 && b[pos + 2] >= 1 && count - pos > 3) out.controlFlags.push_back(pos + 3);
      pos += 2;
      if (!SkipSubBlocks(b, count, pos)) break;
    } else if (block == 0x2C) {
      if (count - pos < 10) break;
      const std::size_t localTable = ColourTableBytes(b[pos + 9]);
      pos += 10;
      if (localTable > count - pos) break;
      pos += localTable;
      if (count - pos < 2) break;
      pos += 1;  // LZW minimum code size
      if (!SkipSubBlocks(b, count, pos)) break;
      ++frames;
      out.endOfLastFrame = pos;
    } else {
      break;
    }
  }
  out.info.frameCount = frames;
  out.info.decodedBytes = std::uint64_t(out.info.height) * std::uint64_t(out.info.width) * std::uint64_t(frames) * 4;
  return frames > 0 ? kOk : kStatusBadFormat;
}

}  // namespace

Status ProbeGif(const std::uint8_t* bytes, std::size_t count, GifInfo& info) {
  ProbeResult result;
  const Status status = Probe(bytes, count, result);
  info = result.info;
  return status;
}

bool ReadWholeFileCapped(const std::string& path, std::vector<std::uint8_t>& bytes) {
  return ReadWholeFile(path, kMaxGifFileBytes, bytes) == ReadFileResult::kOk && !bytes.empty();
}

Status DecodeGifFrames(std::vector<std::uint8_t> bytes, const std::string& name, GifInfo& info,
                       std::vector<Image>& frames, std::vector<std::int32_t>& delays) {
  info = GifInfo{};
  frames.clear();
  delays.clear();
  if (bytes.size() > kMaxGifFileBytes) return kStatusBadFormat;
  ProbeResult probe;
  const Status probed = Probe(bytes.data(), bytes.size(), probe);
  info = probe.info;
  if (probed != kOk) return probed;
  if (probe.info.decodedBytes > kMaxGifDecodedBytes) return kStatusOutOfMemory;

  // The decoder sees only the frames the probe counted and measured, so it can never find more
  // and allocate past the cap that was just checked.
  bytes.resize(probe.endOfLastFrame);
  bytes.push_back(0x3B);
  // stb_image restores "dispose to previous" (method 3) from memory before its frame buffer once
  // two frames are decoded; "restore to background" (2), its own fallback for that case, is safe.
  for (std::size_t at : probe.controlFlags)
    if (at < bytes.size() && ((bytes[at] >> 2) & 7) == 3) bytes[at] = std::uint8_t((bytes[at] & ~0x1C) | (2 << 2));

  int* stbDelays = nullptr;
  int width = 0, height = 0, layers = 0, components = 0;
  stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), int(bytes.size()), &stbDelays, &width, &height, &layers,
                                              &components, 4);
  if (pixels == nullptr || layers < 1) {
    std::fprintf(stderr, "[gif_io] decode failed: %s (%s)\n", name.c_str(), stbi_failure_reason());
    if (pixels) stbi_image_free(pixels);
    if (stbDelays) stbi_image_free(stbDelays);
    return kStatusBadFormat;
  }
  if (layers > probe.info.frameCount) layers = probe.info.frameCount;
  info.width = width;
  info.height = height;
  info.frameCount = layers;
  info.decodedBytes = std::uint64_t(height) * std::uint64_t(width) * std::uint64_t(layers) * 4;

  Status status = kOk;
  const std::size_t frameBytes = std::size_t(width) * std::size_t(height) * 4;
  frames.resize(std::size_t(layers));
  for (int i = 0; i < layers && status == kOk; ++i)
    status = frames[std::size_t(i)].SetFromStraightRgba(pixels + frameBytes * std::size_t(i), width, height);
  delays.resize(std::size_t(layers), 0);
  if (stbDelays)
    for (int i = 0; i < layers; ++i) delays[std::size_t(i)] = stbDelays[i];
  stbi_image_free(pixels);
  if (stbDelays) stbi_image_free(stbDelays);
  if (status != kOk) {
    frames.clear();
    delays.clear();
  }
  return status;
}

Status LoadGifFrames(const std::string& path, GifInfo& info, std::vector<Image>& frames,
                     std::vector<std::int32_t>& delays) {
  info = GifInfo{};
  frames.clear();
  delays.clear();
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFileCapped(path, bytes)) return kStatusNotFound;
  return DecodeGifFrames(std::move(bytes), path, info, frames, delays);
}

}  // namespace velmo
