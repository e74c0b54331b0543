#pragma once
// BrushTip: a grey coverage raster shared by brush tips (a dab's footprint) and papers (a grain
// tiled over the canvas), with the samplers and the seeded generators of the starter assets.

#include <cstdint>
#include <vector>

namespace velmo {

struct BrushTip {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> texels;  // row-major, 0 = no coverage, 255 = full

  bool Empty() const { return width <= 0 || height <= 0 || texels.size() < std::size_t(width) * std::size_t(height); }
};

// Bilinear coverage at (u, v) in 0..1 across the tip; 0 outside, 1 for an empty tip.
float SampleTip(const BrushTip& tip, float u, float v);
// Bilinear coverage of a paper tiled without end (negative coordinates wrap too); 1 when empty.
float SamplePaper(const BrushTip& paper, float u, float v);
// Smooth lattice noise in 0..1, a pure function of its arguments.
float ValueNoise(float x, float y, float frequency, std::uint32_t seed);
// The per-pixel random number in 0..1 that the generators use (the same lattice hash).
float LatticeRandom(std::int32_t i, std::int32_t j, std::uint32_t seed);

// Procedural starter rasters; equal seeds give byte-identical rasters on every platform.
BrushTip MakeRoundTip(std::int32_t size, std::uint32_t seed);
BrushTip MakeNoiseTip(std::int32_t size, std::uint32_t seed);
BrushTip MakeShapedTip(std::int32_t size, std::uint32_t seed);

}  // namespace velmo
