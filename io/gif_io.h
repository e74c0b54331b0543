#pragma once
// gif_io: reading animated GIFs as full-size frames. The block structure is walked first to learn
// the screen size and frame count, so that a file that would need too much memory is refused
// before anything is decoded; gif_decode then decodes the frames and composes each onto the
// screen as its disposal method asks.
//
// Limits: files of 1 byte to 256 MiB are read; decoding is refused above 1 GiB, counting the
// decoded frames and the decoder's two screen-sized working buffers (the screen and the rectangle
// saved for disposal 3), and above a frame limit (kMaxGifFrames unless the caller gives a lower
// one), which also bounds the per-frame bookkeeping of GIFs with tiny screens.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/job_progress.h"
#include "model/image.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::uint64_t kMaxGifFileBytes = 268435456;      // 256 MiB
inline constexpr std::uint64_t kMaxGifDecodedBytes = 1073741824;  // 1 GiB
inline constexpr std::int32_t kMaxGifFrames = 65535;

struct GifInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t frameCount = 0;
  std::uint64_t decodedBytes = 0;  // width * height * frames * 4
  // The file ends before its trailer: cut off in or after its last whole frame, so frames it was
  // meant to hold may be missing. The whole frames before the cut are still read.
  bool cutShort = false;
};

// What decoding the GIF takes: its frames and the decoder's two screen-sized working buffers.
// Decoding is refused when this is above kMaxGifDecodedBytes.
inline std::uint64_t GifDecodeBytes(const GifInfo& info) {
  const std::uint64_t screenBytes = std::uint64_t(info.width) * std::uint64_t(info.height) * 4;
  return (std::uint64_t(info.frameCount) + 2) * screenBytes;
}

// 0 when at least one complete frame was found, else 5. Only the first four bytes "GIF8" are
// checked, so both 87a and 89a pass.
Status ProbeGif(const std::uint8_t* bytes, std::size_t count, GifInfo& info);

// kOk; kStatusNotFound when the file cannot be opened, is empty or reads no bytes;
// kStatusBadFormat when it is above 256 MiB, the probe finds no frame or the decoder fails;
// kStatusOutOfMemory when the frames and the two working screens would exceed 1 GiB, or an
// allocation fails while decoding; kStatusBadFormat, refused before anything is allocated, when
// the probe counts more than `maxFrames` frames (at most kMaxGifFrames count); after a refusal
// before decoding `info` holds the probe's numbers, and after any read its cutShort says whether
// the file ended before its trailer. Otherwise the first failing status of
// Image::SetFromStraightRgba. Frames are premultiplied, screen-sized; delays in milliseconds
// (0 when the file gives none). With `progress`, its cancel byte is read before each frame is
// decoded: kStatusCancelled, and the frames are dropped.
Status LoadGifFrames(const std::string& path, GifInfo& info, std::vector<Image>& frames,
                     std::vector<std::int32_t>& delays, std::int32_t maxFrames = kMaxGifFrames,
                     const JobProgress* progress = nullptr);

// LoadGifFrames on bytes already in memory (at most 256 MiB, else 5); `name` is for the message.
Status DecodeGifFrames(std::vector<std::uint8_t> bytes, const std::string& name, GifInfo& info,
                       std::vector<Image>& frames, std::vector<std::int32_t>& delays,
                       std::int32_t maxFrames = kMaxGifFrames, const JobProgress* progress = nullptr);

// True when 1 byte to 256 MiB were read into `bytes`; otherwise `bytes` is left empty.
bool ReadWholeFileCapped(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace velmo
