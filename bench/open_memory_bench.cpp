// The memory an open of a large project needs beside the memory its cels take once loaded. The
// film: N cels at 1754 x 1240 of grainy drawing (noise over most of each cel, so the archive is
// nearly as large as the pixels), saved once, then opened: the most the open had resident above
// what was there before it, what the opened film keeps resident, and the archive's size. A reader
// that holds the whole archive while it decodes peaks near archive + cels; one that reads each
// entry from the file when asked peaks near the cels and the entries in flight.
//
//   velmo_bench_open_memory [--cels N] [--fine] [--keep FILE]
//
// --fine: the finer grain of grainy_cel.h over the whole cel, about 8.7 MB of PNG a cel, as the
// drawings of the 2.2 GB film that once would not open (--fine --cels 255).
// Only SaveProject and LoadProject are used, so the same file builds against an earlier tree for
// the figure before a change. Linux only for the figures (/proc/self/status); elsewhere they read 0.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_film.h"
#include "bench/grainy_cel.h"
#include "bench/resident_memory.h"
#include "io/project_io.h"
#include "model/document.h"

namespace velmo::bench {
namespace {

using Clock = std::chrono::steady_clock;




// Grain over the middle 90% of the cel, different per cel: PNG can hardly shrink it.
void FillGrainyFilm(Document& doc, int cels, bool fine) {
  doc.AddLayer("grain");
  Cut* cut = doc.AddCut("01", cels, 0);
  std::uint32_t x = 12345;
  for (int i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    Image& img = cel->raster;
    if (fine) {
      FineGrainCel(img, std::uint64_t(i) + 1);
      cut->Track(0)->Expose(i, cel->id);
      continue;
    }
    const std::int32_t top = img.height / 20, bottom = img.height - img.height / 20;
    for (std::int32_t y = top; y < bottom; ++y) {
      std::uint8_t* row = img.Row(y);
      for (std::int32_t px = 0; px < img.width; ++px) {
        x = x * 1664525u + 1013904223u;
        const std::uint8_t a = std::uint8_t(128 + (x >> 25));
        const std::uint8_t g = std::uint8_t(std::uint32_t(x >> 17 & 0x7F) * a / 255);
        std::uint8_t* p = row + std::size_t(px) * 4;
        p[0] = g;
        p[1] = g;
        p[2] = std::uint8_t(g / 2);
        p[3] = a;
      }
    }
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}

int Run(int argc, char** argv) {
  int cels = 120;
  std::string keep;
  bool fine = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cels" && i + 1 < argc) {
      cels = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--fine") {
      fine = true;
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a.rfind("--benchmark", 0) != 0) {
      std::fprintf(stderr, "usage: %s [--cels N] [--fine] [--keep FILE]\n", argv[0]);
      return 2;
    }
  }
  BenchFolder folder("velmo-open-memory");
  const std::string path = keep.empty() ? folder.File("grainy.velmo") : keep;
  {
    Document doc(1754, 1240);
    FillGrainyFilm(doc, cels, fine);
    if (SaveProject(doc, path, nullptr) != kOk) {
      std::fprintf(stderr, "could not save %s\n", path.c_str());
      return 1;
    }
  }
  const double cellMb = 1754.0 * 1240.0 * 4.0 * cels / (1024.0 * 1024.0);
  ResetPeakResident();
  const double residentBefore = ResidentMb("VmRSS:");
  double filmMb = 0;
  double seconds = 0;
  {
    Document back;
    const Clock::time_point t0 = Clock::now();
    if (LoadProject(path, back, nullptr) != kOk) {
      std::fprintf(stderr, "could not open %s\n", path.c_str());
      return 1;
    }
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    filmMb = ResidentMb("VmRSS:") - residentBefore;
  }
  const double peakMb = ResidentMb("VmHWM:") - residentBefore;
  std::printf("film: %d %sgrainy cels 1754x1240 (%.0f MB of pixels), archive %.0f MB\n", cels, fine ? "finely " : "", cellMb,
              double(FileBytes(path)) / (1024.0 * 1024.0));
  std::printf("open: %.2f s, peak resident above before %.0f MB, the opened film keeps %.0f MB, peak - film %.0f MB\n",
              seconds, peakMb, filmMb, peakMb - filmMb);
  return 0;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
