// The palette box's height: an unsized box opens to show a second group; a box the artist sized
// keeps that size within its bounds.
#include "ui/cards/palette_layout.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

Palette Groups(std::initializer_list<int> sizes) {
  Palette pal;
  bool first = true;
  std::int32_t g = 0;
  for (const int n : sizes) {
    if (!first) g = pal.AddGroup("G" + std::to_string(g + 1));
    first = false;
    for (int i = 0; i < n; ++i) pal.Add("s", 0xFF000000u, g);
  }
  return pal;
}

TEST(PaletteLayout, AnUnsizedBoxShowsASecondGroupWhole) {
  const float rowH = 18.0f;   // the interface font's size + 3
  const std::int32_t columns = 12;
  struct Case {
    Palette pal;
    float content;
  };
  const Case cases[] = {
      {Groups({16}), 6 + 2 * 16},                        // one group: no header rows
      {Groups({16, 3}), 6 + (18 + 2 * 16) + (18 + 16)},  // a second group of three
      {Groups({16, 16}), 6 + 2 * (18 + 2 * 16)},
  };
  for (const Case& c : cases) {
    const float content = PaletteContentHeight(c.pal, columns, rowH);
    EXPECT_EQ(content, c.content);
    const float box = PaletteBoxHeight(0.0f, content, rowH);
    EXPECT_GE(box, content + rowH) << "the groups and the \"+ group\" row show whole";
    EXPECT_GE(box, kPaletteBoxMin);
  }
  // A palette too big for the dock scrolls in a box of bounded height.
  const Palette big = Groups({200, 200, 200});
  EXPECT_EQ(PaletteBoxHeight(0.0f, PaletteContentHeight(big, columns, rowH), rowH), kPaletteBoxDefaultMax);
}

TEST(PaletteLayout, ASizedBoxKeepsItsSizeWithinBounds) {
  struct Case {
    float palBox, content, box;
  };
  const Case cases[] = {
      {90, 200, 90}, {10, 200, 21}, {300, 200, 200}, {300, 40, 68},
  };
  for (const Case& c : cases) EXPECT_EQ(PaletteBoxHeight(c.palBox, c.content, 18.0f), c.box) << c.palBox;
}

}  // namespace
}  // namespace velmo
