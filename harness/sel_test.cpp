#include "harness/sel_test.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "harness/report.h"
#include "paint/selection_mask.h"

namespace velmo::harness {
namespace {

constexpr std::int32_t kSide = 160;
// Largest coverage difference between growing the disc by 3 twice and by 6 once (see below).
constexpr std::int32_t kTwiceTolerance = 51;

// Coverage of radius 20 about (80, 80), combined into a fresh mask.
SelectionMask Disc() {
  std::vector<std::uint8_t> disc(std::size_t(kSide) * kSide, 0);
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x)
      if ((x - 80) * (x - 80) + (y - 80) * (y - 80) <= 400) disc[std::size_t(y) * kSide + std::size_t(x)] = 255;
  SelectionMask mask;
  mask.Resize(kSide, kSide);
  mask.Combine(disc.data(), kSide, kSide, kCombineReplace);
  return mask;
}

// The stored coverage byte, whatever the no-selection flag says.
std::uint8_t At(const SelectionMask& m, std::int32_t x, std::int32_t y) {
  return m.coverage[std::size_t(y) * std::size_t(m.width) + std::size_t(x)];
}

bool AllZero(const SelectionMask& m) {
  for (const std::uint8_t b : m.coverage)
    if (b != 0) return false;
  return true;
}

std::uint64_t Total(const SelectionMask& m) {
  std::uint64_t sum = 0;
  for (const std::uint8_t b : m.coverage) sum += b;
  return sum;
}

}  // namespace

int RunSelTest() {
  PrintTitle("selection expand / contract / feather");
  Checks check(44);

  SelectionMask empty;
  empty.Resize(kSide, kSide);
  empty.GrowShrink(8.0f);
  check(AllZero(empty), "growing nothing grows nothing");
  empty.Feather(8.0f);
  check(AllZero(empty), "feathering nothing feathers nothing");

  const SelectionMask disc = Disc();
  SelectionMask same = Disc();
  same.GrowShrink(0.0f);
  same.Feather(0.0f);
  check(same.coverage == disc.coverage, "a zero radius changes nothing");
  check(At(disc, 100, 80) == 255 && At(disc, 103, 80) == 0, "the disc starts at radius 20");

  SelectionMask grown = Disc();
  grown.GrowShrink(8.0f);
  check(At(grown, 107, 80) == 255, "expand 8: the axis reaches 27");
  check(At(grown, 110, 80) == 0, "expand 8: and stops before 30");
  check(At(grown, 99, 99) == 255, "expand 8: the diagonal reaches 27 too");
  check(At(grown, 101, 101) == 0, "expand 8: ...and stops in the same place");
  check(At(grown, 61, 61) == 255, "expand 8: all four diagonals");

  SelectionMask soft = Disc();
  soft.GrowShrink(8.3f);
  bool partial = false;
  for (const std::uint8_t b : soft.coverage) partial |= b > 0 && b < 255;
  check(partial, "the new edge is antialiased");

  SelectionMask shrunk = Disc();
  shrunk.GrowShrink(-8.0f);
  check(At(shrunk, 91, 80) == 255, "contract 8: the inside survives");
  check(At(shrunk, 94, 80) == 0, "contract 8: the edge came in to 12");
  check(At(shrunk, 88, 88) == 255, "contract 8: on the diagonal as well");

  SelectionMask gone = Disc();
  gone.GrowShrink(-25.0f);
  check(AllZero(gone), "contract past the middle deselects");

  SelectionMask round = Disc();
  round.GrowShrink(8.0f);
  round.GrowShrink(-8.0f);
  check(At(round, 98, 80) == 255, "expand then contract keeps the inside");
  check(At(round, 103, 80) == 0, "...and puts the edge back at 20");
  check(At(round, 93, 93) == 255, "...diagonally too");

  SelectionMask twice = Disc();
  twice.GrowShrink(3.0f);
  twice.GrowShrink(3.0f);
  SelectionMask once = Disc();
  once.GrowShrink(6.0f);
  // The second grow starts from the first one's ramp cut at half coverage, so off the axes its
  // edge lands on the pixel grid a little differently from one grow of 6: measured, at most
  // kTwiceTolerance on this disc (an edge shift of 0.2 px, on the ring of radius about 26).
  // Along the two axes through the centre the two are equal exactly; everywhere else within it.
  bool additive = At(twice, 105, 80) == At(once, 105, 80) && At(twice, 108, 80) == At(once, 108, 80);
  for (std::int32_t i = 0; i < kSide; ++i)
    additive &= At(twice, i, 80) == At(once, i, 80) && At(twice, 80, i) == At(once, 80, i);
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x)
      additive &= std::abs(std::int32_t(At(twice, x, y)) - std::int32_t(At(once, x, y))) <= kTwiceTolerance;
  check(additive, "expand 3 twice == expand 6");

  SelectionMask feathered = Disc();
  feathered.Feather(8.0f);
  check(At(feathered, 80, 80) == 255, "feather leaves the middle alone");
  const std::uint8_t edge = At(feathered, 100, 80);
  check(edge >= 97 && edge <= 159, "the old edge sits about half lit");
  bool falling = true;
  for (std::int32_t x = 93; x <= 109; ++x) falling &= At(feathered, x, 80) <= At(feathered, x - 1, 80);
  check(falling, "and fades outward without ringing");
  check(At(feathered, 109, 80) != 0, "the fade reaches most of the way out");
  check(At(feathered, 113, 80) == 0, "...and then ends");
  const double before = double(Total(disc)), after = double(Total(feathered));
  check(after > before - before / 32.0 && after < before + before / 32.0, "feather keeps the total coverage");

  SelectionMask whole;
  whole.Resize(kSide, kSide);
  whole.SelectAll();
  whole.Feather(8.0f);
  check(At(whole, 0, 0) == 255 && At(whole, kSide - 1, kSide - 1) == 255, "feather doesn't soften the canvas border");

  return PrintSummary("selection expand / contract / feather", check.failures());
}

}  // namespace velmo::harness
