#include "editor/startup_offers.h"

#include "io/recent_projects.h"

namespace velmo {

void OfferStartupQuestions(StartupOffers& offers, bool recovery, const std::string& recoveredPath, bool startScreen) {
  offers.offerRecovery = recovery;
  offers.recoveryName = recovery ? RecoveredProjectName(recoveredPath) : std::string();
  offers.startScreenShown = startScreen && !recovery;
  offers.startScreenAfterRecovery = startScreen && recovery;
}

void AnswerRecovery(StartupOffers& offers, bool restore) {
  offers.offerRecovery = false;
  if (!restore && offers.startScreenAfterRecovery) offers.startScreenShown = true;
  offers.startScreenAfterRecovery = false;
}

bool StartupQuestionsAnswered(const StartupOffers& offers) {
  return !offers.startScreenShown && !offers.offerRecovery && !offers.startScreenAfterRecovery;
}

std::string RecoveredProjectName(const std::string& recoveredPath) {
  return recoveredPath.empty() ? std::string() : ProjectDisplayName(recoveredPath);
}

}  // namespace velmo
