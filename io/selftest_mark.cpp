/*
 * Writes and reads back a tEXt chunk naming a mode, placed directly after a PNG's IHDR chunk.
 * AddSelfTestMark and SelfTestMarkOf share the constants below, so both sides change together, and
 * pictures marked earlier stop being recognised if the text does.
 */
#include "io/selftest_mark.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "io/crc32.h"

namespace velmo {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Comes to 33, the offset where the mark's chunk begins.
constexpr std::size_t kHeaderChunkEnd = 8 + 4 + 4 + 13 + 4;  // signature, IHDR's length, type, data, CRC
constexpr char kKeyword[] = "Software";  // with its terminating zero, as tEXt separates keyword and text
constexpr std::string_view kTextStart = "velmo-selftest ";
// A mode's name is a switch of a few letters; the chunk stays well inside the head.
constexpr std::size_t kMaxModeBytes = 64;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// The size test comes first, so the reads up to byte 15 stay inside the buffer.
bool StartsAsPng(const std::uint8_t* p, std::size_t size) {
  return size >= kHeaderChunkEnd && std::memcmp(p, kPngSignature, sizeof kPngSignature) == 0 &&
         BigEndian32(p + 8) == 13 && std::memcmp(p + 12, "IHDR", 4) == 0;
}

}  // namespace

// For "--pentest" the body is 9 + 15 + 9 = 33 bytes and the chunk 45. The longest mode gives 100,
// ending at byte 133, within the 512 the reader looks at.
void AddSelfTestMark(std::vector<std::uint8_t>& png, std::string_view mode) {
  if (!StartsAsPng(png.data(), png.size()) || mode.empty() || mode.size() > kMaxModeBytes) return;
  std::vector<std::uint8_t> chunk;
  std::vector<std::uint8_t> body(std::begin(kKeyword), std::end(kKeyword));
  body.insert(body.end(), kTextStart.begin(), kTextStart.end());
  body.insert(body.end(), mode.begin(), mode.end());
  PutBigEndian32(chunk, std::uint32_t(body.size()));
  const std::size_t typeAt = chunk.size();
  chunk.insert(chunk.end(), {'t', 'E', 'X', 't'});
  chunk.insert(chunk.end(), body.begin(), body.end());
  // A PNG chunk's CRC covers its type and data but not its length, hence the start at `typeAt`.
  PutBigEndian32(chunk, Crc32(chunk.data() + typeAt, chunk.size() - typeAt));
  png.insert(png.begin() + std::ptrdiff_t(kHeaderChunkEnd), chunk.begin(), chunk.end());
}

std::string SelfTestMarkOf(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = std::min(bytes.size(), kSelfTestMarkHeadBytes);
  // The 12 bytes are the chunk's length, type and CRC; having them also keeps the subtraction
  // below from wrapping.
  if (!StartsAsPng(p, size) || size < kHeaderChunkEnd + 12) return {};
  const std::uint8_t* chunk = p + kHeaderChunkEnd;
  const std::uint32_t length = BigEndian32(chunk);
  if (std::memcmp(chunk + 4, "tEXt", 4) != 0 || length > size - kHeaderChunkEnd - 12) return {};
  const std::uint8_t* body = chunk + 8;
  if (BigEndian32(body + length) != Crc32(chunk + 4, 4 + std::size_t(length))) return {};
  const std::string_view text(reinterpret_cast<const char*>(body), length);
  const std::string_view start = std::string_view(kKeyword, sizeof kKeyword);
  // The `<=` refuses a text that ends right after the prefix, since an empty mode would read as no
  // mark.
  if (text.size() <= start.size() + kTextStart.size() || text.substr(0, start.size()) != start ||
      text.substr(start.size(), kTextStart.size()) != kTextStart)
    return {};
  return std::string(text.substr(start.size() + kTextStart.size()));
}

}  // namespace velmo
