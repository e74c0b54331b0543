/*
 * Checks that a measured DPI is pulled to a desktop step close by, so 109 gives 120 and 190 gives
 * 192, while 0, 20 and 5000 fall back to 96.
 */
#include "platform/posix/gui/sdl_display_scale.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(SdlDisplayScale, MeasuredDpiSnapsToDesktopSteps) {
  const struct {
    float measured, snapped;
  } kCases[] = {{96.0f, 96.0f},  {93.0f, 96.0f},   {101.0f, 96.0f}, {109.0f, 120.0f},
                {120.0f, 120.0f}, {144.0f, 144.0f}, {190.0f, 192.0f}, {60.0f, 96.0f},
                {0.0f, 96.0f},   {20.0f, 96.0f},   {5000.0f, 96.0f}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.measured);
    EXPECT_FLOAT_EQ(SnapMeasuredDpi(c.measured), c.snapped);
  }
}

}  // namespace
}  // namespace velmo
