#include "platform/file_dialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog_programs.h"
#include "platform/file_dialog_backend.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace velmo {
namespace {

// Each part followed by a NUL, then the closing NUL: the shape of a common-dialog filter.
std::string DoubleNul(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) {
    out += p;
    out += '\0';
  }
  out += '\0';
  return out;
}

// Puts a stand-in in front of every dialog for one test and remembers what it was asked.
class DialogTest : public ::testing::Test {
 protected:
  void Answer(std::vector<std::string> paths) {
    SetDialogStandIn([this, paths](const DialogRequest& request) {
      asked.push_back(request);
      return paths;
    });
  }
  void TearDown() override { SetDialogStandIn({}); }

  std::vector<DialogRequest> asked;
};

TEST_F(DialogTest, SeveralFilesComeBackInNaturalOrder) {
  Answer({"/shots/frame10.png", "/shots/Frame3.png", "/shots/frame2.png"});
  const std::vector<std::string> paths = OpenFilesDialog(nullptr, {{"Images", {"png", "jpg"}}}, "Import Sequence");
  EXPECT_EQ(paths, (std::vector<std::string>{"/shots/frame2.png", "/shots/Frame3.png", "/shots/frame10.png"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogKind::kOpenFiles);
  EXPECT_EQ(asked[0].title, "Import Sequence");
  ASSERT_EQ(asked[0].filters.size(), 1u);
  EXPECT_EQ(asked[0].filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));

  Answer({"/shots/one.png"});
  EXPECT_EQ(OpenFilesDialog(nullptr, {}, "x"), std::vector<std::string>{"/shots/one.png"});
}

TEST_F(DialogTest, CancellingGivesTheEmptyResult) {
  Answer({});
  EXPECT_EQ(OpenFileDialog(nullptr, {}, "Open"), "");
  EXPECT_TRUE(OpenFilesDialog(nullptr, {}, "Open").empty());
  EXPECT_EQ(OpenProjectDialog(nullptr), "");
  std::string out = "unchanged";
  EXPECT_FALSE(SaveFileDialog(nullptr, "a", {}, "png", "Save", out));
  EXPECT_FALSE(SaveProjectAsDialog(nullptr, "walk", out));
  EXPECT_EQ(out, "unchanged");
}

TEST_F(DialogTest, ChoosingAnUnpackedProjectsJsonOpensItsFolder) {
  struct Case {
    const char* chosen;
    const char* opened;
  };
  const Case cases[] = {
      {"/films/walk/project.json", "/films/walk"},
      {"C:\\films\\walk\\project.json", "C:\\films\\walk"},
      {"/films/walk.velmo", "/films/walk.velmo"},
      {"/films/old-project.json", "/films/old-project.json"},
      {"/project.json", "/"},
  };
  for (const Case& c : cases) {
    Answer({c.chosen});
    EXPECT_EQ(OpenProjectDialog(nullptr), c.opened) << c.chosen;
  }
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].title, "Open Project");
  EXPECT_EQ(BuildDialogFilter(asked[0].filters),
            DoubleNul({"Velmo project (*.velmo)", "*.velmo", "Unpacked project (project.json)", "project.json",
                       "All files (*.*)", "*.*"}));
}

TEST_F(DialogTest, SavingStartsFromTheDefaultNameAndAddsTheExtension) {
  struct Case {
    const char* defaultName;
    const char* startsWith;
    const char* chosen;
    const char* saved;
  };
  const Case cases[] = {
      {"", "Untitled.velmo", "/films/walk", "/films/walk.velmo"},
      {"walk", "walk.velmo", "/films/walk.velmo", "/films/walk.velmo"},
      {"walk.velmo", "walk.velmo", "/films/take2.bak", "/films/take2.bak"},
      {"caf\xC3\xA9", "caf\xC3\xA9.velmo", "/films.d/caf\xC3\xA9", "/films.d/caf\xC3\xA9.velmo"},
      // A folder's name stays one, for the save to refuse in words: not "/films/walk/.velmo".
      {"walk", "walk.velmo", "/films/walk/", "/films/walk/"},
  };
  for (const Case& c : cases) {
    Answer({c.chosen});
    std::string out;
    ASSERT_TRUE(SaveProjectAsDialog(nullptr, c.defaultName, out));
    EXPECT_EQ(out, c.saved);
    EXPECT_EQ(asked.back().kind, DialogKind::kSaveFile);
    EXPECT_EQ(asked.back().title, "Save Project As");
    EXPECT_EQ(asked.back().defaultName, c.startsWith);
    EXPECT_EQ(asked.back().defaultExtension, "velmo");
  }
  // A name that would not fit the dialog's buffer starts empty.
  Answer({"/x.png"});
  std::string out;
  ASSERT_TRUE(SaveFileDialog(nullptr, std::string(300, 'n'), {{"PNG", {"png"}}}, "png", "Export", out));
  EXPECT_EQ(asked.back().defaultName, "");
  EXPECT_EQ(out, "/x.png");
}

TEST(BuildDialogFilter, EndsEveryPartWithANulAndTheWholeWithTwo) {
  EXPECT_EQ(BuildDialogFilter({}), std::string(1, '\0'));
  EXPECT_EQ(BuildDialogFilter({{"Images", {"png", "jpg", "bmp"}}}),
            DoubleNul({"Images (*.png;*.jpg;*.bmp)", "*.png;*.jpg;*.bmp"}));
  const std::string two = BuildDialogFilter({{"Velmo project", {"velmo"}}, {"All files", {}}});
  EXPECT_EQ(two, DoubleNul({"Velmo project (*.velmo)", "*.velmo", "All files (*.*)", "*.*"}));
  ASSERT_GE(two.size(), 2u);
  EXPECT_EQ(two[two.size() - 1], '\0');
  EXPECT_EQ(two[two.size() - 2], '\0');
}

TEST(JoinMultiSelection, ReadsOnePathOrAFolderAndNames) {
  EXPECT_EQ(JoinMultiSelection({"C:\\shots\\a.png"}, '\\'), std::vector<std::string>{"C:\\shots\\a.png"});
  EXPECT_EQ(JoinMultiSelection({"C:\\shots", "a.png", "b.png", "c.png"}, '\\'),
            (std::vector<std::string>{"C:\\shots\\a.png", "C:\\shots\\b.png", "C:\\shots\\c.png"}));
  EXPECT_EQ(JoinMultiSelection({"C:\\", "a.png", "b.png"}, '\\'),
            (std::vector<std::string>{"C:\\a.png", "C:\\b.png"}));
  EXPECT_TRUE(JoinMultiSelection({}, '\\').empty());
}

TEST(DialogPrograms, MapFiltersToEachProgramsSyntax) {
  DialogRequest open;
  open.kind = DialogKind::kOpenFiles;
  open.title = "Import Images";
  open.filters = {{"Images", {"png", "jpg"}}, {"Unpacked project", {"project.json"}}, {"All files", {}}};
  EXPECT_EQ(ZenityArguments(open),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Import Images", "--multiple",
                                      "--separator=\n", "--file-filter=Images (*.png *.jpg) | *.png *.jpg",
                                      "--file-filter=Unpacked project (project.json) | project.json",
                                      "--file-filter=All files (*) | *"}));
  EXPECT_EQ(KdialogArguments(open),
            (std::vector<std::string>{"kdialog", "--title", "Import Images", "--getopenfilename", ".",
                                      "*.png *.jpg|Images (*.png *.jpg)\nproject.json|Unpacked project "
                                      "(project.json)\n*|All files (*)",
                                      "--multiple", "--separate-output"}));

  DialogRequest save;
  save.kind = DialogKind::kSaveFile;
  save.title = "Save Project As";
  save.filters = {{"Velmo project", {"velmo"}}};
  save.defaultName = "walk.velmo";
  save.defaultExtension = "velmo";
  EXPECT_EQ(ZenityArguments(save),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Save Project As", "--save",
                                      "--confirm-overwrite", "--filename=walk.velmo",
                                      "--file-filter=Velmo project (*.velmo) | *.velmo"}));
  EXPECT_EQ(KdialogArguments(save),
            (std::vector<std::string>{"kdialog", "--title", "Save Project As", "--getsavefilename", "walk.velmo",
                                      "*.velmo|Velmo project (*.velmo)"}));
}

TEST(DialogPrograms, SplitTheirAnswerIntoPaths) {
  EXPECT_EQ(SplitDialogAnswer("/a/b.velmo\n"), std::vector<std::string>{"/a/b.velmo"});
  EXPECT_EQ(SplitDialogAnswer("/a/one two.png\n/a/x|y.png\r\n\n/a/3.png"),
            (std::vector<std::string>{"/a/one two.png", "/a/x|y.png", "/a/3.png"}));
  EXPECT_TRUE(SplitDialogAnswer("").empty());
  EXPECT_TRUE(SplitDialogAnswer("\n\n").empty());
}

#ifndef _WIN32
// Asks as the frame does, once a frame, until the dialog's answer is in (bounded): on Linux the
// first call only starts the dialog program.
template <typename AskOnce>
auto Settled(AskOnce ask) {
  auto answer = ask();
  for (int i = 0; i < 60000 && DialogStillUp(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    answer = ask();
  }
  EXPECT_FALSE(DialogStillUp()) << "the dialog program never answered";
  return answer;
}

// With no dialog program on the PATH every dialog answers nothing and says why, once a dialog.
TEST(SystemDialogs, WithoutADialogProgramAnswerNothingAndSaySo) {
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  ASSERT_EQ(setenv("PATH", "/velmo-no-such-folder", 1), 0);
  ::testing::internal::CaptureStderr();
  const std::string chosen = Settled([] { return OpenFileDialog(nullptr, {{"PNG", {"png"}}}, "Open"); });
  std::string out;
  const bool saved_ok = Settled([&] { return SaveProjectAsDialog(nullptr, "walk", out); });
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(setenv("PATH", saved.c_str(), 1), 0);
  EXPECT_EQ(chosen, "");
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(err, "[app] no file dialog program (zenity or kdialog) found\n"
                 "[app] no file dialog program (zenity or kdialog) found\n");
  ASSERT_EQ(setenv("PATH", "/velmo-no-such-folder", 1), 0);
  EXPECT_FALSE(ShellOpen("https://example.invalid/"));
  ASSERT_EQ(setenv("PATH", saved.c_str(), 1), 0);
}

// What nothing could open is noted for the window, by its address or path: without xdg-open at
// once (and that the opener is missing), with an xdg-open that gives up once it has ended. One
// that opens its target notes nothing, and a target that keeps failing is noted once.
TEST(ShellOpen, WhatNothingCouldOpenIsNotedWithItsTarget) {
  const std::filesystem::path bin = std::filesystem::temp_directory_path() / ("velmo-opener-" + std::to_string(getpid()));
  std::filesystem::remove_all(bin);
  std::filesystem::create_directories(bin / "none");
  std::filesystem::create_directories(bin / "fails");
  std::filesystem::create_directories(bin / "opens");
  const auto opener = [&](const char* dir, int code) {
    const std::filesystem::path p = bin / dir / "xdg-open";
    std::FILE* f = std::fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\nexit %d\n", code);
    std::fclose(f);
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  };
  opener("fails", 3);  // xdg-open's "no tool to open it"
  opener("opens", 0);
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  static_cast<void>(TakeShellOpenFailures());
  struct Case {
    const char* path;
    const char* target;
    bool started;
    bool noted;
    bool noOpener;
  };
  const Case cases[] = {
      {"none", "https://example.invalid/a", false, true, true},
      {"opens", "/velmo-no-such-folder/opens", true, false, false},
      {"fails", "/velmo-no-such-folder/poses", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.target);
    ASSERT_EQ(setenv("PATH", (bin / c.path).c_str(), 1), 0);
    const bool started = ShellOpen(c.target);
    ASSERT_EQ(setenv("PATH", saved.c_str(), 1), 0);
    EXPECT_EQ(started, c.started);
    if (!c.noted) continue;
    std::vector<ShellOpenFailure> noted;
    // The opener ends by itself at once; the note follows its end (bounded, never a fixed sleep).
    for (int i = 0; i < 60000 && noted.empty(); ++i) {
      noted = TakeShellOpenFailures();
      if (noted.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].target, c.target);
    EXPECT_EQ(noted[0].noOpener, c.noOpener);
  }
  EXPECT_TRUE(TakeShellOpenFailures().empty()) << "an opener that opened its target noted a failure";
  // A button pressed again and again while nothing opens its page is told once.
  ASSERT_EQ(setenv("PATH", (bin / "none").c_str(), 1), 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ShellOpen("https://example.invalid/b"));
  ASSERT_EQ(setenv("PATH", saved.c_str(), 1), 0);
  EXPECT_EQ(TakeShellOpenFailures().size(), 1u);
  EXPECT_STREQ(ShellOpenerToInstall(), "xdg-utils");
  std::filesystem::remove_all(bin);
}

// A dialog program that stays up until the test lets it answer: the calls in between return at
// once, a second request meanwhile starts no second program, and Cancel ends the program.
class WaitingDialogProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::TempDir() + "velmo-waiting-dialog-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // Says it is up, then answers once "go" appears (bounded, so a fault cannot leave it behind).
    std::ofstream(folder_ + "/zenity") << "#!/bin/sh\n"
                                          "PATH=/usr/bin:/bin\n"
                                          "echo \"$*\" >> '" << folder_ << "/starts'\n"
                                          "touch '" << folder_ << "/up'\n"
                                          "n=0\n"
                                          "while [ ! -e '" << folder_ << "/go' ] && [ $n -lt 6000 ]; do sleep 0.05; n=$((n+1)); done\n"
                                          "echo '/films/chosen.velmo'\n";
    std::filesystem::permissions(folder_ + "/zenity", std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    saved_ = old ? old : "";
    ASSERT_EQ(setenv("PATH", folder_.c_str(), 1), 0);
  }
  void TearDown() override {
    // Whatever is still up ends; its answer gives way to the next test's first request.
    CancelDialogUp();
    for (int i = 0; i < 60000 && !DialogUpTitle().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(DialogUpTitle(), "");
    ASSERT_EQ(setenv("PATH", saved_.c_str(), 1), 0);
    std::filesystem::remove_all(folder_);
  }
  bool Exists(const char* name) const { return std::filesystem::exists(folder_ + "/" + name); }
  int Starts() const {
    std::ifstream in(folder_ + "/starts");
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
  // Until the program has said it is up (bounded).
  void WaitUntilUp() {
    for (int i = 0; i < 60000 && !Exists("up"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(Exists("up")) << "the dialog program never started";
  }
  std::string folder_;
  std::string saved_;
};

TEST_F(WaitingDialogProgram, CallsReturnAtOnceWhileItIsUpAndTheAnswerComesLater) {
  EXPECT_EQ(OpenFileDialog(nullptr, {}, "Open Project"), "");
  EXPECT_TRUE(DialogStillUp());
  EXPECT_EQ(DialogUpTitle(), "Open Project");
  WaitUntilUp();
  // Asked again while it is up: still nothing, and still one program.
  EXPECT_EQ(OpenFileDialog(nullptr, {}, "Open Project"), "");
  EXPECT_TRUE(DialogStillUp());
  // Another request meanwhile is dropped, not stacked behind it nor opened beside it.
  std::string path;
  EXPECT_FALSE(SaveProjectAsDialog(nullptr, "walk", path));
  EXPECT_FALSE(DialogStillUp());
  EXPECT_EQ(DialogUpTitle(), "Open Project");
  std::ofstream(folder_ + "/go") << "";
  EXPECT_EQ(Settled([] { return OpenFileDialog(nullptr, {}, "Open Project"); }), "/films/chosen.velmo");
  EXPECT_EQ(DialogUpTitle(), "");
  EXPECT_EQ(Starts(), 1);
  EXPECT_FALSE(LastDialogHadNoProgram());
}

TEST_F(WaitingDialogProgram, CancelEndsTheProgramAndAnswersNothing) {
  std::string path;
  EXPECT_FALSE(SaveProjectAsDialog(nullptr, "walk", path));
  EXPECT_TRUE(DialogStillUp());
  WaitUntilUp();
  CancelDialogUp();
  EXPECT_FALSE(Settled([&] { return SaveProjectAsDialog(nullptr, "walk", path); }));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(Exists("go"));
  EXPECT_FALSE(LastDialogHadNoProgram()) << "a cancel is not a missing program";
  // The next request starts a program of its own.
  EXPECT_EQ(OpenFileDialog(nullptr, {}, "Import Audio"), "");
  EXPECT_TRUE(DialogStillUp());
  EXPECT_EQ(DialogUpTitle(), "Import Audio");
}

// Whether a process still runs; a zombie (dead, its parent yet to collect it) does not.
bool Running(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// A dialog program that never answers and has started a program of its own, which holds the
// answer's pipe open (as a script around the real dialog does). Ending the dialog (Cancel, or the
// editor told to stop under it) ends both, and the thread reading the answer lets go at once.
TEST_F(WaitingDialogProgram, CancelEndsWhatTheProgramStartedAndNothingWaitsOnItsOutput) {
  std::ofstream(folder_ + "/zenity") << "#!/bin/sh\n"
                                        "PATH=/usr/bin:/bin\n"
                                        "sleep 3600 &\n"
                                        "echo $! > '" << folder_ << "/helper'\n"
                                        "touch '" << folder_ << "/up'\n"
                                        "wait\n";
  EXPECT_EQ(OpenFileDialog(nullptr, {}, "Open Project"), "");
  WaitUntilUp();
  std::string helper;
  std::ifstream(folder_ + "/helper") >> helper;
  ASSERT_FALSE(helper.empty());
  ASSERT_TRUE(Running(helper));
  CancelDialogUp();
  EXPECT_EQ(Settled([] { return OpenFileDialog(nullptr, {}, "Open Project"); }), "");
  for (int i = 0; i < 60000 && Running(helper); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(Running(helper)) << "the program the dialog started outlived it";
  // Whatever the outcome, nothing of the test stays behind to hold the next one up.
  if (Running(helper)) ::kill(std::stoi(helper), SIGKILL);
}
#endif

TEST(ShellOpen, RefusesAnEmptyTarget) { EXPECT_FALSE(ShellOpen("")); }

}  // namespace
}  // namespace velmo
