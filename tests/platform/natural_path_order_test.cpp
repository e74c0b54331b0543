#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace velmo {
namespace {

struct OrderCase {
  const char* a;
  const char* b;
  bool less;  // NaturalPathLess(a, b)
};

TEST(NaturalPathLess, ComparesDigitRunsAsNumbersAndLettersWithoutCase) {
  const OrderCase cases[] = {
      {"frame2.png", "frame10.png", true},
      {"frame10.png", "frame2.png", false},
      {"frame2", "Frame3", true},
      {"Frame3", "frame4", true},
      {"frame4", "Frame3", false},
      {"a", "a1", true},   // a prefix sorts first
      {"a1", "a", false},
      {"a", "a", false},   // equal strings are not less
      {"", "", false},
      {"", "a", true},
      {"007", "7", false},  // the same number: on to what follows
      {"7", "007", false},
      {"007a", "7b", true},
      {"x007b", "x7a", false},
      {"shot9z", "shot010a", true},
      {"99999999999999999999999", "100000000000000000000000", true},  // no overflow on long runs
      {"v1.10", "v1.9", false},
      {"ABC", "abd", true},
      {"a_b", "a-b", false},  // '_' (0x5F) after '-' (0x2D)
      {"caf\xC3\xA9", "cafe", false},  // bytes above 0x7F after ASCII
  };
  for (const OrderCase& c : cases) EXPECT_EQ(NaturalPathLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(SortPathsNatural, OrdersAFramesFolder) {
  std::vector<std::string> paths = {"/f/frame10.png", "/f/Frame3.png", "/f/frame2.png", "/f/frame1.png",
                                    "/f/frame003.png", "/f/frame20.png"};
  SortPathsNatural(paths);
  // frame003 and Frame3 are the same number: they keep the order they came in.
  EXPECT_EQ(paths, (std::vector<std::string>{"/f/frame1.png", "/f/frame2.png", "/f/Frame3.png", "/f/frame003.png",
                                             "/f/frame10.png", "/f/frame20.png"}));
}

}  // namespace
}  // namespace velmo
