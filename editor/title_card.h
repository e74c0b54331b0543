#pragma once
// The title card an export may open or close with: a paper-coloured frame with the program's logo
// fitted into the middle 62 %, held for two seconds. The frame driver renders it once per export
// and hands the same image to the exporter for every card frame; the sound mixdown adds silence
// of the same length.

#include <cstdint>

#include "model/image.h"
#include "model/status.h"

namespace velmo {

struct TitleCardSettings {
  bool on = false;
  bool atEnd = false;  // after the last frame instead of before the first
};

// The paper colour every exported frame is flattened onto, and the card's colour.
inline constexpr std::uint8_t kPaperRed = 251;
inline constexpr std::uint8_t kPaperGreen = 251;
inline constexpr std::uint8_t kPaperBlue = 249;

// Two seconds rounded half up when 1 < fps < 1000; 48 for any other rate.
std::int32_t TitleCardLength(double fps);
std::int32_t TitleCardFramesBefore(const TitleCardSettings& settings, double fps);
std::int32_t TitleCardFramesAfter(const TitleCardSettings& settings, double fps);

// kStatusInvalid for a side below 1; the image's status when it cannot be sized. A logo that did
// not decode leaves a plain card (kOk).
Status RenderTitleCard(std::int32_t width, std::int32_t height, Image& out);

// The logo, decoded once on first use (thread-safe; the export thread is the usual first caller).
const Image& LogoImage();

// Separable tent-filter resampling of premultiplied RGBA to a new size. Does nothing when a side
// of the source or of the request is not above 0, or when `out` cannot be sized.
void ResizeImageFiltered(const Image& source, std::int32_t width, std::int32_t height, Image& out);

}  // namespace velmo
