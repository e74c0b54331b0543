#include "io/gif_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "io/gif_decode.h"
#include "io/read_file.h"

namespace velmo {
namespace {

struct ProbeResult {
  GifInfo info;
  std::size_t endOfLastFrame = 0;  // just past the last complete frame's data
};

std::size_t ColourTableBytes(std::uint8_t packed) {
  return (packed & 0x80) ? 3 * (std::size_t{1} << ((packed & 7) + 1)) : 0;
}

Status Probe(const std::uint8_t* b, std::size_t count, ProbeResult& out) {
  out = ProbeResult{};
  if (b == nullptr || count < 13 || std::memcmp(b, "GIF8", 4) != 0) return kStatusBadFormat;
  out.info.width = b[6] | (b[7] << 8);
  out.info.height = b[8] | (b[9] << 8);
  std::size_t pos = 13 + ColourTableBytes(b[10]);
  if (pos > count) return kStatusBadFormat;

  std::int32_t frames = 0;
  // Every way out of the walk but the trailer and a block no GIF has is the end of the bytes.
  bool ended = true;
  while (pos < count) {
    const std::uint8_t block = b[pos];
    if (block == 0x3B) {
      ended = false;
      break;
    }
    if (block == 0x21) {
      if (count - pos < 3) break;
      pos += 2;
      if (!SkipGifSubBlocks(b, count, pos)) break;
    } else if (block == 0x2C) {
      if (count - pos < 10) break;
      const std::size_t localTable = ColourTableBytes(b[pos + 9]);
      pos += 10;
      if (localTable > count - pos) break;
      pos += localTable;
      if (count - pos < 2) break;
      pos += 1;  // LZW minimum code size
      if (!SkipGifSubBlocks(b, count, pos)) break;
      ++frames;
      out.endOfLastFrame = pos;
    } else {
      ended = false;  // not a cut but something else after the frames: they are read as ever
      break;
    }
  }
  out.info.frameCount = frames;
  out.info.cutShort = ended;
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

namespace {

// Decodes the frames the probe counted into `frames` and `delays`; either may throw
// std::bad_alloc, which the caller turns into a status.
Status DecodeProbed(const std::vector<std::uint8_t>& bytes, const ProbeResult& probe, const std::string& name,
                    GifDecoder& decoder, std::vector<Image>& frames, std::vector<std::int32_t>& delays,
                    const JobProgress* progress) {
  // The decoder sees only the frames the probe counted and measured, so it can never find more
  // and allocate past the cap that was just checked. Decoding a frame may walk more indices than
  // the screen holds (images may reach past its edges), but not without bound: all frames
  // together get as many indices as four times their screen area, or 16 Mi for tiny screens.
  const std::uint64_t indexBudget = std::max<std::uint64_t>(probe.info.decodedBytes, std::uint64_t{1} << 24);
  Status status = decoder.Begin(bytes.data(), probe.endOfLastFrame, indexBudget);
  const std::size_t frameCount = std::size_t(probe.info.frameCount);
  frames.resize(frameCount);
  delays.resize(frameCount, 0);
  for (std::size_t i = 0; i < frameCount && status == kOk; ++i) {
    if (CancelRequested(progress)) return kStatusCancelled;
    status = decoder.NextFrame();
    if (status != kOk) {
      const std::string reason = status == kStatusUnavailable ? "frame missing" : decoder.Error();
      std::fprintf(stderr, "[gif_io] decode failed: %s (%s)\n", name.c_str(), reason.c_str());
      return kStatusBadFormat;
    }
    status = frames[i].SetFromStraightRgba(decoder.Rgba(), decoder.Width(), decoder.Height());
    delays[i] = decoder.DelayMs();
  }
  return status;
}

}  // namespace

Status DecodeGifFrames(std::vector<std::uint8_t> bytes, const std::string& name, GifInfo& info,
                       std::vector<Image>& frames, std::vector<std::int32_t>& delays, std::int32_t maxFrames,
                       const JobProgress* progress) {
  info = GifInfo{};
  frames.clear();
  delays.clear();
  if (bytes.size() > kMaxGifFileBytes) return kStatusBadFormat;
  ProbeResult probe;
  const Status probed = Probe(bytes.data(), bytes.size(), probe);
  info = probe.info;
  if (probed != kOk) return probed;
  // A file of empty images on a tiny screen passes the byte cap with millions of frames, each
  // still costing an Image and a delay: refused by count before anything is allocated.
  if (probe.info.frameCount > std::min(maxFrames, kMaxGifFrames)) {
    std::fprintf(stderr, "[gif_io] refused: %s has %d frames, more than %d\n", name.c_str(), probe.info.frameCount,
                 std::min(maxFrames, kMaxGifFrames));
    return kStatusBadFormat;
  }
  // Besides the frames it hands out, the decoder holds the screen and, for disposal 3, a saved
  // rectangle that may be as large as the screen.
  if (GifDecodeBytes(probe.info) > kMaxGifDecodedBytes) return kStatusOutOfMemory;

  GifDecoder decoder;
  Status status = kOk;
  try {
    status = DecodeProbed(bytes, probe, name, decoder, frames, delays, progress);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "[gif_io] out of memory decoding %s\n", name.c_str());
    status = kStatusOutOfMemory;
  }
  if (status != kOk) {
    frames = {};
    delays = {};
    return status;
  }
  info.width = decoder.Width();
  info.height = decoder.Height();
  info.frameCount = probe.info.frameCount;
  info.decodedBytes = std::uint64_t(info.height) * std::uint64_t(info.width) * std::uint64_t(info.frameCount) * 4;
  return kOk;
}

Status LoadGifFrames(const std::string& path, GifInfo& info, std::vector<Image>& frames,
                     std::vector<std::int32_t>& delays, std::int32_t maxFrames, const JobProgress* progress) {
  info = GifInfo{};
  frames.clear();
  delays.clear();
  std::vector<std::uint8_t> bytes;
  const ReadFileResult read = ReadWholeFile(path, kMaxGifFileBytes, bytes);
  if (read == ReadFileResult::kTooLarge) return kStatusBadFormat;  // as every reader answers a file too large
  if (read != ReadFileResult::kOk || bytes.empty()) return kStatusNotFound;
  return DecodeGifFrames(std::move(bytes), path, info, frames, delays, maxFrames, progress);
}

}  // namespace velmo
