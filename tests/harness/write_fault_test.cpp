// The console modes that write, run against a place they cannot write: each ends with status 1
// and names the cause once, in the words the editor's notices use.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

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
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"
#include "tests/io/unwritable_place.h"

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
}

INSTANTIATE_TEST_SUITE_P(Table, WritingModeIntoAnUnwritablePlace,
                         ::testing::Combine(::testing::ValuesIn(kWritingModes),
                                            ::testing::ValuesIn(testing::UnwritableCases())),
                         [](const ::testing::TestParamInfo<std::tuple<ModeCase, testing::UnwritableCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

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
  for (const std::string& target : {archive, scratch.File("unpacked"), scratch.File("unpacked/inside")}) {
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

}  // namespace
}  // namespace velmo
