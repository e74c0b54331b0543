#pragma once
// The questions a run without a project asks first: Recovered Work, when a crashed run left an
// autosave snapshot, and the start screen. The recovery question comes first and alone: the
// start screen is a plain popup that a click beside it dismisses, so shown together a click
// meant for the question would land on the sheet. The start screen waits until the user has
// declined the recovered work, and What's New waits for both.

#include <string>

#include "editor/app_requests.h"

namespace velmo {

// `recovery`: a snapshot was set aside; `recoveredPath`: the project it came from (empty for a
// film never saved); `startScreen`: this run would show the start screen.
void OfferStartupQuestions(StartupOffers& offers, bool recovery, const std::string& recoveredPath, bool startScreen);

// The answer to Recovered Work. Declining (Discard, Not Now, Escape) brings the start screen
// that waited behind the question; restoring opens the snapshot instead, so it stays away.
void AnswerRecovery(StartupOffers& offers, bool restore);

// What's New may open: no start-up question is showing or waiting.
bool StartupQuestionsAnswered(const StartupOffers& offers);

// The name the question gives the snapshot's project: its file name, or "" for a film that was
// never saved (the question then says "an unsaved project").
std::string RecoveredProjectName(const std::string& recoveredPath);

}  // namespace velmo
