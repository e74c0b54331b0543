#pragma once
// The texts and state changes behind Preferences, the keyboard editor and Check for Updates, as
// plain functions so tables can check them without a window.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "model/document.h"
#include "ui/keymap.h"

namespace velmo {

// ---- Preferences ----

// "12 KB across 3 drawings." / "2 MB across 1 drawing." / "Nothing drawn yet."
std::string MemorySummary(const MemoryStats& m);
// "images 1 MB   color 0 MB" from the non-zero parts; "" when colour, lines and audio are all 0.
std::string MemoryBreakdown(const MemoryStats& m);
// "Holding 3 MB across 12 steps right now. ..."
std::string HistorySummary(std::uint64_t bytesHeld, std::int32_t steps);

// What Preferences keeps while it is open: the record as it was, and the key cell capturing.
struct PrefsSession {
  bool initialised = false;
  Prefs saved;
  std::int32_t captureCommand = -1;  // -1: no cell captures
  std::int32_t captureSlot = 0;
  std::string takenMessage;  // "Ctrl+B was taken from Brush."
  std::string keyFilter;
};
PrefsSession& PrefsDialogSession();

// Opening: the record and the keymap are put aside, no capture, shortcuts on.
void OpenPrefsSession(PrefsSession& s, const Prefs& prefs);
// Save: the preferences request is raised, keys.ini written, the dialog closes.
void SavePrefsSession(PrefsSession& s, AppState& app);
// Cancel: the record and the bindings as they were, the theme re-applied by the chrome.
void CancelPrefsSession(PrefsSession& s, AppState& app);
void StartKeyCapture(PrefsSession& s, std::int32_t command, std::int32_t slot);
void EndKeyCapture(PrefsSession& s);
// A chord pressed while a cell captures: bound to that slot; a chord taken from another
// (enabled) command leaves "%s was taken from %s." The capture ends.
void FinishKeyCapture(PrefsSession& s, const Chord& chord);
// A row of the keyboard editor shows under the filter (lower-cased containment; empty shows all).
bool KeyRowMatches(const char* label, const std::string& filter);
// The keyboard list's rows: each heading once, in the order the headings first come in the
// command table, its commands in table order under it.
std::vector<KeyCommandRow> KeyRowsByHeading(std::span<const KeyCommandRow> table);
// The heading a row shows under: the name of the menu that shows its command ("EDIT" for
// Preferences), or its own heading ("TOOLS"), in capitals.
std::string KeyRowHeading(const KeyCommandRow& row);
// The Size combo of NEW PROJECT: W and H clamped to 1..8192.
void ClampNewSizePrefs(Prefs& prefs);

// ---- Check for Updates ----

// The line for an answered check: newer, up to date or ahead of the public channel.
std::string UpdateAnswerLine(std::int32_t newest, std::int32_t running);
// What Check for Updates says without the update-check add-on: where its library goes, named as
// this platform names it (`libraryEnding` ".dll" on Windows, ".so" elsewhere).
std::string UpdaterMissingText(const std::string& libraryEnding);
// Opening with the plug-in present starts a check unless one runs or has answered.
void StartUpdateCheckIfIdle(UpdateCheckState& u);

// ---- Report a Bug ----

// Create Report: the inputs are copied into the request, the result line goes, the dialog closes.
void CreateBugReport(BugReportState& b);

}  // namespace velmo
