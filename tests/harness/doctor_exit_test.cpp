// `--doctor` pointed at a place it cannot write its report: the cause is printed and the exit
// status says the file was not written, as every other writing mode's does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/doctor_file.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/unwritable_place.h"

namespace velmo {
namespace {

class DoctorIntoAnUnwritablePlace : public ::testing::TestWithParam<testing::UnwritableCase> {};

TEST_P(DoctorIntoAnUnwritablePlace, EndsWithOneAndNamesTheCause) {
  const testing::UnwritableCase& c = GetParam();
  testing::UnwritablePlace place(c.why, "velmo-doctor.txt");
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  ::testing::internal::CaptureStdout();
  const int status = WriteDoctorFileTo(place.Target());
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find(c.words), std::string::npos) << out;
  EXPECT_EQ(out.find("written to "), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Table, DoctorIntoAnUnwritablePlace, ::testing::ValuesIn(testing::UnwritableCases()),
                         [](const ::testing::TestParamInfo<testing::UnwritableCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DoctorFile, WrittenReportEndsWithZero) {
  const testing::ScratchDir dir("doctor");
  ::testing::internal::CaptureStdout();
  const int status = WriteDoctorFileTo(dir.File("velmo-doctor.txt"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(QueryPath(dir.File("velmo-doctor.txt")), PathKind::kFile);
}

}  // namespace
}  // namespace velmo
