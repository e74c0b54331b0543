// Save over a project file someone else wrote since this run read or wrote it: the decision, taken
// from the file's identity, size and time, and the question's three answers, with two runs of
// the editor saving one file in turn.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/project_stamp.h"
#include "io/project_io.h"
#include "platform/file_dialogs.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/io/project_fixture.h"
#include "tests/io/scratch_dir.h"
#include "tests/platform/change_time.h"

namespace velmo::save_question {
namespace {

namespace fs = std::filesystem;

Document SmallFilm(std::uint32_t ink) { return testing::OneCelFilm(ink); }

// Frames until no save or open job is left, bounded.
void RunUntilJobsEnd(AppState& app) {
  for (int i = 0; i < 60000 && (app.saveJob || app.openJob); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HandleOpenSaveRequests(app, nullptr);
  }
  ASSERT_FALSE(app.saveJob || app.openJob) << "a job never finished";
}

// A run of the editor that opened `path` and then changed its film.
std::unique_ptr<AppState> RunWithFilmOpen(const testing::ScratchDir& scratch, const std::string& path) {
  auto app = std::make_unique<AppState>();
  app->recentProjectsFile = scratch.File("recent.txt");
  app->requests.file.openPath = path;
  HandleOpenSaveRequests(*app, nullptr);
  RunUntilJobsEnd(*app);
  EXPECT_EQ(app->projectPath, path);
  app->requests.document.unsavedChanges = 1;
  return app;
}

// Ctrl+S, then a few frames.
// How the user answers the changed-on-disk question (kNoneAsked: no question came up).
enum class Answer { kNoneAsked, kOverwrite, kSaveAs, kCancel };

// Answers the question as the user would and lets the save the answer starts land.
void AnswerTheQuestion(AppState& app, Answer answer) {
  FileRequests& file = app.requests.file;
  file.changedOnDiskOpen = false;
  if (answer == Answer::kOverwrite) file.overwriteConfirmed = file.saveRequested = true;
  if (answer == Answer::kSaveAs) file.saveAsRequested = true;
  HandleOpenSaveRequests(app, nullptr);
  RunUntilJobsEnd(app);
  HandleOpenSaveRequests(app, nullptr);
}

void PressSave(AppState& app) {
  app.requests.file.saveRequested = true;
  HandleOpenSaveRequests(app, nullptr);
  RunUntilJobsEnd(app);
  HandleOpenSaveRequests(app, nullptr);
}

// Each way the file may have fared since it was stamped, and whether Save asks.
TEST(SaveQuestion, AsksOnlyWhenTheFileWasWrittenBySomeoneElse) {
  enum class Before { kFile, kFolderProject, kNothing, kNoStamp, kOtherPath };
  const struct {
    const char* what;
    Before before;
    void (*meanwhile)(const std::string& path);
    ProjectOnDisk verdict;
  } cases[] = {
      {"left alone", Before::kFile, [](const std::string&) {}, ProjectOnDisk::kAsRecorded},
      {"deleted", Before::kFile, [](const std::string& p) { fs::remove(p); }, ProjectOnDisk::kGone},
      {"its folder deleted", Before::kFile, [](const std::string& p) { fs::remove_all(fs::path(p).parent_path()); },
       ProjectOnDisk::kGone},
      {"rewritten longer", Before::kFile,
       [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p, "another program's film, longer")); },
       ProjectOnDisk::kChanged},
      {"rewritten in place, same size, later time", Before::kFile,
       [](const std::string& p) {
         const auto when = fs::last_write_time(p);
         ASSERT_TRUE(testing::WriteWhole(p, "other film"));
         fs::last_write_time(p, when + std::chrono::seconds(5));
       },
       ProjectOnDisk::kChanged},
      {"written in place with its old size and time put back", Before::kFile,
       [](const std::string& p) {
         // Another film copied over the same file, then touched back to the time it had.
         FileIdentity was;
         ASSERT_EQ(QueryFileIdentity(p, was), FileLook::kFound);
         ASSERT_NO_FATAL_FAILURE(testing::WaitForChangeTimePast(p, was.changed));
         ASSERT_TRUE(testing::WriteWhole(p, "other film"));
         ASSERT_TRUE(testing::SetModifiedTime(p, was.modified));
       },
       ProjectOnDisk::kChanged},
      {"replaced by another file of the same size and time", Before::kFile,
       [](const std::string& p) {
         // As another run's save does: a new file renamed over the old one.
         const auto when = fs::last_write_time(p);
         const std::string fresh = p + ".other";
         ASSERT_TRUE(testing::WriteWhole(fresh, "the film!!"));
         fs::last_write_time(fresh, when);
         fs::rename(fresh, p);
       },
       ProjectOnDisk::kChanged},
      {"its permissions changed", Before::kFile,
       [](const std::string& p) {
         FileIdentity was;
         ASSERT_EQ(QueryFileIdentity(p, was), FileLook::kFound);
         ASSERT_NO_FATAL_FAILURE(testing::WaitForChangeTimePast(p, was.changed));
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
       },
       ProjectOnDisk::kAsRecorded},
      {"touched", Before::kFile,
       [](const std::string& p) {
         FileIdentity was;
         ASSERT_EQ(QueryFileIdentity(p, was), FileLook::kFound);
         ASSERT_NO_FATAL_FAILURE(testing::WaitForChangeTimePast(p, was.changed));
         fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
       },
       ProjectOnDisk::kAsRecorded},
      {"made where nothing was", Before::kNothing,
       [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p, "the film!!")); }, ProjectOnDisk::kChanged},
      {"unpacked project left alone", Before::kFolderProject, [](const std::string&) {}, ProjectOnDisk::kAsRecorded},
      {"unpacked project rewritten", Before::kFolderProject,
       [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p + "/project.json", "{\"app\": \"velmo\", \"x\": 1}")); },
       ProjectOnDisk::kChanged},
      {"never stamped", Before::kNoStamp,
       [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p, "another program's film")); },
       ProjectOnDisk::kUnknown},
      {"stamped under another name", Before::kOtherPath,
       [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p, "another program's film")); },
       ProjectOnDisk::kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir scratch("save-question");
    ASSERT_TRUE(MakeFolder(scratch.File("films")));
    const std::string path = scratch.File("films/film.velmo");
    if (c.before == Before::kFolderProject) {
      ASSERT_TRUE(MakeFolder(path));
      ASSERT_TRUE(testing::WriteWhole(path + "/project.json", "{\"app\": \"velmo\"}"));
    } else if (c.before != Before::kNothing) {
      ASSERT_TRUE(testing::WriteWhole(path, "the film!!"));
    }
    ProjectStamp recorded = TakeProjectStamp(path);
    if (c.before == Before::kNoStamp) recorded = ProjectStamp{};
    if (c.before == Before::kOtherPath) recorded = TakeProjectStamp(scratch.File("films"));
    c.meanwhile(path);
    EXPECT_EQ(CompareProjectStamp(recorded, TakeProjectStamp(path)), c.verdict);
    EXPECT_EQ(SaveAsksBeforeOverwrite(recorded, path), c.verdict == ProjectOnDisk::kChanged);
  }
}

// Two runs opened one project; the second saved. The first's Ctrl+S asks instead of writing over
// that: Cancel leaves its film open and unsaved and the file as the other run wrote it; Overwrite
// writes it; and then it is the other run that is asked.
TEST(SaveQuestion, TwoRunsSavingOneFileInTurnAreAskedBeforeEitherWritesOverTheOther) {
  testing::ScratchDir scratch("save-question");
  const std::string path = scratch.File("film.velmo");
  ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), path, nullptr), kOk);
  auto first = RunWithFilmOpen(scratch, path);
  auto second = RunWithFilmOpen(scratch, path);

  second->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
  PressSave(*second);
  ASSERT_FALSE(second->requests.file.changedOnDiskOpen) << "nobody else wrote it since the second run opened it";
  ASSERT_FALSE(second->Unsaved());
  const std::string secondsFilm = testing::ReadWhole(path);

  PressSave(*first);
  FileRequests& file = first->requests.file;
  ASSERT_TRUE(file.changedOnDiskOpen) << "the first run wrote over the second's work without asking";
  EXPECT_EQ(first->saveJob, nullptr);
  EXPECT_EQ(ChangedOnDiskText(path), "film.velmo was changed by another program since you opened it");
  EXPECT_EQ(ChangedOnDiskText(""), "The project file was changed by another program since you opened it");

  // Cancel: nothing written, the film still unsaved; the next Ctrl+S asks again.
  file.changedOnDiskOpen = false;
  HandleOpenSaveRequests(*first, nullptr);
  EXPECT_TRUE(first->Unsaved());
  EXPECT_EQ(testing::ReadWhole(path), secondsFilm);
  PressSave(*first);
  ASSERT_TRUE(file.changedOnDiskOpen);

  // Overwrite: the first run's film is written, and counts as saved.
  file.changedOnDiskOpen = false;
  file.overwriteConfirmed = true;
  file.saveRequested = true;
  HandleOpenSaveRequests(*first, nullptr);
  RunUntilJobsEnd(*first);
  EXPECT_FALSE(first->Unsaved());
  EXPECT_NE(testing::ReadWhole(path), secondsFilm);
  Document reread;
  ASSERT_EQ(LoadProject(path, reread, nullptr), kOk);
  EXPECT_EQ(reread.CelById(0)->raster.GetPixel(5, 5), 0u) << "the file holds the second run's drawing";
  // Its own save does not make it ask the next time; the other run is asked now.
  first->requests.document.unsavedChanges = 1;
  PressSave(*first);
  EXPECT_FALSE(file.changedOnDiskOpen);
  EXPECT_FALSE(first->Unsaved());
  second->requests.document.unsavedChanges = 1;
  PressSave(*second);
  EXPECT_TRUE(second->requests.file.changedOnDiskOpen);
  EXPECT_TRUE(second->Unsaved());
}

// Two runs opened one project and save at once: the other run's save lands while this one's film
// is being written (the save that asked nothing when it began). It does not land over it: it is
// asked as a save in turn is, the film unsaved and the quit it carried kept for the answer, and
// the other run's film stays whole. Overwrite then writes the film and quits, and the next save
// asks nothing: the run's stamp is of the file it put there. Cancel drops the quit.
TEST(SaveQuestion, ASaveThatAnotherRunsSaveOvertakesIsAskedAndKeepsWhatWasToFollow) {
  for (const bool overwrite : {true, false}) {
    SCOPED_TRACE(overwrite ? "Overwrite" : "Cancel");
    testing::ScratchDir scratch("save-question");
    const std::string path = scratch.File("film.velmo");
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), path, nullptr), kOk);
    auto app = RunWithFilmOpen(scratch, path);
    app->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
    SetProjectWriterStandIn([](const Document& doc, const std::string& p, JobProgress* progress, SaveFault* fault,
                               const SaveCheck* check) {
      EXPECT_EQ(SaveProject(SmallFilm(0xFF00FF00u), p, nullptr), kOk);  // the other run's save
      return SaveProject(doc, p, progress, fault, check);
    });
    // Exit, Unsaved Changes, Save.
    UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    FileRequests& file = app->requests.file;
    file.quitRequested = true;
    HandleOpenSaveRequests(*app, nullptr);
    ASSERT_TRUE(prompt.unsavedPromptOpen);
    prompt.unsavedPromptOpen = false;
    prompt.promptSave = true;
    file.saveRequested = true;
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    SetProjectWriterStandIn(nullptr);
    HandleOpenSaveRequests(*app, nullptr);

    EXPECT_TRUE(file.changedOnDiskOpen) << "the run reads saved for a film that is on no disk";
    EXPECT_TRUE(app->Unsaved());
    EXPECT_FALSE(file.quitConfirmed);
    EXPECT_TRUE(TemporariesBeside(path).empty());
    Document onDisk;
    ASSERT_EQ(LoadProject(path, onDisk, nullptr), kOk);
    EXPECT_EQ(onDisk.CelById(0)->raster.GetPixel(3, 3), 0xFF00FF00u) << "the other run's film was written over";

    AnswerTheQuestion(*app, overwrite ? Answer::kOverwrite : Answer::kCancel);
    EXPECT_EQ(file.quitConfirmed, overwrite);
    EXPECT_EQ(app->Unsaved(), !overwrite);
    EXPECT_FALSE(prompt.promptSave);
    Document after;
    ASSERT_EQ(LoadProject(path, after, nullptr), kOk);
    EXPECT_EQ(after.CelById(0)->raster.GetPixel(5, 5), overwrite ? 0xFF0000FFu : 0u);
    if (!overwrite) continue;
    app->requests.document.unsavedChanges = 1;
    PressSave(*app);
    EXPECT_FALSE(file.changedOnDiskOpen) << "its own save made it ask";
    EXPECT_FALSE(app->Unsaved());
  }
}

// The question met by the Save of Unsaved Changes holds what was to follow: Overwrite saves and
// then quits; Save As... asks for a path, saves there and quits; Cancel drops the quit. A file
// deleted since is just saved.
TEST(SaveQuestion, EachAnswerCarriesOrDropsWhatWasToFollowTheSave) {
  const struct {
    const char* what;
    Answer answer;
    bool quits;
    bool writesTheFile;
  } cases[] = {
      {"Overwrite", Answer::kOverwrite, true, true},
      {"Save As...", Answer::kSaveAs, true, false},
      {"Cancel", Answer::kCancel, false, false},
      {"the file deleted since", Answer::kNoneAsked, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir scratch("save-question");
    const std::string path = scratch.File("film.velmo");
    const std::string elsewhere = scratch.File("copy.velmo");
    SetDialogStandIn([&](const DialogRequest&) { return std::vector<std::string>{elsewhere}; });
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), path, nullptr), kOk);
    auto app = RunWithFilmOpen(scratch, path);
    if (c.answer == Answer::kNoneAsked) {
      ASSERT_TRUE(RemoveFile(path));
    } else {
      ASSERT_TRUE(testing::WriteWhole(path, "another program's film"));
    }
    // Exit, Unsaved Changes, Save.
    UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    FileRequests& file = app->requests.file;
    file.quitRequested = true;
    HandleOpenSaveRequests(*app, nullptr);
    ASSERT_TRUE(prompt.unsavedPromptOpen);
    prompt.unsavedPromptOpen = false;
    prompt.promptSave = true;
    file.saveRequested = true;
    HandleOpenSaveRequests(*app, nullptr);
    HandleOpenSaveRequests(*app, nullptr);
    EXPECT_EQ(file.changedOnDiskOpen, c.answer != Answer::kNoneAsked);
    if (file.changedOnDiskOpen) {
      EXPECT_FALSE(file.quitConfirmed) << "quit before the question was answered";
    }
    AnswerTheQuestion(*app, c.answer);
    SetDialogStandIn(nullptr);
    EXPECT_EQ(file.quitConfirmed, c.quits);
    EXPECT_EQ(app->Unsaved(), !c.quits);
    EXPECT_EQ(testing::ReadWhole(path) == "another program's film", !c.writesTheFile && c.answer != Answer::kNoneAsked);
    EXPECT_EQ(QueryPath(elsewhere) == PathKind::kFile, c.answer == Answer::kSaveAs);
    EXPECT_EQ(app->projectPath, c.answer == Answer::kSaveAs ? elsewhere : path);
    EXPECT_FALSE(prompt.promptSave);
    EXPECT_EQ(prompt.followUp, SaveFollowUp::kNone);
  }
}

// A writer that lets another run's save of the same path land first, `times` times, then writes
// as the real save does: the other run's Ctrl+S landing between the question (or the file
// dialog) and the move into place.
void LetAnotherRunSaveFirst(int times) {
  auto left = std::make_shared<int>(times);
  SetProjectWriterStandIn([left](const Document& doc, const std::string& p, JobProgress* progress, SaveFault* fault,
                                 const SaveCheck* check) {
    if (*left > 0) {
      --*left;
      EXPECT_EQ(SaveProject(SmallFilm(0xFF00FF00u), p, nullptr), kOk);
    }
    return SaveProject(doc, p, progress, fault, check);
  });
}

// The ink at (5, 5) of the film in `path`; 1 when it cannot be read.
std::uint32_t InkOnDisk(const std::string& path) {
  Document onDisk;
  if (LoadProject(path, onDisk, nullptr) != kOk) return 1u;
  return onDisk.CelById(0)->raster.GetPixel(5, 5);
}

// Overwrite replaces the file as it stood when the question came up: a newer save of another
// run that lands before the move makes it ask again instead of reading saved over a film that is
// on no disk; asked again, Overwrite writes it.
TEST(SaveQuestion, OverwriteReplacesOnlyTheFileTheQuestionWasAbout) {
  testing::ScratchDir scratch("save-question");
  const std::string path = scratch.File("film.velmo");
  ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), path, nullptr), kOk);
  auto app = RunWithFilmOpen(scratch, path);
  ASSERT_TRUE(testing::WriteWhole(path, "another program's film"));
  app->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
  PressSave(*app);
  FileRequests& file = app->requests.file;
  ASSERT_TRUE(file.changedOnDiskOpen);

  file.changedOnDiskOpen = false;
  file.overwriteConfirmed = file.saveRequested = true;
  LetAnotherRunSaveFirst(1);
  PressSave(*app);
  SetProjectWriterStandIn(nullptr);
  EXPECT_TRUE(file.changedOnDiskOpen) << "Overwrite wrote over a save that landed after the question";
  EXPECT_TRUE(app->Unsaved());
  EXPECT_EQ(InkOnDisk(path), 0u) << "the newer save was written over";

  // Another run's Overwrite lands while this question is still up: the click is about the file
  // the question showed, so it asks again rather than replace the newer film unseen.
  ASSERT_TRUE(SaveProject(SmallFilm(0xFF00FF00u), path, nullptr) == kOk);
  file.changedOnDiskOpen = false;
  file.overwriteConfirmed = file.saveRequested = true;
  PressSave(*app);
  EXPECT_TRUE(file.changedOnDiskOpen) << "Overwrite replaced a file saved after its question came up";
  EXPECT_EQ(InkOnDisk(path), 0u) << "the newer save was written over";

  file.changedOnDiskOpen = false;
  file.overwriteConfirmed = file.saveRequested = true;
  PressSave(*app);
  EXPECT_FALSE(file.changedOnDiskOpen);
  EXPECT_FALSE(app->Unsaved());
  EXPECT_EQ(InkOnDisk(path), 0xFF0000FFu);
}

// Save As onto a name: a new name, or the file there that the dialog agreed to replace, is what the
// save expects to find. Another run's save onto that name meanwhile makes it ask about that file:
// Overwrite then saves there (not to the project it came from), Save As... asks for a name again,
// Cancel writes nothing; a quit the save carried follows only a save that landed.
TEST(SaveQuestion, SaveAsOntoANameAnotherRunJustWroteAsksAboutThatFile) {
  const struct {
    const char* what;
    bool nameTaken;      // a file stands at the name before the dialog
    bool neverSaved;     // the film has no project yet: Exit's Save asks for the name
    int otherSaves;      // other runs' saves that land on the name before the move
    Answer answer;
  } cases[] = {
      {"a new name", false, false, 0, Answer::kNoneAsked},
      {"a name the dialog agreed to replace", true, false, 0, Answer::kNoneAsked},
      {"a new name another run wrote meanwhile, Overwrite", false, false, 1, Answer::kOverwrite},
      {"a taken name another run wrote again meanwhile, Overwrite", true, false, 1, Answer::kOverwrite},
      {"a new name another run wrote meanwhile, Save As...", false, false, 1, Answer::kSaveAs},
      {"a new name another run wrote meanwhile, Cancel", false, false, 1, Answer::kCancel},
      {"Exit's Save of a new film, another run wrote the name, Overwrite", false, true, 1, Answer::kOverwrite},
      {"Exit's Save of a new film, another run wrote the name, Cancel", false, true, 1, Answer::kCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir scratch("save-question");
    const std::string project = scratch.File("film.velmo");
    const std::string name = scratch.File("copy.velmo");
    const std::string third = scratch.File("third.velmo");
    std::vector<std::string> names = {name, third};
    SetDialogStandIn([&](const DialogRequest&) {
      std::vector<std::string> chosen{names.front()};
      if (names.size() > 1) names.erase(names.begin());
      return chosen;
    });
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), project, nullptr), kOk);
    if (c.nameTaken) {
      ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), name, nullptr), kOk);
    }
    std::unique_ptr<AppState> app;
    if (c.neverSaved) {
      app = std::make_unique<AppState>();
      app->recentProjectsFile = scratch.File("recent.txt");
      ASSERT_EQ(ReplaceDocument(*app, SmallFilm(0xFF000000u)), true);
      app->requests.document.unsavedChanges = 1;
    } else {
      app = RunWithFilmOpen(scratch, project);
    }
    app->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
    const std::string before = app->projectPath;
    FileRequests& file = app->requests.file;
    UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    LetAnotherRunSaveFirst(c.otherSaves);
    if (c.neverSaved) {  // Exit, Unsaved Changes, Save
      file.quitRequested = true;
      HandleOpenSaveRequests(*app, nullptr);
      ASSERT_TRUE(prompt.unsavedPromptOpen);
      prompt.unsavedPromptOpen = false;
      prompt.promptSave = true;
      file.saveRequested = true;
    } else {
      file.saveAsRequested = true;
    }
    PressSave(*app);
    SetProjectWriterStandIn(nullptr);
    const bool asked = c.answer != Answer::kNoneAsked;
    ASSERT_EQ(file.changedOnDiskOpen, asked) << "read saved over another run's file";
    if (asked) {
      EXPECT_TRUE(app->Unsaved());
      EXPECT_FALSE(file.quitConfirmed);
      EXPECT_EQ(app->projectPath, before) << "works on a file that holds another film";
      EXPECT_EQ(InkOnDisk(name), 0u);
      EXPECT_EQ(file.changedOnDiskPath, name) << "the question is about the file the save met";
      AnswerTheQuestion(*app, c.answer);
    }
    SetDialogStandIn(nullptr);
    const std::string landed = c.answer == Answer::kSaveAs ? third : name;
    const bool saved = c.answer != Answer::kCancel;
    EXPECT_FALSE(file.changedOnDiskOpen);
    EXPECT_EQ(app->Unsaved(), !saved);
    EXPECT_EQ(app->projectPath, saved ? landed : before);
    EXPECT_EQ(file.quitConfirmed, c.neverSaved && saved);
    if (saved) {
      EXPECT_EQ(InkOnDisk(landed), 0xFF0000FFu) << "the film is not in the file it reads saved to";
    }
    EXPECT_EQ(InkOnDisk(project), 0u) << "a save to another name wrote the project it came from";
    EXPECT_FALSE(prompt.promptSave);
  }
}

// A change of the file's permissions or times alone, as a backup tool or `touch` makes, leaves the
// film this run read or wrote: Ctrl+S saves without asking, whether the run last opened or saved it.
TEST(SaveQuestion, AChangeOfPermissionsOrTimesAloneAsksNothing) {
  const struct {
    const char* what;
    bool ownSave;
    bool touch;  // else the permissions change
  } cases[] = {
      {"opened, then its permissions changed", false, false},
      {"opened, then touched", false, true},
      {"saved, then its permissions changed", true, false},
      {"saved, then touched", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir scratch("save-question");
    const std::string path = scratch.File("film.velmo");
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), path, nullptr), kOk);
    auto app = RunWithFilmOpen(scratch, path);
    if (c.ownSave) {
      PressSave(*app);
      ASSERT_FALSE(app->Unsaved());
      app->requests.document.unsavedChanges = 1;
    }
    FileIdentity was;
    ASSERT_EQ(QueryFileIdentity(path, was), FileLook::kFound);
    ASSERT_NO_FATAL_FAILURE(testing::WaitForChangeTimePast(path, was.changed));
    if (c.touch) {
      fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    } else {
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
    app->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
    PressSave(*app);
    EXPECT_FALSE(app->requests.file.changedOnDiskOpen) << "asked about a file whose film this run wrote";
    EXPECT_FALSE(app->Unsaved());
    EXPECT_EQ(InkOnDisk(path), 0xFF0000FFu);
  }
}

// A run opened a project, changed it and ended with its film kept as a snapshot; another run may
// have saved the project since. The restored film's save compares against the project file as the
// first run knew it: saved since, it asks (the other run's film stays); left alone, it saves.
TEST(SaveQuestion, ARestoredFilmsSaveAsksWhenItsProjectWasSavedSinceTheSnapshot) {
  for (const bool savedSince : {true, false}) {
    SCOPED_TRACE(savedSince ? "saved since" : "left alone");
    testing::ScratchDir scratch("save-question");
    const std::string path = scratch.File("film.velmo");
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), path, nullptr), kOk);
    {
      auto first = RunWithFilmOpen(scratch, path);
      first->autosaver.UseFolder(scratch.path());
      first->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
      ASSERT_EQ(first->autosaver.WriteBeforeExit(first->editor.document, first->projectPath), kOk);
    }
    if (savedSince) {
      ASSERT_EQ(SaveProject(SmallFilm(0xFF00FF00u), path, nullptr), kOk);
    }
    AppState app;
    app.recentProjectsFile = scratch.File("recent.txt");
    app.autosaver.UseFolder(scratch.path());
    ASSERT_TRUE(app.autosaver.SetAsidePendingRecovery());
    app.requests.file.recoverRequested = true;
    HandleOpenSaveRequests(app, nullptr);
    RunUntilJobsEnd(app);
    ASSERT_EQ(app.projectPath, path);
    ASSERT_TRUE(app.Unsaved());
    PressSave(app);
    EXPECT_EQ(app.requests.file.changedOnDiskOpen, savedSince) << "the restored film's save wrote over a newer save";
    EXPECT_EQ(app.Unsaved(), savedSince);
    EXPECT_EQ(InkOnDisk(path), savedSince ? 0u : 0xFF0000FFu);
    Document onDisk;
    ASSERT_EQ(LoadProject(path, onDisk, nullptr), kOk);
    EXPECT_EQ(onDisk.CelById(0)->raster.GetPixel(3, 3), savedSince ? 0xFF00FF00u : 0xFF000000u);
    app.autosaver.Clear();
  }
}

// A run that opened `path`, changed its film (ink at (5, 5)) and ended with it kept as a snapshot;
// `meanwhile` runs after that run's end; then a run that restores the snapshot.
std::unique_ptr<AppState> RunThatRestored(const testing::ScratchDir& scratch, const std::string& path,
                                          const std::function<void()>& meanwhile) {
  {
    auto first = RunWithFilmOpen(scratch, path);
    first->autosaver.UseFolder(scratch.path());
    first->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
    EXPECT_EQ(first->autosaver.WriteBeforeExit(first->editor.document, first->projectPath), kOk);
  }
  meanwhile();
  auto app = std::make_unique<AppState>();
  app->recentProjectsFile = scratch.File("recent.txt");
  app->autosaver.UseFolder(scratch.path());
  EXPECT_TRUE(app->autosaver.SetAsidePendingRecovery());
  app->requests.file.recoverRequested = true;
  HandleOpenSaveRequests(*app, nullptr);
  RunUntilJobsEnd(*app);
  EXPECT_EQ(app->projectPath, path);
  EXPECT_TRUE(app->Unsaved());
  return app;
}

// Save As onto the project's own file is a save of the project: it compares with that file as
// this run last read or wrote it (a restored film: as the snapshot's run did), as Ctrl+S does,
// whatever the dialog agreed to replace. Saved since by another run, it asks about the file:
// Cancel keeps the other run's film, Overwrite writes this one; left alone, it just saves. The
// name spelt another way is the same file.
TEST(SaveQuestion, SaveAsOntoTheProjectsOwnFileAsksWhenAnotherRunSavedItSince) {
  enum class Film { kOpened, kRestored };
  const struct {
    const char* what;
    Film film;
    bool savedSince;
    bool speltAnotherWay;
    Answer answer;
  } cases[] = {
      {"restored, saved since, Cancel", Film::kRestored, true, false, Answer::kCancel},
      {"restored, saved since, Overwrite", Film::kRestored, true, false, Answer::kOverwrite},
      {"restored, saved since, named another way, Cancel", Film::kRestored, true, true, Answer::kCancel},
      {"restored, left alone", Film::kRestored, false, false, Answer::kNoneAsked},
      {"opened, saved since, Cancel", Film::kOpened, true, false, Answer::kCancel},
      {"opened, saved since, named another way, Overwrite", Film::kOpened, true, true, Answer::kOverwrite},
      {"opened, left alone", Film::kOpened, false, false, Answer::kNoneAsked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir scratch("save-question");
    const std::string path = scratch.File("film.velmo");
    const std::string chosen = c.speltAnotherWay ? scratch.path() + "/./film.velmo" : path;
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), path, nullptr), kOk);
    const auto otherRunSaves = [&] {
      if (c.savedSince) {
        EXPECT_EQ(SaveProject(SmallFilm(0xFF00FF00u), path, nullptr), kOk);
      }
    };
    std::unique_ptr<AppState> app;
    if (c.film == Film::kRestored) {
      app = RunThatRestored(scratch, path, otherRunSaves);
    } else {
      app = RunWithFilmOpen(scratch, path);
      app->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
      otherRunSaves();
    }
    // The dialog returns the project's own name, its replacing agreed to.
    SetDialogStandIn([&](const DialogRequest&) { return std::vector<std::string>{chosen}; });
    FileRequests& file = app->requests.file;
    file.saveAsRequested = true;
    PressSave(*app);
    SetDialogStandIn(nullptr);
    const bool asked = c.answer != Answer::kNoneAsked;
    ASSERT_EQ(file.changedOnDiskOpen, asked) << "Save As wrote over another run's save of the project unasked";
    if (asked) {
      EXPECT_TRUE(app->Unsaved());
      EXPECT_EQ(InkOnDisk(path), 0u) << "the other run's film was written over";
      EXPECT_EQ(ChangedOnDiskText(file.changedOnDiskPath), ChangedOnDiskText(path));
      AnswerTheQuestion(*app, c.answer);
    }
    const bool saved = c.answer != Answer::kCancel;
    EXPECT_FALSE(file.changedOnDiskOpen);
    EXPECT_EQ(app->Unsaved(), !saved);
    EXPECT_EQ(InkOnDisk(path), saved ? 0xFF0000FFu : 0u);
    if (!saved) {
      Document onDisk;
      ASSERT_EQ(LoadProject(path, onDisk, nullptr), kOk);
      EXPECT_EQ(onDisk.CelById(0)->raster.GetPixel(3, 3), 0xFF00FF00u) << "the other run's film is not in the file";
    }
    if (c.film == Film::kRestored) app->autosaver.Clear();
  }
}

// Every way into a save that asks for a name in the file dialog, with the other runs' saves that
// land on the chosen name while the dialog is up (after it opened, before the editor looks at
// the answer): the film is not written over theirs, and the question comes as for any file
// another program wrote, about the chosen name, holding what was to follow the save. Overwrite
// then saves there and lets it follow; Cancel writes nothing and drops it. Nothing landing, or a
// taken name left as it was when the dialog opened, just saves.
TEST(SaveQuestion, AFileThatLandsAtTheChosenNameWhileTheDialogIsUpIsAskedAbout) {
  enum class Entry { kSaveAs, kSaveAsRestored, kSaveOfNeverSaved, kQuestionsSaveAs, kUnsavedChanges };
  enum class Meanwhile { kNothing, kOtherRunSaves };
  const struct {
    const char* what;
    Entry entry;
    SaveFollowUp followUp;  // for kUnsavedChanges: what the Save was to be followed by
    bool nameTaken;         // a file stood at the name before the dialog opened
    Meanwhile meanwhile;
    Answer answer;
  } cases[] = {
      {"Save As, a new name", Entry::kSaveAs, SaveFollowUp::kNone, false, Meanwhile::kNothing, Answer::kNoneAsked},
      {"Save As, a taken name", Entry::kSaveAs, SaveFollowUp::kNone, true, Meanwhile::kNothing, Answer::kNoneAsked},
      {"Save As, a new name another run took, Overwrite", Entry::kSaveAs, SaveFollowUp::kNone, false,
       Meanwhile::kOtherRunSaves, Answer::kOverwrite},
      {"Save As, a new name another run took, Cancel", Entry::kSaveAs, SaveFollowUp::kNone, false,
       Meanwhile::kOtherRunSaves, Answer::kCancel},
      {"Save As, a taken name another run wrote again, Overwrite", Entry::kSaveAs, SaveFollowUp::kNone, true,
       Meanwhile::kOtherRunSaves, Answer::kOverwrite},
      {"Save As of a restored film, a new name another run took, Overwrite", Entry::kSaveAsRestored,
       SaveFollowUp::kNone, false, Meanwhile::kOtherRunSaves, Answer::kOverwrite},
      {"Save As of a restored film, a new name", Entry::kSaveAsRestored, SaveFollowUp::kNone, false,
       Meanwhile::kNothing, Answer::kNoneAsked},
      {"Ctrl+S of a film never saved, another run took the name, Cancel", Entry::kSaveOfNeverSaved,
       SaveFollowUp::kNone, false, Meanwhile::kOtherRunSaves, Answer::kCancel},
      {"Ctrl+S of a film never saved", Entry::kSaveOfNeverSaved, SaveFollowUp::kNone, false, Meanwhile::kNothing,
       Answer::kNoneAsked},
      {"the question's Save As..., another run took the name, Overwrite", Entry::kQuestionsSaveAs,
       SaveFollowUp::kNone, false, Meanwhile::kOtherRunSaves, Answer::kOverwrite},
      {"the question's Save As..., a new name", Entry::kQuestionsSaveAs, SaveFollowUp::kNone, false,
       Meanwhile::kNothing, Answer::kNoneAsked},
      {"Save before Exit, another run took the name, Overwrite", Entry::kUnsavedChanges, SaveFollowUp::kQuit, false,
       Meanwhile::kOtherRunSaves, Answer::kOverwrite},
      {"Save before Exit, another run took the name, Cancel", Entry::kUnsavedChanges, SaveFollowUp::kQuit, false,
       Meanwhile::kOtherRunSaves, Answer::kCancel},
      {"Save before New, another run took the name, Overwrite", Entry::kUnsavedChanges,
       SaveFollowUp::kNewDocument, false, Meanwhile::kOtherRunSaves, Answer::kOverwrite},
      {"Save before New, another run wrote the taken name again, Cancel", Entry::kUnsavedChanges,
       SaveFollowUp::kNewDocument, true, Meanwhile::kOtherRunSaves, Answer::kCancel},
      {"Save before Open, another run took the name, Overwrite", Entry::kUnsavedChanges, SaveFollowUp::kOpenPath,
       false, Meanwhile::kOtherRunSaves, Answer::kOverwrite},
      {"Save before Exit, a taken name", Entry::kUnsavedChanges, SaveFollowUp::kQuit, true, Meanwhile::kNothing,
       Answer::kNoneAsked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir scratch("save-question");
    const std::string project = scratch.File("film.velmo");
    const std::string name = scratch.File("copy.velmo");
    const std::string other = scratch.File("other.velmo");  // what a follow-up Open opens
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), project, nullptr), kOk);
    ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), other, nullptr), kOk);
    if (c.nameTaken) {
      ASSERT_EQ(SaveProject(SmallFilm(0xFF000000u), name, nullptr), kOk);
    }
    std::unique_ptr<AppState> app;
    const bool named = c.entry == Entry::kSaveAs || c.entry == Entry::kQuestionsSaveAs;
    if (named) {
      app = RunWithFilmOpen(scratch, project);
    } else if (c.entry == Entry::kSaveAsRestored) {
      app = RunThatRestored(scratch, project, [] {});
    } else {
      app = std::make_unique<AppState>();
      app->recentProjectsFile = scratch.File("recent.txt");
      ASSERT_EQ(ReplaceDocument(*app, SmallFilm(0xFF000000u)), true);
      app->requests.document.unsavedChanges = 1;
    }
    app->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
    const std::string before = app->projectPath;
    FileRequests& file = app->requests.file;
    UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    if (c.entry == Entry::kQuestionsSaveAs) {  // another program wrote the project: Ctrl+S asks
      ASSERT_TRUE(testing::WriteWhole(project, "another program's film"));
      PressSave(*app);
      ASSERT_TRUE(file.changedOnDiskOpen);
      file.changedOnDiskOpen = false;
    }
    // The dialog answers the name; another run's save lands there after it opened.
    SetDialogStandIn([&](const DialogRequest&) {
      if (c.meanwhile == Meanwhile::kOtherRunSaves) {
        EXPECT_NO_FATAL_FAILURE(testing::WaitForChangeTimePast(name, FileClockNow()));
        EXPECT_EQ(SaveProject(SmallFilm(0xFF00FF00u), name, nullptr), kOk);
      }
      return std::vector<std::string>{name};
    });
    switch (c.entry) {
      case Entry::kSaveAs:
      case Entry::kSaveAsRestored:
      case Entry::kQuestionsSaveAs: file.saveAsRequested = true; break;
      case Entry::kSaveOfNeverSaved: file.saveRequested = true; break;
      case Entry::kUnsavedChanges:  // the question's Save, as its button sets it
        prompt.followUp = c.followUp;
        if (c.followUp == SaveFollowUp::kOpenPath) prompt.followUpPath = other;
        prompt.promptSave = true;
        file.saveRequested = true;
        break;
    }
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    HandleOpenSaveRequests(*app, nullptr);
    SetDialogStandIn(nullptr);
    const std::uint32_t theirs = c.meanwhile == Meanwhile::kOtherRunSaves ? 0xFF00FF00u : 0xFF000000u;
    const bool asked = c.answer != Answer::kNoneAsked;
    if (file.changedOnDiskOpen != asked) {  // each row told: the rest of it follows from this
      ADD_FAILURE() << (asked ? "read saved over another run's file" : "asked about a file the user saw");
      if (c.entry == Entry::kSaveAsRestored) app->autosaver.Clear();
      continue;
    }
    if (asked) {
      EXPECT_EQ(file.changedOnDiskPath, name) << "the question is about another file than the one met";
      EXPECT_TRUE(app->Unsaved());
      EXPECT_EQ(app->projectPath, before);
      Document onDisk;
      ASSERT_EQ(LoadProject(name, onDisk, nullptr), kOk);
      EXPECT_EQ(onDisk.CelById(0)->raster.GetPixel(3, 3), theirs) << "the other run's film was written over";
      EXPECT_EQ(prompt.followUp, c.followUp) << "what was to follow was not kept for the answer";
      EXPECT_FALSE(file.quitConfirmed || file.newRequested) << "followed a save that did not land";
      AnswerTheQuestion(*app, c.answer);
    }
    const bool saved = c.answer != Answer::kCancel;
    EXPECT_FALSE(file.changedOnDiskOpen);
    if (saved) {
      EXPECT_EQ(InkOnDisk(name), 0xFF0000FFu) << "the film is not in the file it was saved to";
    } else {
      Document onDisk;
      ASSERT_EQ(LoadProject(name, onDisk, nullptr), kOk);
      EXPECT_EQ(onDisk.CelById(0)->raster.GetPixel(3, 3), theirs) << "Cancel wrote over the other run's film";
    }
    EXPECT_EQ(file.quitConfirmed, saved && c.followUp == SaveFollowUp::kQuit);
    EXPECT_EQ(file.newRequested, saved && c.followUp == SaveFollowUp::kNewDocument);
    if (c.followUp == SaveFollowUp::kOpenPath) {
      EXPECT_EQ(app->projectPath, saved ? other : before) << "the Open the save carried";
    } else {
      EXPECT_EQ(app->Unsaved(), !saved);
      EXPECT_EQ(app->projectPath, saved ? name : before);
    }
    EXPECT_FALSE(prompt.promptSave);
    if (c.entry == Entry::kSaveAsRestored) app->autosaver.Clear();
  }
}

}  // namespace
}  // namespace velmo::save_question
