/*
 * Turns RGBA images into one-byte-per-texel brush tips and back, through the PNG reader and
 * writer. Saving writes opaque greys, so a reload takes the brightness path and gets the same
 * texels.
 */
#include "assets/brush_tip_io.h"

#include "io/png_io.h"

namespace velmo {

Status OpenBrushTipPng(const std::string& path, BrushTip& tip) {
  Image image;
  if (Status s = LoadPng(path, image); s != kOk) return s;
  // Premultiplied alpha equals the file's alpha, and opaque colours are stored unchanged.
  const std::size_t n = image.PixelCount();
  const std::uint8_t* p = image.pixels.data();
  bool opaque = true;
  for (std::size_t i = 0; i < n && opaque; ++i) opaque = p[i * 4 + 3] == 255;
  BrushTip out;
  out.width = image.width;
  out.height = image.height;
  out.texels.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* px = p + i * 4;
    // The weights sum to 256, so a grey pixel keeps its value: 200 gives 51200 >> 8 = 200, and
    // white stays 255 without overflowing the byte.
    out.texels[i] = opaque ? std::uint8_t((77u * px[0] + 150u * px[1] + 29u * px[2]) >> 8) : px[3];
  }
  tip = std::move(out);
  return kOk;
}

Status SaveBrushTipPng(const BrushTip& tip, const std::string& path, SaveFault* fault) {
  if (tip.Empty()) return kStatusInvalid;
  Image image(tip.width, tip.height);
  if (image.Empty()) return kStatusInvalid;
  for (std::size_t i = 0; i < tip.texels.size() && i < image.PixelCount(); ++i) {
    const std::uint8_t t = tip.texels[i];
    std::uint8_t* px = image.pixels.data() + i * 4;
    px[0] = px[1] = px[2] = t;
    px[3] = 255;
  }
  return SavePng(path, image, fault);
}

}  // namespace velmo
