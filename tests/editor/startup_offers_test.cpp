// The start-up questions of a run without a project: Recovered Work first and alone, the start
// screen only after the recovered work was declined, What's New after both.
#include "editor/startup_offers.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(StartupOffers, TheRecoveryQuestionComesFirstAndTheStartScreenOnlyAfterADecline) {
  struct Case {
    bool recovery;
    bool startScreen;  // the run would show it
    bool restore;      // the answer to the question, when asked
    bool questionFirst;
    bool startScreenFirst;
    bool startScreenAfterAnswer;
  };
  const Case cases[] = {
      {false, true, false, false, true, true},    // no crash: the start screen at once
      {false, false, false, false, false, false},  // a demo run
      {true, true, false, true, false, true},     // declined: the start screen follows
      {true, true, true, true, false, false},     // restored: the recovered film is the sheet
      {true, false, false, true, false, false},   // declined in a run without a start screen
  };
  for (const Case& c : cases) {
    StartupOffers s;
    OfferStartupQuestions(s, c.recovery, "", c.startScreen);
    const std::string label = std::to_string(c.recovery) + std::to_string(c.startScreen) + std::to_string(c.restore);
    EXPECT_EQ(s.offerRecovery, c.questionFirst) << label;
    EXPECT_EQ(s.startScreenShown, c.startScreenFirst) << label;
    EXPECT_EQ(StartupQuestionsAnswered(s), !c.recovery && !c.startScreen) << label;
    if (c.recovery) AnswerRecovery(s, c.restore);
    EXPECT_FALSE(s.offerRecovery) << label;
    EXPECT_EQ(s.startScreenShown, c.startScreenAfterAnswer) << label;
    EXPECT_EQ(StartupQuestionsAnswered(s), !c.startScreenAfterAnswer) << label;
  }
}

TEST(StartupOffers, AFilmNeverSavedIsAnUnsavedProject) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"", ""},  // the question then reads "an unsaved project"
      {"/home/ann/films/Bounce.velmo", "Bounce"},
      {"C:\\films\\Walk Cycle.velmo", "Walk Cycle"},
  };
  for (const Case& c : cases) {
    StartupOffers s;
    OfferStartupQuestions(s, true, c.path, true);
    EXPECT_EQ(s.recoveryName, c.name) << c.path;
  }
}

}  // namespace
}  // namespace velmo
