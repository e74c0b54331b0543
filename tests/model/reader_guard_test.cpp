/*
 * Checks that live BackgroundReadScope objects are counted, and that GuardMutation returns at a
 * count of zero but aborts while a reader is alive.
 */
#include "model/reader_guard.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ReaderGuard, ScopesCountAndReleaseOnEveryExit) {
  EXPECT_EQ(BackgroundReaderCount(), 0);
  {
    BackgroundReadScope a;
    BackgroundReadScope b;
    EXPECT_EQ(BackgroundReaderCount(), 2);
  }
  // Leaving through the early return must run the destructor too, or the count would stay at 1.
  auto early = [](bool leave) {
    BackgroundReadScope r;
    if (leave) return 1;
    return 0;
  };
  early(true);
  EXPECT_EQ(BackgroundReaderCount(), 0);
  GuardMutation("Document::AddLayer");  // no reader: returns
}

TEST(ReaderGuardDeathTest, MutationDuringReadAbortsWithBothLines) {
  // The statement runs in a child process, so neither the abort nor the raised count reaches the
  // tests that follow.
  EXPECT_DEATH(
      {
        BackgroundReadScope r;
        GuardMutation("Document::AddLayer");
      },
      "\\[doc\\] Document::AddLayer reshaped the document while a background reader was walking it\\.\n"
      "\\[doc\\] Something mutated the film without standing the writer down first - see io/autosave\\.");
  EXPECT_DEATH(
      {
        BackgroundReadScope r;
        GuardMutation(nullptr);
      },
      "\\[doc\\] \\(unnamed\\) reshaped");
}

}  // namespace
}  // namespace velmo
