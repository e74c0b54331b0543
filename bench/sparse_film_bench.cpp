// The film an animator mostly makes: 200 cels at 1920 x 1080, one cel per frame, each a line
// drawing in about 5% of a transparent cel (drawn_cel.h's, moved and bent a little from cel to
// cel) with an index plane on every fourth. Saved and opened at 1, 2, 4 and 8 threads, with the
// cel codec the program used before (stb) beside today's in the same run, then exported as a PNG
// sequence. Prints seconds, archive bytes and frames per second, and the memory an open needs: the
// most it had resident above what was there before it, and what the opened film keeps resident.
// `--cel band` draws instead a soft line 50 pixels wide winding across the whole cel (5% of its
// pixels inked); `--cel dense` repeats drawn_cel.h's dense cel, ink on most rows, the other end of
// what huge pages cost and save.
//
//   velmo_bench_sparse_film [--cels N] [--threads a,b,c] [--cel drawing|band|dense] [--keep FILE] [--today-only]
//
// --today-only leaves out the earlier codec and the export: for setting two builds side by side.
// --keep saves the film once more as FILE, for measuring the editor and --pack with it.
//
// The earlier codec's save goes through the same ordered pipeline and archive writer as the save
// (its read-back included).
// Its open decodes the archive's cel bytes from memory (the archive reading itself is left out, a
// sliver of either side) into pictures and index planes that stay, as an open's do, held as the
// program held them then: zero-filled vectors from the heap. Today's side has the program's pixel
// memory, zeroed large pages.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_film.h"
#include "bench/resident_memory.h"
#include "bench/drawn_cel.h"
#include "bench/png_before.h"
#include "bench/resident_memory.h"
#include "editor/export_frames.h"
#include "io/checked_archive_writer.h"
#include "io/ordered_pipeline.h"
#include "io/png_sequence_exporter.h"
#include "io/project_cel_entries.h"
#include "io/project_io.h"
#include "io/project_json.h"

namespace velmo::bench {
namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A soft line of about 50 pixels' width winding across the cel; the drawing differs per cel.
void DrawSparseCel(Cel& cel, int i) {
  Image& img = cel.raster;
  const bool indexed = i % 4 == 0;
  if (indexed) static_cast<void>(cel.indexPlane.Allocate(img.width, img.height));
  for (std::int32_t x = 0; x < img.width; ++x) {
    const double centre = img.height / 2.0 + 300.0 * std::sin(x / 210.0 + i * 0.13) + 40.0 * std::sin(x / 23.0 + i);
    for (std::int32_t y = std::max(0, int(centre) - 26); y < std::min(img.height, int(centre) + 27); ++y) {
      const double d = std::abs(y - centre);
      const std::uint8_t a = std::uint8_t(d < 22 ? 255 : std::max(0.0, 255.0 * (26 - d) / 4));
      img.SetPixel(x, y, PackRgba(std::uint8_t(20 * a / 255), std::uint8_t(24 * a / 255), std::uint8_t(40 * a / 255), a));
      if (indexed && a > 128) cel.indexPlane.Set(x, y, 1);
    }
  }
}

enum class FilmCel { kDrawing, kBand, kDense };
const char* FilmCelName(FilmCel kind) {
  return kind == FilmCel::kBand ? "band" : kind == FilmCel::kDense ? "dense" : "line drawing";
}

void BuildFilm(Document& doc, int cels, FilmCel kind) {
  doc.AddLayer("line");
  doc.AddScene("SCENE 1");
  Cut* cut = doc.AddCut("01", cels, 0);
  for (int i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    if (kind == FilmCel::kBand) DrawSparseCel(*cel, i);
    else if (kind == FilmCel::kDense) cel->raster = DrawnCel(true);
    else DrawLineDrawingCel(*cel, i);
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}




// The earlier run list of an index plane, deflated by stb.
std::vector<std::uint8_t> IndexPlaneBefore(const SwatchIndexPlane& plane) {
  std::vector<std::uint8_t> runs;
  const std::size_t n = plane.stored.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    while (j < n && plane.stored[j] == plane.stored[i]) ++j;
    const std::uint16_t id = SwatchFromStored(plane.stored[i]);
    const std::uint8_t run[6] = {std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(j - i),
                                 std::uint8_t((j - i) >> 8), std::uint8_t((j - i) >> 16), std::uint8_t((j - i) >> 24)};
    runs.insert(runs.end(), run, run + 6);
    i = j;
  }
  std::vector<std::uint8_t> out = {'V', 'I', 'X', '1', 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<std::uint8_t> z = DeflateBefore(runs);
  out.insert(out.end(), z.begin(), z.end());
  return out;
}

struct BeforeFiles {
  std::vector<std::vector<std::uint8_t>> png, idx;
};

// Save with the earlier codec: the same pipeline and archive writer, `threads` threads.
double SaveBefore(const Document& doc, const std::string& path, int threads, BeforeFiles& files, std::uint64_t& bytes) {
  const std::int32_t count = std::int32_t(doc.cels.size());
  files.png.assign(std::size_t(count), {});
  files.idx.assign(std::size_t(count), {});
  CheckedArchiveWriter zip;
  const Clock::time_point t0 = Clock::now();
  if (zip.Open(path) != kOk) return -1;
  PipelineStep step;
  step.produce = [&](std::int32_t i) {
    const Cel& cel = *doc.cels[std::size_t(i)];
    if (!EncodePngBefore(cel.raster, files.png[std::size_t(i)])) return kStatusBadFormat;
    if (cel.indexPlane.HasStorage()) files.idx[std::size_t(i)] = IndexPlaneBefore(cel.indexPlane);
    return kOk;
  };
  step.consume = [&](std::int32_t i, Status produced) {
    if (produced != kOk) return produced;
    const auto& png = files.png[std::size_t(i)];
    const auto& idx = files.idx[std::size_t(i)];
    if (const Status s = zip.AddEntry(CelEntryName(std::uint32_t(i), "png"), png.data(), png.size()); s != kOk) return s;
    if (!idx.empty()) return zip.AddEntry(CelEntryName(std::uint32_t(i), "idx"), idx.data(), idx.size());
    return kOk;
  };
  Status s = RunOrderedPipeline(count, threads - 1, threads * 2, step, nullptr);
  if (s == kOk) s = zip.Finish();
  const double seconds = Since(t0);
  zip.Close();
  bytes = FileBytes(path);
  return s == kOk ? seconds : -1;
}

// Open with the earlier decoder: every cel's PNG by stb, every index plane by stb's inflate.
double OpenBefore(const BeforeFiles& files, int threads) {
  const std::int32_t count = std::int32_t(files.png.size());
  std::vector<std::vector<std::uint8_t>> rasters(static_cast<std::size_t>(count));
  std::vector<std::vector<std::uint16_t>> planes(static_cast<std::size_t>(count));
  PipelineStep step;
  step.produce = [&](std::int32_t i) {
    int w = 0, h = 0, comp = 0;
    const auto& png = files.png[std::size_t(i)];
    stbi_uc* straight = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &comp, 4);
    if (!straight) return kStatusBadFormat;
    auto& pixels = rasters[std::size_t(i)];
    pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    PremultiplyStraightRgba(straight, pixels.data(), std::size_t(w) * std::size_t(h));
    stbi_image_free(straight);
    const auto& idx = files.idx[std::size_t(i)];
    if (!idx.empty()) {
      planes[std::size_t(i)].assign(std::size_t(w) * std::size_t(h), kNoSwatch);
      int n = 0;
      char* runs = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(idx.data()) + 12, int(idx.size() - 12), &n);
      std::free(runs);
      if (!runs) return kStatusBadFormat;
    }
    return kOk;
  };
  // The pictures stay, as an open keeps the film's: each lands in memory of its own.
  step.consume = [&](std::int32_t, Status produced) { return produced; };
  const Clock::time_point t0 = Clock::now();
  const Status s = RunOrderedPipeline(count, threads - 1, threads * 2, step, nullptr);
  const double seconds = Since(t0);
  return s == kOk ? seconds : -1;
}

double Best(int repeats, const auto& run) {
  double best = -1;
  for (int r = 0; r < repeats; ++r) {
    const double s = run();
    if (s < 0) return -1;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

int Run(int argc, char** argv) {
  int cels = 200;
  FilmCel kind = FilmCel::kDrawing;
  std::string keep;
  bool todayOnly = false;
  std::vector<int> threads = {1, 2, 4, 8};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cels" && i + 1 < argc) cels = std::max(1, std::atoi(argv[++i]));
    else if (a == "--cel" && i + 1 < argc) {
      const std::string k = argv[++i];
      kind = k == "band" ? FilmCel::kBand : k == "dense" ? FilmCel::kDense : FilmCel::kDrawing;
    } else if (a == "--today-only") {
      todayOnly = true;
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--threads" && i + 1 < argc) {
      threads.clear();
      for (const char* p = argv[++i]; p; p = std::strchr(p, ',') ? std::strchr(p, ',') + 1 : nullptr)
        if (std::atoi(p) > 0) threads.push_back(std::atoi(p));
    } else if (a.rfind("--benchmark", 0) != 0) {
      std::fprintf(stderr, "usage: %s [--cels N] [--threads a,b,c] [--cel drawing|band|dense] [--keep FILE] [--today-only]\n",
                   argv[0]);
      return 2;
    }
  }
  Document doc(1920, 1080);
  BuildFilm(doc, cels, kind);
  std::size_t drawn = 0;
  for (std::size_t i = 3; i < doc.cels[0]->raster.pixels.size(); i += 4) drawn += doc.cels[0]->raster.pixels[i] != 0;
  BenchFolder folder("velmo-sparse-film");
  const std::string today = folder.File("today.velmo"), before = folder.File("before.velmo");
  std::printf("film (%s): %d cels 1920x1080, %.2f%% of a cel inked, best of 2\n", FilmCelName(kind), cels,
              100.0 * double(drawn) / double(doc.cels[0]->raster.PixelCount()));
  std::printf("%7s | %10s %8s %8s | %10s %8s %8s | %8s %8s | %9s %9s %9s\n", "threads", "MB today", "save s", "open s",
              "MB before", "save s", "open s", "save x", "open x", "export s", "frames/s", "export MB");
  std::printf("%7s   %10s %10s   (resident memory of one more open: its peak above before it, what the film keeps)\n",
              "", "open peak", "film");
  for (const int n : threads) {
    setenv("VELMO_THREADS", std::to_string(n).c_str(), 1);
    const double save = Best(2, [&] {
      const Clock::time_point t0 = Clock::now();
      return SaveProject(doc, today, nullptr) == kOk ? Since(t0) : -1.0;
    });
    const double open = Best(2, [&] {
      Document back;
      const Clock::time_point t0 = Clock::now();
      return LoadProject(today, back, nullptr) == kOk ? Since(t0) : -1.0;
    });
    // Measured apart from the timed opens: one more open, its peak and what it keeps.
    ResetPeakResident();
    const double residentBefore = ResidentMb("VmRSS:");
    double filmMb = 0;
    {
      Document back;
      if (LoadProject(today, back, nullptr) != kOk) return 1;
      filmMb = ResidentMb("VmRSS:") - residentBefore;
    }
    const double openPeakMb = ResidentMb("VmHWM:") - residentBefore;
    if (todayOnly) {
      if (save < 0 || open < 0) {
        std::fprintf(stderr, "a step failed at %d threads\n", n);
        return 1;
      }
      std::printf("%7d | %10.2f %8.2f %8.2f |\n", n, double(FileBytes(today)) / 1e6, save, open);
      std::printf("%7s   %7.0f MB %7.0f MB\n", "", openPeakMb, filmMb);
      std::fflush(stdout);
      continue;
    }
    BeforeFiles files;
    std::uint64_t beforeBytes = 0;
    const double saveBefore = Best(2, [&] { return SaveBefore(doc, before, n, files, beforeBytes); });
    const double openBefore = Best(2, [&] { return OpenBefore(files, n); });
    const std::string frames = folder.File("frames");
    static_cast<void>(RemoveTree(frames));  // bench scratch: the exporter writes its frames over what stays
    PngSequenceExporter seq;
    const Clock::time_point t0 = Clock::now();
    const Status exported = ExportFrames(doc, seq, frames, {}, nullptr, 100, 0, -1);
    const double exportSeconds = Since(t0);
    std::uint64_t exportBytes = 0;
    char name[32];
    for (int f = 1; f <= cels; ++f) {
      std::snprintf(name, sizeof name, "%04d.png", f);
      exportBytes += FileBytes(frames + PathSeparator() + name);
    }
    if (save < 0 || open < 0 || saveBefore < 0 || openBefore < 0 || exported != kOk) {
      std::fprintf(stderr, "a step failed at %d threads\n", n);
      return 1;
    }
    std::printf("%7d | %10.2f %8.2f %8.2f | %10.2f %8.2f %8.2f | %8.1f %8.1f | %9.2f %9.1f %9.2f\n", n,
                double(FileBytes(today)) / 1e6, save, open, double(beforeBytes) / 1e6, saveBefore, openBefore,
                saveBefore / save, openBefore / open, exportSeconds, cels / exportSeconds, double(exportBytes) / 1e6);
    std::printf("%7s   %7.0f MB %7.0f MB\n", "", openPeakMb, filmMb);
    std::fflush(stdout);
  }
  unsetenv("VELMO_THREADS");
  if (!keep.empty() && SaveProject(doc, keep, nullptr) != kOk) {
    std::fprintf(stderr, "could not keep the film as %s\n", keep.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
