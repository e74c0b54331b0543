// Other readers over our archives past the classic limits: an archive past 4 GiB (a project.json,
// one cel entry of 4.3 GB of zeros left as a hole in a sparse file, and a last entry past the
// 4 GiB offset) and one of 65,536 tiny entries, each tested by `unzip -t` and by Python's zipfile
// (testzip), with their output and how long each took. Too slow for the test suite: the readers
// checksum every byte of the hole.
//
//   velmo_bench_zip64_interop [--keep FOLDER]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_film.h"
#include "io/zip_reader.h"
#include "io/zip_writer.h"

namespace velmo::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::string Run(const std::string& command, double& seconds) {
  const Clock::time_point t0 = Clock::now();
  std::string out;
  if (std::FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    out += "(exit status " + std::to_string(WEXITSTATUS(status)) + ")\n";
  }
  seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return out;
}

bool WriteBig(const std::string& path) {
  ZipWriter w;
  if (w.Open(path) != kOk) return false;
  const std::string json = "{\"version\":1}\n";
  if (w.AddEntry("project.json", json.data(), json.size()) != kOk) return false;
  if (w.AddZerosForTests("cels/0000.png", 4300000000ull) != kOk) return false;
  if (w.AddEntry("cels/0001.png", "last entry past 4 GiB", 21) != kOk) return false;
  return w.Finish() == kOk;
}

bool WriteMany(const std::string& path) {
  ZipWriter w;
  if (w.Open(path) != kOk) return false;
  for (int i = 0; i < 65536; ++i) {
    const std::string name = "e/" + std::to_string(i);
    if (w.AddEntry(name, name.data(), name.size()) != kOk) return false;
  }
  return w.Finish() == kOk;
}

void Test(const std::string& label, const std::string& path) {
  ZipReader ours;
  const Clock::time_point t0 = Clock::now();
  const bool opened = ours.Open(path) == kOk;
  const ZipEntryCheck check = opened ? ours.CheckEntries() : ZipEntryCheck{ZipEntryFault::kMissing, "(open failed)"};
  const double oursSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("== %s\nour reader: %s, %zu entries, CheckEntries %s (%.1f s)\n", label.c_str(), opened ? "opened" : "refused",
              ours.EntryNames().size(), check.Ok() ? "ok" : ("fault at " + check.name).c_str(), oursSeconds);
  double seconds = 0;
  const std::string unzip = Run("unzip -t '" + path + "' | tail -4", seconds);
  std::printf("-- unzip -t (%.1f s), last lines:\n%s", seconds, unzip.c_str());
  const std::string python = Run(
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(len(z.namelist()), 'entries, testzip:', "
      "z.testzip())\" '" + path + "'",
      seconds);
  std::printf("-- python3 zipfile (%.1f s):\n%s", seconds, python.c_str());
  std::fflush(stdout);
}

int Main(int argc, char** argv) {
  std::string keep;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--keep" && i + 1 < argc) keep = argv[++i];
  BenchFolder folder("velmo-zip64-interop");
  const std::string base = keep.empty() ? folder.path : keep;
  const std::string big = base + "/big.velmo", many = base + "/many.zip";
  if (!WriteBig(big) || !WriteMany(many)) {
    std::fprintf(stderr, "could not write the archives in %s\n", base.c_str());
    return 1;
  }
  Test("past 4 GiB (sparse)", big);
  Test("65,536 entries", many);
  return 0;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Main(argc, argv); }
