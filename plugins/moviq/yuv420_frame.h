#pragma once
// RGB to the planes the video encoder takes: 8-bit YUV 4:2:0, BT.709 matrix, limited range (Y
// 16..235, U and V 16..240), the conversion ffmpeg's scale filter would otherwise make of the
// RGBA rows, done here so the encoder gets 3 bytes in 8 of what it was sent before and converts
// nothing. Each chroma sample is of the average colour of its 2 x 2 pixels. Alpha is ignored, as
// the encoder ignored it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace moviq {

// Bytes of one frame's planes: width x height of Y, then a quarter of that each of U and V.
constexpr std::size_t Yuv420Bytes(std::int32_t width, std::int32_t height) {
  return std::size_t(width) * std::size_t(height) * 3 / 2;
}

// Converts RGBA rows (`stride` bytes apart) of an even width and height into `out` (Y, U, V
// planes one after the other, Yuv420Bytes in all; resized). False for an odd or empty size or a
// stride shorter than a row.
bool RgbaToYuv420Bt709(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::int32_t stride,
                       std::vector<std::uint8_t>& out);

}  // namespace moviq
