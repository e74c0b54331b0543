// Each dialog driven through the dialog pass in a private interface context: fields edited, the
// OK button raises exactly its request, Cancel (or Escape where it closes) raises nothing and
// leaves the inputs as they were.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "tests/ui/dialogs/dialog_driver.h"
#include "tests/ui/draw_list_probe.h"
#include "editor/dialog_program_notice.h"
#include "editor/startup_offers.h"
#include "editor/utf8_cut.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/export_dialogs.h"
#include "ui/dialogs/progress_dialogs.h"
#include "ui/dialogs/settings_dialog_logic.h"
#include "ui/dialogs/web_pages.h"
#include "ui/keymap.h"
#include "ui/menu_commands.h"
#include "ui/shortcut_dispatch.h"
#include "ui/start_screen.h"
#include "ui/theme.h"

namespace velmo {
namespace {

using test::DialogDriver;
using test::Names;
using test::RaisedRequests;

class DialogPass : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::FilmApp();  // 64 x 48, 24 frames
    ApplyTheme(kThemeDark);
  }
  void TearDown() override {
    Keymap::ResetAll();
    Keymap::DropSnapshot();
    Keymap::SetSuspended(false);
    PrefsDialogSession() = PrefsSession{};
  }
  test::ImGuiScope scope;
  std::unique_ptr<AppState> app;
};

TEST_F(DialogPass, CanvasSizeResizeRaisesTheResize) {
  DialogDriver d(*app);
  d.Open("canvas-size");
  d.Type("canvas-size.Width", "80");
  d.Click("canvas-size.anchor0");
  const CanvasSizeRequest& c = app->requests.canvasSize;
  EXPECT_EQ(c.canvasNewWidth, 80);
  EXPECT_EQ(c.canvasAnchor, 0);
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  d.Click("canvas-size.Relative");
  EXPECT_EQ(c.canvasNewWidth, 16);  // what to add to 64
  d.Click("canvas-size.Resize");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"canvas.resize"});
  EXPECT_EQ(c.canvasNewWidth, 80);
  EXPECT_EQ(c.canvasNewHeight, 48);
  EXPECT_FALSE(c.canvasRelative);
  EXPECT_FALSE(c.canvasSizeDialogOpen);
}

TEST_F(DialogPass, CanvasSizeCancelAndTheOnePixelRule) {
  DialogDriver d(*app);
  d.Open("canvas-size");
  d.Type("canvas-size.Width", "0");
  d.Click("canvas-size.Resize");  // disabled: a canvas needs a pixel each way
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  EXPECT_TRUE(app->requests.canvasSize.canvasSizeDialogOpen);
  d.Click("canvas-size.Cancel");
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  EXPECT_FALSE(app->requests.canvasSize.canvasSizeDialogOpen);
  EXPECT_EQ(app->editor.document.width, 64);
}

TEST_F(DialogPass, NewProjectCreateAndCancel) {
  DialogDriver d(*app);
  d.Open("new-dialog");
  d.Type("new-dialog.Name", "walk cycle");
  EXPECT_EQ(app->requests.newProject.newDocName, "walk cycle");
  d.Click("new-dialog.Cancel");
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  d.Open("new-dialog");
  d.Click("new-dialog.Create");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"file.new"});
  EXPECT_FALSE(app->requests.newProject.newDialogOpen);
}

TEST_F(DialogPass, UnsavedChangesSaveDiscardAndEscape) {
  DialogDriver d(*app);
  UnsavedPrompt& p = app->requests.unsavedPrompt;
  p.followUp = SaveFollowUp::kOpenPath;
  p.followUpPath = "/films/other.velmo";
  d.Open("quit-dialog");
  d.Key(ImGuiKey_Escape);
  EXPECT_FALSE(p.unsavedPromptOpen);
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  EXPECT_EQ(p.followUp, SaveFollowUp::kNone);
  EXPECT_TRUE(p.followUpPath.empty());  // Cancel drops the pending open

  p.followUp = SaveFollowUp::kQuit;
  d.Open("quit-dialog");
  d.Click("quit-dialog.Save");
  EXPECT_EQ(RaisedRequests(app->requests), (Names{"file.save", "unsaved.save"}));
  app->requests.file.saveRequested = false;
  app->requests.unsavedPrompt.promptSave = false;
  d.Open("quit-dialog");
  d.Click("quit-dialog.Don't Save");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"unsaved.discard"});
}

TEST_F(DialogPass, ModifySelectionKeepsItsPopupAcrossModes) {
  DialogDriver d(*app);
  app->requests.select.modifyMode = ModifyMode::kExpand;
  d.Open("modify-sel");
  app->requests.select.modifyMode = ModifyMode::kFeather;  // the title changes, the popup stays
  d.Frames(2);
  bool open = false;
  test::Frame([&] {
    open = IsDialogShowing("###modify-sel");
    DrawDialogs(*app);
  });
  EXPECT_TRUE(open);
  d.Click("modify-sel.apply");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"select.modify"});
  EXPECT_FALSE(app->requests.select.modifyDialogOpen);
}

TEST_F(DialogPass, TraceHidesItsButtonWithoutARamp) {
  DialogDriver d(*app);
  TraceState& t = app->requests.trace;
  t.tracePaper = {0.5f, 0.5f, 0.5f};  // luma 128
  t.traceThreshold = 128;
  d.Open("trace-dialog");
  EXPECT_FALSE(d.Has("trace-dialog.Trace"));
  t.traceThreshold = 96;
  d.Frames(2);
  d.Click("trace-dialog.Pick from cel");
  d.Click("trace-dialog.Trace");
  EXPECT_EQ(RaisedRequests(app->requests), (Names{"trace.pickPaper", "trace.trace"}));
  EXPECT_TRUE(t.traceDialogOpen);  // it stays to show the result
  t.traceMessage = "traced 1 cel";
  d.Frames(2);
  d.Click("trace-dialog.Close");
  EXPECT_FALSE(t.traceDialogOpen);
  EXPECT_TRUE(t.traceMessage.empty());
}

TEST_F(DialogPass, PurgeStaysOpenForTheResult) {
  DialogDriver d(*app);
  PurgeState& p = app->requests.purge;
  p.purgeCount = 2;
  p.purgeBytes = 4096;
  d.Open("purge-dialog");
  d.Click("purge-dialog.Purge");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"purge.purge"});
  EXPECT_TRUE(p.purgeDialogOpen);
  p.purgeRequested = false;
  p.purgeMessage = "purged 2 cels";
  d.Frames(2);
  d.Click("purge-dialog.Close");
  EXPECT_FALSE(p.purgeDialogOpen);
  EXPECT_TRUE(p.purgeMessage.empty());
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
}

TEST_F(DialogPass, RecoveryRestoreAndNotNow) {
  DialogDriver d(*app);
  d.Open("recover-dialog");
  d.Key(ImGuiKey_Escape);
  EXPECT_FALSE(app->requests.startup.offerRecovery);
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  d.Open("recover-dialog");
  d.Click("recover-dialog.Restore");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"file.recover"});
}

TEST_F(DialogPass, XsheetExportStaysOpenAndCloseRaisesNothing) {
  DialogDriver d(*app);
  d.Open("xsheet-dialog");
  d.Click("xsheet-dialog.Letter");
  EXPECT_EQ(app->requests.xsheet.xsheetPaper, XsheetPaper::kLetter);
  d.Click("xsheet-dialog.Export...");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"xsheet.export"});
  app->requests.xsheet.xsheetRequested = false;
  d.Click("xsheet-dialog.Close");
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  EXPECT_FALSE(app->requests.xsheet.xsheetDialogOpen);
}

TEST_F(DialogPass, ExportThenOverwrite) {
  DialogDriver d(*app);
  ExportDialogState& x = app->requests.exportDialog;
  d.Open("export-dialog");
  d.Click("export-dialog.Whole film");
  EXPECT_FALSE(x.exportWholeFilm);
  d.Type("export-dialog.From", "10");
  d.Type("export-dialog.To", "5");
  EXPECT_EQ(x.exportFrom, 10);
  EXPECT_EQ(x.exportTo, 10);
  d.Click("export-dialog.Export");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"export.export"});
  // A target the writer can't write: the warning shows with no Overwrite, and Export only looks again.
  x.exportRequested = false;
  x.exportWarning = "That is a file, and the frames go into a folder of that name: it can't be written. Pick a folder.";
  x.exportOverwriteOffered = false;
  d.Frames(2);
  EXPECT_FALSE(d.Has("export-dialog.Overwrite"));
  d.Click("export-dialog.Export");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"export.export"});
  EXPECT_FALSE(x.exportConfirmed);
  // The handler found files it can replace: the button now reads Overwrite and confirms.
  x.exportRequested = false;
  x.exportWarning = "export/ already holds frames";
  x.exportOverwriteOffered = true;
  d.Frames(2);
  EXPECT_FALSE(d.Has("export-dialog.Export"));
  d.Click("export-dialog.Overwrite");
  EXPECT_EQ(RaisedRequests(app->requests), (Names{"export.export", "export.confirmed"}));
  x.exportRequested = x.exportConfirmed = false;
  d.Click("export-dialog.Close");
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  EXPECT_TRUE(x.exportWarning.empty());
  EXPECT_FALSE(x.exportDialogOpen);
}

// The export dialog's texts under its options: with the "already exists" warning alone, one rule
// above it and no second rule with nothing between; with a result line too, a rule between them.
// Between any two rules the dialog draws there is some text.
TEST_F(DialogPass, ExportDialogDrawsNoTwoRulesWithNothingBetween) {
  DialogDriver d(*app);
  ExportDialogState& x = app->requests.exportDialog;
  d.Open("export-dialog");
  const char* const kWarning = "That file already exists and will be replaced.";
  const char* const kLine = "exported -> /films/walk.gif";
  const struct {
    const char* message;
    const char* warning;
    std::size_t rules;  // the option rule, the rules of the texts, the rule over the buttons
  } cases[] = {{"", "", 2}, {"", kWarning, 3}, {kLine, "", 3}, {kLine, kWarning, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.message) + " | " + c.warning);
    x.exportMessage = c.message;
    x.exportWarning = c.warning;
    d.Frames(3);
    const ImU32 ruleColour = ImGui::GetColorU32(ImGuiCol_Separator);
    const std::vector<test::DrawnVertex> v = test::AllDrawnVertices();
    std::vector<float> rules, glyphs;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
      const ImVec4 box = test::ShownBox(v, i);
      if (v[i].glyph) glyphs.push_back((box.y + box.w) * 0.5f);
      else if (v[i].colour == ruleColour && box.w - box.y <= 2.0f && box.z - box.x > 200.0f) rules.push_back(box.y);
    }
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end(), [](float a, float b) { return b - a < 0.5f; }), rules.end());
    EXPECT_EQ(rules.size(), c.rules);
    for (std::size_t r = 1; r < rules.size(); ++r) {
      const bool between = std::any_of(glyphs.begin(), glyphs.end(),
                                       [&](float y) { return y > rules[r - 1] && y < rules[r]; });
      EXPECT_TRUE(between) << "nothing between the rules at y " << rules[r - 1] << " and " << rules[r];
    }
  }
}

TEST_F(DialogPass, PathsStayUtf8) {
  DialogDriver d(*app);
  d.Open("export-dialog");
  d.Type("export-dialog.path", "\xC3\x9C" "bung/\xC3\xA9t\xC3\xA9");  // "Übung/été"
  EXPECT_EQ(app->requests.exportDialog.exportPath, "\xC3\x9C" "bung/\xC3\xA9t\xC3\xA9");
  // A stored text longer than the field shows cut on a character boundary and is kept whole
  // until the field is edited.
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";
  app->requests.exportDialog.exportPath = longName;
  d.Frames(2);
  EXPECT_EQ(app->requests.exportDialog.exportPath, longName);
  d.Click("export-dialog.path", 0, 8.0f);
  d.Key(ImGuiKey_End);
  d.Key(ImGuiKey_Backspace);
  const std::string& edited = app->requests.exportDialog.exportPath;
  EXPECT_EQ(edited, CutUtf8(longName, 259).substr(0, 256));  // 129 characters shown, the last one erased
}

TEST_F(DialogPass, EffectApplyClosesForGood) {
  PluginMenuEntry e;
  e.name = "Blur";
  app->pluginMenus.effectEntries.push_back(e);
  DialogDriver d(*app);
  d.Open("effect-dialog");
  d.Click("effect-dialog.Apply");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"effect.apply"});
  EXPECT_EQ(app->requests.effect.effectIndex, 0);  // the handler still sees which effect
  app->requests.effect.effectRequested = false;     // served
  d.Frames(3);
  EXPECT_EQ(app->requests.effect.effectIndex, -1);
  EXPECT_FALSE(d.Has("effect-dialog.Apply") && ChosenEffect(*app) != nullptr);
  d.Open("effect-dialog");
  d.Click("effect-dialog.Cancel");
  EXPECT_EQ(app->requests.effect.effectIndex, -1);
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
}

TEST_F(DialogPass, VideoImportIgnoresEscapeWhileImporting) {
  DialogDriver d(*app);
  VideoImportDialog& v = app->requests.videoImport;
  v.importerAvailable = true;
  d.Open("import-video");
  d.Type("import-video.Frames to take", "5000");
  EXPECT_EQ(v.videoFrameCap, 2000);
  d.Click("import-video.Choose a file & import...");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"imports.video"});
  app->requests.imports.importVideoRequested = false;
  v.videoCard.shown = true;
  v.videoCard.total = 10;
  d.Frames(2);
  d.Key(ImGuiKey_Escape);
  EXPECT_TRUE(v.videoDialogOpen);
  d.Click("import-video.Cancel");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"video.cancel"});
  v.videoCard = ProgressCard{};
  d.Frames(2);
  d.Key(ImGuiKey_Escape);
  EXPECT_FALSE(v.videoDialogOpen);
}

TEST_F(DialogPass, GifImportAndReport) {
  DialogDriver d(*app);
  app->requests.imports.importMessage = "old";
  d.Open("import-gif");
  d.Click("import-gif.Choose a file & import...");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"imports.gif"});
  EXPECT_TRUE(app->requests.imports.importMessage.empty());
  d.Key(ImGuiKey_Escape);
  EXPECT_FALSE(app->requests.imports.gifDialogOpen);
  app->requests.imports.importGifRequested = false;
  d.Open("report-dialog");
  d.Click("report-dialog.project");
  d.Click("report-dialog.Create Report...");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"report.create"});
  EXPECT_TRUE(app->requests.bugReport.reportRequest.includeProject);
  EXPECT_FALSE(app->requests.bugReport.reportDialogOpen);
}

TEST_F(DialogPass, PreferencesCancelRestoresThemeAndKeys) {
  DialogDriver d(*app);
  d.Open("prefs-dialog");
  d.Click("prefs-dialog.Light");
  EXPECT_EQ(app->prefs.themeLight, 1);
  EXPECT_EQ(CurrentTheme(), kThemeLight);
  d.ScrollTo("prefs-dialog.Dark", "prefs-dialog.key.file.new.0");
  d.Click("prefs-dialog.key.file.new.0");
  EXPECT_TRUE(Keymap::IsSuspended());
  d.Key(ImGuiKey_F9);
  EXPECT_EQ(Keymap::GetChord(kCmdFileNew, 0).key, ImGuiKey_F9);
  EXPECT_FALSE(Keymap::IsSuspended());
  d.Click("prefs-dialog.Cancel");
  EXPECT_EQ(app->prefs.themeLight, 0);
  EXPECT_EQ(CurrentTheme(), kThemeDark);
  EXPECT_EQ(Keymap::GetChord(kCmdFileNew, 0).key, ImGuiKey_N);
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
  EXPECT_FALSE(app->requests.preferences.prefsDialogOpen);
}

TEST_F(DialogPass, UpdateCheckAsksOnceWhenThePluginIsThere) {
  DialogDriver d(*app);
  d.Open("update-dialog");
  EXPECT_TRUE(RaisedRequests(app->requests).empty());  // no plug-in: nothing to ask
  d.Key(ImGuiKey_Escape);
  app->requests.updateCheck.updaterAvailable = true;
  d.Open("update-dialog");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"update.check"});
}

TEST_F(DialogPass, SaveProgressWorkingThenCounts) {
  DialogDriver d(*app);
  ProgressCard& card = app->requests.file.saveCard;
  char overlay[64];
  card.shown = true;
  EXPECT_LT(ProgressFraction(card, 2.0, overlay, sizeof overlay), 0.0f);
  EXPECT_STREQ(overlay, "working");
  card.done = 3;
  card.total = 12;
  EXPECT_EQ(ProgressFraction(card, 2.0, overlay, sizeof overlay), 0.25f);
  EXPECT_STREQ(overlay, "3 / 12 cels");
  d.Frames(3);
  bool open = false;
  test::Frame([&] {
    open = IsDialogShowing("###save-progress");
    DrawDialogs(*app);
  });
  EXPECT_TRUE(open);
  card.shown = false;
  d.Frames(2);
  test::Frame([&] {
    open = IsDialogShowing("###save-progress");
    DrawDialogs(*app);
  });
  EXPECT_FALSE(open);
}

// The sequence import's card counts pictures; its Cancel reaches the card for the import action
// to pass on, and the card stays up until the action ends the job.
TEST_F(DialogPass, ImportProgressCountsPicturesAndItsCancelReachesTheCard) {
  DialogDriver d(*app);
  ProgressCard& card = app->requests.imports.sequenceCard;
  card = ProgressCard{false, 50, 200, false};
  char overlay[64];
  EXPECT_EQ(ProgressFraction(card, 2.0, overlay, sizeof overlay, "pictures"), 0.25f);
  EXPECT_STREQ(overlay, "50 / 200 pictures");
  d.Open("import-progress");
  EXPECT_TRUE(card.shown);
  d.Click("import-progress.Cancel");
  EXPECT_EQ(RaisedRequests(app->requests), Names{"imports.sequenceCancel"});
  EXPECT_TRUE(card.shown);
}

TEST_F(DialogPass, TwoDialogsStackAndEscapeShutsTheFrontOne) {
  DialogDriver d(*app);
  app->requests.unsavedPrompt.followUp = SaveFollowUp::kQuit;
  d.Open("quit-dialog");
  d.Open("recover-dialog");  // opened later but drawn earlier: it goes behind
  d.Frames(3);
  bool recover = false, quit = false;
  test::Frame([&] {
    recover = IsDialogShowing("###recover-dialog");
    quit = IsDialogShowing("###quit-dialog");
    DrawDialogs(*app);
  });
  EXPECT_TRUE(recover);
  EXPECT_TRUE(quit);
  d.Key(ImGuiKey_Escape);
  EXPECT_FALSE(app->requests.unsavedPrompt.unsavedPromptOpen);
  EXPECT_TRUE(app->requests.startup.offerRecovery);
  d.Frames(2);
  d.Key(ImGuiKey_Escape);
  EXPECT_FALSE(app->requests.startup.offerRecovery);
  EXPECT_TRUE(RaisedRequests(app->requests).empty());
}

// After a crash the recovery question stands alone; the start screen (drawn before the dialogs,
// as the chrome does) comes only once the user declines, and What's New after it.
TEST_F(DialogPass, RecoveryComesBeforeTheStartScreen) {
  for (const char* answer : {"Not Now", "Discard", "Restore"}) {
    bool recover = false, start = false;
    auto frame = [&] {
      test::Frame([&] {
        DrawStartScreen(*app);
        DrawDialogs(*app);
        recover = IsDialogShowing("###recover-dialog");
        start = StartScreenShowing();
      });
    };
    StartupOffers& s = app->requests.startup;
    OfferStartupQuestions(s, true, "", true);
    s.whatsNewPending = true;
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_TRUE(recover) << answer;
    EXPECT_FALSE(start) << answer;
    EXPECT_FALSE(StartupQuestionsAnswered(s)) << answer;
    DialogDriver(*app).Click(std::string("recover-dialog.") + answer);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_FALSE(recover) << answer;
    EXPECT_EQ(start, std::string(answer) != "Restore") << answer;
    s = StartupOffers{};
    app->requests.file.recoverRequested = app->requests.file.discardRecoveryRequested = false;
    for (int i = 0; i < 2; ++i) frame();
  }
}

TEST_F(DialogPass, ADialogWaitsForAnotherPopupStillDrawn) {
  bool foreign = true;
  auto frame = [&] {
    test::Frame([&] {
      if (foreign) {
        if (!ImGui::IsPopupOpen("###foreign")) ImGui::OpenPopup("###foreign");
        if (ImGui::BeginPopup("###foreign")) {
          ImGui::TextUnformatted("a card of another module");
          ImGui::EndPopup();
        }
      }
      DrawDialogs(*app);
    });
  };
  for (int i = 0; i < 3; ++i) frame();
  app->requests.preferences.aboutDialogOpen = true;
  bool shown = false, other = false;
  for (int i = 0; i < 3; ++i) frame();
  test::Frame([&] {
    other = ImGui::IsPopupOpen("###foreign");
    shown = IsDialogShowing("###about-dialog");
    if (ImGui::BeginPopup("###foreign")) ImGui::EndPopup();
    DrawDialogs(*app);
  });
  EXPECT_TRUE(other);  // not closed by the dialog opening over it
  EXPECT_FALSE(shown);
  foreign = false;  // its module stops drawing it
  for (int i = 0; i < 4; ++i) frame();
  test::Frame([&] {
    shown = IsDialogShowing("###about-dialog");
    DrawDialogs(*app);
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(app->requests.preferences.aboutDialogOpen);
}

TEST_F(DialogPass, AFlagClearedFromOutsideShutsThePopup) {
  DialogDriver d(*app);
  d.Open("about-dialog");
  app->requests.preferences.aboutDialogOpen = false;
  d.Frames(2);
  bool open = true;
  test::Frame([&] {
    open = IsDialogShowing("###about-dialog");
    DrawDialogs(*app);
  });
  EXPECT_FALSE(open);
}

TEST_F(DialogPass, QueuedOpenNamesAreChecked) {
  EXPECT_TRUE(QueueDialogOpen("about-dialog", true));
  EXPECT_FALSE(QueueDialogOpen("no-such-dialog", true));
  DialogDriver d(*app);
  d.Frames(3);
  EXPECT_TRUE(app->requests.preferences.aboutDialogOpen);
  d.Click("about-dialog.Close");
  EXPECT_FALSE(app->requests.preferences.aboutDialogOpen);
  EXPECT_FALSE(SetDialogOpen(*app, "effect-dialog", true));  // no effect plug-in loaded
}


// The in-between popup opened from the menu, the key or the bridge grows up from the canvas's
// lower-left corner, whatever a timeline press left behind; opened from a button near the top of
// the window it is pushed down until it shows whole.
TEST_F(DialogPass, GeneratePopupOpensWholeInsideTheWindowFromEveryEntry) {
  const FloatRect hole{240.0f, 60.0f, 400.0f, 420.0f};
  struct Entry {
    const char* name;
    CanvasPoint leftBehind;  // the anchor a timeline press left, (0, 0) when never pressed
    std::function<void(AppState&)> open;
    bool atCanvas;
  };
  const Entry entries[] = {
      {"menu", {}, [](AppState& a) { ApplyMenuCommand(a, MenuCommand::kGenerate); }, true},
      {"menu after the timeline button", {700.0f, 560.0f}, [](AppState& a) { ApplyMenuCommand(a, MenuCommand::kGenerate); }, true},
      {"key", {}, [](AppState& a) {
         PressedCommands p{};
         p[kCmdCelGenerate] = true;
         ApplyShortcuts(a, p);
       }, true},
      {"bridge", {700.0f, 560.0f}, [](AppState& a) { ASSERT_TRUE(SetDialogOpen(a, "generate-pop", true)); }, true},
      {"a button near the top-right", {}, [](AppState& a) {
         a.requests.inbetween.generatePopupAnchor = {760.0f, 30.0f};
         a.requests.inbetween.generatePopupOpen = true;
       }, false},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    app = test::FilmApp();
    app->requests.view.canvasRect = hole;
    app->requests.inbetween.generatePopupAnchor = e.leftBehind;
    e.open(*app);
    DialogDriver d(*app);
    d.Frames(4);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    const ImGuiWindow* w = g.OpenPopupStack[0].Window;
    ASSERT_NE(w, nullptr);
    const ImVec2 a = w->Pos, b(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y);
    EXPECT_GT(w->Size.y, 200.0f) << "not measured";
    EXPECT_GE(a.x, 0.0f);
    EXPECT_GE(a.y, 0.0f);
    EXPECT_LE(b.x, ImGui::GetIO().DisplaySize.x);
    EXPECT_LE(b.y, ImGui::GetIO().DisplaySize.y);
    if (e.atCanvas) {
      EXPECT_NEAR(a.x, hole.x + 24.0f, 1.0f);
      EXPECT_NEAR(b.y, hole.y + hole.height - 4.0f, 1.0f);
    }
    app->requests.inbetween.generatePopupOpen = false;
    d.Frames(2);
    EXPECT_EQ(g.OpenPopupStack.Size, 0);
  }
}

#ifndef _WIN32
// Every button that opens a page or a folder through the desktop tells, when nothing could open
// it, where to go by hand: the click reaches the opener, and the frame's notice names the target.
TEST_F(DialogPass, AButtonWhosePageNothingCouldOpenSaysWhereItIs) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "velmo-no-opener";
  std::filesystem::create_directories(empty);
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  ASSERT_EQ(setenv("PATH", empty.c_str(), 1), 0);  // no xdg-open: nothing is started
  static_cast<void>(TakeShellOpenFailures());
  struct Case {
    const char* dialog;
    const char* button;
    const char* target;
  };
  const Case cases[] = {
      {"update-dialog", "Open the Velmo page", kVelmoDownloadPage},
      {"update-dialog", "Open the beta page", kVelmoBetaPage},
      {"import-video", "Open the Velmo page", kVelmoDownloadPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + c.button);
    app = test::FilmApp();
    DialogDriver d(*app);
    d.Open(c.dialog);
    d.Click(std::string(c.dialog) + "." + c.button);
    TellShellOpenFailures(*app);
    EXPECT_TRUE(app->requests.imports.importNoticeOpen);
    EXPECT_NE(app->requests.imports.importNotice.find(c.target), std::string::npos) << app->requests.imports.importNotice;
    EXPECT_NE(app->requests.imports.importNotice.find("xdg-utils"), std::string::npos);
  }
  ASSERT_EQ(setenv("PATH", saved.c_str(), 1), 0);
}
#endif

// The in-between popup goes for good on a click outside it, on Escape and on its own key (G),
// and the click that shuts it is the only one it takes: the next press outside reaches what lies
// under it (the canvas), which the interface no longer claims.
TEST_F(DialogPass, GeneratePopupShutsOnAClickOutsideEscapeOrItsKeyAndStaysShut) {
  Keymap::SetConditionEnabled(kConditionGenerate, true);
  const ImVec2 outside(760.0f, 40.0f);  // far from the popup, which grows up from the canvas's lower left
  struct Way {
    const char* name;
    std::function<void(DialogDriver&)> shut;
  };
  const Way ways[] = {
      {"a click outside", [&](DialogDriver& d) {
         ImGuiIO& io = ImGui::GetIO();
         io.AddMousePosEvent(outside.x, outside.y);
         d.Frame();
         io.AddMouseButtonEvent(0, true);
         d.Frame();
         EXPECT_TRUE(io.WantCaptureMouse) << "the click that shuts it is the popup's";
         io.AddMouseButtonEvent(0, false);
         d.Frame();
       }},
      {"Escape", [](DialogDriver& d) { d.Key(ImGuiKey_Escape); }},
      {"G", [](DialogDriver& d) { d.Key(ImGuiKey_G); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    app = test::FilmApp();
    app->requests.view.canvasRect = {240.0f, 60.0f, 400.0f, 420.0f};
    ApplyMenuCommand(*app, MenuCommand::kGenerate);
    DialogDriver d(*app);
    d.Frames(4);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    w.shut(d);
    d.Frames(4);
    EXPECT_FALSE(app->requests.inbetween.generatePopupOpen);
    EXPECT_EQ(g.OpenPopupStack.Size, 0) << "shut, and not opened again";
    // A later press outside is nobody's in the interface: it goes to the canvas.
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(outside.x, outside.y);
    d.Frame();
    io.AddMouseButtonEvent(0, true);
    d.Frame();
    EXPECT_FALSE(io.WantCaptureMouse);
    io.AddMouseButtonEvent(0, false);
    d.Frames(2);
    EXPECT_FALSE(app->requests.inbetween.generatePopupOpen);
  }
}

// A slider's value is drawn beside its grab, never under it: with the grab near the middle,
// the Trace dialog's ink, Preferences' undo memory (a logarithmic slider) and the in-between
// popup's ease strength each keep every letter of the dialog clear of every grab.
TEST_F(DialogPass, SliderValuesShowBesideTheirGrabs) {
  ImGui::GetIO().DisplaySize = ImVec2(1000, 1400);  // every dialog whole, nothing scrolled away
  struct Case {
    const char* dialog;
    std::function<void(AppState&)> set;
  };
  const Case cases[] = {
      {"trace-dialog", [](AppState& a) { a.requests.trace.traceThreshold = 100; }},
      {"prefs-dialog", [](AppState& a) { a.prefs.undoBudgetMb = 256; }},
      {"generate-pop", [](AppState& a) { a.requests.inbetween.inbetweenEaseStrength = 0.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    app = test::FilmApp();
    c.set(*app);
    DialogDriver d(*app);
    d.Open(c.dialog);
    const std::uint32_t grab = ImGui::GetColorU32(ImGuiCol_SliderGrab), text = ImGui::GetColorU32(ImGuiCol_Text);
    const std::vector<test::DrawnVertex> v = test::AllDrawnVertices();
    std::vector<ImVec4> grabs, letters;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
      const bool glyph = v[i].glyph && v[i + 1].glyph && v[i + 2].glyph;
      const std::uint32_t colour = v[i].colour;
      if (v[i + 1].colour != colour || v[i + 2].colour != colour) continue;
      if (!glyph && colour == grab) grabs.push_back(test::ShownBox(v, i));
      if (glyph && colour == text) letters.push_back(test::ShownBox(v, i));
    }
    EXPECT_FALSE(grabs.empty()) << "no slider grab drawn";
    EXPECT_FALSE(letters.empty()) << "no text drawn";
    int covered = 0;
    for (const ImVec4& g : grabs)
      for (const ImVec4& l : letters) covered += test::Overlap(g, l, 1.0f);
    EXPECT_EQ(covered, 0) << "letters under a grab";
    static_cast<void>(SetDialogOpen(*app, c.dialog, false));
    d.Frames(2);
  }
}

}  // namespace
}  // namespace velmo
