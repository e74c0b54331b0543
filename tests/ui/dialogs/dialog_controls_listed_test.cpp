// The bridge's "state" lists, under chrome.controls, every control a dialog shows while it shows:
// walks and remote users find a button only there. A progress card's Cancel (export, save, open,
// restore, imports) once went unlisted because the list named the controls it knew one by one.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/import_actions.h"
#include "io/json.h"
#include "tests/ui/dialogs/dialog_driver.h"
#include "ui/dialogs/dialog_words.h"
#include "ui/lesson_chrome_state.h"
#include "ui/theme.h"

namespace velmo {
namespace {

// The names under "controls" in the state's chrome members.
std::vector<std::string> ListedControls() {
  JsonValue chrome;
  std::string error;
  const std::string json = "{" + StartAndLessonStateJson() + "}";
  EXPECT_TRUE(JsonValue::Parse(json, chrome, &error)) << error << "\n" << json;
  std::vector<std::string> names;
  for (const auto& [name, rect] : chrome.Get("controls").members) names.push_back(name);
  return names;
}

// The dialog each covered control lies under, by name, from the state's chrome members: ""
// for a control that takes a click.
std::string CoveredBy(const std::string& control) {
  JsonValue chrome;
  std::string error;
  const std::string json = "{" + StartAndLessonStateJson() + "}";
  EXPECT_TRUE(JsonValue::Parse(json, chrome, &error)) << error << "\n" << json;
  for (const auto& [name, front] : chrome.Get("covered").members)
    if (name == control) return front.AsString();
  return "";
}

bool Listed(const std::vector<std::string>& listed, const std::string& name) {
  for (const std::string& n : listed)
    if (n == name) return true;
  return false;
}

// Every button the dialogs in the latest pass put on screen, as "dialog.<id>.<label>".
std::vector<std::string> ShownButtons() {
  std::vector<std::string> out;
  for (const DialogWords& words : LatestDialogWords())
    for (const std::string& label : words.buttons) out.push_back("dialog." + words.id + "." + label);
  return out;
}

// One window's private interface context, whose rects go with it: the next test's context counts
// its frames afresh and would take them for its own.
struct RowScope {
  test::ImGuiScope scope;
  RowScope() {
    ForgetUiRects();
    ApplyTheme(kThemeDark);
  }
  ~RowScope() { ForgetUiRects(); }
};

struct ShownWindow {
  const char* what;
  std::function<void(AppState&)> show;
  std::vector<const char*> controls;  // besides every button its words record
};

// Every long job's card and every question, as the action running it shows it.
const std::vector<ShownWindow>& Windows() {
  static const std::vector<ShownWindow> windows = {
      {"an export under way",
       [](AppState& a) {
         a.requests.exportDialog.exportDialogOpen = true;
         a.requests.exportDialog.exportCard = ProgressCard{true, 3, 240, false};
       },
       {"dialog.export-dialog.Cancel"}},
      // The card lives in the dialog: a job running while the dialog's flag is down (closed from
      // outside, or a video asked for by a drop or the bridge) still shows its Cancel.
      {"an export under way with its dialog shut",
       [](AppState& a) { a.requests.exportDialog.exportCard = ProgressCard{true, 3, 240, false}; },
       {"dialog.export-dialog.Cancel"}},
      {"a video import asked for with its dialog shut",
       [](AppState& a) {
         a.requests.videoImport.importerAvailable = true;
         a.requests.videoImport.videoCard = ProgressCard{true, 0, 100, false};
       },
       {"dialog.import-video.Cancel"}},
      {"the export dialog before it starts",
       [](AppState& a) { a.requests.exportDialog.exportDialogOpen = true; },
       {"dialog.export-dialog.Export", "dialog.export-dialog.Close", "dialog.export-dialog.path",
        "dialog.export-dialog.Format", "dialog.export-dialog.Scale", "dialog.export-dialog.Whole film"}},
      {"a save under way", [](AppState& a) { a.requests.file.saveCard = ProgressCard{true, 0, 0, false}; },
       {"dialog.save-progress.Cancel"}},
      {"an open under way", [](AppState& a) { a.requests.file.openCard = ProgressCard{true, 2, 90, false}; },
       {"dialog.load-progress.Cancel"}},
      {"a restore under way",
       [](AppState& a) {
         a.requests.file.openCard = ProgressCard{true, 2, 90, false};
         a.requests.file.openCardRestores = true;
       },
       {"dialog.load-progress.Cancel"}},
      {"a picture sequence being read",
       [](AppState& a) { a.requests.imports.sequenceCard = ProgressCard{true, 5, 200, false}; },
       {"dialog.import-progress.Cancel"}},
      {"a GIF being read",
       [](AppState& a) {
         a.requests.imports.sequenceCard = ProgressCard{true, 5, 200, false};
         a.requests.imports.sequenceCardGif = true;
       },
       {"dialog.import-progress.Cancel"}},
      {"a video import under way",
       [](AppState& a) {
         a.requests.videoImport.videoDialogOpen = true;
         a.requests.videoImport.importerAvailable = true;
         a.requests.videoImport.videoCard = ProgressCard{true, 4, 100, false};
       },
       {"dialog.import-video.Cancel", "dialog.import-video.Close"}},
      {"the unsaved-changes question",
       [](AppState& a) {
         a.requests.unsavedPrompt.unsavedPromptOpen = true;
         a.requests.unsavedPrompt.followUp = SaveFollowUp::kQuit;
       },
       {"dialog.quit-dialog.Save", "dialog.quit-dialog.Don't Save", "dialog.quit-dialog.Cancel"}},
      {"a save over a file changed on disk",
       [](AppState& a) {
         a.projectPath = "/films/walk.velmo";
         a.requests.file.changedOnDiskOpen = true;
         a.requests.file.changedOnDiskPath = a.projectPath;
       },
       {"dialog.changed-on-disk.Overwrite", "dialog.changed-on-disk.Cancel"}},
      {"in-between jobs under way",
       [](AppState& a) {
         ASSERT_TRUE(SetDialogOpen(a, "generate-pop", true));
         a.requests.inbetween.inbetweenPendingCount = 2;
       },
       {"dialog.generate-pop.Cancel jobs", "dialog.generate-pop.Close"}},
      {"a plug-in effect's parameters",
       [](AppState& a) {
         a.pluginMenus.effectEntries.push_back(PluginMenuEntry{"Invert", "sample.invert", "", nullptr, 0});
         ASSERT_TRUE(SetDialogOpen(a, "effect-dialog", true));
       },
       {"dialog.effect-dialog.Apply", "dialog.effect-dialog.Cancel"}},
      {"a notice", [](AppState& a) { ShowImportNotice(a, "Couldn't export walk.gif: the disk is full.", "Export"); },
       {"dialog.import-notice.OK"}},
  };
  return windows;
}

TEST(DialogControlsListed, EveryLongJobsCardAndQuestionListsItsControlsWhileShown) {
  for (const ShownWindow& w : Windows()) {
    SCOPED_TRACE(w.what);
    RowScope scope;
    auto app = test::FilmApp();
    test::DialogDriver d(*app);
    w.show(*app);
    d.Frames(3);
    const std::vector<std::string> listed = ListedControls();
    for (const char* control : w.controls) EXPECT_TRUE(Listed(listed, control)) << control << " is not listed";
    for (const std::string& button : ShownButtons()) EXPECT_TRUE(Listed(listed, button)) << button << " is not listed";
  }
}

// The class: whatever dialog opens, every button it draws is listed, and once it has closed
// none of its controls is.
TEST(DialogControlsListed, EveryDialogsButtonsAreListedWhileItShowsAndGoWhenItCloses) {
  std::int32_t count = 0;
  const std::string* ids = DialogIds(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string& id = ids[i];
    SCOPED_TRACE(id);
    RowScope scope;
    auto app = test::FilmApp();
    test::DialogDriver d(*app);
    if (!SetDialogOpen(*app, id, true)) continue;  // drawn outside the dialog pass (the lesson card)
    d.Frames(3);
    const std::vector<std::string> listed = ListedControls();
    for (const std::string& button : ShownButtons()) {
      EXPECT_TRUE(Listed(listed, button)) << button << " is not listed";
      EXPECT_EQ(CoveredBy(button), "") << button << " is listed as covered in its own dialog";
    }
    ASSERT_TRUE(SetDialogOpen(*app, id, false));
    d.Frames(3);
    for (const std::string& name : ListedControls())
      EXPECT_NE(name.rfind("dialog." + id + ".", 0), 0u) << name << " is listed after its dialog closed";
  }
}

// A stand-in for the chrome: a plain window drawn before the dialog pass, as the editor's is.
constexpr const char* kChromeButton = "test.chrome.button";
void DrawChromeStandIn() {
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(200.0f, 80.0f));
  ImGui::Begin("chrome stand-in", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::Button("Play");
  RegisterUiRect(kChromeButton, UiPoint{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                 UiPoint{ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y});
  ImGui::End();
}

struct CoveredRow {
  const char* what;
  std::function<void(AppState&)> show;
  const char* front;  // the dialog every control behind it lies under; "" for none
  std::vector<const char*> covered;    // listed, and lying under `front`
  std::vector<const char*> clickable;  // listed and taking a click
};

// A modal dialog holds every click from what lies behind it: the chrome, and a dialog it was
// opened over. A walk pressing a control listed there would wait for a click that never lands.
TEST(DialogControlsListed, AControlUnderTheDialogInFrontIsListedAsCovered) {
  const std::vector<CoveredRow> rows = {
      {"no dialog", [](AppState&) {}, "", {}, {kChromeButton}},
      {"a dialog over the chrome",
       [](AppState& a) { a.requests.exportDialog.exportDialogOpen = true; },
       "export-dialog",
       {kChromeButton},
       {"dialog.export-dialog.Export", "dialog.export-dialog.Close"}},
      {"a notice over the dialog whose button raised it",
       [](AppState& a) {
         a.requests.exportDialog.exportDialogOpen = true;
         ShowImportNotice(a, "Couldn't export walk.gif: the disk is full.", "Export");
       },
       "import-notice",
       {kChromeButton, "dialog.export-dialog.Export", "dialog.export-dialog.Close"},
       {"dialog.import-notice.OK"}},
      {"a question asked by the Unsaved Changes question's Save",
       [](AppState& a) {
         a.requests.unsavedPrompt.unsavedPromptOpen = true;
         a.requests.unsavedPrompt.followUp = SaveFollowUp::kQuit;
         a.projectPath = "/films/walk.velmo";
         a.requests.file.changedOnDiskOpen = true;
         a.requests.file.changedOnDiskPath = a.projectPath;
       },
       "changed-on-disk",
       {kChromeButton, "dialog.quit-dialog.Save", "dialog.quit-dialog.Cancel"},
       {"dialog.changed-on-disk.Overwrite", "dialog.changed-on-disk.Cancel"}},
  };
  for (const CoveredRow& row : rows) {
    SCOPED_TRACE(row.what);
    RowScope scope;
    auto app = test::FilmApp();
    row.show(*app);
    for (int i = 0; i < 3; ++i)
      test::Frame([&] {
        DrawChromeStandIn();
        DrawDialogs(*app);
      });
    const std::vector<std::string> listed = ListedControls();
    for (const char* control : row.covered) {
      EXPECT_TRUE(Listed(listed, control)) << control << " is not listed";
      EXPECT_EQ(CoveredBy(control), row.front) << control;
    }
    for (const char* control : row.clickable) {
      EXPECT_TRUE(Listed(listed, control)) << control << " is not listed";
      EXPECT_EQ(CoveredBy(control), "") << control << " is listed as covered";
    }
  }
}

// A list the dialog opens over itself (a combo's items) stands inside the dialog's own stack:
// its items take the click.
TEST(DialogControlsListed, AListOpenedInTheDialogInFrontIsNotCovered) {
  RowScope scope;
  auto app = test::FilmApp();
  test::DialogDriver d(*app);
  d.Open("export-dialog");
  d.Click("export-dialog.Format");
  ASSERT_TRUE(d.Has("export-dialog.Format.1"));
  EXPECT_EQ(CoveredBy("dialog.export-dialog.Format.1"), "");
  EXPECT_EQ(CoveredBy("dialog.export-dialog.Export"), "");
}

}  // namespace
}  // namespace velmo
