// Typed text reaches the text rasteriser as arbitrary bytes: decoding must always advance and
// yield a valid code point, and laying out and rendering must stay inside the bitmap.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assets/text_font_files.h"
#include "paint/utf8_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const float pixelSize = float(data[0] % 80);  // below 4 checks the clamp
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t before = pos;
    const std::uint32_t cp = velmo::DecodeUtf8(text.data(), text.size(), pos);
    if (pos <= before || pos > before + 4 || pos > text.size()) std::abort();
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) std::abort();
  }

  velmo::TextBitmap bitmap;
  const bool inked = velmo::RenderTextToImage(text.c_str(), pixelSize, bitmap);
  if (inked != !bitmap.coverage.empty()) std::abort();
  if (bitmap.coverage.size() != std::size_t(bitmap.width) * std::size_t(bitmap.height)) std::abort();
  return 0;
}
