#include "editor/startup_offers.h"

#include <cstdio>
#include <utility>

#include "editor/app_state.h"
#include "io/autosave.h"
#include "io/recent_projects.h"
#include "platform/local_time.h"

namespace velmo {
namespace {

const char* StoryLogWords(SnapshotStory story) {
  switch (story) {
    case SnapshotStory::kKeptAtExit: return " (kept at exit)";
    case SnapshotStory::kExitUnfinished: return " (kept at exit without its last changes)";
    case SnapshotStory::kPutOff: return " (put off)";
    case SnapshotStory::kRestoreCancelled: return " (restore cancelled)";
    case SnapshotStory::kRestoreFailed: return " (restore failed)";
    case SnapshotStory::kCrash: break;
  }
  return "";
}

// The next waiting snapshot becomes the question; false when none is left.
bool OfferNextSnapshot(StartupOffers& offers) {
  if (offers.nextSnapshot >= offers.waitingSnapshots.size()) return false;
  offers.recoveryOlder = offers.nextSnapshot > 0;
  offers.offeredSnapshot = offers.waitingSnapshots[offers.nextSnapshot++];
  const RecoverySnapshot& s = offers.offeredSnapshot;
  offers.offerRecovery = true;
  offers.recoveryName = RecoveredProjectName(s.projectPath);
  offers.recoveryStory = s.story;
  offers.recoverySavedAt = SnapshotTimeText(s.savedAt);
  offers.recoveryLater = std::int32_t(offers.waitingSnapshots.size() - offers.nextSnapshot);
  std::printf("[app] recovered work offered: %s%s, saved %s\n",
              offers.recoveryName.empty() ? "an unsaved project" : offers.recoveryName.c_str(),
              StoryLogWords(s.story), offers.recoverySavedAt.empty() ? "at an unknown time" : offers.recoverySavedAt.c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace

void OfferStartupQuestions(StartupOffers& offers, std::vector<RecoverySnapshot> snapshots, bool startScreen,
                           bool noticeShowing) {
  offers.waitingSnapshots = std::move(snapshots);
  offers.nextSnapshot = 0;
  offers.offerRecovery = false;
  offers.recoveryName.clear();
  offers.recoveryRestored = false;
  const bool recovery = !offers.waitingSnapshots.empty();
  // Drawn together, the notice would cover the question's text.
  if (!noticeShowing) static_cast<void>(OfferNextSnapshot(offers));
  offers.startScreenShown = startScreen && !recovery;
  offers.startScreenAfterRecovery = startScreen && recovery;
}

void OfferStartupQuestions(StartupOffers& offers, bool recovery, const std::string& recoveredPath, bool startScreen) {
  std::vector<RecoverySnapshot> snapshots;
  if (recovery) {
    snapshots.emplace_back();
    snapshots.back().projectPath = recoveredPath;
  }
  OfferStartupQuestions(offers, std::move(snapshots), startScreen);
}

void AnswerRecovery(StartupOffers& offers, bool restore) {
  offers.offerRecovery = false;
  if (restore) offers.recoveryRestored = true;
  if (offers.nextSnapshot < offers.waitingSnapshots.size()) return;  // the next one comes first
  if (!offers.recoveryRestored && offers.startScreenAfterRecovery) offers.startScreenShown = true;
  offers.startScreenAfterRecovery = false;
}

void PutRecoveryOff(StartupOffers& offers) {
  Autosaver::MarkSnapshot(offers.offeredSnapshot, SnapshotStory::kPutOff);
  offers.offeredSnapshot = RecoverySnapshot{};
}

void OfferNextRecovery(AppState& app) {
  StartupOffers& s = app.requests.startup;
  if (s.offerRecovery || (s.nextSnapshot >= s.waitingSnapshots.size() && !app.autosaver.HoldsWaitingRoom())) return;
  const FileRequests& file = app.requests.file;
  const UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  // The answer to the last question is still being served: its restore, its discard (one waiting
  // for a cancelled restore's read to end too: the waiting room stays this run's until it lands),
  // or the unsaved-changes question a restore over unsaved work asks first.
  if (file.recoverRequested || file.discardRecoveryRequested || !app.discardsAfterReads.empty() || app.openJob ||
      app.saveJob || prompt.unsavedPromptOpen || prompt.promptSave || prompt.promptDiscard)
    return;
  // A notice is a question of its own (the start argument that could not be opened, a restore
  // that failed): the next offer waits for its OK, so neither is drawn over the other.
  if (app.requests.imports.importNoticeOpen) return;
  // Every answer served: another run may set aside and offer snapshots from now on.
  if (!OfferNextSnapshot(s)) app.autosaver.ReleaseWaitingRoom();
}

bool StartupQuestionsAnswered(const StartupOffers& offers) {
  return !offers.startScreenShown && !offers.offerRecovery && !offers.startScreenAfterRecovery &&
         offers.nextSnapshot >= offers.waitingSnapshots.size();
}

std::string RecoveredProjectName(const std::string& recoveredPath) {
  return recoveredPath.empty() ? std::string() : ProjectDisplayName(recoveredPath);
}

std::string SnapshotTimeText(std::int64_t savedAt) {
  if (savedAt < 0) return std::string();
  const LocalTime t = LocalTimeAt(savedAt);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d at %02d:%02d", int(t.year), int(t.month), int(t.day), int(t.hour),
                int(t.minute));
  return text;
}

}  // namespace velmo
