#pragma once
// Small films for the layer self-tests: painted rectangles, a film of named layers with one
// scene and one cut, and cels shown at a frame.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "model/document.h"
#include "model/image.h"

namespace velmo::harness {

// Sets every pixel with x0 <= x <= x1 and y0 <= y <= y1 (inclusive) to the colour.
void FillImageRect(Image& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::uint32_t rgba);

// A w x h film with the layers in order, the scene "S" and the cut "01" of `frames` frames.
void BuildLayerFilm(Document& doc, std::int32_t w, std::int32_t h, std::initializer_list<const char*> layers,
                    std::int32_t frames);

// A new canvas-sized cel named `name` with one rectangle of colour (or none when x1 < x0),
// shown on `frame` of `layer` in cut `cut`; returns its id.
std::uint32_t PutRectCel(Document& doc, const std::string& name, std::int32_t layer, std::int32_t frame,
                         std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t rgba,
                         std::int32_t cut = 0);

// The cel shown at a frame of a layer in a cut, -1 for none.
std::int32_t ShownCel(const Document& doc, std::int32_t cut, std::int32_t layer, std::int32_t frame);

// The cel shown at a frame of the first layer of the first cut, -1 for none.
inline std::int32_t ShownAt(const Document& doc, std::int32_t frame) { return ShownCel(doc, 0, 0, frame); }

// The red, green, blue or alpha byte (c = 0..3) of a pixel.
inline std::uint8_t Channel(const Image& image, std::int32_t x, std::int32_t y, int c) {
  return std::uint8_t(image.GetPixel(x, y) >> (8 * c));
}

}  // namespace velmo::harness
