#include "platform/ui_scale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/process.h"
#include "platform/window.h"

namespace velmo {
namespace {

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  ASSERT_EQ(_putenv_s(name, value == nullptr ? "" : value), 0);
#else
  if (value == nullptr) {
    ASSERT_EQ(unsetenv(name), 0);
  } else {
    ASSERT_EQ(setenv(name, value, 1), 0);
  }
#endif
}

struct ScaleCase {
  const char* text;  // VELMO_DPI_SCALE; null when unset
  float dpi;
  float scale;
};

TEST(UiScale, OverrideWinsOnlyWhenItIsANumberInRange) {
  const ScaleCase kCases[] = {
      {"1.5", 96.0f, 1.5f},    {"1.5", 192.0f, 1.5f},  // the same on every monitor
      {"0.5", 96.0f, 0.5f},    {"8", 96.0f, 8.0f},     {"8.0", 120.0f, 8.0f},
      {"0.4", 144.0f, 1.5f},   {"9", 120.0f, 1.25f},   {"8.01", 96.0f, 1.0f},
      {"abc", 120.0f, 1.25f},  {"1.5x", 96.0f, 1.0f},  {" 1.5", 96.0f, 1.0f},
      {"-2", 96.0f, 1.0f},     {"nan", 96.0f, 1.0f},   {"inf", 96.0f, 1.0f},
      {"1e0", 96.0f, 1.0f},    {"", 192.0f, 2.0f},     {nullptr, 72.0f, 0.75f},
  };
  for (const ScaleCase& c : kCases) {
    SCOPED_TRACE(c.text == nullptr ? "(unset)" : c.text);
    EXPECT_FLOAT_EQ(UiScaleFor(c.text, c.dpi), c.scale);
  }
}

// The variable as the program reads it: in a child process, so that its once-per-process read
// sees the value set here. The child compares against the two expected scales it is given.
TEST(UiScale, EnvironmentVariableIsReadOncePerProcess) {
  struct EnvCase {
    const char* value;
    const char* at120;  // expected UiScaleOverride(120)
    const char* at192;
  };
  const EnvCase kCases[] = {
      {"1.5", "1.5", "1.5"}, {"0.4", "1.25", "2"}, {"9", "1.25", "2"}, {"abc", "1.25", "2"}};
  for (const EnvCase& c : kCases) {
    SCOPED_TRACE(c.value);
    SetEnv("VELMO_DPI_SCALE", c.value);
    SetEnv("VELMO_TEST_SCALE_AT_120", c.at120);
    SetEnv("VELMO_TEST_SCALE_AT_192", c.at192);
    // This is about the variable, not about starting processes: a spawn refused on a loaded
    // machine (seen under wine) is tried again.
    std::unique_ptr<ChildProcess> child;
    for (int attempt = 0; attempt < 3 && child == nullptr; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      child = StartProcess({ExecutablePath(), "--gtest_filter=UiScaleChild.DISABLED_*",
                            "--gtest_also_run_disabled_tests"},
                           {.quiet = true});
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Wait(), 0);
  }
  SetEnv("VELMO_DPI_SCALE", nullptr);
}

// Runs only as the child of the test above.
TEST(UiScaleChild, DISABLED_MatchesTheExpectedScales) {
  // Read both before the environment changes below: that may move the strings getenv returned.
  const char* rawAt120 = std::getenv("VELMO_TEST_SCALE_AT_120");
  const char* rawAt192 = std::getenv("VELMO_TEST_SCALE_AT_192");
  ASSERT_NE(rawAt120, nullptr);
  ASSERT_NE(rawAt192, nullptr);
  const float at120 = std::strtof(rawAt120, nullptr);
  const float at192 = std::strtof(rawAt192, nullptr);
  const float first = UiScaleOverride(120.0f);
  EXPECT_FLOAT_EQ(first, at120);
  // A later change of the variable is not seen: the value was read once.
  SetEnv("VELMO_DPI_SCALE", "3");
  EXPECT_FLOAT_EQ(UiScaleOverride(120.0f), first);
  EXPECT_FLOAT_EQ(UiScaleOverride(192.0f), at192);
}

}  // namespace
}  // namespace velmo
