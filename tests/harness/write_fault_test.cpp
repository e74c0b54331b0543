// The console modes that write, run against a place they cannot write: each ends with status 1
// and names the cause once, in the words the editor's notices use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "harness/color_index_tests.h"
#include "harness/export_test.h"
#include "harness/golden_strokes.h"
#include "harness/project_files.h"
#include "harness/roundtrip_test.h"
#include "io/project_io.h"
#include "model/document.h"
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

}  // namespace
}  // namespace velmo
