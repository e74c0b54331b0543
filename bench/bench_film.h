#pragma once
// The film the project benchmarks save and open: 200 cels at 1920 x 1080, a third of each cel
// inked (eight different drawings), index planes on every fourth cel, linework on every fifth,
// exposed one per frame on one layer of one cut. Built once per process in a scratch folder.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/document.h"
#include "paint/linework.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::bench {

inline StrokeList InkStrokes(int variant) {
  StrokeList strokes;
  for (int s = 0; s < 70; ++s) {
    LineStroke stroke;
    stroke.SetRgba(s % 3 == 0 ? 0xFF141418u : (s % 3 == 1 ? 0xFF3C6EB4u : 0xFFAAC8F0u));
    const float cy = 40.0f + float((s * 37 + variant * 11) % 1000);
    for (int i = 0; i <= 40; ++i) {
      const float x = 60.0f + float(i) * 45.0f;
      const float y = cy + 30.0f * std::sin(float(i) * 0.35f + float(s + variant));
      stroke.points.push_back({x, y, 4.0f + 3.0f * std::sin(float(i + s) * 0.2f)});
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

inline void FillBenchFilm(Document& doc, int cels) {
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", cels, 0);
  std::vector<Image> looks(8);
  std::vector<StrokeList> strokes(8);
  for (int v = 0; v < 8; ++v) {
    strokes[std::size_t(v)] = InkStrokes(v);
    static_cast<void>(looks[std::size_t(v)].Resize(doc.width, doc.height));
    Linework::Rasterize(strokes[std::size_t(v)], looks[std::size_t(v)]);
  }
  for (int i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    cel->raster = looks[std::size_t(i % 8)];
    if (i % 5 == 0) cel->strokes = strokes[std::size_t(i % 8)];
    if (i % 4 == 0) {
      static_cast<void>(cel->indexPlane.Allocate(doc.width, doc.height));
      for (std::int32_t y = 0; y < doc.height; ++y)
        for (std::int32_t x = 0; x < doc.width; ++x)
          if (cel->raster.Row(y)[std::size_t(x) * 4 + 3] > 128) cel->indexPlane.Set(x, y, std::int32_t(i % 3));
    }
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}

// A scratch folder removed with the object.
struct BenchFolder {
  std::string path;
  explicit BenchFolder(const char* name) : path(TempFolder() + PathSeparator() + name) {
    static_cast<void>(RemoveTree(path));  // bench scratch: MakeFolder below says if the folder is there
    if (!MakeFolder(path)) std::fprintf(stderr, "no bench folder at %s\n", path.c_str());
  }
  ~BenchFolder() { static_cast<void>(RemoveTree(path)); }  // bench scratch: the next run removes what stays
  std::string File(const char* name) const { return path + PathSeparator() + name; }
};

}  // namespace velmo::bench
