// Writing and reading an archive of 200 stored entries of 8 MB (1.6 GB) in the temporary folder,
// beside `zip -0` and `unzip -t` on the same data where those tools are installed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/zip_reader.h"
#include "io/zip_writer.h"
#include "platform/paths.h"

namespace velmo {
namespace {

// Generates one block of bytes, stores it under 200 names and times our own writer and reader
// beside the command-line tools on equal data. The same entry names serve the archive writer and
// the loose files given to `zip`, so both sides hold the same tree. WriteArchive is the timed body
// of the write benchmark and the untimed setup of the read one. Scratch files are removed after
// each timing loop.
constexpr int kEntries = 200;
constexpr std::size_t kEntryBytes = 8u << 20;

std::string Scratch(const std::string& name) { return TempFolder() + "/velmo_zip_bench_" + name; }

const std::vector<std::uint8_t>& Payload() {
  // Built on the first call and kept for the life of the process; every entry shares this one
  // block.
  static const std::vector<std::uint8_t> b = [] {
    std::vector<std::uint8_t> v(kEntryBytes);
    std::uint32_t x = 99;
    // x advances modulo 2^32 and gives its top byte, so each run gets the same data: from 99 the
    // first x is 1178692198, whose top byte is 70.
    for (auto& c : v) c = std::uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    return v;
  }();
  return b;
}

// Adding 1000 and dropping the first digit pads to three digits: 7 becomes 1007, then
// cels/007.png. Names stay distinct only while i is below 1000.
std::string EntryName(int i) { return "cels/" + std::to_string(1000 + i).substr(1) + ".png"; }

bool WriteArchive(const std::string& path) {
  ZipWriter w;
  if (w.Open(path) != kOk) return false;
  for (int i = 0; i < kEntries; ++i)
    if (w.AddEntry(EntryName(i), Payload().data(), Payload().size()) != kOk) return false;
  return w.Finish() == kOk;
}

bool HasTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_ZipWrite(benchmark::State& state) {
  const std::string path = Scratch("write.zip");
  for (auto _ : state)
    if (!WriteArchive(path)) state.SkipWithError("write failed");
  std::remove(path.c_str());
  // One iteration counts 200 * 8388608 = 1677721600 bytes.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kEntries * std::int64_t(kEntryBytes));
}

void BM_ZipRead(benchmark::State& state) {
  const std::string path = Scratch("read.zip");
  // Written before the loop, so only opening and reading are timed.
  if (!WriteArchive(path)) state.SkipWithError("write failed");
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    ZipReader r;
    if (r.Open(path) != kOk) state.SkipWithError("open failed");
    for (const std::string& name : r.EntryNames())
      if (!r.ReadStored(name, out)) state.SkipWithError("entry failed");
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kEntries * std::int64_t(kEntryBytes));
}

// The same 200 files stored by `zip -0`, then tested by `unzip -t` (reads and checks every CRC).
void BM_ZipTool(benchmark::State& state, bool unzip) {
  if (!HasTool("zip") || !HasTool("unzip")) {
    state.SkipWithError("zip/unzip not installed");
    return;
  }
  const std::string dir = Scratch("tool");
  const std::string archive = Scratch("tool.zip");
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/cels'").c_str());
  for (int i = 0; i < kEntries; ++i) {
    std::FILE* f = std::fopen((dir + "/" + EntryName(i)).c_str(), "wb");
    if (f) {
      std::fwrite(Payload().data(), 1, Payload().size(), f);
      std::fclose(f);
    }
  }
  // Zipping from inside the folder stores names as cels/..., and the old archive goes first
  // because zip would update an existing one. The archive path is used after the cd, so it has to
  // be absolute.
  const std::string make = "cd '" + dir + "' && rm -f '" + archive + "' && zip -0 -q -r '" + archive + "' cels";
  const std::string test = "unzip -tq '" + archive + "' >/dev/null";
  // The test case needs one finished archive before timing; the store case builds a new one in
  // each iteration.
  if (unzip) std::system(make.c_str());
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system((unzip ? test : make).c_str()) != 0) state.SkipWithError("tool failed");
    // With UseManualTime this is the reported time: the whole wait for the shell and the tool it
    // runs.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::system(("rm -rf '" + dir + "' '" + archive + "'").c_str());
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kEntries * std::int64_t(kEntryBytes));
}

BENCHMARK(BM_ZipWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ZipRead)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_ZipTool, zip_store, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(BM_ZipTool, unzip_test, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
}  // namespace velmo
