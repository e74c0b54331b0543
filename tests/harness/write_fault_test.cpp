// The console modes that write, run against a place they cannot write: each ends with status 1
// and names the cause once, in the words the editor's notices use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "harness/color_index_tests.h"
#include "harness/export_test.h"
#include "harness/fixtures.h"
#include "harness/golden_strokes.h"
#include "harness/mp3_test.h"
#include "harness/project_files.h"
#include "harness/roundtrip_test.h"
#include "harness/scratch_folder.h"
#include "io/project_io.h"
#include "model/document.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/protected_file.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"
#include "tests/io/unwritable_place.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo {
namespace {

struct ModeCase {
  const char* name;
  const char* target;  // the folder or file the mode is given
  std::function<int(const std::string& target, const std::string& scratch)> run;
};

const ModeCase kWritingModes[] = {
    {"export", "out", [](const std::string& t, const std::string&) { return harness::RunExportTest(t); }},
    {"penlinkexport", "out", [](const std::string& t, const std::string&) { return harness::RunPenLinkExportTest(t); }},
    {"recolorexport", "out", [](const std::string& t, const std::string&) { return harness::RunRecolorExportTest(t); }},
    {"palettefile", "out", [](const std::string& t, const std::string&) { return harness::RunPaletteFileTest(t); }},
    {"pentest", "pen.png", [](const std::string& t, const std::string&) { return harness::RunPenTest(t); }},
    {"mp3test", "out.pcm", [](const std::string& t, const std::string&) { return harness::RunMp3Test(t); }},
    {"roundtrip", "film.velmo", [](const std::string& t, const std::string&) { return harness::RunRoundTripTest(t); }},
    {"pack", "film.velmo",
     [](const std::string& t, const std::string& scratch) {
       // An unpacked film to pack, beside the place it cannot be packed to.
       Document doc(32, 24);
       doc.AddLayer("line");
       doc.AddCut("01", 2, 0);
       doc.RecountFrames();
       const std::string archive = scratch + PathSeparator() + "source.velmo";
       const std::string folder = scratch + PathSeparator() + "source";
       if (SaveProject(doc, archive, nullptr) != kOk || !harness::UnpackArchive(archive, folder)) return -1;
       return RunPackCommand(folder, t);
     }},
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class WritingModeIntoAnUnwritablePlace
    : public ::testing::TestWithParam<std::tuple<ModeCase, testing::UnwritableCase>> {};

TEST_P(WritingModeIntoAnUnwritablePlace, EndsWithOneAndNamesTheCauseOnce) {
  const auto& [mode, c] = GetParam();
  testing::UnwritablePlace place(c.why, mode.target);
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  ::testing::internal::CaptureStdout();
  const int status = mode.run(place.Target(), place.Folder());
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << out;
  const std::string line = "[harness] Couldn't write " + place.Target() + ": " + c.words + ".\n";
  EXPECT_EQ(Occurrences(out, line), 1u) << out;
  EXPECT_EQ(Occurrences(out, c.words), 1u) << out;
  EXPECT_EQ(out.find("(status "), std::string::npos) << "a status number is no cause: " << out;
}

// A failed run leaves nothing it made, folders included, where it could not write: the folder
// the place is in holds what it held before.
TEST_P(WritingModeIntoAnUnwritablePlace, LeavesNothingItMade) {
  const auto& [mode, c] = GetParam();
  testing::UnwritablePlace place(c.why, mode.target);
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  const std::string at = place.Target().substr(0, place.Target().find_last_of("/\\"));
  if (QueryPath(at) != PathKind::kFolder) GTEST_SKIP() << "the place is under a file: nothing can be made there";
  std::vector<std::string> before;
  ASSERT_TRUE(ListFolder(at, before));
  ::testing::internal::CaptureStdout();
  const int status = mode.run(place.Target(), place.Folder());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << out;
  std::vector<std::string> after;
  ASSERT_TRUE(ListFolder(at, after));
  // The film --pack is given to pack is the test's own, made beside the place.
  std::erase_if(after, [](const std::string& n) { return n == "source" || n == "source.velmo"; });
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before) << out;
}

INSTANTIATE_TEST_SUITE_P(Table, WritingModeIntoAnUnwritablePlace,
                         ::testing::Combine(::testing::ValuesIn(kWritingModes),
                                            ::testing::ValuesIn(testing::UnwritableCases())),
                         [](const ::testing::TestParamInfo<std::tuple<ModeCase, testing::UnwritableCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Every file a mode wrote at `target`: the target itself, or each file in the folder it is.
std::vector<std::string> FilesWrittenAt(const std::string& target) {
  std::vector<std::string> files;
  std::error_code error;
  if (std::filesystem::is_regular_file(target, error)) return {target};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(target, error))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  return files;
}

// A mode that writes one file, run again over what it wrote, made read-only by its owner (no write
// permission for anyone, root's run too): it ends with 1, says once which file is read-only, and
// every file stays byte for byte.
class WritingModeOverAReadOnlyFile : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WritingModeOverAReadOnlyFile, EndsWithOneSayingTheFileIsReadOnly) {
  const ModeCase& mode = GetParam();
  if (std::string(mode.name) == "roundtrip") GTEST_SKIP() << "the round trip writes over nothing and leaves nothing";
  if (std::string(mode.target).find('.') == std::string::npos)
    GTEST_SKIP() << "a folder mode's run writes files of its own beside the earlier ones, replacing none";
  const harness::ScratchFolder out("velmo-mode-read-only");
  const harness::ScratchFolder first("velmo-mode-read-only-first");
  const harness::ScratchFolder again("velmo-mode-read-only-again");
  ASSERT_FALSE(out.Path().empty() || first.Path().empty() || again.Path().empty());
  const std::string target = out.File(mode.target);
  ::testing::internal::CaptureStdout();
  const int wrote = mode.run(target, first.Path());
  const std::string firstOut = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(wrote, 0) << firstOut;
  const std::vector<std::string> files = FilesWrittenAt(target);
  ASSERT_FALSE(files.empty());
  std::vector<std::string> earlier;
  std::vector<std::unique_ptr<testing::ReadOnlyFile>> readOnly;
  for (const std::string& file : files) {
    earlier.push_back(testing::ReadWhole(file));
    readOnly.push_back(std::make_unique<testing::ReadOnlyFile>(file));
    ASSERT_TRUE(readOnly.back()->ok()) << file;
  }
  ::testing::internal::CaptureStdout();
  const int status = mode.run(target, again.Path());
  std::fflush(stdout);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("[harness] Couldn't write "), std::string::npos) << said;
  EXPECT_EQ(Occurrences(said, ": the file is read-only.\n"), 1u) << said;
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(testing::ReadWhole(files[i]), earlier[i]) << files[i];
  readOnly.clear();
}

INSTANTIATE_TEST_SUITE_P(Table, WritingModeOverAReadOnlyFile, ::testing::ValuesIn(kWritingModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The modes that write where they are told, pointed at a project (a file, a folder project, a
// place inside one): each refuses in words, ends with 1 and leaves the project as it was, with
// nothing of its own beside it. Modes whose job is writing a project (--pack) are not among them.
class WritingModeOntoAProject : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WritingModeOntoAProject, RefusesInWordsAndLeavesIt) {
  const ModeCase& mode = GetParam();
  if (std::string(mode.name) == "pack") GTEST_SKIP() << "--pack writes a project by design";
  const harness::ScratchFolder scratch("velmo-mode-onto-project");
  ASSERT_FALSE(scratch.Path().empty());
  Document doc(32, 24);
  doc.AddLayer("line");
  doc.AddCut("01", 2, 0);
  doc.RecountFrames();
  const std::string archive = scratch.File("film.velmo");
  ASSERT_EQ(SaveProject(doc, archive, nullptr), kOk);
  ASSERT_TRUE(harness::UnpackArchive(archive, scratch.File("unpacked")));
  const std::string original = testing::ReadWhole(archive);
  // The same project under names that do not say so, through a link, and named as a folder.
  std::vector<std::string> targets = {archive, scratch.File("unpacked"), scratch.File("unpacked/inside"),
                                      scratch.File("unpacked/")};
  for (const char* name : {"film.velmo.bak", "film.velmo~", "T.bin"}) {
    ASSERT_TRUE(testing::WriteWhole(scratch.File(name), original));
    targets.push_back(scratch.File(name));
  }
#if !defined(_WIN32)
  ASSERT_EQ(::symlink(archive.c_str(), scratch.File("link").c_str()), 0);
  targets.push_back(scratch.File("link"));
#endif
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    std::vector<std::string> before;
    ASSERT_TRUE(ListFolder(scratch.Path(), before));
    ::testing::internal::CaptureStdout();
    const int status = mode.run(target, scratch.Path());
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("[harness] Won't write " + target + ": it is a Velmo project"), std::string::npos) << out;
    EXPECT_EQ(testing::ReadWhole(archive), original);
    for (const char* name : {"film.velmo.bak", "film.velmo~", "T.bin"}) EXPECT_EQ(testing::ReadWhole(scratch.File(name)), original);
    EXPECT_EQ(QueryPath(scratch.File("unpacked/project.json")), PathKind::kFile);
    EXPECT_EQ(QueryPath(scratch.File("unpacked/inside")), PathKind::kMissing);
    std::vector<std::string> after;
    ASSERT_TRUE(ListFolder(scratch.Path(), after));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WritingModeOntoAProject, ::testing::ValuesIn(kWritingModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The round trip is a test, not an export: passed or failed, nothing it wrote stays, and a name
// already taken (a file, a folder, one of the names it writes beside its path) is not written over.
TEST(RoundTripMode, LeavesNothingAndWritesOverNothing) {
  testing::ScratchDir scratch("roundtrip-leaves");
  const std::string path = scratch.File("film.velmo");
  ::testing::internal::CaptureStdout();
  const int passed = harness::RunRoundTripTest(path);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(passed, 0) << out;
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(scratch.path(), names));
  EXPECT_TRUE(names.empty()) << names.size() << " left, the first " << (names.empty() ? "" : names[0]);

  for (const std::string taken : {"notes.txt", "film.velmo.purge", "film.velmo.unpacked"}) {
    SCOPED_TRACE(taken);
    const std::string target = std::string(taken) == "notes.txt" ? scratch.File("notes.txt") : path;
    ASSERT_TRUE(testing::WriteWhole(scratch.File(taken), "mine"));
    ::testing::internal::CaptureStdout();
    const int status = harness::RunRoundTripTest(target);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find("[harness] Won't write " + target + ": "), std::string::npos) << said;
    EXPECT_EQ(testing::ReadWhole(scratch.File(taken)), "mine");
    ASSERT_TRUE(ListFolder(scratch.path(), names));
    EXPECT_EQ(names, std::vector<std::string>{taken});
    ASSERT_TRUE(RemoveFile(scratch.File(taken)));
  }
}

// A disk with room for the film but not for its unpacked copy: the round trip names the cause of
// the unpack's failure and leaves nothing on the disk.
TEST(RoundTripMode, ADiskThatFillsPartWayIsToldWithItsCauseAndLeftEmpty) {
  testing::ScratchDir scratch("roundtrip-fills");
  Document doc(320, 200);
  harness::BuildTortureDocument(doc);
  ASSERT_EQ(SaveProject(doc, scratch.File("measure.velmo"), nullptr), kOk);
  const std::int64_t bytes = FileSize(scratch.File("measure.velmo"));
  ASSERT_GT(bytes, 0);
  ASSERT_TRUE(RemoveFile(scratch.File("measure.velmo")));
  ASSERT_TRUE(MakeFolder(scratch.File("disk")));
  const testing::SmallDisk disk(scratch.File("disk"), int(bytes * 3 / 2 / 1024) + 16);
  if (!disk.ok()) GTEST_SKIP() << "no small disk can be mounted here";
  const std::string path = scratch.File("disk/film.velmo");
  ::testing::internal::CaptureStdout();
  const int status = harness::RunRoundTripTest(path);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("[harness] Couldn't write " + path + ".unpacked"), std::string::npos) << out;
  EXPECT_NE(out.find(": the disk is full.\n"), std::string::npos) << out;
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(scratch.File("disk"), names));
  EXPECT_TRUE(names.empty()) << names.size() << " left, the first " << (names.empty() ? "" : names[0]);
}

// A name ending in a separator names a folder: the round trip, which writes a project file, refuses
// it in words whatever stands there, and what stands there is as it was, the project most of all.
TEST(RoundTripMode, AFolderNameIsRefusedAndWhatStandsThereStays) {
  enum class There { kProjectArchive, kProjectFolder, kPlainFile, kNothing };
  struct Case {
    const char* name;
    There there;
    const char* words;
  };
  const Case cases[] = {
      {"project_archive", There::kProjectArchive, "a file stands where a folder is needed on the way to it"},
      {"project_folder", There::kProjectFolder, "it is a Velmo project"},
      {"plain_file", There::kPlainFile, "a file stands where a folder is needed on the way to it"},
      {"nothing", There::kNothing, "the name ends in a separator, so it names a folder, not a file"},
  };
  for (const Case& c : cases) {
    for (const char* ending : {"/", "//", "./"}) {
      SCOPED_TRACE(std::string(c.name) + " " + ending);
      testing::ScratchDir scratch("roundtrip-folder-name");
      const std::string t = scratch.File("T.velmo");
      Document doc(32, 24);
      doc.AddLayer("line");
      doc.AddCut("01", 2, 0);
      doc.RecountFrames();
      if (c.there == There::kProjectArchive) {
        ASSERT_EQ(SaveProject(doc, t, nullptr), kOk);
      }
      if (c.there == There::kProjectFolder) {
        ASSERT_EQ(SaveProject(doc, scratch.File("packed.velmo"), nullptr), kOk);
        ASSERT_TRUE(harness::UnpackArchive(scratch.File("packed.velmo"), t));
        ASSERT_TRUE(RemoveFile(scratch.File("packed.velmo")));
      }
      if (c.there == There::kPlainFile) {
        ASSERT_TRUE(testing::WriteWhole(t, "mine"));
      }
      const std::string before = testing::ReadWhole(c.there == There::kProjectFolder ? t + "/project.json" : t);
      std::vector<std::string> namesBefore;
      ASSERT_TRUE(ListFolder(scratch.path(), namesBefore));
      const bool relative = std::string(ending) == "./";
      const std::string given = relative ? std::string("./T.velmo/") : t + ending;
      const std::filesystem::path here = std::filesystem::current_path();
      if (relative) std::filesystem::current_path(std::filesystem::path(scratch.path()));
      ::testing::internal::CaptureStdout();
      const int status = harness::RunRoundTripTest(given);
      const std::string out = ::testing::internal::GetCapturedStdout();
      std::filesystem::current_path(here);
      EXPECT_EQ(status, 1) << out;
      EXPECT_NE(out.find(given + ": " + c.words), std::string::npos) << out;
      EXPECT_EQ(testing::ReadWhole(c.there == There::kProjectFolder ? t + "/project.json" : t), before);
      std::vector<std::string> namesAfter;
      ASSERT_TRUE(ListFolder(scratch.path(), namesAfter));
      EXPECT_EQ(namesAfter, namesBefore) << out;
    }
  }
}

// A disk that fills at any step of the round trip: every step that fails names its cause, and the
// disk is left as it was. Disks from too small for the film up to one it fits on meet each step:
// the save, the unpack, the save onto the unpacked folder and the purge's save.
TEST(RoundTripMode, EveryStepOnAFillingDiskNamesItsCause) {
  testing::ScratchDir scratch("roundtrip-every-step");
  Document doc(320, 200);
  harness::BuildTortureDocument(doc);
  ASSERT_EQ(SaveProject(doc, scratch.File("measure.velmo"), nullptr), kOk);
  const std::int64_t filmKib = FileSize(scratch.File("measure.velmo")) / 1024 + 1;
  ASSERT_TRUE(RemoveFile(scratch.File("measure.velmo")));
  std::set<std::string> steps;  // the names the failed steps were told for
  bool passed = false;
  for (std::int64_t kib = 8; !passed && kib < filmKib * 8 + 256; kib += std::max<std::int64_t>(4, filmKib / 8)) {
    SCOPED_TRACE(kib);
    const std::string at = scratch.File("disk" + std::to_string(kib));
    ASSERT_TRUE(MakeFolder(at));
    {
      const testing::SmallDisk disk(at, int(kib));
      if (!disk.ok()) GTEST_SKIP() << "no small disk can be mounted here";
      const std::string path = at + "/film.velmo";
      ::testing::internal::CaptureStdout();
      const int status = harness::RunRoundTripTest(path);
      const std::string out = ::testing::internal::GetCapturedStdout();
      passed = status == 0;
      if (!passed) {
        EXPECT_EQ(status, 1) << out;
        const std::string told = "[harness] Couldn't write " + path;
        const std::size_t line = out.find(told);
        ASSERT_NE(line, std::string::npos) << out;
        const std::string rest = out.substr(line + told.size(), out.find('\n', line) - line - told.size());
        EXPECT_TRUE(rest.find(": the disk is full.") != std::string::npos ||
                    rest.find(": the disk took only part of it (it may be full).") != std::string::npos)
            << out;
        const std::string step = rest.substr(0, rest.find(':'));
        steps.insert(step.substr(0, step.find('/')));  // an unpacked entry counts as the unpack
        EXPECT_EQ(out.find("(status "), std::string::npos) << out;
      }
      std::vector<std::string> names;
      ASSERT_TRUE(ListFolder(at, names));
      EXPECT_TRUE(names.empty()) << names.size() << " left, the first " << (names.empty() ? "" : names[0]);
    }
    ASSERT_TRUE(RemoveTree(at));
  }
  EXPECT_TRUE(passed) << "no disk was large enough";
  // "" is the film itself; the others are the names written beside it.
  for (const char* step : {"", ".unpacked", ".purge"}) EXPECT_EQ(steps.count(step), 1u) << "never failed at '" << step << "'";
}

// A folder that stood before a failed run stays, with what it held, and keeps nothing of the run.
TEST(OutputFolderMode, AFolderThatStoodBeforeKeepsOnlyWhatItHeld) {
  for (const ModeCase& mode : kWritingModes) {
    if (std::string(mode.target) != "out") continue;
    SCOPED_TRACE(mode.name);
    testing::UnwritablePlace place(testing::Unwritable::kFullDisk, "ignored");
    if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
    const std::string at = place.Target().substr(0, place.Target().find_last_of("/\\"));
    // Room for the folder and a note of the user's, then the disk is filled again.
    ASSERT_TRUE(RemoveFile(at + "/filler"));
    ASSERT_TRUE(MakeFolder(at + "/out"));
    ASSERT_TRUE(testing::WriteWhole(at + "/out/notes.txt", "mine"));
    {
      std::FILE* f = std::fopen((at + "/filler").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      const std::vector<char> block(4096, 'x');
      while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
      }
      std::fclose(f);
    }
    ::testing::internal::CaptureStdout();
    const int status = mode.run(at + "/out", place.Folder());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << out;
    std::vector<std::string> names;
    ASSERT_TRUE(ListFolder(at + "/out", names));
    EXPECT_EQ(names, std::vector<std::string>{"notes.txt"}) << out;
    EXPECT_EQ(testing::ReadWhole(at + "/out/notes.txt"), "mine");
  }
}

// A file that stands at a writing mode's output and is not of the kind the mode writes (a user's
// file under that name) is refused in words and kept; the mode's own output of an earlier run is
// replaced.
TEST(WritingModeOntoAFile, ReplacesOnlyItsOwnKind) {
  for (const ModeCase& mode : kWritingModes) {
    const std::string name = mode.name;
    if (name != "pentest" && name != "mp3test") continue;
    SCOPED_TRACE(name);
    testing::ScratchDir scratch("mode-onto-a-file");
    const std::string target = scratch.File(mode.target);
    ASSERT_TRUE(testing::WriteWhole(target, "the user's own notes"));
    ::testing::internal::CaptureStdout();
    int status = mode.run(target, scratch.path());
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("[harness] Won't write " + target + ": "), std::string::npos) << out;
    EXPECT_EQ(testing::ReadWhole(target), "the user's own notes");
    ASSERT_TRUE(RemoveFile(target));
    ::testing::internal::CaptureStdout();
    status = mode.run(target, scratch.path());
    out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << out;
    const std::string first = testing::ReadWhole(target);
    ::testing::internal::CaptureStdout();
    status = mode.run(target, scratch.path());
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(testing::ReadWhole(target), first);
  }
}

// A file the user made that starts as the mode's output does (every PNG starts the same way; a
// sound's samples may too) is still not the mode's own: refused in words, kept, and the run ends
// with 1. The mode's own earlier output, whole, is what it replaces.
TEST(WritingModeOntoAFile, AFileThatOnlyStartsAsItsOutputIsRefused) {
  for (const ModeCase& mode : kWritingModes) {
    const std::string name = mode.name;
    if (name != "pentest" && name != "mp3test") continue;
    SCOPED_TRACE(name);
    testing::ScratchDir scratch("mode-onto-a-look-alike");
    const std::string target = scratch.File(mode.target);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(mode.run(target, scratch.path()), 0) << ::testing::internal::GetCapturedStdout();
    static_cast<void>(::testing::internal::GetCapturedStdout());
    const std::string own = testing::ReadWhole(target);
    ASSERT_GT(own.size(), 64u);
    // The user's file: the mode's first bytes and then the user's own, as a picture drawn
    // elsewhere shares the format's signature and header.
    const std::string users = own.substr(0, 33) + "the user's own drawing";
    ASSERT_TRUE(testing::WriteWhole(target, users));
    ::testing::internal::CaptureStdout();
    const int status = mode.run(target, scratch.path());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("[harness] Won't write " + target + ": a file this mode did not write is there"), std::string::npos)
        << out;
    EXPECT_EQ(testing::ReadWhole(target), users);
  }
}

}  // namespace
}  // namespace velmo
