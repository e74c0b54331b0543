// Sections: Recovered Work - Import notice - New Project - Export X-Sheet - Trace to New Layer - modify selection
// - Canvas Size - Purge Unlinked Data - Unsaved Changes.
#include "ui/dialogs/document_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "editor/project_stamp.h"
#include "platform/file_dialogs.h"
#include "editor/startup_offers.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/dialog_words.h"
#include "ui/dialogs/document_dialog_logic.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {

// ---- Recovered Work ----

void DrawRecoveryDialog(AppState& app) {
  StartupOffers& s = app.requests.startup;
  // When BeginDialog returns false, the body and EndDialog are both skipped; once it returns true,
  // the code must reach EndDialog, which is why no button below returns early. The other dialogs
  // here keep the same pattern.
  if (!BeginDialog(s.offerRecovery, "Recovered Work###recover-dialog", 390.0f)) return;
  MarkDialogRole(DialogRole::kQuestion);
  // The text goes through "%s" because it holds a project's name, and a percent sign in that name
  // must not be read as a format.
  Wrapped("%s", RecoveryQuestion(s.recoveryName, s.recoveryStory, s.recoveryOlder).c_str());
  DimWrapped("%s", RecoveryNote(s.recoveryStory));
  DimWrapped("%s", RecoveryWhen(s.recoverySavedAt, s.recoveryLater).c_str());
  DialogFooter();
  if (DialogButton("Restore")) {
    // The button only raises a request and does no file work while the window is being drawn.
    app.requests.file.recoverRequested = true;
    CloseDialog(s.offerRecovery);
    // Only Restore answers true. Discard and Not Now both answer false and differ in what comes
    // before: a discard request for one, PutRecoveryOff for the other.
    AnswerRecovery(s, true);
  }
  ImGui::SameLine();
  if (DialogButton("Discard")) {
    app.requests.file.discardRecoveryRequested = true;
    CloseDialog(s.offerRecovery);
    AnswerRecovery(s, false);
  }
  ImGui::SameLine();
  // The snapshot stays on disk: it is offered again at the next start.
  if (DialogButton("Not Now") || DialogEscape()) {
    CloseDialog(s.offerRecovery);
    PutRecoveryOff(s);
    AnswerRecovery(s, false);
  }
  EndDialog();
}

// ---- Import notice ----

void DrawImportNotice(AppState& app) {
  ImportRequests& im = app.requests.imports;
  // ImGui takes a window's identity from the part after "###" alone, so the title can change from
  // one notice to the next and the window stays the same.
  const std::string windowName = im.importNoticeTitle + "###import-notice";
  if (!BeginDialog(im.importNoticeOpen, windowName.c_str(), 380.0f)) return;
  MarkDialogRole(DialogRole::kNotice);
  Wrapped("%s", im.importNotice.c_str());
  DialogFooter();
  // Closing hands over only the flag. The title and text stay in the request, so whoever raises
  // the next notice has to set both.
  if (DialogButton("OK") || DialogEscape()) CloseDialog(im.importNoticeOpen);
  EndDialog();
}

// ---- New Project ----

void DrawNewProjectDialog(AppState& app) {
  NewProjectDialog& d = app.requests.newProject;
  if (!BeginDialog(d.newDialogOpen, "New Project###new-dialog", 360.0f)) return;
  StringField("Name", d.newDocName, std::size_t(kNewDocNameBytes));
  PublishDialogItem("Name");
  // The chosen preset is not stored but looked up from the size in each frame: typing 1280 x 720
  // by hand shows HD 720, and 1281 x 720 shows Custom.
  const std::int32_t preset = FindSizePreset(d.newDocWidth, d.newDocHeight);
  const auto& presets = SizePresets();
  if (ImGui::BeginCombo("Size", preset >= 0 ? presets[std::size_t(preset)].label : "Custom")) {
    for (std::int32_t i = 0; i < kSizePresetCount; ++i) {
      const SizePreset& p = presets[std::size_t(i)];
      if (ImGui::Selectable(p.label, i == preset)) {
        d.newDocWidth = p.width;
        d.newDocHeight = p.height;
      }
    }
    ImGui::EndCombo();
  }
  PublishDialogItem("Size");
  // Edited in a copy so that only clamped values are stored from here: 9000 becomes 8192, and 0
  // becomes 1.
  int size[2] = {d.newDocWidth, d.newDocHeight};
  if (ImGui::InputInt2("W x H", size)) {
    d.newDocWidth = ClampNewSize(size[0]);
    d.newDocHeight = ClampNewSize(size[1]);
  }
  PublishDialogItem("W x H");
  std::int32_t a = 0, b = 0;
  // Worked out after both size controls, so an edit made in this frame already shows in the ratio:
  // 1440 x 1080 reads 4 : 3.
  ReducedRatio(d.newDocWidth, d.newDocHeight, a, b);
  DimText("%d : %d", int(a), int(b));
  DialogFooter();
  if (DialogButton("Create")) {
    // The field above clamps only when it is edited, so a size set in any other way is brought
    // into range here, before the request is raised.
    d.newDocWidth = ClampNewSize(d.newDocWidth);
    d.newDocHeight = ClampNewSize(d.newDocHeight);
    app.requests.file.newRequested = true;
    CloseDialog(d.newDialogOpen);
  }
  ImGui::SameLine();
  if (DialogButton("Cancel")) CloseDialog(d.newDialogOpen);
  EndDialog();
}

// ---- Export X-Sheet ----

void DrawXsheetDialog(AppState& app) {
  XsheetDialogState& x = app.requests.xsheet;
  if (!BeginDialog(x.xsheetDialogOpen, "Export X-Sheet###xsheet-dialog", 380.0f)) return;
  Wrapped("The exposure sheet, drawn from the timeline as it stands. One PDF, ready to print.");
  ImGui::Separator();
  // The test is "not Letter" instead of "is A4", so a value that is neither still marks a button.
  if (ImGui::RadioButton("A4", x.xsheetPaper != XsheetPaper::kLetter)) x.xsheetPaper = XsheetPaper::kA4;
  PublishDialogItem("A4");
  ImGui::SameLine();
  if (ImGui::RadioButton("Letter", x.xsheetPaper == XsheetPaper::kLetter)) x.xsheetPaper = XsheetPaper::kLetter;
  PublishDialogItem("Letter");
  // The slider works on a clamped copy: a stored 10 is shown as 24 but stays 10 until the slider
  // is moved.
  int frames = std::clamp(x.xsheetFramesPerPage, kXsheetFramesMin, kXsheetFramesMax);
  if (SliderIntBeside("Frames / page", &frames, kXsheetFramesMin, kXsheetFramesMax, "%d"))
    x.xsheetFramesPerPage = std::clamp(frames, kXsheetFramesMin, kXsheetFramesMax);
  if (!x.xsheetMessage.empty()) {
    ImGui::Separator();
    Wrapped("%s", x.xsheetMessage.c_str());
  }
  DialogFooter();
  // The dialog stays open after the request, so a message set meanwhile can be read above the
  // buttons.
  if (DialogButton("Export...")) x.xsheetRequested = true;
  ImGui::SameLine();
  if (DialogButton("Close")) CloseDialog(x.xsheetDialogOpen);
  EndDialog();
}

// ---- Trace to New Layer ----

void DrawTraceDialog(AppState& app) {
  TraceState& t = app.requests.trace;
  if (!BeginDialog(t.traceDialogOpen, "Trace to New Layer###trace-dialog", 440.0f)) return;
  Wrapped("Lifts the ink off the paper onto a new layer with real transparency. The scan stays exactly where it is.");
  ImGui::Separator();
  ImGui::ColorEdit3("##paper", t.tracePaper.data(), ImGuiColorEditFlags_NoLabel | ImGuiColorEditFlags_NoInputs);
  ImGui::SameLine();
  if (ImGui::Button("Pick from cel")) t.autoPaperRequested = true;
  PublishDialogItem("Pick from cel");
  ImGui::SameLine();
  ImGui::TextUnformatted("Paper");
  // Taken after the colour editor, so the number shown and the ramp test below follow an edit made
  // in this frame.
  const std::int32_t luma = PaperLuma(t.tracePaper);
  DimText("anything this bright or lighter goes clear (luma %d)", int(luma));
  int ink = std::clamp(t.traceThreshold, 0, kTraceInkMax);
  if (SliderIntBeside("Ink", &ink, 0, kTraceInkMax, "%d")) t.traceThreshold = ink;
  PublishDialogItem("Ink");
  DimText("...and this dark or darker goes fully solid");
  ImGui::Separator();
  ImGui::Checkbox("Every cel in the layer", &t.traceAllCuts);
  ImGui::Checkbox("Hide the original layer afterwards", &t.traceHideSource);
  if (app.requests.select.hasSelection) DimText("only what's inside the selection gets traced");
  // Strictly brighter: with paper at luma 180, an ink level of 179 leaves a ramp and 180 leaves
  // none. Paper above 200 passes at every position of the slider.
  const bool ramp = luma > t.traceThreshold;
  if (!ramp) {
    ImGui::Separator();
    Wrapped("The ink level has to be darker than the paper, or there's no ramp between them to put a drawing on.");
  }
  if (!t.traceMessage.empty()) {
    ImGui::Separator();
    Wrapped("%s", t.traceMessage.c_str());
  }
  DialogFooter();
  // Without a ramp the Trace button is left out altogether. Its SameLine goes with it, so Close
  // moves into the first place.
  if (ramp) {
    if (DialogButton("Trace")) t.traceRequested = true;
    ImGui::SameLine();
  }
  if (DialogButton("Close")) {
    // Trace leaves the dialog open with its message on show; clearing it here keeps an old result
    // from greeting the next opening.
    t.traceMessage.clear();
    CloseDialog(t.traceDialogOpen);
  }
  EndDialog();
}

// ---- Modify selection ----

void DrawModifySelectionDialog(AppState& app) {
  SelectionState& s = app.requests.select;
  const char* word = ModifyModeWord(s.modifyMode);
  char title[64];
  // Only the visible title follows the mode. The id after "###" is fixed, so changing the mode
  // keeps the same window.
  std::snprintf(title, sizeof title, "%s Selection###modify-sel", word);
  if (!BeginDialog(s.modifyDialogOpen, title, 360.0f)) return;
  Wrapped("%s", ModifyModeHelp(s.modifyMode));
  ImGui::Separator();
  float amount = std::clamp(s.modifyAmount, kModifyAmountMin, kModifyAmountMax);
  // NaN compares false with both limits and so passes through std::clamp unchanged; only NaN
  // differs from itself, and the slider then starts at the minimum.
  if (!(amount == amount)) amount = kModifyAmountMin;
  if (SliderFloatBeside("Pixels", &amount, kModifyAmountMin, kModifyAmountMax, "%.1f"))
    s.modifyAmount = std::clamp(amount, kModifyAmountMin, kModifyAmountMax);
  PublishDialogItem("Pixels");
  DimWrapped("the selection edge doesn't have to land on whole pixels");
  DialogFooter();
  // The action button carries the mode's word; its registry name stays "apply" across modes.
  char button[32];
  std::snprintf(button, sizeof button, "%s##apply", word);
  if (ImGui::Button(button, ImVec2(kDialogButtonWidth, 0.0f))) {
    s.modifyAmount = std::clamp(s.modifyAmount, kModifyAmountMin, kModifyAmountMax);
    s.modifySelectionRequested = true;
    CloseDialog(s.modifyDialogOpen);
  }
  PublishDialogItem("apply");
  ImGui::SameLine();
  if (DialogButton("Cancel")) CloseDialog(s.modifyDialogOpen);
  EndDialog();
}

// ---- Canvas Size ----

namespace {

// Cell i sits in column i % 3 and row i / 3, the same split PlanCanvasSize makes of the anchor, so
// the marked cell and the planned edges agree. Cells are 26 wide and 28 apart, which leaves a gap
// of 2: cell 5 lands at 56, 28 from the origin. An anchor outside 0..8 marks no cell.
void DrawAnchorGrid(CanvasSizeRequest& c) {
  const ImVec2 origin = ImGui::GetCursorPos();
  for (int i = 0; i < 9; ++i) {
    ImGui::SetCursorPos(ImVec2(origin.x + float(i % 3) * 28.0f, origin.y + float(i / 3) * 28.0f));
    // Most cells share the same blank label, so without a pushed id ImGui could not tell the
    // buttons apart.
    ImGui::PushID(i);
    // Read once, before the button: a click changes canvasAnchor between the push and the pop, and
    // testing it afresh would leave the style stack unbalanced.
    const bool current = i == c.canvasAnchor;
    if (current) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    if (ImGui::Button(current ? "#" : " ", ImVec2(26.0f, 26.0f))) c.canvasAnchor = i;
    if (current) ImGui::PopStyleColor();
    char name[16];
    std::snprintf(name, sizeof name, "anchor%d", i);
    PublishDialogItem(name);
    ImGui::PopID();
  }
  ImGui::SetCursorPos(ImVec2(origin.x, origin.y + 3.0f * 28.0f));
  // Moving the cursor does not by itself make the window's content larger in ImGui; this empty
  // item marks the end of the grid.
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

}  // namespace

void DrawCanvasSizeDialog(AppState& app) {
  CanvasSizeRequest& c = app.requests.canvasSize;
  const Document& doc = app.editor.document;
  if (!BeginDialog(c.canvasSizeDialogOpen, "Canvas Size###canvas-size", 400.0f)) return;
  // This first plan serves the line with the current size; the controls below may still change the
  // entries.
  CanvasSizePlan plan = PlanCanvasSize(c, doc.width, doc.height);
  DimText("currently %d x %d", int(plan.currentWidth), int(plan.currentHeight));
  ImGui::Separator();
  // The checkbox has to work on a copy. SetCanvasRelative compares the new value with the stored
  // flag and returns when they are equal, so flipping the flag directly would leave the entries
  // unconverted.
  bool relative = c.canvasRelative;
  if (ImGui::Checkbox("Relative", &relative)) SetCanvasRelative(c, relative, doc.width, doc.height);
  PublishDialogItem("Relative");
  if (ImGui::IsItemHovered()) Tooltip("type how much to ADD instead of how big to end up.\nnegative numbers trim.");
  ImGui::SetNextItemWidth(120.0f);
  // Not clamped, because a negative entry is a valid trim while Relative is on; PlanCanvasSize
  // judges the result. The step is 1, or 16 with Ctrl held.
  ImGui::InputInt("Width", &c.canvasNewWidth, 1, 16);
  PublishDialogItem("Width");
  ImGui::SetNextItemWidth(120.0f);
  ImGui::InputInt("Height", &c.canvasNewHeight, 1, 16);
  PublishDialogItem("Height");
  plan = PlanCanvasSize(c, doc.width, doc.height);
  ImGui::Separator();
  ImGui::TextUnformatted("Anchor");
  DimText("which piece of the paper holds still");
  DrawAnchorGrid(c);
  // Planned again after the last control, so the summary and the Resize button go by the entries
  // and the anchor as they now stand.
  plan = PlanCanvasSize(c, doc.width, doc.height);
  ImGui::Separator();
  if (plan.tooSmall) {
    DimText("a canvas needs to be at least one pixel each way.");
  } else if (plan.unchanged) {
    DimText("that's the sheet you already have.");
  } else {
    ImGui::Text("%d x %d  ->  %d x %d", int(plan.currentWidth), int(plan.currentHeight), int(plan.targetWidth),
                int(plan.targetHeight));
    DimText("%s", CanvasEdgeText(plan).c_str());
    if (plan.trims) DimText("what falls off the edge comes back with undo.");
  }
  DialogFooter();
  // Only a target that is too small disables the button; the size the sheet already has can still
  // be confirmed.
  if (DialogButton("Resize", kDialogButtonWidth, !plan.tooSmall)) {
    ConfirmCanvasResize(c, doc.width, doc.height);
    CloseDialog(c.canvasSizeDialogOpen);
  }
  ImGui::SameLine();
  if (DialogButton("Cancel")) CloseDialog(c.canvasSizeDialogOpen);
  EndDialog();
}

// ---- Purge Unlinked Data ----

void DrawPurgeDialog(AppState& app) {
  PurgeState& p = app.requests.purge;
  if (!BeginDialog(p.purgeDialogOpen, "Purge Unlinked Data###purge-dialog", 420.0f)) return;
  // The message is tested first, so once a result is set the dialog shows it whatever purgeCount
  // holds by then. Close clears it, and the next opening goes back to the count.
  if (!p.purgeMessage.empty()) {
    Wrapped("%s", p.purgeMessage.c_str());
    DialogFooter();
    if (DialogButton("Close")) {
      p.purgeMessage.clear();
      CloseDialog(p.purgeDialogOpen);
    }
  } else if (p.purgeCount > 0) {
    ImGui::TextUnformatted(PurgeSummary(p.purgeCount, p.purgeBytes).c_str());
    ImGui::Separator();
    Wrapped("These drawings aren't referenced by any frame. Undo still works, but if you undo back to a point where "
            "one was on the canvas, it will show as empty. This can't be undone.");
    DialogFooter();
    // The dialog stays open to show what the purge did.
    if (DialogButton("Purge")) p.purgeRequested = true;
    ImGui::SameLine();
    if (DialogButton("Cancel")) CloseDialog(p.purgeDialogOpen);
  } else {
    Wrapped("Nothing unlinked to purge. Every drawing is still referenced by at least one frame.");
    DialogFooter();
    if (DialogButton("Close")) CloseDialog(p.purgeDialogOpen);
  }
  EndDialog();
}

// ---- Unsaved Changes ----

void DrawUnsavedDialog(AppState& app) {
  UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  if (!BeginDialog(prompt.unsavedPromptOpen, "Unsaved Changes###quit-dialog", 370.0f)) return;
  MarkDialogRole(DialogRole::kQuestion);
  // A film that was never named reads as "this project".
  const bool unnamed = app.displayName.empty() || (app.projectPath.empty() && app.displayName == "Untitled");
  // "Untitled" counts as no name only while there is no project path, so a project with a path
  // keeps that name in the question. The empty string makes UnsavedQuestion say "this project".
  const std::string name = unnamed ? std::string() : app.displayName;
  Wrapped("%s", UnsavedQuestion(prompt.followUp, name).c_str());
  DimWrapped("Anything you've drawn since the last save is lost otherwise.");
  DialogFooter();
  if (DialogButton("Save")) {
    prompt.promptSave = true;  // a save that carries the follow-up
    app.requests.file.saveRequested = true;
    CloseDialog(prompt.unsavedPromptOpen);
  }
  ImGui::SameLine();
  if (DialogButton("Don't Save")) {
    // The follow-up and its path are left in place here, as they are for Save, since that step is
    // still to come.
    prompt.promptDiscard = true;
    CloseDialog(prompt.unsavedPromptOpen);
  }
  ImGui::SameLine();
  if (DialogButton("Cancel") || DialogEscape()) {
    // Cancel drops the follow-up and its path, so neither lingers in the prompt once the user has
    // backed out.
    prompt.followUp = SaveFollowUp::kNone;
    prompt.followUpPath.clear();
    CloseDialog(prompt.unsavedPromptOpen);
  }
  EndDialog();
}

// ---- A file dialog up beside the window ----

void DrawFileDialogWait() {
  // Shown exactly while the program is up: the flag follows it every frame.
  static bool open = false;
  const std::string title = DialogUpTitle();
  // An empty title means that no file dialog is up. The flag is rewritten here in each frame, so
  // setting it anywhere else would have no effect; OpenFlag has no row for this id.
  open = !title.empty();
  if (!BeginDialog(open, "Choose a File###file-dialog", 330.0f)) return;
  Wrapped("Choose a file in the \"%s\" window.", title.c_str());
  DialogFooter();
  // The card does not clear its own flag: it asks for the file dialog to be cancelled and goes
  // away once the title comes back empty.
  if (DialogButton("Cancel") || DialogEscape()) CancelDialogUp();
  EndDialog();
}

// ---- Changed on Disk ----

void DrawChangedOnDiskDialog(AppState& app) {
  FileRequests& file = app.requests.file;
  if (!BeginDialog(file.changedOnDiskOpen, "Save###changed-on-disk", 370.0f)) return;
  MarkDialogRole(DialogRole::kQuestion);
  // An empty changedOnDiskPath stands for the project's own file. The full stop is added here, so
  // the sentence from ChangedOnDiskText should come without one.
  Wrapped("%s.", ChangedOnDiskText(file.changedOnDiskPath.empty() ? app.projectPath : file.changedOnDiskPath).c_str());
  DimWrapped("Overwrite replaces what it wrote with the film on screen.");
  DialogFooter();
  if (DialogButton("Overwrite")) {
    // The two flags belong together: one asks for the save, the other records that the user agreed
    // to replace the file. Save As raises neither of them, and Cancel raises no request at all.
    file.overwriteConfirmed = true;
    file.saveRequested = true;
    CloseDialog(file.changedOnDiskOpen);
  }
  ImGui::SameLine();
  if (DialogButton("Save As...")) {
    file.saveAsRequested = true;
    CloseDialog(file.changedOnDiskOpen);
  }
  ImGui::SameLine();
  if (DialogButton("Cancel") || DialogEscape()) CloseDialog(file.changedOnDiskOpen);
  EndDialog();
}

}  // namespace velmo
