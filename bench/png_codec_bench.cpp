// One 1080p cel encoded and decoded on one core, by today's codec beside its references in the
// same run: libpng at zlib level 8 (its default adaptive filters) and the stb writer the program
// used before, on the sparse and the dense cel of drawn_cel.h. Counters: bytes, the drawn share.
#include <benchmark/benchmark.h>

#include <csetjmp>

#include <png.h>

#include "bench/bench_status.h"
#include "bench/drawn_cel.h"
#include "bench/png_before.h"
#include "io/png_io.h"

namespace velmo {
namespace {

// 0: four strokes across the cel, 1: forty (dense), 2: a line drawing in 5% of it.
const Image& Fixture(std::int64_t kind) {
  static const Image sparse = bench::DrawnCel(false), full = bench::DrawnCel(true), drawing = bench::LineDrawingCel();
  return kind == 2 ? drawing : kind == 1 ? full : sparse;
}

double Coverage(const Image& cel) {
  std::size_t drawn = 0;
  for (std::size_t i = 3; i < cel.pixels.size(); i += 4) drawn += cel.pixels[i] != 0;
  return double(drawn) / double(cel.PixelCount());
}

void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

bool EncodeLibpng(const Image& image, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> straight;
  ToStraightRgba(image, straight);
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) return false;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_compression_level(png, 8);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < image.height; ++y) png_write_row(png, straight.data() + std::size_t(y) * image.width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

enum Codec : std::int64_t { kToday, kTodayAutomaticOnly, kLibpng8, kBefore };

void BM_EncodeCel(benchmark::State& state) {
  const Image& cel = Fixture(state.range(0));
  const auto codec = Codec(state.range(1));
  SetSmallerPngFiles(codec != kTodayAutomaticOnly);
  std::vector<std::uint8_t> png;
  for (auto _ : state) {
    bool ok = true;
    switch (codec) {
      case kToday:
      case kTodayAutomaticOnly: ok = EncodePng(cel, png, PngEncodeCores::kOne) == kOk; break;
      case kLibpng8: ok = EncodeLibpng(cel, png); break;
      case kBefore: ok = bench::EncodePngBefore(cel, png); break;
    }
    if (!ok) return state.SkipWithError("encode failed");
  }
  SetSmallerPngFiles(true);
  state.counters["bytes"] = double(png.size());
  state.counters["coverage"] = Coverage(cel);
}
// Args: cel (0 sparse strokes, 1 dense, 2 line drawing); codec (0 today, 1 today without the
// unfiltered pass, 2 libpng level 8, 3 before).
BENCHMARK(BM_EncodeCel)->ArgsProduct({{0, 1, 2}, {kToday, kTodayAutomaticOnly, kLibpng8, kBefore}})
    ->ArgNames({"cel", "codec"})->Unit(benchmark::kMillisecond);

void BM_DecodeCel(benchmark::State& state) {
  std::vector<std::uint8_t> png;
  if (bench::Failed(state, EncodePng(Fixture(state.range(0)), png), "EncodePng")) return;
  Image out;
  for (auto _ : state) {
    const bool ok = state.range(1) == 0 ? DecodePng(png.data(), png.size(), out) == kOk : bench::DecodePngBefore(png, out);
    if (!ok) return state.SkipWithError("decode failed");
  }
}
// Args: cel; decoder (0 today, 1 the general decoder used before).
BENCHMARK(BM_DecodeCel)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"cel", "before"})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
