#include "editor/autosave_notice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "editor/app_state.h"
#include "editor/default_film.h"
#include "platform/paths.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// Ticks until the running write is collected (each write ends on its own: a missing folder
// fails at once).
void Land(AppState& app, double& now) {
  for (int i = 0; i < 6000 && app.autosaver.Writing(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    now += 0.01;
    app.autosaver.Tick(now, app.editor.document, true, false, "");
  }
}

// An autosave that cannot write says so in the window, once a run, naming the folder and why;
// the writes that fail after it stay quiet.
TEST(AutosaveNotice, AWriteThatFailsIsToldOnce) {
  auto app = std::make_unique<AppState>();
  const std::string folder = (fs::path(TempFolder()) / "velmo-autosave-nowhere" / "gone").string();
  fs::remove_all(fs::path(folder).parent_path());
  app->autosaver.UseFolder(folder);
  app->autosaver.Configure(true, 0.5, 0.5);
  Document film;
  ASSERT_EQ(BuildDefaultDocument(film, 40, 30, 12.0f), kOk);
  app->editor.AdoptDoc(std::move(film));

  double now = 0.0;
  for (int write = 0; write < 2; ++write) {
    app->autosaver.NoteChange(now);
    now += 1.0;
    app->autosaver.Tick(now, app->editor.document, true, false, "");
    ASSERT_TRUE(app->autosaver.Writing()) << "write " << write;
    Land(*app, now);
    TellAutosaveTrouble(*app);
    if (write == 0) {
      ASSERT_TRUE(app->requests.imports.importNoticeOpen);
      EXPECT_EQ(app->requests.imports.importNotice.rfind("Autosave can't write to " + folder + ": ", 0), 0u)
          << app->requests.imports.importNotice;
      app->requests.imports.importNoticeOpen = false;
    } else {
      EXPECT_FALSE(app->requests.imports.importNoticeOpen) << "told twice";
    }
    now += 1.0;
  }
}

}  // namespace
}  // namespace velmo
