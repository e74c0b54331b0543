// Decodes arbitrary bytes as PNG: a status comes back, a failure leaves the image untouched,
// and a success holds exactly width x height premultiplied pixels that our writer encodes and
// our reader decodes back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::Image image(1, 1);
  image.Fill(0x11223344u);
  const velmo::Status s = velmo::DecodePng(data, size, image);
  if (s != velmo::kOk) {
    if (image.width != 1 || image.GetPixel(0, 0) != 0x11223344u) __builtin_trap();
    return 0;
  }
  if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) __builtin_trap();
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (image.pixels[i + c] > image.pixels[i + 3]) __builtin_trap();
  if (image.pixels.size() <= 256 * 256 * 4) {
    std::vector<std::uint8_t> png;
    velmo::Image back;
    if (velmo::EncodePng(image, png, velmo::PngEncodeCores::kOne) != velmo::kOk ||
        velmo::DecodePng(png.data(), png.size(), back) != velmo::kOk || back.pixels != image.pixels)
      __builtin_trap();
  }
  return 0;
}
