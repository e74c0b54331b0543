/*
 * Checks the fixed order of the device attempts and how RunDeviceAttempts walks through them: it
 * returns the index of the first that works, or -1, and hands back the last failure's code. Script
 * plays the part of the device creator, failing a chosen number of times and recording each
 * request.
 */
#include "platform/device_attempts.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

constexpr std::int32_t kRefused = std::int32_t(0x887A0004u);  // a DXGI "unsupported" code

// Fails the first `failures` attempts and records what was asked.
struct Script {
  int failures = 0;
  std::vector<DeviceAttempt> asked;
  // The function keeps a pointer to this Script, which must stay alive and in place while it is
  // used.
  DeviceAttemptFn Fn() {
    return [this](const DeviceAttempt& a) {
      asked.push_back(a);
      // The request is already recorded, so the count includes it. With two failures the answers
      // are kRefused - 1, kRefused - 2, then 0; distinct codes show which failure was reported.
      return int(asked.size()) <= failures ? kRefused - int(asked.size()) : 0;
    };
  }
};

TEST(DeviceAttempts, FlipDiscardBeforeDiscardHardwareBeforeWarp) {
  ASSERT_EQ(kDeviceAttempts.size(), 4u);
  const DeviceAttempt want[4] = {{true, 2, false}, {true, 2, true}, {false, 1, false}, {false, 1, true}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(kDeviceAttempts[i].flipDiscard, want[i].flipDiscard) << i;
    EXPECT_EQ(kDeviceAttempts[i].bufferCount, want[i].bufferCount) << i;
    EXPECT_EQ(kDeviceAttempts[i].warp, want[i].warp) << i;
  }
}

TEST(DeviceAttempts, EachFailingStepWalksOnToTheNextAndStopsAtTheFirstThatWorks) {
  for (int failures = 0; failures < 4; ++failures) {
    Script script{failures};
    // Neither a success nor a scripted code, so the check for 0 proves that the value was written.
    std::int32_t last = 1;
    EXPECT_EQ(RunDeviceAttempts(script.Fn(), last), failures);
    ASSERT_EQ(script.asked.size(), std::size_t(failures + 1)) << "nothing tried after a success";
    for (int i = 0; i <= failures; ++i) {
      EXPECT_EQ(script.asked[std::size_t(i)].warp, kDeviceAttempts[std::size_t(i)].warp);
      EXPECT_EQ(script.asked[std::size_t(i)].flipDiscard, kDeviceAttempts[std::size_t(i)].flipDiscard);
    }
    // A success after failures keeps the last failure's code instead of setting it to 0.
    EXPECT_EQ(last, failures == 0 ? 0 : kRefused - failures) << "the code of the last failure";
  }
}

TEST(DeviceAttempts, AllFourFailingAnswersNoneWithTheLastCode) {
  Script script{4};
  std::int32_t last = 0;
  EXPECT_EQ(RunDeviceAttempts(script.Fn(), last), -1);
  EXPECT_EQ(script.asked.size(), 4u);
  EXPECT_EQ(last, kRefused - 4);
}

TEST(DeviceAttempts, NoCreatorIsAFailure) {
  std::int32_t last = 0;
  // An empty function gives the same -1 as four failed attempts.
  EXPECT_EQ(RunDeviceAttempts(DeviceAttemptFn{}, last), -1);
}

}  // namespace
}  // namespace velmo
