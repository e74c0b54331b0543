// The mutation guard's last act in the editor: were an edit ever to reach the film while a save
// walks it, the unsaved film goes into the recovery snapshot before the process ends, and the
// save is cancelled and waited for, so no half-written file stays beside the project.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/frame_actions.h"
#include "app/startup.h"
#include "editor/default_film.h"
#include "editor/file_jobs.h"
#include "io/project_io.h"
#include "model/reader_guard.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// The stand-in save's half-written file, named as the writer names its temporaries.
constexpr const char* kHalfSave = ".0123456789abcdef.saving";

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

const std::uint32_t kInk = PackRgba(20, 60, 100, 255);

// In the dying process: a film with unsaved ink, a save held mid-walk (its writer holds the
// film until it is cancelled, as a slow disk would), the keeper installed, and an edit that
// reaches the film without standing the save down.
void EditUnderAHeldSave(const std::string& folder, const std::string& project) {
  auto app = std::make_unique<AppState>();
  app->autosaver.UseFolder(folder);
  app->recentProjectsFile = folder + "/recent.txt";
  Document doc;
  if (BuildDefaultDocument(doc, 64, 48, 24.0f) != kOk) return;
  app->editor.AdoptDoc(std::move(doc));
  Cel* cel = app->editor.document.NewCel("A1");
  cel->raster.SetPixel(5, 6, kInk);
  app->editor.document.CutAt(0)->Track(2)->Expose(0, cel->id);
  app->requests.document.unsavedChanges = 1;
  app->projectPath = project;
  SetProjectWriterStandIn([](const Document&, const std::string& path, JobProgress* progress, SaveFault*,
                             const SaveCheck*) {
    const BackgroundReadScope reading;
    if (std::FILE* f = std::fopen((path + kHalfSave).c_str(), "wb")) {
      std::fputs("half", f);
      std::fclose(f);
    }
    while (progress->cancel.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::remove((path + kHalfSave).c_str());
    return kStatusCancelled;
  });
  app->requests.file.saveRequested = true;
  ServeFrameActions(*app, nullptr);
  // The save's own file says it is walking the film.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Exists(project + kHalfSave) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  KeepWorkWhenTheGuardTrips(app.get());
  static_cast<void>(app->editor.document.AddLayer("late"));
}

TEST(GuardKeeperDeathTest, AnEditUnderASaveKeepsTheWorkAndTakesTheHalfWrittenFileAway) {
  velmo::testing::ScratchDir scratch("guard-keeper");
  const std::string project = scratch.File("film.velmo");
  EXPECT_DEATH(EditUnderAHeldSave(scratch.path(), project),
               "\\[doc\\] Document::AddLayer reshaped the document while a background reader was walking it");
  Document kept;
  ASSERT_EQ(LoadProject(scratch.File("recover.velmo"), kept, nullptr), kOk) << "the work was not kept";
  EXPECT_EQ(kept.LayerCount(), 3) << "the snapshot is not the film as it stood before the edit";
  const Cel* drawn = kept.CelAt(kept.CutAt(0)->Track(2)->At(0));
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->raster.GetPixel(5, 6), kInk);
  EXPECT_FALSE(Exists(project + kHalfSave)) << "the half-written save stayed beside the project";
}

}  // namespace
}  // namespace velmo
