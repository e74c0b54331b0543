/*
 * Takes a thousand readings in a row; equal neighbours pass, since a coarse clock may repeat a
 * value.
 */
#include <gtest/gtest.h>

#include "platform/pointer_event.h"

namespace velmo {
namespace {

TEST(NowSeconds, NeverRunsBackwards) {
  double last = NowSeconds();
  EXPECT_GE(last, 0.0);
  for (int i = 0; i < 1000; ++i) {
    const double now = NowSeconds();
    ASSERT_GE(now, last);
    last = now;
  }
}

}  // namespace
}  // namespace velmo
