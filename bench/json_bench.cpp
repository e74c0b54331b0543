// Parse and dump of a ~5 MB project-like document: our JsonValue beside nlohmann-json and
// RapidJSON (both only here, as yardsticks). Bytes per second are the document's text size.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <string>

#include "io/json.h"

namespace velmo {
namespace {

// Cels with names, files, rectangles and flags; tracks with exposure runs; camera keys.
const std::string& ProjectText() {
  // Built on the first call and kept for the rest of the process, so all six benchmarks work from
  // the same text. Each of them asks for it before its timed loop, which keeps the building out of
  // the figures.
  static const std::string text = [] {
    JsonValue doc = JsonValue::MakeObject();
    doc.Set("format", "velmo_project");
    doc.Set("version", 3);
    doc.Set("width", 1920);
    doc.Set("height", 1080);
    doc.Set("fps", 24);
    JsonValue cels = JsonValue::MakeArray();
    for (int i = 0; i < 24000; ++i) {
      JsonValue cel = JsonValue::MakeObject();
      cel.Set("id", i);
      // The quotes inside the name have to be escaped when written and unescaped when parsed, so
      // strings do not all take the plain path.
      cel.Set("name", "A" + std::to_string(i % 300) + " \"take\"");
      // Adding 10000 and dropping the first digit pads the number to four digits: 42 gives
      // cels/0042.png. From 10000 on the paths repeat, which does no harm as nothing here opens
      // them.
      cel.Set("file", "cels/" + std::to_string(10000 + i).substr(1) + ".png");
      cel.Set("generated", i % 7 == 0);
      JsonValue rect = JsonValue::MakeArray();
      rect.Push(i % 1920);
      rect.Push(i % 1080);
      rect.Push(0.25 * i);
      // Unlike the quarter steps above, most of these have no exact binary form, such as 1/3 at i
      // = 2.
      rect.Push(1.0 / (i + 1));
      cel.Set("rect", std::move(rect));
      cels.Push(std::move(cel));
    }
    doc.Set("cels", std::move(cels));
    JsonValue cuts = JsonValue::MakeArray();
    for (int c = 0; c < 400; ++c) {
      JsonValue cut = JsonValue::MakeObject();
      cut.Set("name", std::to_string(c + 1));
      cut.Set("length", 48);
      JsonValue tracks = JsonValue::MakeArray();
      for (int l = 0; l < 6; ++l) {
        JsonValue frames = JsonValue::MakeArray();
        // f / 2 rounds down, so each id stands for two frames: cut 0, track 1 reads 10, 10, 11, 11
        // up to 33, 33. The remainder keeps ids within the 24000 cels made above; the largest sum,
        // 23940 + 50 + 23 = 24013, becomes 13.
        for (int f = 0; f < 48; ++f) frames.Push((c * 60 + l * 10 + f / 2) % 24000);
        tracks.Push(std::move(frames));
      }
      cut.Set("tracks", std::move(tracks));
      JsonValue keys = JsonValue::MakeArray();
      for (int k = 0; k < 3; ++k) {
        JsonValue key = JsonValue::MakeObject();
        key.Set("frame", k * 16);
        key.Set("x", 12.5 * k);
        key.Set("y", -3.75 * k);
        key.Set("zoom", 1.0 + 0.1 * k);
        key.Set("ease", "in-out");
        keys.Push(std::move(key));
      }
      cut.Set("camera", std::move(keys));
      cuts.Push(std::move(cut));
    }
    doc.Set("cuts", std::move(cuts));
    return doc.Dump();
  }();
  return text;
}

void BM_JsonParse_Velmo(benchmark::State& state) {
  const std::string& text = ProjectText();
  for (auto _ : state) {
    // Made inside the loop, so every pass parses into an empty value and its time includes freeing
    // the tree, as in the two parsers below.
    JsonValue v;
    std::string error;
    if (!JsonValue::Parse(text, v, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.counters["doc_MB"] = double(text.size()) / 1e6;
}

void BM_JsonParse_Nlohmann(benchmark::State& state) {
  const std::string& text = ProjectText();
  for (auto _ : state) {
    // The false turns exceptions off: malformed text would give a discarded value instead of a
    // throw.
    nlohmann::json v = nlohmann::json::parse(text, nullptr, false);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_JsonParse_RapidJson(benchmark::State& state) {
  const std::string& text = ProjectText();
  for (auto _ : state) {
    rapidjson::Document v;
    // This form leaves the text untouched, which matters because every pass and the other
    // benchmarks share it; parsing in situ would overwrite it.
    v.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_JsonDump_Velmo(benchmark::State& state) {
  JsonValue v;
  JsonValue::Parse(ProjectText(), v, nullptr);
  // Each dump benchmark counts its own output, since the writers may format one document to
  // different lengths. The value never changes, so the last size holds for every pass.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = v.Dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_JsonDump_Nlohmann(benchmark::State& state) {
  const nlohmann::json v = nlohmann::json::parse(ProjectText());
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Indented by two spaces, matching the RapidJSON writer below; without an argument dump would
    // write a single line.
    std::string out = v.dump(2);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_JsonDump_RapidJson(benchmark::State& state) {
  rapidjson::Document v;
  v.Parse(ProjectText().c_str());
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new buffer each pass makes growing it from empty part of the time, as it is for the
    // strings the other two return.
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    v.Accept(writer);
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

BENCHMARK(BM_JsonParse_Velmo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse_RapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDump_Velmo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDump_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDump_RapidJson)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
