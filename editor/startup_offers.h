#pragma once
// The questions a run without a project asks first: Recovered Work, when earlier runs left
// autosave snapshots, and the start screen. The recovery question comes first and alone: the
// start screen is a plain popup that a click beside it dismisses, so shown together a click
// meant for the question would land on the sheet. Every waiting snapshot is offered in turn,
// newest first, each once its predecessor's answer has been served; the start screen waits
// until the last was declined, and What's New waits for all of them. A notice showing (a start
// argument that could not be opened) is answered before the first offer: one question at a time.

#include <string>
#include <vector>

#include "editor/app_requests.h"
#include "io/recovery_snapshot.h"

namespace velmo {

struct AppState;

// `snapshots`: the ones waiting, newest first (the first is offered at once); `startScreen`:
// this run would show the start screen; `noticeShowing`: a notice is up, and the first offer waits
// for it to be closed (OfferNextRecovery raises it then).
void OfferStartupQuestions(StartupOffers& offers, std::vector<RecoverySnapshot> snapshots, bool startScreen,
                           bool noticeShowing = false);
// One snapshot of the project at `recoveredPath` (empty for a film never saved), or none.
void OfferStartupQuestions(StartupOffers& offers, bool recovery, const std::string& recoveredPath, bool startScreen);

// The answer to Recovered Work. Declining the last waiting snapshot (Discard, Not Now, Escape)
// brings the start screen that waited behind the question, unless one was restored: the
// restored film is the sheet then.
void AnswerRecovery(StartupOffers& offers, bool restore);
// Not Now: the snapshot stays on disk, marked so that its next offer says it was put off.
void PutRecoveryOff(StartupOffers& offers);

// Per frame, after the file jobs: once the last answer has been served (its restore read,
// its discard done, its unsaved-changes question answered) and no notice is showing, the next
// waiting snapshot is offered;
// after the last answer the autosaver lets the waiting room go.
void OfferNextRecovery(AppState& app);

// What's New may open: no start-up question is showing or waiting.
bool StartupQuestionsAnswered(const StartupOffers& offers);

// The name the question gives the snapshot's project: its file name, or "" for a film that was
// never saved (the question then says "an unsaved project").
std::string RecoveredProjectName(const std::string& recoveredPath);

// When a snapshot was written, as the question says it: "2026-12-13 at 16:20"; "" unknown.
std::string SnapshotTimeText(std::int64_t savedAt);

}  // namespace velmo
