/*
 * Builds the texts and state changes behind the Preferences, update and bug-report dialogs without
 * drawing anything. Preferences are edited in place, so a session holds the way back:
 * OpenPrefsSession sets a copy of the record and a keymap snapshot aside, SavePrefsSession drops
 * the snapshot and CancelPrefsSession puts both back. Key capture runs from StartKeyCapture to
 * FinishKeyCapture or EndKeyCapture, with shortcuts suspended in between. Saved preferences,
 * update checks and bug reports are handed on as request flags.
 */
#include "ui/dialogs/settings_dialog_logic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ui/dialogs/document_dialog_logic.h"

namespace velmo {

std::string MemorySummary(const MemoryStats& m) {
  if (m.liveCels <= 0) return "Nothing drawn yet.";
  const double total = double(m.rasters) + double(m.indices) + double(m.linework) + double(m.audio);
  const char* plural = m.liveCels == 1 ? "" : "s";
  char text[96];
  // Below 1048576 bytes the total is given in KB: 12288 bytes in 3 cels reads "12 KB across 3
  // drawings."
  if (total < 1048576.0) std::snprintf(text, sizeof text, "%.0f KB across %d drawing%s.", total / 1024.0, int(m.liveCels), plural);
  else std::snprintf(text, sizeof text, "%.0f MB across %d drawing%s.", total / 1048576.0, int(m.liveCels), plural);
  return text;
}

std::string MemoryBreakdown(const MemoryStats& m) {
  // With images alone the breakdown would only repeat the summary's total, so it is left empty.
  if (m.indices == 0 && m.linework == 0 && m.audio == 0) return "";
  const std::uint64_t parts[4] = {m.rasters, m.indices, m.linework, m.audio};
  const char* words[4] = {"images", "color", "lines", "audio"};
  char text[160];
  std::size_t used = 0;
  text[0] = '\0';
  for (int i = 0; i < 4; ++i) {
    // snprintf answers the length it wanted, so used can pass the buffer's size once text is cut;
    // this test then keeps sizeof text - used from wrapping around.
    if (parts[i] == 0 || used >= sizeof text) continue;
    const int n = std::snprintf(text + used, sizeof text - used, used == 0 ? "%s %.0f MB" : "   %s %.0f MB", words[i],
                                double(parts[i]) / 1048576.0);
    if (n > 0) used += std::size_t(n);
  }
  return text;
}

std::string HistorySummary(std::uint64_t bytesHeld, std::int32_t steps) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Holding %.0f MB across %d steps right now. Older steps are let go once the log passes the ceiling.",
                double(bytesHeld) / 1048576.0, int(steps));
  return text;
}

PrefsSession& PrefsDialogSession() {
  static PrefsSession session;
  return session;
}

void OpenPrefsSession(PrefsSession& s, const Prefs& prefs) {
  s.initialised = true;
  s.saved = prefs;
  Keymap::Snapshot();
  s.captureCommand = -1;
  s.takenMessage.clear();
  Keymap::SetSuspended(false);
}

void EndKeyCapture(PrefsSession& s) {
  s.captureCommand = -1;
  Keymap::SetSuspended(false);
}

void SavePrefsSession(PrefsSession& s, AppState& app) {
  // The edited values are already in app.prefs, so nothing is copied here; the flag tells the rest
  // of the program about them.
  app.requests.preferences.prefsChanged = true;
  Keymap::Save();
  Keymap::DropSnapshot();
  app.requests.preferences.prefsDialogOpen = false;
  s.initialised = false;
  EndKeyCapture(s);
}

void CancelPrefsSession(PrefsSession& s, AppState& app) {
  // Without an open session s.saved is a default or an old record, so it is copied back only when
  // initialised. Restore has to come before DropSnapshot, which gives up what it restores from.
  if (s.initialised) {
    app.prefs = s.saved;
    Keymap::Restore();
  }
  Keymap::DropSnapshot();
  app.requests.preferences.prefsDialogOpen = false;
  s.initialised = false;
  EndKeyCapture(s);
}

void StartKeyCapture(PrefsSession& s, std::int32_t command, std::int32_t slot) {
  s.captureCommand = command;
  s.captureSlot = slot;
  s.takenMessage.clear();
  // Suspended so that the key being bound does not also run a command. EndKeyCapture lifts this,
  // so every way out has to reach it.
  Keymap::SetSuspended(true);
}

void FinishKeyCapture(PrefsSession& s, const Chord& chord) {
  if (s.captureCommand < 0) return;
  const std::int32_t taken = Keymap::SetChord(s.captureCommand, s.captureSlot, chord);
  // A negative answer means no command lost the chord. The range test guards the table lookup, and
  // a disabled command, which the keyboard list hides, is not mentioned.
  if (taken >= 0 && taken < kCmdCount && Keymap::IsCommandEnabled(taken)) {
    char text[128];
    const std::string keys = Keymap::ChordString(chord, false);
    std::snprintf(text, sizeof text, "%s was taken from %s.", keys.c_str(),
                  Keymap::CommandTable()[std::size_t(taken)].label);
    s.takenMessage = text;
  }
  EndKeyCapture(s);
}

bool KeyRowMatches(const char* label, const std::string& filter) {
  if (filter.empty()) return true;
  auto lower = [](std::string t) {
    // tolower needs a value in unsigned char's range, and a plain char above 127 may be negative.
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  return lower(label ? label : "").find(lower(filter)) != std::string::npos;
}

std::vector<KeyCommandRow> KeyRowsByHeading(std::span<const KeyCommandRow> table) {
  std::vector<KeyCommandRow> rows;
  std::vector<std::string> headings;
  // Headings are gathered first, then the table is walked once per heading: groups File, Edit,
  // File come out as File, File, Edit.
  for (const KeyCommandRow& row : table)
    if (std::find(headings.begin(), headings.end(), row.group) == headings.end()) headings.emplace_back(row.group);
  for (const std::string& heading : headings)
    for (const KeyCommandRow& row : table)
      if (heading == row.group) rows.push_back(row);
  return rows;
}

std::string KeyRowHeading(const KeyCommandRow& row) {
  std::string heading = row.group ? row.group : "";
  for (char& c : heading) c = char(std::toupper(static_cast<unsigned char>(c)));
  return heading;
}

void ClampNewSizePrefs(Prefs& prefs) {
  prefs.newW = ClampNewSize(prefs.newW);
  prefs.newH = ClampNewSize(prefs.newH);
}

std::string UpdaterMissingText(const std::string& libraryEnding) {
  const std::string lead = "Update checks are an optional add-on - Velmo itself never touches the network. ";
  if (libraryEnding == ".dll")
    return lead + "Grab uplark.dll from the Velmo page and drop it in plugins\\updater\\ next to velmo.exe, then restart.";
  return lead + "Grab uplark" + libraryEnding +
         " from the Velmo page and drop it in plugins/updater/ next to the velmo program, then restart.";
}

std::string UpdateAnswerLine(std::int32_t newest, std::int32_t running) {
  char text[128];
  if (newest > running) std::snprintf(text, sizeof text, "Build %d is available - you're on build %d.", int(newest), int(running));
  else if (newest == running) std::snprintf(text, sizeof text, "You're up to date.");
  else std::snprintf(text, sizeof text, "You're on build %d, ahead of the public channel's %d.", int(running), int(newest));
  return text;
}

void StartUpdateCheckIfIdle(UpdateCheckState& u) {
  // Only raises a flag, so calling it on every frame while idle is the same as calling it once. A
  // failed check is not idle and is not retried here.
  if (u.updateState == UpdateState::kIdle) u.updateRequested = true;
}

void CreateBugReport(BugReportState& b) {
  b.reportRequest.text = b.reportText;
  b.reportRequest.includeScreenshot = b.reportIncludeScreenshot;
  b.reportRequest.includePenLog = b.reportIncludePenLog;
  b.reportRequest.includeProject = b.reportIncludeProject;
  b.reportRequested = true;
  b.reportMessage.clear();
  b.reportDialogOpen = false;
}

}  // namespace velmo
