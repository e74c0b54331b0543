// Which pointer reports are news and which repeat a pointer at rest.
#include "platform/pointer_rest.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(PointerRest, OnlyAReportThatSaysSomethingNewIsInput) {
  struct Step {
    const char* what;
    bool forget;  // the pointer left (or came back) before the report
    PointerReport report;
    bool repeats;
  };
  const Step steps[] = {
      {"the first report", false, {100, 80, 0}, false},
      {"the same place, no button", false, {100, 80, 0}, true},
      {"and again", false, {100, 80, 0}, true},
      {"moved one pixel", false, {101, 80, 0}, false},
      {"moved down", false, {101, 81, 0}, false},
      {"a button down where it rests", false, {101, 81, 1}, false},
      {"held still", false, {101, 81, 1}, true},
      {"let go", false, {101, 81, 0}, false},
      {"the pointer left and came back to the same place", true, {101, 81, 0}, false},
      {"resting again", false, {101, 81, 0}, true},
      {"a flag of the system's changed", false, {101, 81, std::uint64_t(1) << 40}, false},
  };
  PointerRest rest;
  for (const Step& s : steps) {
    if (s.forget) rest.Forget();
    EXPECT_EQ(rest.Repeats(s.report), s.repeats) << s.what;
    if (!rest.Repeats(s.report)) rest.Take(s.report);
  }
}

}  // namespace
}  // namespace velmo
