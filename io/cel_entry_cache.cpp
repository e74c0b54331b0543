/*
 * Lets a write reuse a cel's encoded entries while its content is unchanged. CelContentKey folds
 * the content and the deflate effort into 64 bits; Find hands out a slot's entries only when the
 * stored key equals it, and Learn replaces what the slot holds. bytes_ tracks the summed size of
 * the held entries, so whatever removes entries must lower it too.
 */
#include "io/cel_entry_cache.h"

#include <cstring>
#include <utility>

#include "model/large_pages.h"

namespace velmo {
namespace {

constexpr std::uint64_t kKeyPrime = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kUntouchedTag = 0xA0761D6478BD642Full;

// One multiply and rotate per 8 bytes: a step is a bijection of the word, so two inputs that
// differ in one word never meet at it, and the key runs at memory speed.
class KeyStream {
 public:
  void Word(std::uint64_t w) {
    h_ = (h_ ^ w) * kKeyPrime;
    // The product carries only upwards, so the rotation brings high bits down for the next
    // multiply to spread.
    h_ = (h_ << 31) | (h_ >> 33);
  }
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + at, 8);
      Word(w);
    }
    std::uint64_t tail = 0;
    if (at < n) std::memcpy(&tail, p + at, n - at);
    // At most 7 bytes remain, leaving the top byte for their count on a little-endian machine: 11
    // bytes give one full word, 3 bytes tagged with 3, then the length 11.
    Word(tail ^ (std::uint64_t(n - at) << 56));
    Word(n);
  }
  // A block that may lie in never-written pages: those are keyed by place and length alone.
  void Block(const void* data, std::size_t n) {
    const UntouchedPages untouched(data, n);
    if (!untouched.Known()) return Bytes(data, n);
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t at = 0; at < n;) {
      const std::size_t end = untouched.PieceEnd(at);
      if (untouched.Untouched(at, end - at)) {
        // The piece is not read, so written zeros key differently from untouched ones; that costs
        // only a fresh encode.
        Word(kUntouchedTag ^ at);
        Word(end - at);
      } else {
        Bytes(p + at, end - at);
      }
      at = end;
    }
    Word(n);
  }
  std::uint64_t Value() const { return h_ ^ (h_ >> 29); }

 private:
  std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

}  // namespace

std::uint64_t CelContentKey(const Cel& cel, DeflateEffort effort) {
  KeyStream k;
  k.Word(std::uint64_t(effort == DeflateEffort::kQuick ? 1 : 2));
  // The uint32 step keeps a negative width from sign-extending into the height's half.
  k.Word(std::uint64_t(std::uint32_t(cel.raster.width)) | (std::uint64_t(std::uint32_t(cel.raster.height)) << 32));
  k.Block(cel.raster.pixels.data(), cel.raster.pixels.size());
  k.Word(std::uint64_t(std::uint32_t(cel.indexPlane.width)) |
         (std::uint64_t(std::uint32_t(cel.indexPlane.height)) << 32));
  k.Block(cel.indexPlane.stored.data(), cel.indexPlane.stored.size() * sizeof(std::uint16_t));
  k.Word(cel.strokes.size());
  for (const LineStroke& s : cel.strokes) {
    k.Word(s.Rgba());
    k.Bytes(s.points.data(), s.points.size() * sizeof(LinePoint));
  }
  k.Bytes(cel.name.data(), cel.name.size());
  k.Word(cel.generated ? 1 : 0);
  return k.Value();
}

void CelEntryCache::Begin(std::int32_t slots) {
  const std::size_t n = std::size_t(slots > 0 ? slots : 0);
  // Shrinking from 5 slots to 3 subtracts slots 3 and 4 before resize destroys them.
  for (std::size_t i = n; i < slots_.size(); ++i)
    if (slots_[i].entries) bytes_ -= SizeOf(*slots_[i].entries);
  slots_.resize(n);
  reused_.store(0);
  missed_.store(0);
}

std::shared_ptr<const EncodedCelEntries> CelEntryCache::Find(std::int32_t slot, std::uint64_t key) const {
  if (slot >= 0 && std::size_t(slot) < slots_.size()) {
    const Slot& s = slots_[std::size_t(slot)];
    if (s.entries && s.key == key) {
      reused_.fetch_add(1);
      return s.entries;
    }
  }
  missed_.fetch_add(1);
  return nullptr;
}

void CelEntryCache::Learn(std::int32_t slot, std::uint64_t key, std::shared_ptr<const EncodedCelEntries> entries) {
  if (slot < 0) return;
  if (std::size_t(slot) >= slots_.size()) slots_.resize(std::size_t(slot) + 1);
  Slot& s = slots_[std::size_t(slot)];
  if (s.entries) bytes_ -= SizeOf(*s.entries);
  // Emptied before the budget check, so entries that do not fit leave an empty slot, which Find
  // counts as missed.
  s = Slot{};
  if (!entries) return;
  const std::size_t size = SizeOf(*entries);
  if (bytes_ + size > kMaxBytes) return;
  bytes_ += size;
  s.key = key;
  s.entries = std::move(entries);
}

void CelEntryCache::Drop() {
  slots_.clear();
  bytes_ = 0;
}

}  // namespace velmo
