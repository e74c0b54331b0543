// What the checks a driver runs on the open film cost it in memory: the film's print (the
// bridge's `state` asks for it) and each index plane's emptiness, on the film an animator mostly
// makes: N cels at 1920 x 1080, one small disc a frame, swatch ids under the disc on every fourth.
// Prints the resident memory after the film is built, after the print and after the planes are
// judged, and the seconds each took. The checks should leave the figure where it was.
//
//   velmo_bench_film_print_memory [--cels N[,M...]]      (default 200,2000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/resident_memory.h"
#include "model/document.h"
#include "model/film_print.h"

namespace velmo::bench {
namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A disc of radius 18 wandering over the cel, frame by frame.
void DrawDisc(Cel& cel, int i) {
  const std::int32_t cx = 200 + (i * 37) % 1500, cy = 150 + (i * 23) % 800, r = 18;
  const bool ids = i % 4 == 0;
  if (ids && cel.indexPlane.Allocate(cel.raster.width, cel.raster.height) != kOk) std::abort();
  for (std::int32_t y = cy - r; y <= cy + r; ++y)
    for (std::int32_t x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
        cel.raster.SetPixel(x, y, 0xFF283C64u);
        if (ids) cel.indexPlane.Set(x, y, 1);
      }
}

void BuildFilm(Document& doc, int cels) {
  doc.AddLayer("ink");
  doc.AddScene("SCENE 1");
  Cut* cut = doc.AddCut("01", cels, 0);
  for (int i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    if (cel->raster.Resize(doc.width, doc.height) != kOk) std::abort();
    DrawDisc(*cel, i);
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}

int Run(int argc, char** argv) {
  std::vector<int> counts = {200, 2000};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cels") == 0 && i + 1 < argc) {
      counts.clear();
      for (const char* p = argv[++i]; p; p = std::strchr(p, ',') ? std::strchr(p, ',') + 1 : nullptr)
        if (std::atoi(p) > 0) counts.push_back(std::atoi(p));
    } else if (std::strncmp(argv[i], "--benchmark", 11) != 0) {
      std::fprintf(stderr, "usage: %s [--cels N[,M...]]\n", argv[0]);
      return 2;
    }
  }
  std::printf("%7s | %10s | %10s %8s | %10s %8s | %8s\n", "cels", "built MB", "print MB", "print s", "planes MB",
              "planes s", "growth");
  for (const int cels : counts) {
    Document doc(1920, 1080);
    BuildFilm(doc, cels);
    const double built = ResidentMb();
    Clock::time_point t0 = Clock::now();
    const std::uint64_t print = FilmPrint(doc);
    const double printSeconds = Since(t0);
    const double printed = ResidentMb();
    t0 = Clock::now();
    int empty = 0;
    for (const auto& cel : doc.cels)
      if (cel && cel->indexPlane.HasStorage()) empty += cel->indexPlane.IsEmpty() ? 1 : 0;
    const double planeSeconds = Since(t0);
    const double judged = ResidentMb();
    if (empty != 0) {
      std::fprintf(stderr, "a plane with ids was judged empty\n");
      return 1;
    }
    std::printf("%7d | %10.0f | %10.0f %8.3f | %10.0f %8.3f | %7.1f%%   (print %016llx)\n", cels, built, printed,
                printSeconds, judged, planeSeconds, 100.0 * (judged - built) / built,
                static_cast<unsigned long long>(print));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
