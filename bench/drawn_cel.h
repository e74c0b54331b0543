#pragma once
// The 1080p cels the PNG benchmarks encode: dense (40 inked strokes across the cel) or sparse
// (4 strokes, a drawn line over about 5% of a transparent cel, as an animator's drawings mostly are).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

}  // namespace velmo::bench
