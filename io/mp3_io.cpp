#include "io/mp3_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "io/mp3_frame.h"
#include "io/read_file.h"

namespace velmo {
namespace {

using mp3::FrameHeader;

// Encoder delay and padding from a Xing/Info frame that carries LAME or Lavc data, or -1.
struct GaplessInfo {
  int delay = -1;
  int padding = 0;
  bool tagFrame = false;
};

GaplessInfo ReadGaplessTag(const std::uint8_t* frame, const FrameHeader& h) {
  GaplessInfo info;
  const std::size_t tag = 4 + (h.crc ? 2 : 0) + std::size_t(h.sideInfoLength);
  // Every offset is checked against the frame itself, not just the file: the tag must not be
  // read out of the next frame.
  if (tag + 4 > h.frameLength) return info;
  if (std::memcmp(frame + tag, "Xing", 4) != 0 && std::memcmp(frame + tag, "Info", 4) != 0) return info;
  info.tagFrame = true;
  if (tag + 144 > h.frameLength) return info;
  const std::uint8_t* encoder = frame + tag + 120;
  if (std::memcmp(encoder, "LAME", 4) != 0 && std::memcmp(encoder, "Lavc", 4) != 0) return info;
  const std::uint8_t* d = frame + tag + 141;
  info.delay = (d[0] << 4) | (d[1] >> 4);
  info.padding = ((d[1] & 0x0F) << 8) | d[2];
  return info;
}

std::size_t Id3v2Length(const std::uint8_t* bytes, std::size_t count) {
  if (count < 10 || std::memcmp(bytes, "ID3", 3) != 0) return 0;
  std::size_t length = (std::size_t(bytes[6] & 0x7F) << 21) | (std::size_t(bytes[7] & 0x7F) << 14) |
                       (std::size_t(bytes[8] & 0x7F) << 7) | std::size_t(bytes[9] & 0x7F);
  length += 10;
  if (bytes[5] & 0x10) length += 10;  // footer
  return length;
}

// 32 M samples (64 MiB): reserved at most before the decode shows it needs more.
constexpr std::size_t kMaxReserve = std::size_t{1} << 25;

// The decoder's synthesis delay that gapless tags count on top of the encoder delay.
constexpr int kDecoderDelay = 529;

}  // namespace

Status DecodeMp3(const std::uint8_t* bytes, std::size_t count, std::int32_t& sampleRate, std::int32_t& channels,
                 std::vector<std::int16_t>& samples, Mp3Refused* refused) {
  if (refused) *refused = Mp3Refused{};
  // No input at all is a caller's mistake: the caller's values are left as they were.
  if (bytes == nullptr) return kStatusInvalid;
  sampleRate = 0;
  channels = 0;
  samples.clear();
  if (count < 4) return kStatusInvalid;

  std::size_t pos = 0;
  const std::size_t tag = Id3v2Length(bytes, count);
  if (tag > 0 && tag < count) pos = tag;
  if (count - pos < 4) return kStatusInvalid;

  mp3::DecoderState state;
  bool inSync = false;
  bool haveFrame = false;
  bool reachedEnd = true;
  GaplessInfo gapless;
  while (count - pos >= 4) {
    FrameHeader h;
    if (!mp3::ParseHeader(bytes + pos, h)) {
      inSync = false;
      ++pos;
      continue;
    }
    if (h.frameLength > count - pos) {
      reachedEnd = false;
      break;
    }
    if (!inSync) {
      // A lone header-like pattern is not a stream: the frame after it must check out too.
      const std::size_t next = pos + h.frameLength;
      FrameHeader follower;
      if (count - next >= 4 && !mp3::ParseHeader(bytes + next, follower)) {
        ++pos;
        continue;
      }
      if (h.version != 1) {
        samples.clear();
        sampleRate = 0;
        channels = 0;
        if (refused) *refused = Mp3Refused{h.version, h.sampleRate};
        return kStatusBadFormat;
      }
      inSync = true;
    }

    const std::uint8_t* frame = bytes + pos;
    if (!haveFrame) {
      haveFrame = true;
      sampleRate = h.sampleRate;
      channels = h.channels;
      gapless = ReadGaplessTag(frame, h);
      // Room for a stream of frames like this one, so the output is not copied as it grows;
      // capped, since a small first frame may be followed by anything.
      const std::size_t frames = (count - pos) / h.frameLength + 1;
      samples.reserve(std::min<std::size_t>(frames * 1152 * std::size_t(h.channels), kMaxReserve));
      const std::size_t before = samples.size();
      mp3::DecodeFrame(state, frame, h, samples);
      if (gapless.tagFrame) samples.resize(before);  // the tag frame carries no sound
    } else {
      if (h.version != 1 || h.sampleRate != sampleRate || h.channels != channels) {
        reachedEnd = false;
        break;
      }
      mp3::DecodeFrame(state, frame, h, samples);
    }
    pos += h.frameLength;
  }
  if (!haveFrame) return kStatusInvalid;

  if (gapless.delay >= 0) {
    const std::size_t front = std::size_t(gapless.delay + kDecoderDelay) * std::size_t(channels);
    if (front >= samples.size()) samples.clear();
    else samples.erase(samples.begin(), samples.begin() + std::ptrdiff_t(front));
    const int tail = gapless.padding - kDecoderDelay;
    if (tail >= 1 && reachedEnd) {
      const std::size_t back = std::size_t(tail) * std::size_t(channels);
      samples.resize(back >= samples.size() ? 0 : samples.size() - back);
    }
  }
  return kOk;
}

bool StartsLikeMp3(const std::uint8_t* bytes, std::size_t count) {
  if (bytes == nullptr) return false;
  if (count >= 10 && std::memcmp(bytes, "ID3", 3) == 0) return true;
  FrameHeader h;
  return count >= 4 && mp3::ParseHeader(bytes, h);
}

Status ReadMp3(const std::string& path, std::int32_t& sampleRate, std::int32_t& channels,
               std::vector<std::int16_t>& samples, Mp3Refused* refused) {
  if (refused) *refused = Mp3Refused{};
  sampleRate = 0;
  channels = 0;
  samples.clear();
  std::vector<std::uint8_t> bytes;
  const ReadFileResult read = ReadWholeFile(path, kMaxMp3FileBytes, bytes);
  if (read == ReadFileResult::kCannotOpen) return kStatusNotFound;
  if (read == ReadFileResult::kTooLarge) return kStatusBadFormat;
  if (read != ReadFileResult::kOk || bytes.empty()) return kStatusWriteFailed;
  return DecodeMp3(bytes.data(), bytes.size(), sampleRate, channels, samples, refused);
}

}  // namespace velmo
