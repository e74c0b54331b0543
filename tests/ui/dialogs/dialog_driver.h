#pragma once
// Drives the dialog pass in a private interface context: frames, clicks on the controls the
// dialogs publish ("dialog.<id>.<label>"), typing into fields, keys; and the list of request
// flags a test expects to see raised.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/dialogs/dialogs.h"
#include "ui/ui_rect_registry.h"

namespace velmo::test {

class DialogDriver {
 public:
  explicit DialogDriver(AppState& app) : app_(app) {}

  void Frame() {
    test::Frame([&] { DrawDialogs(app_); });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Opens a dialog by id and lets it appear (an auto-sized window shows from its second frame).
  void Open(const char* id) {
    ASSERT_TRUE(SetDialogOpen(app_, id, true)) << id;
    Frames(3);
  }
  bool Has(const std::string& control) {
    UiPoint a, b;
    return LookUpUiRect("dialog." + control, a, b);
  }
  // A left click in the middle of a published control (or `inset` px in from its left edge),
  // one event per frame.
  void Click(const std::string& control, int button = 0, float inset = -1.0f) {
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect("dialog." + control, a, b)) << control;
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(inset < 0.0f ? (a.x + b.x) * 0.5f : a.x + inset, (a.y + b.y) * 0.5f);
    Frame();
    io.AddMouseButtonEvent(button, true);
    Frame();
    io.AddMouseButtonEvent(button, false);
    Frame();
    Frame();
  }
  void Key(ImGuiKey key, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(key, true);
    Frame();
    io.AddKeyEvent(key, false);
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
    Frame();
  }
  // Wheel steps over a control until another one lies inside the display (a scrolled body).
  void ScrollTo(const std::string& over, const std::string& control) {
    ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < 60; ++i) {
      UiPoint a, b, oa, ob;
      if (LookUpUiRect("dialog." + control, a, b) && a.y > 0.0f && b.y < io.DisplaySize.y - 60.0f) return;
      if (!LookUpUiRect("dialog." + over, oa, ob)) break;
      io.AddMousePosEvent((oa.x + ob.x) * 0.5f, (oa.y + ob.y) * 0.5f);
      io.AddMouseWheelEvent(0.0f, -1.0f);
      Frame();
    }
  }
  // Replaces a field's text: click in its text part, select all, type, Enter.
  void Type(const std::string& control, const char* text) {
    Click(control, 0, 8.0f);
    Key(ImGuiKey_A, true);
    ImGui::GetIO().AddInputCharactersUTF8(text);
    Frame();
    Key(ImGuiKey_Enter);
    Frame();
  }

 private:
  AppState& app_;
};

// Every one-shot request a dialog can raise, by name, that is set.
inline std::vector<std::string> RaisedRequests(const ExportSettings& r) {
  const std::pair<const char*, bool> flags[] = {
      {"file.save", r.file.saveRequested},
      {"file.saveAs", r.file.saveAsRequested},
      {"file.open", r.file.openRequested},
      {"file.new", r.file.newRequested},
      {"file.quit", r.file.quitRequested},
      {"file.recover", r.file.recoverRequested},
      {"file.discardRecovery", r.file.discardRecoveryRequested},
      {"file.saveCancel", r.file.saveCard.cancelClicked},
      {"file.openCancel", r.file.openCard.cancelClicked},
      {"imports.sequenceCancel", r.imports.sequenceCard.cancelClicked},
      {"unsaved.save", r.unsavedPrompt.promptSave},
      {"unsaved.discard", r.unsavedPrompt.promptDiscard},
      {"imports.gif", r.imports.importGifRequested},
      {"imports.video", r.imports.importVideoRequested},
      {"video.cancel", r.videoImport.videoCard.cancelClicked},
      {"export.export", r.exportDialog.exportRequested},
      {"export.confirmed", r.exportDialog.exportConfirmed},
      {"export.cancel", r.exportDialog.exportCard.cancelClicked},
      {"xsheet.export", r.xsheet.xsheetRequested},
      {"effect.apply", r.effect.effectRequested},
      {"purge.count", r.purge.purgeCountRequested},
      {"purge.purge", r.purge.purgeRequested},
      {"report.create", r.bugReport.reportRequested},
      {"prefs.save", r.preferences.prefsChanged},
      {"update.check", r.updateCheck.updateRequested},
      {"canvas.resize", r.canvasSize.canvasSizeRequested},
      {"canvas.crop", r.canvasSize.cropToSelectionRequested},
      {"select.modify", r.select.modifySelectionRequested},
      {"trace.pickPaper", r.trace.autoPaperRequested},
      {"trace.trace", r.trace.traceRequested},
      {"inbetween.generate", r.inbetween.generateRequested},
      {"inbetween.cancelJobs", r.inbetween.cancelJobsRequested},
  };
  std::vector<std::string> raised;
  for (const auto& [name, on] : flags)
    if (on) raised.push_back(name);
  return raised;
}

using Names = std::vector<std::string>;

}  // namespace velmo::test
