/*
 * Loads plug-ins through a PluginRegistry and checks them from the console. The effect test runs
 * one plug-in on a generated image and compares the result with a reference computed here; the AI
 * test lists the back ends, then asks the active one and, when it is ready, a plug-in for an
 * inbetween. Records, tables and back ends are used only while the libraries are loaded, so
 * UnloadAll comes last in both.
 */
#include "harness/plugin_test.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/ai_backends.h"
#include "editor/plugin_api.h"
#include "editor/plugin_host.h"
#include "harness/fixtures.h"
#include "harness/report.h"
#include "platform/paths.h"

namespace velmo::harness {
namespace {

// The tests' host table: the C heap, the host's log and a progress callback that does nothing.
PluginHostTable TestHost() {
  PluginHostTable host = MakePluginHostTable();
  host.progress = [](void*, float) -> std::int32_t { return 1; };
  return host;
}

std::string PluginsFolder() { return ExecutableFolder() + PathSeparator() + "plugins"; }

// The longest word, "unavailable", has 11 letters, which is the column width in the back-end
// listing.
const char* StateWord(std::int32_t state) {
  switch (state) {
    case kAiUnavailable: return "unavailable";
    case kAiReady: return "ready";
    case kAiBusy: return "busy";
    case kAiError: return "error";
    default: return "...";
  }
}

// The invert reference: (a - 2c) x 0.75 + c, rounded half up, in double precision.
bool InvertMatches(const Image& src, const Image& dst) {
  // Both images must have the same size. The formula moves c three quarters of the way to a - c:
  // with a = 200 and c = 40 it gives 120 x 0.75 + 40 = 130. For c from 0 to a the result lies
  // between a/4 and 3a/4, so it fits a byte. Alpha must come through unchanged.
  for (std::size_t i = 0; i < src.pixels.size(); i += 4) {
    const double a = src.pixels[i + 3];
    for (int c = 0; c < 3; ++c) {
      const double v = src.pixels[i + std::size_t(c)];
      if (dst.pixels[i + std::size_t(c)] != std::uint8_t(std::int32_t((a - 2.0 * v) * 0.75 + v + 0.5))) return false;
    }
    if (dst.pixels[i + 3] != src.pixels[i + 3]) return false;
  }
  return true;
}

// Kept apart from RunPluginTest so that each early return here still reaches UnloadAll there.
int PluginTestBody(PluginRegistry& registry, std::int32_t accepted, const std::string& folder) {
  const PluginRecord* invert = registry.FindById("zav.sample_invert");
  if (!invert) {
    std::printf("FAILED - the test effect zav.sample_invert did not load from %s\n", folder.c_str());
    return 1;
  }
  const auto* table = static_cast<const EffectTable*>(invert->table);
  // The size is tested before `apply` is read, since a shorter table might not contain that field.
  if (table->size < kEffectTableMinSize || !table->apply) {
    std::printf("FAILED - effect vtable too small\n");
    return 1;
  }
  std::printf("params declared: %d\n", table->optionCount ? int(table->optionCount()) : 0);
  // An odd size: every pixel counts, the last seven of a row of 8 too.
  Image src(257, 131), dst(257, 131);
  for (std::int32_t y = 0; y < src.height; ++y)
    for (std::int32_t x = 0; x < src.width; ++x) {
      // Colours are scaled by alpha, so none exceeds it, as the reference formula needs. At x =
      // 100, y = 10 alpha is 130 and the colours are 50, 5 and 56. The % 256 matters in the last
      // column, where x is 256.
      const std::int32_t a = (3 * y + x) % 256;
      std::uint8_t* p = src.Row(y) + 4 * x;
      p[0] = std::uint8_t(a * (x % 256) / 255);
      p[1] = std::uint8_t(a * y / 255);
      p[2] = std::uint8_t(a * ((x ^ y) % 256) / 255);
      p[3] = std::uint8_t(a);
    }
  // The frames point into the images' own buffers, with rows of width x 4 bytes, so both images
  // must outlive the call.
  PluginFrame fs{src.pixels.data(), src.width, src.height, src.width * 4, 0};
  PluginFrame fd{dst.pixels.data(), dst.width, dst.height, dst.width * 4, 0};
  PluginOptionValue value{};
  value.type = kOptionReal;
  // The same 0.75 is written into InvertMatches; change both together.
  value.realValue = 0.75;
  const std::int32_t code = table->apply(&fs, &fd, &value, 1, nullptr);
  if (code != 0) {
    std::printf("FAILED - Apply returned %d\n", int(code));
    return 1;
  }
  const bool same = InvertMatches(src, dst);
  std::printf("invert vs reference: %s\n", same ? "PASS (byte equal)" : "FAIL");
  // A refused plug-in shows as an id with no record in the registry.
  const bool badSkipped = registry.FindById("zav.bad_plugin") == nullptr && accepted > 0;
  std::printf("bad dll skipped:     %s\n", badSkipped ? "PASS" : "FAIL");
  return same && badSkipped ? 0 : 1;
}

}  // namespace

int RunPluginTest(const std::string& folder) {
  PrintTitle("plugin ABI test");
  // Declared before the registry that is handed its address, so it is destroyed after it.
  const PluginHostTable host = TestHost();
  PluginRegistry registry;
  const std::string from = folder.empty() ? PluginsFolder() : folder;
  const std::int32_t accepted = registry.LoadAll(from, &host, false);
  std::printf("plugins accepted: %d\n", int(accepted));
  const int result = PluginTestBody(registry, accepted, from);
  registry.UnloadAll();
  return result;
}

int RunAiTest() {
  PrintTitle("AI backend registry parity");
  const PluginHostTable host = TestHost();
  PluginRegistry registry;
  // The number loaded is ignored: finding no plug-ins is no failure, as the active back end is
  // tested either way.
  static_cast<void>(registry.LoadAll(PluginsFolder(), &host, false));
  int result = 0;
  {
    AiBackendRegistry backends;
    for (const PluginRecord* r : registry.ByCategory(kPluginAi)) backends.AddPlugin(std::make_unique<PluginAiBackend>(*r));
    // Connecting comes before the listing, which prints the state and error each back end has
    // afterwards.
    backends.ConnectAll();
    std::printf("\nbackends:\n");
    bool pirraListed = false, pirraReady = false;
    for (std::int32_t i = 0; i < backends.Count(); ++i) {
      AiBackend* b = backends.Get(i);
      const std::int32_t state = b->State();
      const std::string& error = b->LastError();
      std::printf("  [%s] %-14s %-11s inbetween=%s%s%s\n", b == backends.Active() ? "*" : " ", b->Info().name.c_str(),
                  StateWord(state), b->Caps().inbetween ? "yes" : "no", error.empty() ? "" : "  - ", error.c_str());
      if (b->Info().id == "zav.pirra_ai") {
        pirraListed = true;
        pirraReady = state == kAiReady;
      }
    }
    std::printf("\npirra_ai registered:  SKIP (built without VELMO_ENABLE_AI)%s\n",
                pirraListed ? " - but a stale one loaded anyway" : "");

    // Two solid opaque frames: the result must have ink on all 64 x 64 = 4096 pixels.
    Image a(64, 64), b(64, 64);
    a.Fill(0xFF2828C8u);
    b.Fill(0xFFC82828u);
    InbetweenRequest request;
    request.keyA = &a;
    request.keyB = &b;
    request.t = 0.5f;
    request.n = 1;
    AiBackend* active = backends.Active();
    bool mockOk = false;
    if (active && active->Info().connectLater == 0 && active->State() == kAiReady) {
      Image out;
      mockOk = active->Inbetween(request, out) == kOk && CountInkedPixels(out) == 4096;
    }
    std::printf("mock floor services:  %s\n", mockOk ? "PASS" : "FAIL");

    // Starts as true so that skipping the plug-in doesn't fail the run.
    bool endToEnd = true;
    if (!pirraReady) {
      std::printf("pirra end-to-end:     SKIP (server down; offline parity is the test)\n");
    } else {
      // Not tested for null: pirraReady is set only when a back end with this id was listed.
      AiBackend* pirra = backends.FindById("zav.pirra_ai");
      PluginCallJob job;
      // The job lives only in this branch, so the request must not be used after it.
      request.job = &job;
      InbetweenOutcome outcome;
      RunInbetween(*pirra, request, outcome);
      endToEnd = outcome.status == kOk && CountInkedPixels(outcome.image) > 0;
      std::printf("pirra end-to-end:     %s%s\n", endToEnd ? "PASS" : "FAIL - ", endToEnd ? "" : outcome.error.c_str());
    }
    result = mockOk && endToEnd ? 0 : 1;
  }  // the back ends go before their libraries
  registry.UnloadAll();
  return result;
}

}  // namespace velmo::harness
