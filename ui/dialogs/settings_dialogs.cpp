// Sections: keyboard editor - Preferences - About - Check for Updates - Report a Bug.
#include "ui/dialogs/settings_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/product.h"
#include "platform/dynamic_library.h"
#include "platform/file_dialogs.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/document_dialog_logic.h"
#include "ui/dialogs/settings_dialog_logic.h"
#include "ui/dialogs/web_pages.h"
#include "ui/keymap.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {

// ---- Keyboard editor ----

void DrawKeyCaptureCell(std::int32_t command) {
  // The capture lives in the shared session, so at most one cell of the whole list is listening.
  // This function only starts a capture; the key itself is read by ServeKeyCapture.
  PrefsSession& s = PrefsDialogSession();
  // The command number is used directly as the table index, so callers must pass one that lies
  // inside the table.
  const KeyCommandRow& row = Keymap::CommandTable()[std::size_t(command)];
  ImGui::PushID(command);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(row.label);
  for (std::int32_t slot = 0; slot < 2; ++slot) {
    if (slot == 0) ImGui::SameLine(190.0f);
    else ImGui::SameLine();
    // Read once and kept, because a click on the button below changes the session; testing it
    // again afterwards could pop a style colour that was never pushed.
    const bool capturing = s.captureCommand == command && s.captureSlot == slot;
    char label[96];
    if (capturing) {
      std::snprintf(label, sizeof label, "press a key...##s%d", int(slot));
      ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    } else {
      const Chord chord = Keymap::GetChord(command, slot);
      const std::string text = Keymap::ChordString(chord, false);
      // The hidden ##s suffix is part of the button's id, so the two cells stay apart even when
      // they show the same text. An empty second slot shows a blank, not "unbound", since a second
      // key is optional.
      std::snprintf(label, sizeof label, "%s##s%d", text.empty() ? (slot == 0 ? "unbound" : " ") : text.c_str(),
                    int(slot));
    }
    if (ImGui::Button(label, ImVec2(130.0f, 0.0f))) StartKeyCapture(s, command, slot);
    if (capturing) ImGui::PopStyleColor();
    // Tests the last item, so no other widget may come between the button and this line. Assigning
    // an empty Chord is how a slot is unbound.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
      static_cast<void>(Keymap::SetChord(command, slot, Chord{}));
      s.takenMessage.clear();
    }
    if (ImGui::IsItemHovered())
      Tooltip("%s", slot == 0 ? "Click to set. Right-click to clear."
                              : "A second key for the same thing. Right-click to clear.");
    char name[48];
    // Built from the command's id and the slot, not the visible label, which changes with the
    // binding.
    std::snprintf(name, sizeof name, "key.%s.%d", row.id, int(slot));
    PublishDialogItem(name);
  }
  ImGui::PopID();
}

namespace {

// The short source revision compiled into the program: BuildId() ends in "(<revision>)".
std::string Revision() {
  const std::string id = BuildId();
  // Searching from the end skips earlier parentheses: in "x (ab)" open is 2 and close is 5, so two
  // characters from index 3 give "ab". Without a closed pair the answer is empty.
  const std::size_t open = id.rfind('('), close = id.rfind(')');
  return open != std::string::npos && close != std::string::npos && close > open ? id.substr(open + 1, close - open - 1)
                                                                                  : std::string();
}

void ServeKeyCapture(PrefsSession& s) {
  if (s.captureCommand < 0) return;
  // Escape and Backspace are looked at before CaptureChord, so here they cancel and unbind instead
  // of being bound. Escape leaves the slot's old chord in place.
  if (DialogEscape(false)) {
    EndKeyCapture(s);
    return;
  }
  // IsKeyPressed does not look at modifiers, so Backspace held with Ctrl or Shift clears the slot
  // too. The false turns key repeat off.
  if (ImGui::IsKeyPressed(ImGuiKey_Backspace, false)) {
    static_cast<void>(Keymap::SetChord(s.captureCommand, s.captureSlot, Chord{}));
    EndKeyCapture(s);
    return;
  }
  Chord chord;
  // Until a full chord arrives the capture simply stays open, and this runs again on the next
  // frame.
  if (Keymap::CaptureChord(chord)) FinishKeyCapture(s, chord);
}

void DrawKeyboardSection(PrefsSession& s) {
  ImGui::SetNextItemWidth(200.0f);
  char filter[64] = {};
  // ImGui edits a fixed buffer, so the filter is copied in on each frame and back only after an
  // edit; it can hold 63 bytes.
  std::snprintf(filter, sizeof filter, "%s", s.keyFilter.c_str());
  if (ImGui::InputTextWithHint("##keyfilter", "Filter", filter, sizeof filter)) s.keyFilter = filter;
  ImGui::SameLine();
  if (ImGui::Button("Reset all keys")) {
    Keymap::ResetAll();
    s.takenMessage.clear();
    // Ends a waiting capture as well, so the next key press is not bound on top of the reset keys.
    EndKeyCapture(s);
  }
  PublishDialogItem("Reset all keys");
  if (!s.takenMessage.empty()) ImGui::TextWrapped("%s", s.takenMessage.c_str());
  const char* group = nullptr;
  for (const KeyCommandRow& row : KeyRowsByHeading(Keymap::CommandTable())) {
    if (!Keymap::IsCommandEnabled(row.number) || !KeyRowMatches(row.label, s.keyFilter)) continue;
    // Rows arrive grouped, so comparing with the last row drawn is enough to find a new heading.
    // Disabled rows are skipped before this, so a group with no enabled command gets no heading; a
    // filtered list shows none at all.
    if (s.keyFilter.empty() && (group == nullptr || std::strcmp(group, row.group) != 0)) {
      ImGui::Spacing();
      DimText("%s", KeyRowHeading(row).c_str());
    }
    group = row.group;
    DrawKeyCaptureCell(row.number);
  }
}

void Section(const char* heading) {
  DimText("%s", heading);
  ImGui::Spacing();
}

void DrawPrefsBody(AppState& app, PrefsSession& s) {
  // The widgets write straight into the live record, so edits count before Save is pressed; Cancel
  // relies on the copy the session took on opening.
  Prefs& p = app.prefs;
  Section("AUTOSAVE");
  bool autosave = p.autosave != 0;
  if (ImGui::Checkbox("Keep a crash-recovery snapshot", &autosave)) p.autosave = autosave ? 1 : 0;
  ImGui::BeginDisabled(!autosave);
  // The clamp and rounding apply to a local copy: a stored 90 is shown as 60 but stays 90 until
  // the slider is moved.
  int grace = int(std::lround(std::clamp(p.autosaveGrace, 2.0, 60.0)));
  if (SliderIntBeside("Idle before a write", &grace, 2, 60, "%d s")) p.autosaveGrace = double(grace);
  int cool = int(std::lround(std::clamp(p.autosaveCool, 5.0, 300.0)));
  if (SliderIntBeside("Rest between writes", &cool, 5, 300, "%d s")) p.autosaveCool = double(cool);
  ImGui::EndDisabled();
  DialogBreak();

  Section("SAVING");
  bool smaller = p.smallerFiles != 0;
  if (ImGui::Checkbox("Smaller files (slower saves)", &smaller)) p.smallerFiles = smaller ? 1 : 0;
  ImGui::TextWrapped("%s", smaller ? "Each cel is packed two ways and the smaller kept - about a fifth off the "
                                     "project, a slower save."
                                   : "Each cel is packed once - a quicker save, larger files. Nothing is lost either way.");
  DialogBreak();

  Section("PROJECT MEMORY");
  MemoryStats m;
  // Counted anew each time the body is drawn, so the figures follow the document while the dialog
  // is open.
  app.editor.document.CountCels(m);
  ImGui::TextUnformatted(MemorySummary(m).c_str());
  const std::string breakdown = MemoryBreakdown(m);
  if (!breakdown.empty()) DimText("%s", breakdown.c_str());
  if (m.emptyCels > 0) DimText("%d empty slot%s costing nothing.", int(m.emptyCels), m.emptyCels == 1 ? "" : "s");
  if (m.liveCels > 0) ImGui::TextWrapped("Drawings no frame uses are still held. File > Purge Unlinked Data lets them go.");
  DialogBreak();

  Section("HISTORY");
  int budget = std::clamp(p.undoBudgetMb, 16, 4096);
  // On the logarithmic scale 256 MB sits at mid-travel, since 16 x 16 = 256 and 256 x 16 = 4096; a
  // linear one would have 2056 there and squeeze the small budgets together.
  if (SliderIntBeside("Undo memory", &budget, 16, 4096, "%d MB", ImGuiSliderFlags_Logarithmic)) p.undoBudgetMb = budget;
  ImGui::TextWrapped("%s", HistorySummary(app.editor.history.Held(), app.editor.history.Count()).c_str());
  DialogBreak();

  Section("APPEARANCE");
  // RadioButton also answers true for a click on the choice already made, so the second test
  // avoids applying the same theme again. The new theme shows at once, before Save.
  if (ImGui::RadioButton("Dark", p.themeLight == 0) && p.themeLight != 0) {
    p.themeLight = 0;
    ApplyTheme(kThemeDark);
  }
  PublishDialogItem("Dark");
  ImGui::SameLine();
  if (ImGui::RadioButton("Light", p.themeLight != 0) && p.themeLight == 0) {
    p.themeLight = 1;
    ApplyTheme(kThemeLight);
  }
  PublishDialogItem("Light");
  DialogBreak();

  Section("NEW PROJECT");
  // A negative index means the size matches no preset; it shows as "Custom" and must not reach the
  // array.
  const std::int32_t preset = FindSizePreset(p.newW, p.newH);
  const auto& presets = SizePresets();
  if (ImGui::BeginCombo("Size", preset >= 0 ? presets[std::size_t(preset)].label : "Custom")) {
    for (std::int32_t i = 0; i < kSizePresetCount; ++i) {
      if (ImGui::Selectable(presets[std::size_t(i)].label, i == preset)) {
        p.newW = presets[std::size_t(i)].width;
        p.newH = presets[std::size_t(i)].height;
      }
    }
    ImGui::EndCombo();
  }
  int size[2] = {p.newW, p.newH};
  // Both numbers are clamped after any edit, so a typed 0 or a negative size does not stay in the
  // record.
  if (ImGui::InputInt2("W x H", size)) {
    p.newW = size[0];
    p.newH = size[1];
    ClampNewSizePrefs(p);
  }
  // A stored 23.976 is shown as 24 and keeps its fraction until the slider is moved, which then
  // stores a whole number.
  int fps = int(std::lround(std::clamp(double(p.newFps), 1.0, 60.0)));
  if (SliderIntBeside("Frame rate", &fps, 1, 60, "%d fps")) p.newFps = float(fps);
  DialogBreak();

  Section("VIDEO EXPORT");
  // Edited in place with no local copy; sizeof gives the capacity only while ffmpegPath is an
  // array and not a pointer.
  ImGui::InputText("FFmpeg path", p.ffmpegPath, sizeof p.ffmpegPath);
  ImGui::TextWrapped("The video exporter shells out to this. Leave it as \"ffmpeg\" to use one beside Velmo or on "
                     "your PATH.");
  if (ImGui::TextLink("Get FFmpeg")) static_cast<void>(ShellOpen(kFfmpegDownloadPage));
  DialogBreak();

  Section("KEYBOARD");
  DrawKeyboardSection(s);
}

}  // namespace

// ---- Preferences ----

void DrawPreferencesDialog(AppState& app) {
  PrefsSession& s = PrefsDialogSession();
  PreferencesState& ps = app.requests.preferences;
  if (!ps.prefsDialogOpen && s.initialised) {
    // Shut from outside (the bridge): keep what was edited, forget the session.
    s.initialised = false;
    Keymap::DropSnapshot();
    EndKeyCapture(s);
  }
  // Has to run before any widget of the body, so that the copy kept for Cancel is the record
  // before the first edit.
  if (ps.prefsDialogOpen && !s.initialised) OpenPrefsSession(s, app.prefs);
  if (!BeginDialog(ps.prefsDialogOpen, "Preferences###prefs-dialog", 540.0f, 620.0f)) return;
  // Served before the body is drawn, so a cell clicked in this frame starts listening in the next
  // one.
  ServeKeyCapture(s);
  DrawPrefsBody(app, s);
  DialogFooter();
  if (DialogButton("Save")) {
    SavePrefsSession(s, app);
    CloseDialog(ps.prefsDialogOpen);
  }
  ImGui::SameLine();
  if (DialogButton("Cancel")) {
    // The old record must be back in app.prefs before the next line reads the theme from it;
    // otherwise a theme tried out in the dialog would stay.
    CancelPrefsSession(s, app);
    ApplyTheme(app.prefs.themeLight ? kThemeLight : kThemeDark);
    CloseDialog(ps.prefsDialogOpen);
  }
  EndDialog();
}

// ---- About ----

void DrawAboutDialog(AppState& app) {
  bool& open = app.requests.preferences.aboutDialogOpen;
  if (!BeginDialog(open, "About Velmo###about-dialog", 360.0f)) return;
  // The scale holds for everything drawn in this window afterwards, so it is set back to 1 right
  // after the name.
  ImGui::SetWindowFontScale(1.9f);
  ImGui::TextUnformatted("Velmo");
  ImGui::SetWindowFontScale(1.0f);
  DimText("2D cel animation, drawn the long way.");
  DialogBreak();
  // Kept in one string so that the copied text is the same as the line shown.
  const std::string title = ProductTitle();
  ImGui::TextUnformatted(title.c_str());
  DimText("commit %s", Revision().c_str());
  ImGui::Spacing();
  if (DialogButton("Copy version", 140.0f)) ImGui::SetClipboardText(title.c_str());
  ImGui::SameLine();
  DimText("for a bug report");
  DialogFooter();
  // The button comes first because || stops at the first true: with the order turned round, Escape
  // would skip drawing it for that frame.
  if (DialogButton("Close") || DialogEscape()) CloseDialog(open);
  EndDialog();
}

// ---- Check for Updates ----

void DrawUpdateDialog(AppState& app) {
  UpdateCheckState& u = app.requests.updateCheck;
  if (!BeginDialog(u.updateDialogOpen, "Check for Updates###update-dialog", 380.0f)) return;
  ImGui::TextUnformatted(ProductTitle().c_str());
  DialogBreak();
  // Either flag is enough to show the check; the install hint appears only when both are false.
  if (u.updaterAvailable || app.pluginMenus.updaterAvailable) {
    switch (u.updateState) {
      case UpdateState::kIdle:
      case UpdateState::kRunning:
        // Drawing the dialog is what starts the check. In the running state this call does
        // nothing, so both states can share the branch.
        StartUpdateCheckIfIdle(u);
        DimText("Asking the download store for the newest build...");
        break;
      case UpdateState::kAnswered:
        ImGui::TextUnformatted(UpdateAnswerLine(u.newestBuild, kBuildNumber).c_str());
        // With build 118 running, an answer of 120 offers the download, 118 shows the public build
        // number, and 117 adds nothing to the line above.
        if (u.newestBuild > kBuildNumber) {
          ImGui::Spacing();
          if (DialogButton("Open the download page", 180.0f)) static_cast<void>(ShellOpen(kVelmoDownloadPage));
        } else if (u.newestBuild == kBuildNumber) {
          DimText("newest public build: %d", int(u.newestBuild));
        }
        break;
      case UpdateState::kFailed:
        Wrapped("Couldn't check: %s", u.updateMessage.c_str());
        ImGui::Spacing();
        // Raised directly, because StartUpdateCheckIfIdle ignores the failed state. A failed check
        // therefore waits for this click and is not repeated on every frame.
        if (DialogButton("Try again", 120.0f)) u.updateRequested = true;
        break;
    }
  } else {
    Wrapped("%s", UpdaterMissingText(DynamicLibraryExtension()).c_str());
    if (DialogButton("Open the Velmo page", 180.0f)) static_cast<void>(ShellOpen(kVelmoDownloadPage));
  }
  DialogBreak();
  Wrapped("Tester builds live on the beta page, and it's private - this check can't see it. Open it to look for a "
          "newer one.");
  if (DialogButton("Open the beta page", 180.0f)) static_cast<void>(ShellOpen(kVelmoBetaPage));
  DialogFooter();
  if (DialogButton("Close") || DialogEscape()) CloseDialog(u.updateDialogOpen);
  EndDialog();
}

// ---- Report a Bug ----

void DrawReportDialog(AppState& app) {
  BugReportState& b = app.requests.bugReport;
  if (!BeginDialog(b.reportDialogOpen, "Report a Bug###report-dialog", 440.0f)) return;
  Wrapped("Something broke? This makes one .zip you can send me. No command prompt, and nothing leaves your machine "
          "until you email it.");
  ImGui::Spacing();
  ImGui::TextUnformatted("What happened?");
  StringField("###report-what", b.reportText, std::size_t(kReportTextBytes), 90.0f);
  PublishDialogItem("report-what");
  DimWrapped("What you were doing when it went wrong - as much or little as you like.");
  DialogBreak();
  ImGui::TextUnformatted("Include:");
  ImGui::BeginDisabled();
  // Only feeds the disabled checkbox, to show that this part cannot be left out; it is not copied
  // into the request.
  bool always = true;
  ImGui::Checkbox("This build, your system and graphics card", &always);
  ImGui::EndDisabled();
  ImGui::Checkbox("A screenshot of Velmo right now", &b.reportIncludeScreenshot);
  PublishDialogItem("screenshot");
  ImGui::Checkbox("The pen/tablet log", &b.reportIncludePenLog);
  PublishDialogItem("penlog");
  ImGui::Checkbox("Your project file (.velmo)", &b.reportIncludeProject);
  PublishDialogItem("project");
  ImGui::SameLine();
  DimWrapped("(your artwork - off unless you turn it on)");
  if (!b.reportMessage.empty()) Wrapped("%s", b.reportMessage.c_str());
  DialogFooter();
  if (DialogButton("Create Report...", 150.0f, !b.reportPending)) {  // one report at a time
    CreateBugReport(b);
    // CreateBugReport clears the open flag but makes no ImGui call, so the popup is closed here,
    // while it is still the current one.
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  // Closing this way leaves the typed text and the ticks in b as they are.
  if (DialogButton("Cancel") || DialogEscape()) CloseDialog(b.reportDialogOpen);
  EndDialog();
}

}  // namespace velmo
