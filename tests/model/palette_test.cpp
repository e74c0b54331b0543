/*
 * Checks that swatch ids stay fixed while positions and groups shift around them. Ids come from
 * the counter nextSwatchId, which adds and inserts push upwards and Clear resets; group numbers
 * are plain indexes and must be rewritten when groups move. Colour search returns a position, not
 * an id.
 */
#include "model/palette.h"

#include <gtest/gtest.h>

#include "model/image.h"

namespace velmo {
namespace {

TEST(Palette, IdsAreStableAndNeverHandedOutTwice) {
  Palette p;
  EXPECT_EQ(p.Add("a", 1, 0), 0u);
  EXPECT_EQ(p.Add("b", 2, 0), 1u);
  p.EraseIndex(0);
  // Erasing swatch 0 does not free its id, so the next is 2. Group 5 does not exist and becomes 0.
  EXPECT_EQ(p.Add("c", 3, 5), 2u);
  EXPECT_EQ(p.FindById(2)->group, 0);
  Swatch s{40, "far", 9, 0};
  // Position -4 lands at the front. Id 40 lifts the counter to 41, so a later Add cannot repeat
  // it.
  EXPECT_EQ(p.Insert(-4, s), kOk);
  EXPECT_EQ(p.IndexOfId(40), 0);
  EXPECT_EQ(p.nextSwatchId, 41u);
  p.Clear();
  EXPECT_EQ(p.SwatchCount(), 0);
  ASSERT_EQ(p.GroupCount(), 1);
  EXPECT_EQ(p.groups[0].name, "Colors");
  EXPECT_EQ(p.nextSwatchId, 0u);
  EXPECT_EQ(p.name, "Palette");
}

TEST(Palette, IdsPastSixteenBitsAreRefused) {
  Palette p;
  p.nextSwatchId = 65534;
  // A swatch index plane stores id k as k + 1 in 16 bits. 65534 still fits, while 65535 would wrap
  // to 0, which reads as no swatch.
  EXPECT_EQ(p.Add("last", 1, 0), 65534u);
  EXPECT_EQ(p.Add("none", 1, 0), kNoId);
  EXPECT_EQ(p.SwatchCount(), 1);
  EXPECT_EQ(p.Insert(0, Swatch{65535, "alias", 0, 0}), kStatusBadFormat);
  EXPECT_EQ(p.Insert(0, Swatch{70000, "alias", 0, 0}), kStatusBadFormat);
  EXPECT_EQ(p.SwatchCount(), 1);
}

TEST(Palette, MoveGroupRenumbersSwatchesToStayWithTheirGroup) {
  struct Case {
    std::int32_t from, to;
    std::vector<std::string> groups;
    std::vector<std::int32_t> swatchGroups;
  };
  const Case cases[] = {
      {0, 2, {"B", "C", "A"}, {2, 0, 1}},
      {2, 0, {"C", "A", "B"}, {1, 2, 0}},
      {1, 1, {"A", "B", "C"}, {0, 1, 2}},
      {0, 3, {"A", "B", "C"}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Palette p;
    p.RenameGroup(0, "A");
    p.AddGroup("B");
    p.AddGroup("C");
    // Swatch g starts in group g, so swatchGroups tells where each old group went: moving 0 to 2
    // sends A's swatch to 2 and B's from 1 to 0. Target 3 is out of range and changes nothing.
    for (int g = 0; g < 3; ++g) p.Add("s", 0, g);
    p.MoveGroup(c.from, c.to);
    std::vector<std::string> names;
    for (const auto& g : p.groups) names.push_back(g.name);
    std::vector<std::int32_t> groups;
    for (const auto& s : p.swatches) groups.push_back(s.group);
    EXPECT_EQ(names, c.groups) << c.from << "->" << c.to;
    EXPECT_EQ(groups, c.swatchGroups) << c.from << "->" << c.to;
  }
}

TEST(Palette, RemoveGroupMovesMembersAndKeepsTheLastGroup) {
  Palette p;
  p.AddGroup("B");
  p.Add("a", 0, 0);
  p.Add("b", 0, 1);
  // "a" loses its group and joins the remaining one; "b" keeps its group, whose index drops from 1
  // to 0.
  p.RemoveGroup(0);
  ASSERT_EQ(p.GroupCount(), 1);
  EXPECT_EQ(p.groups[0].name, "B");
  EXPECT_EQ(p.swatches[0].group, 0);
  EXPECT_EQ(p.swatches[1].group, 0);
  p.RemoveGroup(0);
  EXPECT_EQ(p.GroupCount(), 1);
  p.SetGroup(0, 4);
  EXPECT_EQ(p.swatches[0].group, 0);
}

TEST(Palette, FindSwatchByColorPrefersTheGivenSwatchAndIgnoresAlpha) {
  Palette p;
  p.Add("a", PackRgba(10, 20, 30, 255), 0);
  p.Add("b", PackRgba(10, 20, 30, 255), 0);
  EXPECT_EQ(FindSwatchByColor(p, PackRgba(10, 20, 30, 7), 1), 1);
  EXPECT_EQ(FindSwatchByColor(p, PackRgba(10, 20, 30, 255), -1), 0);
  // Preferred index 9 does not exist, so the first match is returned.
  EXPECT_EQ(FindSwatchByColor(p, PackRgba(10, 20, 30, 255), 9), 0);
  EXPECT_EQ(FindSwatchByColor(p, PackRgba(11, 20, 30, 255), 0), -1);
}

}  // namespace
}  // namespace velmo
