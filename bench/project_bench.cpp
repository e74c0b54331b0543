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

#include "bench/bench_film.h"
#include "harness/project_files.h"
#include "io/png_io.h"
#include "io/project_io.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

#ifdef VELMO_HAVE_LIBPNG
#include <png.h>
#endif

namespace velmo {
namespace {

constexpr int kCels = 200;

struct Film {
  Document doc{1920, 1080};
  std::string folder;
  std::string archive;
  std::string unpacked;

  Film() {
    bench::FillBenchFilm(doc, kCels);
    folder = TempFolder() + PathSeparator() + "velmo-project-bench";
    static_cast<void>(RemoveTree(folder));  // bench scratch: MakeFolder below says if the folder is there
    if (!MakeFolder(folder)) std::fprintf(stderr, "no bench folder at %s\n", folder.c_str());
    archive = folder + PathSeparator() + "film.velmo";
    unpacked = folder + PathSeparator() + "unpacked";
  }
  ~Film() { static_cast<void>(RemoveTree(folder)); }  // bench scratch: the next run removes what stays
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
  if (QueryPath(film.archive) != PathKind::kFile) static_cast<void>(SaveProject(film.doc, film.archive, nullptr));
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
      static_cast<void>(EncodePng(cel->raster, png));
      bytes += double(png.size());
    }
  }
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_EncodeCelsOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// How the cel encode scales with threads: velmo_bench_cel_encode_scaling.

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
  if (QueryPath(film.archive) != PathKind::kFile) static_cast<void>(SaveProject(film.doc, film.archive, nullptr));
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
