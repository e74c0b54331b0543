/*
 * Runs PlanPartialPresent over a table of frame sizes, drawable sizes and damage, checking both
 * its answer and the copies it leaves. Damage is given as inclusive corners from the top left,
 * copies as corner and size from the bottom left. With height 800, rows 20 to 59 become y 800 - 1
 * - 59 = 740 and height 40.
 */
#include "platform/partial_present.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

TEST(PartialPresent, CopiesStayInsideTheDrawableAndDisagreeingSizesShowWholeFrames) {
  struct Case {
    const char* what;
    std::int32_t frameWidth, frameHeight, drawableWidth, drawableHeight;
    std::vector<PixelRect> damage;
    bool partial;
    std::vector<PresentCopy> copies;
  };
  // True with no copies means there is nothing to show, while false with no copies means the whole
  // frame must be shown, so both results are checked.
  const Case cases[] = {
      {"a rectangle flipped to the bottom-left origin", 1200, 800, 1200, 800, {{10, 20, 209, 59}}, true,
       {{10, 740, 200, 40}}},
      {"a rectangle over the edge is cut at it", 1200, 800, 1200, 800, {{1100, 700, 1399, 899}}, true,
       {{1100, 0, 100, 100}}},
      {"a rectangle wholly outside is left out", 1200, 800, 1200, 800, {{1502, 10, 1599, 50}, {0, 0, 0, 0}}, true,
       {{0, 799, 1, 1}}},
      {"negative corners are raised to the edge", 1200, 800, 1200, 800, {{-50, -50, 9, 9}}, true, {{0, 790, 10, 10}}},
      {"no damage copies nothing", 1200, 800, 1200, 800, {}, true, {}},
      // Fullscreen asked for and never granted: the toolkit's size is the screen's.
      {"a frame wider than the window is shown whole", 1600, 1000, 1200, 800, {{1502, 10, 1599, 50}}, false, {}},
      {"a frame smaller than the window is shown whole", 1200, 800, 1280, 800, {{10, 10, 20, 20}}, false, {}},
      {"an unknown drawable is shown whole", 1200, 800, 0, 0, {{10, 10, 20, 20}}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<PresentCopy> copies = {{1, 2, 3, 4}};  // whatever was there goes
    EXPECT_EQ(PlanPartialPresent(c.frameWidth, c.frameHeight, c.drawableWidth, c.drawableHeight, c.damage, copies),
              c.partial)
        << c.what;
    EXPECT_EQ(copies, c.copies) << c.what;
  }
}

}  // namespace
}  // namespace velmo
