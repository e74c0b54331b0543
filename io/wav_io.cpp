#include "io/wav_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/byte_order.h"
#include "io/read_file.h"
#include "io/replace_file.h"

namespace velmo {
namespace {

constexpr std::uint32_t kTagExtensible = 0xFFFE;
// A data chunk of this size was written by a program that could not go back to fill it in:
// the sound runs to the end of the file.
constexpr std::uint64_t kSizeUnknown = 0xFFFFFFFFu;

std::int16_t FloatToPcm16(double f) {
  if (std::isnan(f)) return 0;  // NaN compares false against both bounds; it must not reach the cast
  if (f > 1.0) f = 1.0;
  if (f < -1.0) f = -1.0;
  return std::int16_t(f * 32767.0);
}

// G.711: both laws expand an 8-bit code to at most 14 significant bits, so the values fit 16.
std::int16_t MuLawToPcm16(std::uint8_t code) {
  const std::uint32_t u = ~code & 0xFFu;
  const std::int32_t magnitude = std::int32_t((((u & 0x0Fu) << 3) + 0x84u) << ((u & 0x70u) >> 4)) - 0x84;
  return std::int16_t((u & 0x80u) ? -magnitude : magnitude);
}

std::int16_t ALawToPcm16(std::uint8_t code) {
  const std::uint32_t a = code ^ 0x55u;
  const std::uint32_t segment = (a & 0x70u) >> 4;
  std::int32_t magnitude = std::int32_t((a & 0x0Fu) << 4);
  if (segment == 0) magnitude += 8;
  else magnitude = (magnitude + 0x108) << (segment - 1);
  return std::int16_t((a & 0x80u) ? magnitude : -magnitude);
}

bool Decodable(std::uint32_t tag, std::uint32_t bits) {
  switch (tag) {
    case kWavTagPcm: return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kWavTagFloat: return bits == 32 || bits == 64;
    case kWavTagALaw:
    case kWavTagMuLaw: return bits == 8;
    default: return false;
  }
}

}  // namespace

bool LooksLikeWav(const std::uint8_t* data, std::size_t size) {
  return data && size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

Status DecodeWav(const std::uint8_t* data, std::size_t size, std::uint32_t& rate, std::uint32_t& channels,
                 std::vector<std::int16_t>& samples, WavFacts* facts) {
  rate = 0;
  channels = 0;
  samples.clear();
  WavFacts local;
  WavFacts& f = facts ? *facts : local;
  f = WavFacts{};
  if (!LooksLikeWav(data, size)) return kStatusBadFormat;

  std::uint32_t tag = 0, bits = 0, mask = 0;
  bool haveFormat = false;
  const std::uint8_t* body = nullptr;
  std::uint64_t bodyNamed = 0, bodyHeld = 0;
  bool cut = false;  // the walk ran into the end of the file inside a chunk
  // Chunk sizes come from the file: every sum in 64 bits.
  std::uint64_t pos = 12;
  while (pos < size) {
    if (size - pos < 8) {
      cut = true;
      break;
    }
    const std::uint8_t* chunk = data + pos;
    const std::uint64_t chunkSize = Get32(chunk + 4);
    const std::uint64_t room = size - pos - 8;
    const std::uint8_t* b = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && chunkSize >= 16) {
      if (room < 16) {
        cut = true;
        break;
      }
      std::uint32_t formatTag = Get16(b);
      mask = 0;
      if (formatTag == kTagExtensible && chunkSize >= 26) {
        if (room < 26) {
          cut = true;
          break;
        }
        mask = Get32(b + 20);
        formatTag = Get16(b + 24);
      }
      haveFormat = true;
      tag = formatTag;
      channels = Get16(b + 2);
      rate = Get32(b + 4);
      bits = Get16(b + 14);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      body = b;
      bodyNamed = chunkSize == kSizeUnknown ? room : chunkSize;
      bodyHeld = std::min(bodyNamed, room);
    }
    if (chunkSize > room) {
      // A chunk that does not fit ends the walk; a data chunk that does not keeps what is there.
      cut = true;
      break;
    }
    pos += 8 + chunkSize + (chunkSize & 1);
  }
  // A RIFF size past the end says the file was cut, where a missing chunk alone could not.
  cut = cut || std::uint64_t(Get32(data + 4)) + 8 > size;
  f.formatTag = tag;
  f.bits = bits;
  f.channelMask = mask;
  if (!haveFormat) {
    f.verdict = cut ? WavVerdict::kCutShort : WavVerdict::kDamaged;
    return kStatusBadFormat;
  }
  if (std::int32_t(rate) < 1 || std::int32_t(channels) < 1) {
    f.verdict = WavVerdict::kDamaged;
    return kStatusBadFormat;
  }
  if (!Decodable(tag, bits)) {
    std::fprintf(stderr, "[wav_io] unsupported format %d / %d-bit\n", int(tag), int(bits));
    f.verdict = WavVerdict::kUnreadEncoding;
    return kStatusBadFormat;
  }
  if (!body) {
    f.verdict = cut ? WavVerdict::kCutShort : WavVerdict::kNoSound;
    return kStatusBadFormat;
  }
  const std::uint64_t width = bits / 8;
  const std::uint64_t frameBytes = width * channels;
  f.framesNamed = bodyNamed / frameBytes;
  f.framesHeld = bodyHeld / frameBytes;
  const bool cutShort = bodyHeld < bodyNamed;
  if (cutShort && f.framesHeld == 0) {
    f.verdict = WavVerdict::kCutShort;
    return kStatusBadFormat;
  }
  f.verdict = cutShort ? WavVerdict::kReadCutShort : WavVerdict::kRead;
  // Whole frames only, so channels never drift apart; never more samples than input bytes.
  const std::uint64_t count = f.framesHeld * channels;
  samples.resize(std::size_t(count));
  std::int16_t* out = samples.data();
  const std::uint8_t* in = body;
  if (tag == kWavTagMuLaw) {
    for (std::uint64_t i = 0; i < count; ++i) out[i] = MuLawToPcm16(in[i]);
  } else if (tag == kWavTagALaw) {
    for (std::uint64_t i = 0; i < count; ++i) out[i] = ALawToPcm16(in[i]);
  } else if (tag == kWavTagFloat && bits == 64) {
    for (std::uint64_t i = 0; i < count; ++i, in += 8) {
      const std::uint64_t word = std::uint64_t(Get32(in)) | std::uint64_t(Get32(in + 4)) << 32;
      double d;
      std::memcpy(&d, &word, 8);
      out[i] = FloatToPcm16(d);
    }
  } else if (tag == kWavTagFloat) {
    for (std::uint64_t i = 0; i < count; ++i, in += 4) {
      const std::uint32_t word = Get32(in);
      float v;
      std::memcpy(&v, &word, 4);
      out[i] = FloatToPcm16(v);
    }
  } else if (bits == 16) {
    for (std::uint64_t i = 0; i < count; ++i, in += 2) out[i] = std::int16_t(Get16(in));
  } else if (bits == 8) {
    for (std::uint64_t i = 0; i < count; ++i) out[i] = std::int16_t((int(in[i]) - 128) * 256);
  } else {
    // 24 and 32-bit: the upper two bytes, the rest dropped without rounding.
    for (std::uint64_t i = 0; i < count; ++i, in += width) out[i] = std::int16_t(Get16(in + width - 2));
  }
  return kOk;
}

Status LoadWavFile(const std::string& path, std::uint32_t& rate, std::uint32_t& channels,
                   std::vector<std::int16_t>& samples) {
  rate = 0;
  channels = 0;
  samples.clear();
  std::vector<std::uint8_t> bytes;
  const ReadFileResult read = ReadWholeFile(path, kMaxWavFileBytes - 1, bytes);
  if (read == ReadFileResult::kCannotOpen) return kStatusNotFound;
  if (read != ReadFileResult::kOk) return kStatusBadFormat;
  return DecodeWav(bytes.data(), bytes.size(), rate, channels, samples);
}

Status EncodeWav16(std::vector<std::uint8_t>& out, std::uint32_t rate, std::uint32_t channels,
                   const std::vector<std::int16_t>& samples) {
  if (std::int32_t(rate) < 1 || std::int32_t(channels) < 1 || samples.empty()) return kStatusInvalid;
  const std::uint64_t data_bytes = std::uint64_t(samples.size()) * 2;
  const std::uint64_t byte_rate = std::uint64_t(rate) * channels * 2;
  // Each of these lands in a fixed-width header field; a wrapped value would describe another file.
  if (data_bytes + 36 > 0xFFFFFFFFu || byte_rate > 0xFFFFFFFFu || channels > 32767) return kStatusBadFormat;
  out.assign(std::size_t(44 + data_bytes), 0);
  std::uint8_t* h = out.data();
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, std::uint32_t(data_bytes + 36));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, kWavTagPcm);
  Put16(h + 22, channels);
  Put32(h + 24, rate);
  Put32(h + 28, std::uint32_t(byte_rate));
  Put16(h + 32, channels * 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, std::uint32_t(data_bytes));
  std::uint8_t* p = h + 44;
  for (std::int16_t s : samples) {
    Put16(p, std::uint16_t(s));
    p += 2;
  }
  return kOk;
}

Status SaveWavFile(const std::string& path, std::uint32_t rate, std::uint32_t channels,
                   const std::vector<std::int16_t>& samples, SaveFault* fault) {
  std::vector<std::uint8_t> bytes;
  const Status encoded = EncodeWav16(bytes, rate, channels, samples);
  if (encoded != kOk) return encoded;
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (ReplaceFileContents(path, data, false, fault)) {
    case ReplaceResult::kOk: return kOk;
    case ReplaceResult::kCannotCreate: return kStatusNotFound;
    case ReplaceResult::kWriteFailed: return kStatusWriteFailed;
    case ReplaceResult::kMoveFailed: return kStatusBadFormat;
  }
  return kStatusBadFormat;
}

}  // namespace velmo
