#pragma once
// The 1080p cels the PNG benchmarks encode: dense (40 inked strokes across the cel) or sparse
// (4 strokes, a drawn line over about 5% of a transparent cel, as an animator's drawings mostly are).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/document.h"
#include "paint/stroke_engine.h"

namespace velmo::bench {

inline Image DrawnCel(bool dense = true) {
  Image cel(1920, 1080);
  BrushPreset pen;
  pen.radius = dense ? 6.0f : 9.0f;
  const int lines = dense ? 40 : 4;
  for (int line = 0; line < lines; ++line) {
    std::vector<StrokeSample> s;
    for (int i = 0; i < 60; ++i) {
      StrokeSample q;
      q.x = float(100 + i * 28);
      q.y = float((dense ? 40 + line * 25 : 300 + line * 140) + (dense ? 12.0 : 90.0) * std::sin(i * 0.3 + line));
      q.pressure = 0.7f;
      q.time = i * 0.01;
      s.push_back(q);
    }
    pen.color = BrushColorFromRgba(0xFF000000u | std::uint32_t(line * 6000));
    if (ReplayStroke(cel, pen, s) != kOk) {
      std::fprintf(stderr, "the fixture cel's stroke failed\n");
      std::abort();
    }
  }
  return cel;
}

// A line drawing as an animator inks one: a small figure (head, body, arms, legs) in 3.5-pixel
// ink pen lines, its box about 5% of a transparent 1080p cel; `variant` moves and bends it a
// little, as from one drawing to the next. The cel the issue of this codec measured: the stb
// writer makes about 81 KB of it, zlib at level 8 about 9 KB.
inline Image LineDrawingCel(int variant = 0) {
  Image cel(1920, 1080);
  BrushPreset pen;
  pen.radius = 3.5f;
  pen.color = BrushColorFromRgba(0xFF282018u);
  const float ox = 720.0f + float(variant % 7) * 6.0f, oy = 420.0f + float(variant % 5) * 4.0f;
  const float bend = 0.15f * std::sin(float(variant) * 0.4f);
  const auto stroke = [&](auto point, int samples) {
    std::vector<StrokeSample> s;
    for (int i = 0; i <= samples; ++i) {
      const float t = float(i) / float(samples);
      StrokeSample q;
      point(t, q.x, q.y);
      q.x += ox;
      q.y += oy;
      q.pressure = 0.55f + 0.35f * std::sin(t * 3.14159f);
      q.time = i * 0.008;
      s.push_back(q);
    }
    if (ReplayStroke(cel, pen, s) != kOk) {
      std::fprintf(stderr, "the fixture cel's stroke failed\n");
      std::abort();
    }
  };
  // Head, body, two arms, two legs, a tail of hair.
  stroke([](float t, float& x, float& y) { x = 230 + 45 * std::cos(t * 6.2832f); y = 50 + 42 * std::sin(t * 6.2832f); }, 80);
  stroke([&](float t, float& x, float& y) { x = 230 + 20 * bend * t * 100; y = 92 + t * 80; }, 30);
  stroke([&](float t, float& x, float& y) { x = 230 - t * 150; y = 110 + 40 * std::sin(t * 2.0f + bend); }, 50);
  stroke([&](float t, float& x, float& y) { x = 230 + t * 160; y = 110 + 30 * std::sin(t * 2.5f - bend); }, 50);
  stroke([&](float t, float& x, float& y) { x = 230 - t * 90; y = 172 + t * 55; }, 30);
  stroke([&](float t, float& x, float& y) { x = 230 + t * 80; y = 172 + t * 58 - 10 * std::sin(t * 3.0f); }, 30);
  stroke([&](float t, float& x, float& y) { x = 190 - t * 60; y = 20 - 15 * std::sin(t * 3.0f + bend); }, 30);
  return cel;
}

// The line drawing as a film's cel `i`: its inked pixels linked to swatch 1 on every fourth cel.
inline void DrawLineDrawingCel(Cel& cel, int i) {
  cel.raster = LineDrawingCel(i);
  if (i % 4 != 0 || cel.indexPlane.Allocate(cel.raster.width, cel.raster.height) != kOk) return;
  for (std::int32_t y = 0; y < cel.raster.height; ++y)
    for (std::int32_t x = 0; x < cel.raster.width; ++x)
      if ((cel.raster.GetPixel(x, y) >> 24) > 128) cel.indexPlane.Set(x, y, 1);
}

}  // namespace velmo::bench
