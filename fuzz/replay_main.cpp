// A stand-in for libFuzzer's driver, so every fuzz target also runs in the sanitizer build of
// `make test` without a second compiler: it feeds the target each seed of its corpus, then a fixed
// number of mutations of those seeds (bit flips, byte changes, cuts, repeats and splices) drawn
// from a seeded generator, so a run gives the same inputs every time. Coverage-guided
// exploration stays with `make fuzz`.
//
// usage: velmo_replay <target> [--mutations N] <corpus folder or file>...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/sanitized_build.h"

#if defined(VELMO_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

#include "fuzz/replay_targets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Mutated inputs stay near the seeds' sizes: the readers' own limits are exercised by the seeds
// and by `make fuzz`, and a replay must stay quick.
constexpr std::size_t kMaxInput = 1 << 20;

struct Rng {
  std::uint64_t state;
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return n ? std::size_t(Next() % n) : 0; }
};

bool ReadFile(const std::filesystem::path& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Values that trip length and count fields more often than random bytes do.
constexpr std::uint8_t kInteresting[] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};

void Mutate(Bytes& b, const Bytes& other, Rng& rng) {
  const int edits = 1 + int(rng.Below(4));
  for (int e = 0; e < edits; ++e) {
    switch (rng.Below(b.empty() ? 1 : 7)) {
      case 0:  // insert a byte
        if (b.size() < kMaxInput) b.insert(b.begin() + std::ptrdiff_t(rng.Below(b.size() + 1)), std::uint8_t(rng.Next()));
        break;
      case 1: b[rng.Below(b.size())] ^= std::uint8_t(1u << rng.Below(8)); break;
      case 2: b[rng.Below(b.size())] = std::uint8_t(rng.Next()); break;
      case 3: b[rng.Below(b.size())] = kInteresting[rng.Below(sizeof kInteresting)]; break;
      case 4: b.resize(rng.Below(b.size())); break;  // cut the tail
      case 5: {  // erase a run
        const std::size_t at = rng.Below(b.size()), n = 1 + rng.Below(std::min<std::size_t>(64, b.size() - at));
        b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        break;
      }
      case 6: {  // splice in a run of another seed
        if (other.empty() || b.size() >= kMaxInput) break;
        const std::size_t from = rng.Below(other.size()), n = 1 + rng.Below(std::min<std::size_t>(256, other.size() - from));
        b.insert(b.begin() + std::ptrdiff_t(rng.Below(b.size() + 1)), other.begin() + std::ptrdiff_t(from),
                 other.begin() + std::ptrdiff_t(from + n));
        break;
      }
    }
  }
}

// The input under test, written out when a sanitizer stops the run, so the fault can be replayed
// alone (velmo_replay <target> crash-replay.bin).
const Bytes* gCurrent = nullptr;

void WriteCurrentInput() {
  if (!gCurrent) return;
  if (std::FILE* f = std::fopen("crash-replay.bin", "wb")) {
    std::fwrite(gCurrent->data(), 1, gCurrent->size(), f);
    std::fclose(f);
    std::fprintf(stderr, "replay: the failing input is in crash-replay.bin (%zu bytes)\n", gCurrent->size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const ReplayTarget* target = kReplayTargets;
  while (target->name && (argc < 2 || std::strcmp(target->name, argv[1]) != 0)) ++target;
  if (!target->name) {
    std::fprintf(stderr, "usage: velmo_replay <target> [--mutations N] <corpus folder or file>...\ntargets:");
    for (const ReplayTarget* t = kReplayTargets; t->name; ++t) std::fprintf(stderr, " %s", t->name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  long mutations = 500;
  std::vector<Bytes> seeds;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
      mutations = std::strtol(argv[++i], nullptr, 10);
      continue;
    }
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argv[i], ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.emplace_back(argv[i]);
    }
    std::sort(files.begin(), files.end());  // the same order, and so the same mutations, everywhere
    for (const auto& f : files) {
      Bytes b;
      if (!ReadFile(f, b)) {
        std::fprintf(stderr, "replay: cannot read %s\n", f.string().c_str());
        return 2;
      }
      seeds.push_back(std::move(b));
    }
  }
#if defined(VELMO_ADDRESS_SANITIZER)
  __sanitizer_set_death_callback(WriteCurrentInput);
#endif
  seeds.emplace_back();  // the empty input is always worth one call
  for (const Bytes& s : seeds) {
    gCurrent = &s;
    target->run(s.data(), s.size());
  }
  Rng rng{0x5eed};
  Bytes input;
  for (long m = 0; m < mutations; ++m) {
    input = seeds[rng.Below(seeds.size())];
    Mutate(input, seeds[rng.Below(seeds.size())], rng);
    gCurrent = &input;
    target->run(input.data(), input.size());
  }
  std::printf("replay: %s: %zu seeds and %ld mutations, no fault\n", target->name, seeds.size(), mutations);
  return 0;
}
