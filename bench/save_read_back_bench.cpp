// What the read-back every project save ends with (io/archive_read_back.h) costs beside the
// save's whole time. The save is timed as the program runs it, read-back included; the read-back
// is then timed alone over the same archive (fresh from the save, as the save's own is), and its
// share of the save without it is printed.
//
//   velmo_bench_save_read_back [--grain | --fine] [--cels N] [--repeats N] [--dir FOLDER]
//
// The film: 200 cels at 1920 x 1080, the line drawing of drawn_cel.h on each (sparse_film_bench's
// film). --grain: 255 cels at 1754 x 1240 whose every pixel is noise; pixels are kept
// premultiplied, so a noise cel comes to about 7 MB of PNG (1.8 GB in all) rather than its 8.7 MB
// of raw bytes, and --cels 320 makes the 2.2 GB film. It takes minutes and needs the film's pixels
// and the archive in memory at once. --fine: 255 cels at 1754 x 1240 of grainy_cel.h's grain,
// about 8.7 MB of PNG each: the 2.2 GB film the program once saved and would not open. Not run
// by the test suite.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/drawn_cel.h"
#include "bench/grainy_cel.h"
#include "io/archive_read_back.h"
#include "io/crc32.h"
#include "io/file_moves.h"
#include "io/job_progress.h"
#include "io/project_io.h"
#include "io/zip_reader.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::bench {
namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Every pixel of every cel a different random colour: no PNG filter or deflate finds anything
// to take away.
void GrainCel(Cel& cel, std::uint64_t seed) {
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::int32_t y = 0; y < cel.raster.height; ++y)
    for (std::int32_t i = 0; i < cel.raster.width; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      cel.raster.SetPixel(i, y, std::uint32_t(x));
    }
}

void BuildFilm(Document& doc, int cels, bool grain, bool fine) {
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", cels, 0);
  for (int i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    if (fine) FineGrainCel(cel->raster, std::uint64_t(i) + 1);
    else if (grain) GrainCel(*cel, std::uint64_t(i) + 1);
    else DrawLineDrawingCel(*cel, i);
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}

// The archive's entries as written, taken from the archive itself, one entry at a time.
bool WrittenOf(const std::string& path, std::vector<WrittenEntry>& written) {
  ZipReader zip;
  if (zip.Open(path) != kOk) return false;
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : zip.EntryNames()) {
    if (!zip.ReadStored(name, bytes)) return false;
    written.push_back({name, bytes.size(), Crc32(bytes.data(), bytes.size())});
  }
  return true;
}

int Run(int argc, char** argv) {
  bool grain = false, fine = false;
  int cels = -1, repeats = -1;
  std::string dir = TempFolder();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--grain")) grain = true;
    else if (!std::strcmp(argv[i], "--fine")) grain = fine = true;
    else if (!std::strcmp(argv[i], "--cels") && i + 1 < argc) cels = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--repeats") && i + 1 < argc) repeats = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--grain | --fine] [--cels N] [--repeats N] [--dir FOLDER]\n", argv[0]);
      return 2;
    }
  }
  if (cels <= 0) cels = grain ? 255 : 200;
  if (repeats <= 0) repeats = grain ? 1 : 3;
  Document doc(grain ? 1754 : 1920, grain ? 1240 : 1080);
  const Clock::time_point built = Clock::now();
  BuildFilm(doc, cels, grain, fine);
  std::printf("film: %d cels at %dx%d (%s), built in %.1f s\n", cels, int(doc.width), int(doc.height),
              fine ? "fine grain" : grain ? "noise" : "line drawing", Since(built));
  const std::string path = dir + PathSeparator() + "velmo-read-back-bench.velmo";
  int status = 0;
  for (int r = 0; r < repeats; ++r) {
    std::string cause;
    SaveCheck check;
    check.notReadBack = [&](const std::string& c) { cause = c; };
    SaveFault fault = SaveFault::kNone;
    // How long, in all, the save's card shows every cel written while the save still runs.
    JobProgress progress;
    std::atomic<bool> ended{false};
    double full = 0;
    const Clock::time_point t0 = Clock::now();
    std::thread watch([&] {
      for (double last = 0; !ended.load(); std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
        const double now = Since(t0);
        if (progress.total.load() > 0 && progress.done.load() >= progress.total.load()) full += now - last;
        last = now;
      }
    });
    const Status saved = SaveProject(doc, path, &progress, &fault, &check);
    const double save = Since(t0);
    ended.store(true);
    watch.join();
    if (saved != kOk) {
      std::printf("save: %.2f s, refused%s%s\n", save, cause.empty() ? "" : ": ", cause.c_str());
      status = 1;
      break;
    }
    std::vector<WrittenEntry> written;
    if (!WrittenOf(path, written)) {
      std::printf("the saved archive could not be read\n");
      status = 1;
      break;
    }
    const Clock::time_point t1 = Clock::now();
    const ReadBackResult back = ReadBackArchive(path, written);
    const double readBack = Since(t1);
    std::printf("save %.2f s (%.1f MB), read-back %.3f s: %.1f%% of the save without it%s; the card showed every "
                "cel written for %.2f s of it\n",
                save, double(FileSize(path)) / 1e6, readBack, 100.0 * readBack / (save - readBack),
                back.matches ? "" : " (it disagreed!)", full);
  }
  static_cast<void>(RemoveFileOutcome(path));  // the benchmark's own scratch archive
  return status;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
