// Saving and loading a film of 200 cels at 1920 x 1080 (a third of each cel inked, index planes
// on every fourth cel, linework on every fifth), with the references measured in the same run:
// our PNG encoder on one core, libpng's default encode of the same cels, and `zip -0` of the
// saved entries.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/project_files.h"
#include "io/ordered_pipeline.h"
#include "io/png_io.h"
#include "io/project_io.h"
#include "paint/linework.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

#ifdef VELMO_HAVE_LIBPNG
#include <png.h>
#endif

namespace velmo {
namespace {

constexpr int kCels = 200;

StrokeList InkStrokes(int variant) {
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

struct Film {
  Document doc{1920, 1080};
  std::string folder;
  std::string archive;
  std::string unpacked;

  Film() {
    doc.AddLayer("line");
    Cut* cut = doc.AddCut("01", kCels, 0);
    std::vector<Image> looks(8);
    std::vector<StrokeList> strokes(8);
    for (int v = 0; v < 8; ++v) {
      strokes[std::size_t(v)] = InkStrokes(v);
      looks[std::size_t(v)].Resize(1920, 1080);
      Linework::Rasterize(strokes[std::size_t(v)], looks[std::size_t(v)]);
    }
    for (int i = 0; i < kCels; ++i) {
      Cel* cel = doc.NewCel("c" + std::to_string(i));
      cel->raster = looks[std::size_t(i % 8)];
      if (i % 5 == 0) cel->strokes = strokes[std::size_t(i % 8)];
      if (i % 4 == 0) {
        cel->indexPlane.Allocate(1920, 1080);
        for (std::int32_t y = 0; y < 1080; ++y)
          for (std::int32_t x = 0; x < 1920; ++x)
            if (cel->raster.Row(y)[std::size_t(x) * 4 + 3] > 128) cel->indexPlane.Set(x, y, std::int32_t(i % 3));
      }
      cut->Track(0)->Expose(i, cel->id);
    }
    doc.RecountFrames();
    folder = TempFolder() + PathSeparator() + "velmo-project-bench";
    RemoveTree(folder);
    MakeFolder(folder);
    archive = folder + PathSeparator() + "film.velmo";
    unpacked = folder + PathSeparator() + "unpacked";
  }
  ~Film() { RemoveTree(folder); }
};

Film& TheFilm() {
  static Film film;
  return film;
}

void BM_SaveProject(benchmark::State& state) {
  Film& film = TheFilm();
  for (auto _ : state)
    if (SaveProject(film.doc, film.archive, nullptr) != kOk) state.SkipWithError("save failed");
  state.counters["MB"] = double(FileSize(film.archive)) / 1e6;
  state.counters["cels/s"] = benchmark::Counter(double(kCels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LoadProject(benchmark::State& state) {
  Film& film = TheFilm();
  if (QueryPath(film.archive) != PathKind::kFile) SaveProject(film.doc, film.archive, nullptr);
  for (auto _ : state) {
    Document loaded;
    if (LoadProject(film.archive, loaded, nullptr) != kOk) state.SkipWithError("load failed");
  }
  state.counters["cels/s"] = benchmark::Counter(double(kCels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same cels through our encoder one after another: the serial path a save replaces.
void BM_EncodeCelsOneCore(benchmark::State& state) {
  Film& film = TheFilm();
  std::vector<std::uint8_t> png;
  double bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& cel : film.doc.cels) {
      EncodePng(cel->raster, png);
      bytes += double(png.size());
    }
  }
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_EncodeCelsOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The cel encode spread over 1 + helpers threads in archive order, as the save runs it: how the
// encode scales with the cores this machine can give.
void BM_EncodeCelsPipeline(benchmark::State& state) {
  Film& film = TheFilm();
  std::vector<std::vector<std::uint8_t>> out(film.doc.cels.size());
  PipelineStep step;
  step.produce = [&](std::int32_t i) { return EncodePng(film.doc.cels[std::size_t(i)]->raster, out[std::size_t(i)]); };
  step.consume = [&](std::int32_t i, Status s) {
    out[std::size_t(i)].clear();
    return s;
  };
  const std::int32_t helpers = std::int32_t(state.range(0));
  for (auto _ : state)
    if (RunOrderedPipeline(std::int32_t(out.size()), helpers, (helpers + 1) * 2, step, nullptr) != kOk)
      state.SkipWithError("encode failed");
}
BENCHMARK(BM_EncodeCelsPipeline)->ArgName("helpers")->Arg(0)->Arg(1)->Arg(3)->Arg(7)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1);

#ifdef VELMO_HAVE_LIBPNG
void AppendPng(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng with its defaults (adaptive filters, zlib level 6), one cel after another.
void BM_LibpngEncodeCels(benchmark::State& state) {
  Film& film = TheFilm();
  std::vector<std::uint8_t> straight, out;
  double bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& cel : film.doc.cels) {
      ToStraightRgba(cel->raster, straight);
      out.clear();
      png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
      png_infop info = png_create_info_struct(png);
      if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        state.SkipWithError("libpng failed");
        return;
      }
      png_set_write_fn(png, &out, AppendPng, nullptr);
      png_set_IHDR(png, info, png_uint_32(cel->raster.width), png_uint_32(cel->raster.height), 8,
                   PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (std::int32_t y = 0; y < cel->raster.height; ++y)
        png_write_row(png, straight.data() + std::size_t(y) * std::size_t(cel->raster.width) * 4);
      png_write_end(png, nullptr);
      png_destroy_write_struct(&png, &info);
      bytes += double(out.size());
    }
  }
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_LibpngEncodeCels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

// `zip -0` over the saved entries unpacked into a folder: storing the same bytes, no encoding.
void BM_Zip0OfTheEntries(benchmark::State& state) {
  Film& film = TheFilm();
  if (std::system("zip -v >/dev/null 2>&1") != 0) {
    state.SkipWithError("zip not installed");
    return;
  }
  if (QueryPath(film.archive) != PathKind::kFile) SaveProject(film.doc, film.archive, nullptr);
  if (!harness::UnpackArchive(film.archive, film.unpacked)) {
    state.SkipWithError("unpack failed");
    return;
  }
  const std::string zip = film.folder + "/zip0.zip";
  const std::string command = "cd '" + film.unpacked + "' && rm -f '" + zip + "' && zip -0 -q -r '" + zip + "' .";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
  state.counters["MB"] = double(FileSize(zip)) / 1e6;
}
BENCHMARK(BM_Zip0OfTheEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace velmo
