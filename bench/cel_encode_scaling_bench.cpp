// How the project writer's cel encode scales with threads: the 200-cel 1080p film's cel entries
// encoded through the ordered pipeline and written into a real archive, as a save does, for
// 1 .. N threads. Prints threads, seconds (best of the repeats), speedup and parallel efficiency
// (one-thread seconds / (threads x seconds)), the cores the process kept busy, and the load
// average, since other work on the machine bends every figure.
//
//   velmo_bench_cel_encode_scaling [--cels N] [--repeats R] [--threads a,b,c] [--as-before]
//
// --as-before encodes the cels as the writer first did (every encode taking a second core for
// its unfiltered pass, checksums on the writing thread), through today's pipeline, for
// comparison in the same conditions.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include "bench/bench_film.h"
#include "io/cel_payloads.h"
#include "io/ordered_pipeline.h"
#include "io/png_io.h"
#include "io/project_cel_entries.h"
#include "io/project_json.h"
#include "io/zip_writer.h"

namespace velmo::bench {
namespace {

struct Options {
  int cels = 200;
  int repeats = 2;
  std::vector<int> threads;
  bool asBefore = false;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double LoadAverage() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// The writer of the first build: encodes with the two-core smaller-files pass and leaves the
// checksums to the archive's thread.
struct OldEncoded {
  std::vector<std::uint8_t> png, idx, lin;
};

Status OldEncode(const Cel& cel, OldEncoded& e) {
  if (const Status s = EncodePng(cel.raster, e.png); s != kOk) return s;
  if (CelHasIndexEntry(cel))
    if (const Status s = EncodeIndexedCel(e.idx, cel.indexPlane); s != kOk) return s;
  if (CelHasLineworkEntry(cel))
    if (const Status s = EncodeLinework(e.lin, cel.strokes); s != kOk) return s;
  return kOk;
}

Status OldAdd(CheckedArchiveWriter& zip, std::uint32_t id, const OldEncoded& e) {
  if (const Status s = zip.AddEntry(CelEntryName(id, "png"), e.png.data(), e.png.size()); s != kOk) return s;
  if (!e.idx.empty())
    if (const Status s = zip.AddEntry(CelEntryName(id, "idx"), e.idx.data(), e.idx.size()); s != kOk) return s;
  if (!e.lin.empty())
    if (const Status s = zip.AddEntry(CelEntryName(id, "lin"), e.lin.data(), e.lin.size()); s != kOk) return s;
  return kOk;
}

std::int64_t ThreadCpuNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t WallNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Where the encode threads' time went in one pass, summed over the threads.
struct PassTimes {
  double seconds = -1.0;    // wall time of the pass; negative after a failure
  double encodeWall = 0.0;  // inside encodes
  double encodeCpu = 0.0;   // of which on a core; the rest the thread was runnable but another
                            // process had the core (or it slept in a page fault)
};

// One pass over every cel with `threads` threads, into a real archive.
PassTimes EncodeOnce(const Document& doc, const std::string& archive, int threads, bool asBefore) {
  const std::int32_t count = std::int32_t(doc.cels.size());
  std::vector<EncodedCelEntries> now(asBefore ? 0 : std::size_t(count));
  std::vector<OldEncoded> old(asBefore ? std::size_t(count) : 0);
  PassTimes times;
  CheckedArchiveWriter zip;
  if (zip.Open(archive) != kOk) return times;
  std::atomic<std::int64_t> encodeWall{0}, encodeCpu{0};
  PipelineStep step;
  step.produce = [&](std::int32_t i) {
    const Cel& cel = *doc.cels[std::size_t(i)];
    const std::int64_t wall0 = WallNanos(), cpu0 = ThreadCpuNanos();
    const Status s = asBefore ? OldEncode(cel, old[std::size_t(i)]) : EncodeCelEntries(cel, now[std::size_t(i)]);
    encodeCpu += ThreadCpuNanos() - cpu0;
    encodeWall += WallNanos() - wall0;
    return s;
  };
  step.consume = [&](std::int32_t i, Status produced) {
    if (produced != kOk) return produced;
    Status s = kOk;
    if (asBefore) {
      s = OldAdd(zip, std::uint32_t(i), old[std::size_t(i)]);
      old[std::size_t(i)] = {};
    } else {
      s = AddCelEntries(zip, std::uint32_t(i), now[std::size_t(i)]);
      now[std::size_t(i)] = {};
    }
    return s;
  };
  const auto start = std::chrono::steady_clock::now();
  // As the save runs it: one thread encodes and writes alone; with more, that many helpers
  // encode and the calling thread writes.
  const std::int32_t helpers = threads > 1 ? threads : 0;
  Status s = RunOrderedPipeline(count, helpers, threads * 2, step, nullptr);
  if (s == kOk) s = zip.Finish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  zip.Close();
  static_cast<void>(RemoveFile(archive));  // bench scratch: the next run writes it over
  if (s != kOk) return times;
  times.seconds = seconds;
  times.encodeWall = double(encodeWall.load()) * 1e-9;
  times.encodeCpu = double(encodeCpu.load()) * 1e-9;
  return times;
}

std::vector<int> ParseList(const char* text) {
  std::vector<int> out;
  for (const char* p = text; *p;) {
    const int v = std::atoi(p);
    if (v > 0) out.push_back(v);
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  return out;
}

int Run(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cels" && i + 1 < argc) o.cels = std::max(1, std::atoi(argv[++i]));
    else if (a == "--repeats" && i + 1 < argc) o.repeats = std::max(1, std::atoi(argv[++i]));
    else if (a == "--threads" && i + 1 < argc) o.threads = ParseList(argv[++i]);
    else if (a == "--as-before") o.asBefore = true;
    else if (a.rfind("--benchmark", 0) == 0) continue;  // `make bench` passes nothing; tolerate its flags
    else {
      std::fprintf(stderr, "usage: %s [--cels N] [--repeats R] [--threads a,b,c] [--as-before]\n", argv[0]);
      return 2;
    }
  }
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  if (o.threads.empty())
    for (int t = 1; t <= cores; ++t) o.threads.push_back(t);
  if (o.threads.front() != 1) o.threads.insert(o.threads.begin(), 1);  // efficiency is measured against one thread

  Document doc(1920, 1080);
  FillBenchFilm(doc, o.cels);
  BenchFolder folder("velmo-cel-encode-scaling");
  const std::string archive = folder.File("scaling.velmo");

  std::printf("cel encode into an archive: %d cels 1920x1080, %d cores, best of %d, %s\n", o.cels, cores, o.repeats,
              o.asBefore ? "as first built" : "as the writer runs now");
  std::printf("load average at start %.2f\n", LoadAverage());
  std::printf("%7s %8s %8s %10s %6s %6s | %8s %8s %8s %8s  %s\n", "threads", "seconds", "speedup", "efficiency", "busy",
              "load", "work", "no core", "idle", "eff.own", "runs");
  double one = 0.0, oneOwn = 0.0;
  for (const int threads : o.threads) {
    PassTimes best;
    double busy = 0.0;
    std::string runs;
    for (int r = 0; r < o.repeats; ++r) {
      const double cpu0 = CpuSeconds();
      const PassTimes pass = EncodeOnce(doc, archive, threads, o.asBefore);
      const double cpu = CpuSeconds() - cpu0;
      if (pass.seconds < 0) {
        std::fprintf(stderr, "encode failed\n");
        return 1;
      }
      char run[32];
      std::snprintf(run, sizeof run, "%s%.2f", runs.empty() ? "" : " ", pass.seconds);
      runs += run;
      if (best.seconds < 0 || pass.seconds < best.seconds) {
        best = pass;
        busy = cpu / pass.seconds;
      }
    }
    // Core-seconds the encodes spent runnable but off their core, taken by other work on the
    // machine; without them the pass would have taken threads x seconds - that of core-seconds.
    const double noCore = std::max(0.0, best.encodeWall - best.encodeCpu);
    const double own = double(threads) * best.seconds - noCore;
    const double idle = std::max(0.0, double(threads) * best.seconds - best.encodeWall);
    if (threads == 1) {
      one = best.seconds;
      oneOwn = own;
    }
    std::printf("%7d %8.2f %8.2f %9.0f%% %6.2f %6.2f | %8.2f %8.2f %8.2f %7.0f%%  %s\n", threads, best.seconds,
                one / best.seconds, 100.0 * one / (double(threads) * best.seconds), busy, LoadAverage(),
                best.encodeCpu, noCore, idle, 100.0 * oneOwn / own, runs.c_str());
    std::fflush(stdout);
  }
  std::printf(
      "efficiency: one-thread seconds / (threads x seconds); busy: cores the process kept busy.\n"
      "work: core-seconds of encoding; no core: core-seconds the encodes were runnable while other\n"
      "processes held the cores; idle: core-seconds the encode threads spent outside encodes (waiting\n"
      "in the pipeline, the last cels' tail); eff.own: efficiency with the 'no core' time given back.\n");
  return 0;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
