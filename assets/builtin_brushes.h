#pragma once
// The fifteen presets a fresh installation starts with, and the three generated rasters some
// of them use. BrushLibrary::InstallDefaults writes them into a library folder.

#include <cstdint>
#include <span>
#include <string>

#include "paint/brush_preset.h"

namespace velmo {

struct BuiltinBrush {
  const char* fileName;  // "010 Ink Pen.ini": the order prefix places it in table order
  BrushPreset preset;
};

// In table order; built once.
std::span<const BuiltinBrush> BuiltinBrushes();

// The generated rasters: file name in its folder, generator, size and seed.
enum class GeneratedRasterKind { kShaped, kNoise, kRound };
struct GeneratedRaster {
  const char* folder;    // "tips" or "textures"
  const char* fileName;  // "splatter.png"
  GeneratedRasterKind kind;
  std::int32_t size;
  std::uint32_t seed;
};
std::span<const GeneratedRaster> GeneratedRasters();

}  // namespace velmo
