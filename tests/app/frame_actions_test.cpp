#include "app/frame_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/stroke_input.h"
#include "editor/default_film.h"
#include "io/project_io.h"
#include "model/cut.h"
#include "platform/file_dialogs.h"
#include "platform/paths.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path dir;
  explicit Scratch(const char* tag) {
    dir = fs::path(TempFolder()) / (std::string("velmo-frame-") + tag + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string File(const char* name) const { return (dir / name).string(); }
};

std::unique_ptr<AppState> FilmApp(const Scratch& scratch) {
  auto app = std::make_unique<AppState>();
  Document doc;
  EXPECT_EQ(BuildDefaultDocument(doc, 64, 48, 24.0f), kOk);
  app->editor.AdoptDoc(std::move(doc));
  app->recentProjectsFile = scratch.File("recent.txt");
  return app;
}

// The dialog answers with `path`, or cancels when it is empty; cleared when the test ends.
struct DialogAnswer {
  explicit DialogAnswer(std::string path) {
    SetDialogStandIn([path](const DialogRequest&) {
      return path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path};
    });
  }
  ~DialogAnswer() { SetDialogStandIn(nullptr); }
};

void MakeUnsaved(AppState& app) {
  app.requests.film.pendingFrameRate = 12.0f;  // any real change of the film
  ServeFrameActions(app, nullptr);
  ASSERT_TRUE(app.Unsaved());
}

TEST(QuitFlow, AsksOnlyWhenThereAreUnsavedChangesAndQuitsOnlyAfterASaveThatWorked) {
  struct Case {
    const char* name;
    bool unsaved;
    enum Answer { kNone, kSave, kDiscard, kCancel } answer;
    bool dialogCancels;  // the save dialog is cancelled
    bool quits;
    bool fileWritten;
  } cases[] = {
      {"clean film quits at once", false, Case::kNone, false, true, false},
      {"unsaved: the question stays open", true, Case::kNone, false, false, false},
      {"unsaved, Save: saved, then quits", true, Case::kSave, false, true, true},
      {"unsaved, Save, dialog cancelled: stays", true, Case::kSave, true, false, false},
      {"unsaved, Don't Save: quits", true, Case::kDiscard, false, true, false},
      {"unsaved, Cancel: stays", true, Case::kCancel, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch("quit");
    auto app = FilmApp(scratch);
    const std::string target = scratch.File("walk.velmo");
    DialogAnswer dialog(c.dialogCancels ? "" : target);
    if (c.unsaved) MakeUnsaved(*app);

    app->requests.file.quitRequested = true;
    ServeFrameActions(*app, nullptr);
    EXPECT_EQ(app->requests.unsavedPrompt.unsavedPromptOpen, c.unsaved);
    if (c.answer == Case::kSave) app->requests.unsavedPrompt.promptSave = true;
    if (c.answer == Case::kDiscard) app->requests.unsavedPrompt.promptDiscard = true;
    if (c.answer == Case::kCancel) app->requests.unsavedPrompt.followUp = SaveFollowUp::kNone;  // what the button does
    if (c.answer != Case::kNone) app->requests.unsavedPrompt.unsavedPromptOpen = false;
    ServeFrameActions(*app, nullptr);

    EXPECT_EQ(app->requests.file.quitConfirmed, c.quits);
    EXPECT_EQ(fs::exists(target), c.fileWritten);
    if (c.fileWritten) {
      EXPECT_FALSE(app->Unsaved());
      EXPECT_EQ(app->displayName, "walk");
      Document back;
      EXPECT_EQ(LoadProject(target, back, nullptr), kOk);
      EXPECT_FLOAT_EQ(back.fps, 12.0f);
      ASSERT_EQ(app->recentProjects.size(), 1u);
    }
  }
}

TEST(QuitFlow, AQuitDuringAStrokeIsDroppedAndASaveWaitsForIt) {
  Scratch scratch("stroke");
  auto app = FilmApp(scratch);
  app->projectPath = scratch.File("film.velmo");
  PointerEvent down;
  down.kind = PointerKind::kDown;
  down.x = down.y = 10.0f;
  HandleStrokeSamples(*app, down, {0, 0, 64, 48, false});
  ASSERT_TRUE(app->requests.stroke.strokeActive);
  app->requests.file.quitRequested = true;
  app->requests.file.saveRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_FALSE(app->requests.file.quitConfirmed);
  EXPECT_FALSE(app->requests.file.quitRequested) << "the close is dropped, not kept for later";
  EXPECT_TRUE(app->requests.file.saveRequested) << "the save waits for pen-up";
  FinishStroke(*app);
  ServeFrameActions(*app, nullptr);
  EXPECT_TRUE(fs::exists(app->projectPath));
}

TEST(FrameActions, PendingCutRemovalAndFrameRateAreOneUndoStepEach) {
  Scratch scratch("pending");
  auto app = FilmApp(scratch);
  Document& doc = app->editor.document;
  ASSERT_NE(doc.AddCut("02", 12, 0), nullptr);
  doc.RecountFrames();
  app->editor.activeCut = 1;

  app->requests.film.pendingCutRemoval = 1;
  ServeFrameActions(*app, nullptr);
  EXPECT_EQ(doc.CutCount(), 1);
  EXPECT_EQ(app->editor.activeCut, 0);
  EXPECT_EQ(app->requests.film.pendingCutRemoval, -1);
  app->requests.film.pendingCutRemoval = 0;
  ServeFrameActions(*app, nullptr);
  EXPECT_EQ(doc.CutCount(), 1) << "the last cut is never removed";

  app->requests.film.pendingFrameRate = 24.0005f;  // no real change
  ServeFrameActions(*app, nullptr);
  app->requests.film.pendingFrameRate = 12.0f;
  ServeFrameActions(*app, nullptr);
  ASSERT_EQ(app->editor.history.Count(), 2);
  EXPECT_STREQ(app->editor.history.At(0)->Label(), "Delete Cut");
  EXPECT_STREQ(app->editor.history.At(1)->Label(), "Frame Rate");

  app->requests.film.undoRequested = true;
  app->requests.film.redoRequested = true;  // both in one frame: undo, then redo
  ServeFrameActions(*app, nullptr);
  EXPECT_FLOAT_EQ(doc.fps, 12.0f);
  app->requests.film.undoRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_FLOAT_EQ(doc.fps, 24.0f);
  app->requests.film.undoRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_EQ(doc.CutCount(), 2);
}

TEST(FrameActions, NavigationFitsTheCanvasUntilTheUserPlacesIt) {
  Scratch scratch("view");
  auto app = FilmApp(scratch);  // 64 x 48
  app->requests.view.canvasRect = {0.0f, 20.0f, 160.0f, 140.0f};
  ServeCanvasNavigation(*app);
  const CanvasView& v = app->View();
  EXPECT_FLOAT_EQ(v.zoom, (160.0f - 32.0f) / 64.0f);
  const ViewPoint centre = v.CanvasToScreen({32.0f, 24.0f});
  EXPECT_NEAR(centre.x, 80.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 90.0f, 1e-3f);
  app->requests.view.viewRequest = ViewRequest::kZoomIn;
  ServeCanvasNavigation(*app);
  EXPECT_TRUE(app->requests.view.viewManual);
  EXPECT_NEAR(app->View().CanvasToScreen({32.0f, 24.0f}).x, 80.0f, 1e-3f) << "zooming keeps the hole's centre";
  app->requests.view.viewRequest = ViewRequest::kFit;
  ServeCanvasNavigation(*app);
  EXPECT_FLOAT_EQ(app->View().zoom, 2.0f);
}

}  // namespace
}  // namespace velmo
