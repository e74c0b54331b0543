// Project reader: the fuzzed bytes are "project.json"; the entries it may name are a few valid
// payloads of an 8 x 8 film (cels/0000.png, .idx, .lin and audio/0000.wav). Whatever the text,
// the load answers a status, and a film it accepts keeps the invariants the program relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "io/cel_payloads.h"
#include "io/png_io.h"
#include "io/project_io.h"
#include "io/project_source.h"
#include "io/wav_io.h"
#include "model/document.h"

namespace {

class MemorySource : public velmo::Source {
 public:
  std::map<std::string, std::vector<std::uint8_t>> entries;
  bool Exists(const std::string& name) const override { return entries.count(name) != 0; }
  bool Read(const std::string& name, std::vector<std::uint8_t>& out) const override {
    const auto it = entries.find(name);
    if (it == entries.end()) return false;
    out = it->second;
    return true;
  }
};

MemorySource& Payloads() {
  // The seed film must be whole: a part that cannot be encoded stops the fuzzer at once.
  static MemorySource source = [] {
    MemorySource s;
    velmo::Image raster(8, 8);
    raster.Fill(0xFF2040C0u);
    if (velmo::EncodePng(raster, s.entries["cels/0000.png"]) != velmo::kOk) std::abort();
    velmo::SwatchIndexPlane plane;
    if (plane.Allocate(8, 8) != velmo::kOk) std::abort();
    plane.Set(1, 1, 3);
    if (velmo::EncodeIndexedCel(s.entries["cels/0000.idx"], plane) != velmo::kOk) std::abort();
    velmo::StrokeList strokes(1);
    strokes[0].points = {{1.0f, 1.0f, 2.0f}, {6.0f, 6.0f, 1.0f}};
    if (velmo::EncodeLinework(s.entries["cels/0000.lin"], strokes) != velmo::kOk) std::abort();
    const std::vector<std::int16_t> pcm(64, 1000);
    if (velmo::EncodeWav16(s.entries["audio/0000.wav"], 8000, 1, pcm) != velmo::kOk) std::abort();
    return s;
  }();
  return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemorySource& source = Payloads();
  source.entries["project.json"].assign(data, data + size);
  velmo::Document doc;
  if (velmo::LoadProjectFrom(source, "fuzz", doc, nullptr) != velmo::kOk) return 0;
  for (const auto& cut : doc.cuts)
    if (cut->TrackCount() != doc.LayerCount() || cut->length < 1) std::abort();
  for (const auto& cel : doc.cels) {
    if (!cel || cel->raster.width != doc.width || cel->raster.height != doc.height) std::abort();
    if (cel->indexPlane.width > doc.width || cel->indexPlane.height > doc.height) std::abort();
  }
  for (const velmo::Swatch& s : doc.palette.swatches)
    if (s.id >= velmo::kNoSwatch) std::abort();
  if (!(doc.fps >= 1.0f && doc.fps <= 120.0f)) std::abort();
  return 0;
}
