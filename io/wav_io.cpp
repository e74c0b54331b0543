#include "io/wav_io.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/byte_order.h"
#include "io/read_file.h"
#include "io/replace_file.h"

namespace velmo {
namespace {


constexpr std::uint32_t kTagPcm = 1;
constexpr std::uint32_t kTagFloat = 3;
constexpr std::uint32_t kTagExtensible = 0xFFFE;

std::int16_t FloatToPcm16(float f) {
  if (std::isnan(f)) return 0;  // NaN compares false against both bounds; it must not reach the cast
  if (f > 1.0f) f = 1.0f;
  if (f < -1.0f) f = -1.0f;
  return std::int16_t(f * 32767.0f);
}

}  // namespace

Status DecodeWav(const std::uint8_t* data, std::size_t size, std::uint32_t& rate, std::uint32_t& channels,
                 std::vector<std::int16_t>& samples) {
  rate = 0;
  channels = 0;
  samples.clear();
  if (!data || size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return kStatusBadFormat;

  std::uint32_t tag = 0, bits = 0;
  const std::uint8_t* body = nullptr;
  std::uint64_t body_size = 0;
  // Chunk sizes come from the file: every sum in 64 bits.
  std::uint64_t pos = 12;
  while (pos + 8 <= size) {
    const std::uint8_t* chunk = data + pos;
    const std::uint64_t chunk_size = Get32(chunk + 4);
    if (pos + 8 + chunk_size > size) break;  // a chunk that does not fit ends the walk
    const std::uint8_t* b = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && chunk_size >= 16) {
      tag = Get16(b);
      channels = Get16(b + 2);
      rate = Get32(b + 4);
      bits = Get16(b + 14);
      if (tag == kTagExtensible && chunk_size >= 26) tag = Get16(b + 24);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      body = b;
      body_size = chunk_size;
    }
    pos += 8 + chunk_size + (chunk_size & 1);
  }
  if (!body || std::int32_t(rate) < 1 || std::int32_t(channels) < 1) return kStatusBadFormat;

  const bool pcm = tag == kTagPcm && (bits == 8 || bits == 16 || bits == 24);
  const bool flt = tag == kTagFloat && bits == 32;
  if (!pcm && !flt) {
    std::fprintf(stderr, "[wav_io] unsupported format %d / %d-bit\n", int(tag), int(bits));
    return kStatusBadFormat;
  }
  const std::uint64_t width = bits / 8;
  std::uint64_t count = body_size / width;
  count -= count % channels;  // whole frames only, so channels never drift apart
  samples.resize(std::size_t(count));
  std::int16_t* out = samples.data();
  const std::uint8_t* in = body;
  if (bits == 16) {
    for (std::uint64_t i = 0; i < count; ++i, in += 2) out[i] = std::int16_t(Get16(in));
  } else if (bits == 8) {
    for (std::uint64_t i = 0; i < count; ++i) out[i] = std::int16_t((int(in[i]) - 128) * 256);
  } else if (bits == 24) {
    // The low byte is dropped without rounding.
    for (std::uint64_t i = 0; i < count; ++i, in += 3) out[i] = std::int16_t(Get16(in + 1));
  } else {
    for (std::uint64_t i = 0; i < count; ++i, in += 4) {
      const std::uint32_t word = Get32(in);
      float f;
      std::memcpy(&f, &word, 4);
      out[i] = FloatToPcm16(f);
    }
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
  if (read != ReadFileResult::kOk || bytes.size() < 44) return kStatusBadFormat;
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
  Put16(h + 20, kTagPcm);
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
