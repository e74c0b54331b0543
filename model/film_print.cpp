#include "model/film_print.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/large_pages.h"

namespace velmo {
namespace {

constexpr std::uint64_t kPrime = 0x100000001B3ull;

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// The four lanes of a run of bytes hashed 32 at a time, and whether any byte was not zero.
struct Lanes {
  std::uint64_t lane[4] = {1, 2, 3, 4};
  std::uint64_t any = 0;

  // `size` a multiple of 32.
  void Blocks(const unsigned char* p, std::size_t size) {
    for (std::size_t i = 0; i < size; i += 32) {
      for (int k = 0; k < 4; ++k) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + i + std::size_t(k) * 8, 8);
        any |= w;
        lane[k] = (lane[k] ^ w) * kPrime;
        lane[k] ^= lane[k] >> 29;
      }
    }
  }
  // What Blocks makes of `count` blocks of zeros, with no bytes to read.
  void ZeroBlocks(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      for (std::uint64_t& l : lane) {
        l *= kPrime;
        l ^= l >> 29;
      }
    }
  }
};

// Bytes [at, at + n) of the block into `out`, zero for the pages never written, which stay unread.
void Gather(const unsigned char* p, const UntouchedPages& pages, std::size_t at, std::size_t n, unsigned char* out) {
  if (!pages.Known()) {
    if (n > 0) std::memcpy(out, p + at, n);
    return;
  }
  for (std::size_t s = at; s < at + n;) {
    const std::size_t e = std::min(pages.PieceEnd(s), at + n);
    if (pages.Untouched(s, e - s)) std::memset(out + (s - at), 0, e - s);
    else std::memcpy(out + (s - at), p + s, e - s);
    s = e;
  }
}

class Printer {
 public:
  void Word(std::uint64_t v) { h_ = (h_ ^ Mix(v)) * kPrime; }
  void Int(std::int64_t v) { Word(std::uint64_t(v)); }
  void Float(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Word(bits);
  }
  void Text(const std::string& s) {
    Word(s.size());
    Bytes(s.data(), s.size());
  }
  // Answers whether any byte was not zero. Four lanes keep a cel of a large canvas quick. Pages
  // of a cel never written are zero and are hashed as zeros without being read: where the system
  // has no shared zero page a read would make each one resident, and a check that reads the film
  // must not change what the film costs (model/large_pages.h).
  bool Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    const UntouchedPages pages(data, size);
    Lanes lanes;
    const std::size_t whole = size / 32 * 32;
    for (std::size_t at = 0; at < whole;) {
      const std::size_t pieceEnd = pages.Known() ? std::min(pages.PieceEnd(at), whole) : whole;
      const std::size_t runEnd = at + (pieceEnd - at) / 32 * 32;
      if (runEnd == at) {  // a block across a page's edge: its written part read, the rest zero
        unsigned char block[32];
        Gather(p, pages, at, 32, block);
        lanes.Blocks(block, 32);
        at += 32;
      } else if (pages.Known() && pages.Untouched(at, runEnd - at)) {
        lanes.ZeroBlocks((runEnd - at) / 32);
        at = runEnd;
      } else {
        lanes.Blocks(p + at, runEnd - at);
        at = runEnd;
      }
    }
    unsigned char tail[32];
    Gather(p, pages, whole, size - whole, tail);
    for (std::size_t i = 0; i < size - whole; ++i) {
      lanes.any |= tail[i];
      lanes.lane[0] = (lanes.lane[0] ^ tail[i]) * kPrime;
    }
    for (const std::uint64_t l : lanes.lane) Word(l);
    return lanes.any != 0;
  }
  std::uint64_t Value() const { return Mix(h_); }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// The picture's size and bytes, or one mark for a picture with nothing on it at any size.
void PrintBlankable(Printer& out, std::int32_t w, std::int32_t h, const void* data, std::size_t size) {
  Printer own;
  own.Int(w);
  own.Int(h);
  out.Word(own.Bytes(data, size) ? own.Value() : 0);
}

void PrintCel(Printer& out, const Cel& cel) {
  out.Int(cel.id);
  out.Text(cel.name);
  out.Int(cel.generated ? 1 : 0);
  PrintBlankable(out, cel.raster.width, cel.raster.height, cel.raster.pixels.data(), cel.raster.pixels.size());
  const SwatchIndexPlane& plane = cel.indexPlane;
  PrintBlankable(out, plane.width, plane.height, plane.stored.data(), plane.stored.size() * sizeof(std::uint16_t));
  out.Word(cel.strokes.size());
  for (const LineStroke& s : cel.strokes) {
    out.Word(s.points.size());
    for (const LinePoint& p : s.points) {
      out.Float(p.x);
      out.Float(p.y);
      out.Float(p.radius);
    }
    out.Word(std::uint64_t(s.r) | std::uint64_t(s.g) << 8 | std::uint64_t(s.b) << 16 | std::uint64_t(s.a) << 24);
  }
}

}  // namespace

std::uint64_t FilmPrint(const Document& doc) {
  Printer out;
  out.Int(doc.width);
  out.Int(doc.height);
  out.Float(doc.fps);
  out.Text(doc.title);
  out.Word(doc.layers.size());
  for (const auto& l : doc.layers) {
    out.Int(l->id);
    out.Text(l->name);
    out.Float(l->opacity);
    out.Int(l->blend);
    out.Int(l->kind);
    out.Int(l->group);
  }
  out.Word(doc.layerGroups.size());
  for (const LayerGroup& g : doc.layerGroups) {
    out.Int(g.id);
    out.Text(g.name);
  }
  std::vector<std::uint32_t> shown;
  out.Word(doc.cuts.size());
  for (const auto& c : doc.cuts) {
    out.Int(c->id);
    out.Text(c->name);
    out.Int(c->length);
    out.Int(c->scene);
    out.Word(c->tracks.size());
    for (const ExposureTrack& t : c->tracks) {
      // Blank frames past the last drawing read as no frames at all.
      std::size_t used = t.cels.size();
      while (used > 0 && t.cels[used - 1] == kNoCel) --used;
      out.Word(used);
      for (std::size_t f = 0; f < used; ++f) {
        out.Int(t.cels[f]);
        if (t.cels[f] != kNoCel) shown.push_back(t.cels[f]);
      }
    }
    out.Word(c->cameraKeys.size());
    for (const CameraKey& k : c->cameraKeys) {
      out.Int(k.frame);
      out.Float(k.x);
      out.Float(k.y);
      out.Float(k.w);
      out.Float(k.h);
      out.Int(k.ease);
      out.Float(k.easeStrength);
    }
  }
  out.Word(doc.scenes.size());
  for (const Scene& s : doc.scenes) out.Text(s.name);
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  for (const std::uint32_t id : shown) {
    const Cel* cel = doc.CelById(id);
    if (cel == nullptr) out.Int(-1);
    else PrintCel(out, *cel);
  }
  out.Word(doc.audioTracks.size());
  for (const AudioTrack& a : doc.audioTracks) {
    out.Text(a.name);
    out.Int(a.rate);
    out.Int(a.channels);
    out.Int(a.channelMask);
    out.Bytes(a.samples.data(), a.samples.size() * sizeof(std::int16_t));
    out.Int(a.offset);
    out.Float(a.gain);
  }
  const Palette& p = doc.palette;
  out.Text(p.name);
  out.Word(p.swatches.size());
  for (const Swatch& s : p.swatches) {
    out.Int(s.id);
    out.Text(s.name);
    out.Int(s.rgba);
    out.Int(s.group);
  }
  out.Word(p.groups.size());
  for (const SwatchGroup& g : p.groups) out.Text(g.name);
  return out.Value();
}

}  // namespace velmo
