// The lessons folder: installing the stock lessons beside the user's own files, and the scan that
// lists every lesson (with its error when it has one).
#include "editor/lesson_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "editor/stock_lessons.h"
#include "editor/write_failure.h"
#include "platform/path_ops.h"
#include "tests/io/protected_file.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

void WriteLessonFile(const std::string& path, const std::string& text) {
  ASSERT_TRUE(testing::WriteWhole(path, text)) << path;
}

std::string Read(const std::string& path) { return testing::ReadWhole(path); }

const char* kFirst = "00 Your First Animation.ini";

TEST(StockLessons, EveryStockLessonParsesWithTheStepsItTeaches) {
  struct Want {
    const char* name;
    std::vector<std::pair<const char*, const char*>> steps;  // point, until
  };
  const Want want[] = {
      {"Your First Animation (Recommended)",
       {{"strip.hole", "stroke"}, {"transport.next", "frame 1"}, {"strip.hole", "stroke"}, {"transport.onion", ""},
        {"transport.play", "playing"}, {"transport.play", "stopped"}, {"strip.timeline", ""}}},
      {"The Workspace",
       {{"", ""}, {"strip.hole", ""}, {"strip.menu", ""}, {"strip.toolbar", ""}, {"strip.dockLeft", ""},
        {"strip.dockRight", ""}, {"strip.timeline", ""}, {"strip.transport", ""}, {"strip.menu", ""}, {"", ""}}},
      {"Your First Drawing",
       {{"strip.dockLeft", ""}, {"tool.brush", "tool brush"}, {"", "stroke"}, {"tool.eraser", "tool eraser"},
        {"toolbar.undo", ""}, {"tool.fill", "tool fill"}, {"tool.marquee", "tool marquee"}, {"", "selection"},
        {"strip.menu", ""}, {"tool.text", "tool text"}, {"", ""}}},
      {"Cels and Layers",
       {{"strip.timeline", ""}, {"strip.timeline", ""}, {"", ""}, {"strip.menu", ""}, {"", ""},
        {"strip.timeline", ""}, {"strip.timeline", ""}}},
      {"The Dope Sheet",
       {{"strip.timeline", ""}, {"transport.next", "frame 1"}, {"", ""}, {"", ""}, {"transport.play", "playing"},
        {"transport.play", "stopped"}, {"transport.onion", ""}, {"strip.timeline", "sheetsel"}, {"", "clip"},
        {"strip.timeline", ""}, {"strip.timeline", ""}, {"", ""}, {"transport.loop", ""}}},
      {"Cuts and Scenes", {{"strip.dockRight", ""}, {"strip.dockRight", ""}, {"", ""}, {"", ""}, {"", ""}}},
      {"Saving and Export",
       {{"strip.menu", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"strip.menu", ""}, {"", ""}}},
  };
  ASSERT_EQ(StockLessons().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    Lesson lesson;
    std::vector<std::string> warnings;
    ParseLessonText(StockLessons()[i].text, lesson, &warnings);
    EXPECT_EQ(lesson.error, "") << i;
    EXPECT_TRUE(warnings.empty()) << i << ": " << (warnings.empty() ? "" : warnings[0]);
    EXPECT_EQ(lesson.name, want[i].name);
    ASSERT_EQ(lesson.steps.size(), want[i].steps.size()) << want[i].name;
    for (std::size_t s = 0; s < lesson.steps.size(); ++s) {
      EXPECT_EQ(lesson.steps[s].point, want[i].steps[s].first) << want[i].name << " step " << s + 1;
      EXPECT_EQ(lesson.steps[s].until, want[i].steps[s].second) << want[i].name << " step " << s + 1;
      EXPECT_GE(lesson.steps[s].say.size(), 1u);
      EXPECT_LE(lesson.steps[s].say.size(), 3u) << want[i].name << " step " << s + 1;
    }
  }
}

// The Workspace's dope-sheet step names the rows in the order the sheet shows them: the layers,
// then the camera row, then the sound rows.
TEST(StockLessons, TheWorkspaceNamesTheSheetRowsInTheirOrder) {
  Lesson lesson;
  ParseLessonText(StockLessons()[1].text, lesson, nullptr);
  ASSERT_EQ(lesson.name, "The Workspace");
  ASSERT_GE(lesson.steps.size(), 7u);
  ASSERT_EQ(lesson.steps[6].point, "strip.timeline");
  const std::string& say = lesson.steps[6].say[0];
  const std::size_t layers = say.find("layers"), camera = say.find("camera row"), sound = say.find("sound rows");
  ASSERT_NE(camera, std::string::npos) << say;
  ASSERT_NE(sound, std::string::npos) << say;
  EXPECT_LT(layers, camera) << say;
  EXPECT_LT(camera, sound) << say;
}

// The lessons name what the window draws: the colour wheel's square, the camera frame in gold,
// the blue playhead and the two boxes of a layer row (no triangle, red frame or line, eye or
// padlock is drawn anywhere).
TEST(StockLessons, TheTextsNameWhatTheWindowDraws) {
  struct Says {
    std::size_t lesson, step;
    const char* words;
  };
  const Says says[] = {{0, 6, "blue line is the playhead"},
                       {1, 1, "gold frame on it is the camera"},
                       {2, 0, "square inside it"},
                       {3, 1, "two boxes before its name"}};
  for (const Says& w : says) {
    Lesson lesson;
    ParseLessonText(StockLessons()[w.lesson].text, lesson, nullptr);
    ASSERT_LT(w.step, lesson.steps.size());
    std::string text;
    for (const std::string& p : lesson.steps[w.step].say) text += p + "\n";
    EXPECT_NE(text.find(w.words), std::string::npos) << lesson.name << " step " << w.step + 1 << ": " << text;
  }
  for (const StockLesson& s : StockLessons())
    for (const char* drawnNowhere : {"triangle", "red frame", "red line", "eye ", "padlock"})
      EXPECT_EQ(std::string(s.text).find(drawnNowhere), std::string::npos) << s.fileName << ": " << drawnNowhere;
}

// A step that waits for a gesture tells how to make it whatever the user comes with: a stroke
// asks for the Brush (the Text tool, say, left in hand by "Your First Drawing" opens a text box
// on every drag), a selection asks for the Marquee, and a block of the dope sheet asks for Shift
// (on a film with a key on every frame a plain drag moves a key). The step itself says so, or
// the step just before it waits for the tool to be picked.
TEST(StockLessons, EveryGestureStepSaysHowToMakeItWhateverIsInHand) {
  struct Gesture {
    const char* until;
    const char* says;      // in one of the step's paragraphs
    const char* pickedBy;  // or the step before waits for this; null: only the words will do
  };
  const Gesture gestures[] = {{"stroke", "Brush (B)", "tool brush"},
                              {"selection", "Marquee (M)", "tool marquee"},
                              {"sheetsel", "Shift", nullptr}};
  for (const StockLesson& stock : StockLessons()) {
    Lesson lesson;
    ParseLessonText(stock.text, lesson, nullptr);
    for (std::size_t s = 0; s < lesson.steps.size(); ++s) {
      for (const Gesture& g : gestures) {
        if (lesson.steps[s].until != g.until) continue;
        std::string text;
        for (const std::string& p : lesson.steps[s].say) text += p + "\n";
        const bool says = text.find(g.says) != std::string::npos;
        const bool picked = g.pickedBy != nullptr && s > 0 && lesson.steps[s - 1].until == g.pickedBy;
        EXPECT_TRUE(says || picked) << lesson.name << " step " << s + 1 << " waits for " << g.until
                                    << " and never says \"" << g.says << "\": " << text;
      }
    }
  }
}

TEST(StockLessons, InstallWritesHeaderAndCrLf) {
  testing::ScratchDir dir("lessons");
  const std::string folder = dir.File("deep") + "/tutorials";  // parents are made too
  InstallStockLessons(folder);
  for (const StockLesson& s : StockLessons()) {
    const std::string text = Read(folder + "/" + s.fileName);
    ASSERT_FALSE(text.empty()) << s.fileName;
    EXPECT_EQ(text.rfind("; velmo stock lesson, revision " + std::to_string(kStockLessonRevision) + "\r\n", 0), 0u)
        << s.fileName;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << s.fileName << " at " << i;
      }
    }
    EXPECT_NE(text.find("\r\n; Velmo rewrites this file when it updates"), std::string::npos);
    EXPECT_EQ(ReadStockLessonRevision(folder + "/" + s.fileName), kStockLessonRevision);
  }
}

TEST(StockLessons, InstallKeepsCurrentEditsReplacesOldRevisionsAndBacksUpForeignFiles) {
  testing::ScratchDir dir("lessons");
  const std::string folder = dir.path();
  const std::string current = std::to_string(kStockLessonRevision), older = std::to_string(kStockLessonRevision - 1);
  const std::string edited = "; velmo stock lesson, revision " + current + "\r\nname=My Edit\r\n[step]\r\nsay=mine\r\n";
  WriteLessonFile(folder + "/" + kFirst, edited);
  WriteLessonFile(folder + "/01 The Workspace.ini", "; velmo stock lesson, revision " + older + "\nname=Old\n");
  WriteLessonFile(folder + "/02 Your First Drawing.ini", "name=Users own\n[step]\nsay=hello\n");
  WriteLessonFile(folder + "/02 Your First Drawing.ini.bak", "an older backup");
  InstallStockLessons(folder);

  EXPECT_EQ(Read(folder + "/" + kFirst), edited);
  EXPECT_EQ(ReadStockLessonRevision(folder + "/01 The Workspace.ini"), kStockLessonRevision);
  EXPECT_EQ(QueryPath(folder + "/01 The Workspace.ini.bak"), PathKind::kMissing);  // no backup of our own file
  EXPECT_EQ(Read(folder + "/02 Your First Drawing.ini.bak"), "name=Users own\n[step]\nsay=hello\n");
  EXPECT_EQ(ReadStockLessonRevision(folder + "/02 Your First Drawing.ini"), kStockLessonRevision);

  // A second run finds the stock header everywhere and changes nothing.
  const std::string after = Read(folder + "/02 Your First Drawing.ini");
  InstallStockLessons(folder);
  EXPECT_EQ(Read(folder + "/02 Your First Drawing.ini.bak"), "name=Users own\n[step]\nsay=hello\n");
  EXPECT_EQ(Read(folder + "/02 Your First Drawing.ini"), after);
}

// Whoever runs it: a full disk under the one lesson stands in for a file the stock text cannot be
// put in place of, as does a protected file where one can be made (not for root).
TEST(StockLessons, AStockTextThatCannotBeWrittenLeavesTheUsersFileAndItsBackup) {
  enum class Block { kFullDisk, kProtected };
  for (const Block block : {Block::kFullDisk, Block::kProtected}) {
    SCOPED_TRACE(block == Block::kFullDisk ? "a full disk" : "a protected file");
    testing::ScratchDir dir("lessons_blocked");
    const std::string folder = dir.path();
    const std::string own = folder + PathSeparator() + "02 Your First Drawing.ini";
    WriteLessonFile(own, "name=Users own\n[step]\nsay=hello\n");
    WriteLessonFile(own + ".bak", "an older backup");
    std::optional<testing::TemporaryFaultScope> full;
    std::optional<testing::ProtectedFile> locked;  // the stock text can't be put in its place
    if (block == Block::kFullDisk) {
      full.emplace(TemporaryFault::kDiskFull, std::vector<std::string>{own});
      if (!full->ok()) continue;  // no full disk can be made here (Windows)
    } else {
      locked.emplace(own);
      if (!locked->ok()) continue;  // no file can be protected here
    }
    InstallStockLessons(folder);
    full.reset();
    EXPECT_EQ(Read(own), "name=Users own\n[step]\nsay=hello\n");
    EXPECT_EQ(Read(own + ".bak"), "an older backup");
    EXPECT_FALSE(testing::TemporaryLeftBeside(own));
    // The other lessons went in whole, with no temporary left behind.
    EXPECT_EQ(ReadStockLessonRevision(folder + "/01 The Workspace.ini"), kStockLessonRevision);
    EXPECT_FALSE(testing::TemporaryLeftBeside(folder + "/01 The Workspace.ini"));
  }
}

// The installer writes through a temporary of its own, never a fixed name beside the lesson: a
// file another editor sharing the folder keeps there is neither written over nor moved in.
TEST(StockLessons, AFileBesideALessonUnderAnotherWritersNameIsLeftAlone) {
  testing::ScratchDir dir("lessons_shared");
  const std::string folder = dir.path();
  const std::string lesson = folder + "/01 The Workspace.ini";
  for (const char* beside : {".new", ".tmp", ".saving"}) WriteLessonFile(lesson + beside, "another editor's\n");
  InstallStockLessons(folder);
  EXPECT_EQ(ReadStockLessonRevision(lesson), kStockLessonRevision);
  EXPECT_NE(Read(lesson).find("name=The Workspace"), std::string::npos);
  for (const char* beside : {".new", ".tmp", ".saving"}) EXPECT_EQ(Read(lesson + beside), "another editor's\n") << beside;
  EXPECT_FALSE(testing::TemporaryLeftBeside(lesson));
}

// Lessons that cannot be installed are told in one notice: how many of the seven and why (the
// cause they share, else the first one's). One alone keeps its own words (the test below).
TEST(StockLessons, LessonsThatCannotBeInstalledAreCountedInOneNotice) {
  // A protected file cannot be made for root (as the tests often run): the same two failures are
  // made by a full disk under those lessons alone too, for anyone.
  enum class Block { kFullDisk, kTwoProtected, kProtectedAndABackup, kTwoOnAFullDisk, kAFullDiskAndABackup };
  const struct {
    const char* name;
    Block block;
    const char* notice;  // after "Couldn't install "
  } cases[] = {
      {"every lesson on a full disk", Block::kFullDisk,
       "7 of the 7 lessons in tutorials: the disk is full. The lessons menu keeps what it had; the earlier files, and "
       "any lesson of your own, are kept as they were."},
      {"two protected lessons", Block::kTwoProtected,
       "2 of the 7 lessons in tutorials: " VELMO_PROTECTED_FILE_WORDS ". The lessons "
       "menu keeps what it had; the earlier files, and any lesson of your own, are kept as they were."},
      {"a protected lesson and a backup in the way", Block::kProtectedAndABackup,
       "2 of the 7 lessons in tutorials. The first, 02 Your First Drawing.ini: " VELMO_PROTECTED_FILE_WORDS
       ". The lessons menu keeps what it had; the earlier files, and any lesson of your "
       "own, are kept as they were."},
      {"two lessons on a full disk", Block::kTwoOnAFullDisk,
       "2 of the 7 lessons in tutorials: the disk is full. The lessons menu keeps what it had; the earlier files, and "
       "any lesson of your own, are kept as they were."},
      {"a lesson on a full disk and a backup in the way", Block::kAFullDiskAndABackup,
       "2 of the 7 lessons in tutorials. The first, 02 Your First Drawing.ini: the disk is full. The lessons menu "
       "keeps what it had; the earlier files, and any lesson of your own, are kept as they were."},
  };
  for (const auto& c : cases) {
    testing::ScratchDir dir("lessons_counted");
    const std::string folder = dir.File("tutorials");
    ASSERT_TRUE(MakeFolder(folder));
    AppState app;
    TellPostedWriteFailures(app);  // what earlier tests left waiting
    app.requests.imports = ImportRequests{};
    const std::string second = folder + PathSeparator() + "02 Your First Drawing.ini";
    const std::string fifth = folder + PathSeparator() + "04 The Dope Sheet.ini";
    WriteLessonFile(second, "name=Users own\n[step]\nsay=hello\n");
    WriteLessonFile(fifth, "name=Users own too\n[step]\nsay=hello\n");
    if (c.block == Block::kProtectedAndABackup || c.block == Block::kAFullDiskAndABackup) {
      ASSERT_TRUE(MakeFolder(fifth + ".bak"));
      WriteLessonFile(fifth + ".bak/inside.txt", "keeps the folder from being replaced");
    }
    std::optional<testing::ProtectedFile> secondLocked, fifthLocked;
    std::optional<testing::TemporaryFaultScope> full;
    // A case whose fault cannot be made here is left out; the others still run.
    if (c.block == Block::kFullDisk) {
      full.emplace(TemporaryFault::kDiskFull);
      if (!full->ok()) continue;  // no full disk can be made here (Windows)
    } else if (c.block == Block::kTwoOnAFullDisk || c.block == Block::kAFullDiskAndABackup) {
      std::vector<std::string> onto{second};
      if (c.block == Block::kTwoOnAFullDisk) onto.push_back(fifth);
      full.emplace(TemporaryFault::kDiskFull, onto);
      if (!full->ok()) continue;
    } else {
      secondLocked.emplace(second);
      if (c.block == Block::kTwoProtected) fifthLocked.emplace(fifth);
      if (!secondLocked->ok() || (fifthLocked && !fifthLocked->ok())) continue;  // no file can be protected here
    }
    InstallStockLessons(folder);
    full.reset();
    ::testing::internal::CaptureStdout();
    TellPostedWriteFailures(app);
    const std::string log = ::testing::internal::GetCapturedStdout();
    const std::string notice = std::string("Couldn't install ") + c.notice;
    EXPECT_EQ(app.requests.imports.importNotice, notice) << c.name;
    EXPECT_EQ(app.requests.imports.importNoticeTitle, "Lessons") << c.name;
    EXPECT_EQ(log, "[app] " + notice + "\n") << c.name << ": told once";
    EXPECT_EQ(Read(second), "name=Users own\n[step]\nsay=hello\n") << c.name;
  }
}

// The installer's two quiet ways out, now told at the next frame with the cause: a lessons
// folder that cannot be made, and a user's own lesson that cannot be moved aside to ".bak".
TEST(StockLessons, AFolderThatCannotBeMadeOrABackupThatCannotBeKeptIsTold) {
  struct Case {
    const char* what;
    const char* notice;
  };
  const Case cases[] = {
      {"folder",
       "Couldn't make the lessons folder tutorials: a file stands where a folder is needed on the way to it. No "
       "lesson was installed; the lessons menu keeps what it had."},
      {"backup",
       "Couldn't keep your own lesson as 02 Your First Drawing.ini.bak: a folder of that name is in the way. Your 02 "
       "Your First Drawing.ini is kept as it was, and the stock lesson was not installed over it."},
  };
  for (const Case& c : cases) {
    testing::ScratchDir dir("lessons_told");
    AppState app;
    TellPostedWriteFailures(app);  // what earlier tests left waiting
    app.requests.imports = ImportRequests{};
    std::string folder = dir.path();
    const std::string own = folder + "/02 Your First Drawing.ini";
    if (c.what == std::string("folder")) {
      WriteLessonFile(dir.File("notes.txt"), "notes\n");
      folder = dir.File("notes.txt") + "/tutorials";
    } else {
      WriteLessonFile(own, "name=Users own\n[step]\nsay=hello\n");
      ASSERT_TRUE(MakeFolder(own + ".bak"));
      WriteLessonFile(own + ".bak/inside.txt", "keeps the folder from being replaced");
    }
    InstallStockLessons(folder);
    ::testing::internal::CaptureStdout();
    TellPostedWriteFailures(app);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.requests.imports.importNotice, c.notice) << c.what;
    EXPECT_EQ(log, "[app] " + std::string(c.notice) + "\n") << c.what << ": told once";
    if (c.what == std::string("backup")) {
      EXPECT_EQ(Read(own), "name=Users own\n[step]\nsay=hello\n");
      EXPECT_FALSE(testing::TemporaryLeftBeside(own)) << "no stock text left beside it";
    }
  }
}

TEST(LessonLibrary, ScanListsIniFilesInPathOrderWithTheirErrors) {
  testing::ScratchDir dir("lessons");
  const std::string folder = dir.path();
  WriteLessonFile(folder + "/10 Mine.ini", "name=Mine\n[step]\nsay=hi\n");
  WriteLessonFile(folder + "/11 Broken.ini", "say=too early\n");
  WriteLessonFile(folder + "/12 Shouting.INI", "[step]\nsay=not listed\n");
  WriteLessonFile(folder + "/notes.txt", "[step]\nsay=not listed\n");
  WriteLessonFile(folder + "/02 Your First Drawing.ini", "name=Users own\n[step]\nsay=hello\n");  // becomes .bak
  LessonLibrary library;
  ScanLessonFolder(folder, library);
  EXPECT_TRUE(library.scanned);
  ASSERT_EQ(library.lessons.size(), 7u + 2u);
  EXPECT_EQ(library.lessons[0].name, "Your First Animation (Recommended)");
  EXPECT_EQ(library.lessons[7].name, "Mine");
  EXPECT_EQ(library.lessons[8].name, "11 Broken");
  EXPECT_EQ(library.lessons[8].error, "say= before the first [step]");
  for (const Lesson& l : library.lessons) EXPECT_EQ(l.path.find(".bak"), std::string::npos);
}

TEST(LessonLibrary, AFloodedFolderListsOnlyTheFirstLessons) {
  testing::ScratchDir dir("lessons_flood");
  const std::string folder = dir.path();
  for (std::size_t i = 0; i < kMaxLessons + 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/z%04zu.ini", i);
    WriteLessonFile(folder + name, "[step]\nsay=hi\n");
  }
  LessonLibrary library;
  ScanLessonFolder(folder, library);
  ASSERT_EQ(library.lessons.size(), kMaxLessons);
  EXPECT_EQ(library.lessons[0].name, "Your First Animation (Recommended)");  // stock lessons sort first
  EXPECT_EQ(FileNameOf(library.lessons.back().path), "z0248.ini");
}

TEST(LessonLibrary, AFolderThatCannotBeMadeListsNothing) {
  testing::ScratchDir dir("lessons");
  WriteLessonFile(dir.File("file"), "x");
  LessonLibrary library;
  library.lessons.resize(3);
  ScanLessonFolder(dir.File("file") + "/tutorials", library);  // a file stands where a folder should
  EXPECT_TRUE(library.scanned);
  EXPECT_TRUE(library.lessons.empty());
}

}  // namespace
}  // namespace velmo
