#pragma once
// Helpers the self-tests share: the torture film, the image hash every golden value was made
// with, the inked-pixel count, the linework-bake check, the standard test stroke and exact
// stroke-list equality. They print nothing and keep no state.

#include <cstdint>
#include <vector>

#include "model/cel.h"
#include "model/document.h"
#include "model/image.h"
#include "model/line_stroke.h"
#include "paint/brush_preset.h"

namespace velmo::harness {

// Start value of the image hash: kept exactly as every stored golden hash was made with it
// (it is not the published FNV-1a offset basis).
inline constexpr std::uint64_t kImageHashStart = 1469598103934665603ull;

// Fills a fresh document (a new editor's, 1536 x 864 and empty) with the torture film: two
// layers and two groups with odd settings, two scenes, two cuts with middle-dot names, two
// painted cels, exposures, camera keys, two sound tracks and a palette with a hole. When
// beepSamples is given it receives a copy of the "beep.wav" samples.
void BuildTortureDocument(Document& doc, std::vector<std::int16_t>* beepSamples = nullptr);

// Pixels whose alpha byte is not 0; 0 for an image without pixels.
std::int32_t CountInkedPixels(const Image& image);

// 64-bit FNV-1a over the width x height x 4 bytes, from kImageHashStart.
std::uint64_t HashImage(const Image& image);

// The cel's linework baked into a fresh image of its raster's size hashes like its raster.
bool LineworkBakeMatches(const Cel& cel);

// Nine samples from start to end, pressure easing from 1.0 to 0.3, drawn with ReplayStroke.
void PaintTestStroke(Image& target, BrushPreset preset, float x0, float y0, float x1, float y1);

// Exact equality: attribute bytes, point counts, and x, y, radius as floats (NaN never equal).
bool StrokeListsEqual(const StrokeList& a, const StrokeList& b);

}  // namespace velmo::harness
