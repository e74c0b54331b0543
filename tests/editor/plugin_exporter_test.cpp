// PluginExporter over a table of the test's own, which counts what reaches the plug-in.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>

#include "editor/plugin_exporter.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// The fake table writes its counts here and reads its answers from here. An answer of 0 means
// success. values starts at the non-null address 1 and valueCount at -1, so a test that finds null
// and 0 knows begin really passed them.
struct Calls {
  int begin = 0, write = 0, finish = 0, abort = 0;
  std::int32_t beginAnswer = 0, writeAnswer = 0, finishAnswer = 0;
  const PluginOptionValue* values = reinterpret_cast<const PluginOptionValue*>(1);
  std::int32_t valueCount = -1;
  std::int32_t stride = 0;
  bool beginWrites = false;
};
// Global because the table's entries are captureless lambdas turned into plain function pointers,
// which cannot carry state of their own.
Calls g;
// Only its address matters: it serves as the non-null handle that begin gives out.
int g_exportSession;

// The initialisers are positional, so they must follow the member order of ExporterTable. Members
// not listed, such as watch, are null even though size covers the whole struct.
const ExporterTable kTable = {
    sizeof(ExporterTable), 0, [] { return "fix;fx2"; }, [] { return std::int32_t(0); },
    []() -> const PluginOptionDesc* { return nullptr; },
    [](const char* path, std::int32_t, std::int32_t, float, const PluginOptionValue* v, std::int32_t n, void** out) {
      // Counted before the answer is chosen, so a begin that fails still counts as a call.
      ++g.begin;
      if (g.beginWrites) {  // as an encoder does: the file exists from the start
        if (std::FILE* f = std::fopen(path, "wb")) {
          std::fputs("half a video", f);
          std::fclose(f);
        }
      }
      g.values = v;
      g.valueCount = n;
      // A failing begin leaves *out untouched, so the exporter gets no handle from it.
      if (g.beginAnswer == 0) *out = &g_exportSession;
      return g.beginAnswer;
    },
    [](void*, const PluginFrame* f) {
      ++g.write;
      g.stride = f->stride;
      return g.writeAnswer;
    },
    [](void*) {
      ++g.finish;
      return g.finishAnswer;
    },
    [](void*) { ++g.abort; }};

PluginRecord Record() {
  PluginRecord r;
  r.id = "zav.fake";
  r.name = "Fake";
  r.category = kPluginExporter;
  r.table = &kTable;
  return r;
}

class PluginExporterTest : public ::testing::Test {
 protected:
  // The counters outlive each test, so without this reset one test's calls and scripted answers
  // would leak into the next.
  void SetUp() override { g = Calls{}; }
  // Exporters are given its address; as a fixture member it outlives those local to a test body.
  PluginRecord record = Record();
  Image frame{4, 2};
};

TEST_F(PluginExporterTest, NamesComeFromTheRecordAndTable) {
  PluginExporter e(&record, {});
  EXPECT_STREQ(e.Name(), "Fake");
  EXPECT_STREQ(e.Extension(), "fix;fx2");
}

TEST_F(PluginExporterTest, SecondBeginIsRefusedWithoutCallingThePlugin) {
  PluginExporter e(&record, {});
  EXPECT_EQ(e.Begin("out", 4, 2, 24.0), kOk);
  // The count of 1 below shows that this refusal comes from the exporter itself, before the table
  // is reached.
  EXPECT_EQ(e.Begin("out", 4, 2, 24.0), kStatusInvalid);
  EXPECT_EQ(g.begin, 1);
  EXPECT_EQ(g.values, nullptr);  // no values: a null pointer with count 0
  EXPECT_EQ(g.valueCount, 0);
}

TEST_F(PluginExporterTest, CallsBeforeBeginAreRefused) {
  PluginExporter e(&record, {});
  EXPECT_EQ(e.AddFrame(frame), kStatusInvalid);
  EXPECT_EQ(e.Finish(), kStatusInvalid);
  e.Abort();
  // The counters only go up, so a sum of 0 proves that each of the three is 0.
  EXPECT_EQ(g.write + g.finish + g.abort, 0);
}

TEST_F(PluginExporterTest, FramesGoOutWithTheirStrideAndEmptyOnesDoNot) {
  PluginExporter e(&record, {});
  ASSERT_EQ(e.Begin("out", 4, 2, 24.0), kOk);
  EXPECT_EQ(e.AddFrame(frame), kOk);
  // 4 pixels a row at 4 bytes each give 16 bytes.
  EXPECT_EQ(g.stride, 16);
  EXPECT_EQ(e.AddFrame(Image(0, 2)), kStatusInvalid);
  EXPECT_EQ(g.write, 1);
}

struct CancelCase {
  std::int32_t answer;
  Status reported;
};
class PluginStatusTest : public ::testing::TestWithParam<CancelCase> {};
// Of the codes listed, only 100 is translated; the others keep their meaning as a Status.
TEST_P(PluginStatusTest, HostCancelBecomesBadFormatOthersPassThrough) {
  EXPECT_EQ(ExporterStatusFromPlugin(GetParam().answer), GetParam().reported);
}
INSTANTIATE_TEST_SUITE_P(Codes, PluginStatusTest,
                         ::testing::Values(CancelCase{0, kOk}, CancelCase{100, kStatusBadFormat},
                                           CancelCase{3, kStatusNotFound}, CancelCase{6, kStatusDevice},
                                           CancelCase{7, kStatusSizeMismatch}));

TEST_F(PluginExporterTest, WriteAnswering100IsReportedAs5) {
  PluginExporter e(&record, {});
  ASSERT_EQ(e.Begin("out", 4, 2, 24.0), kOk);
  // Set after Begin, so the session opens normally and only the frame fails.
  g.writeAnswer = 100;
  EXPECT_EQ(e.AddFrame(frame), kStatusBadFormat);
}

TEST_F(PluginExporterTest, AfterAFailingFinishTheExporterIsIdle) {
  PluginExporter e(&record, {});
  ASSERT_EQ(e.Begin("out", 4, 2, 24.0), kOk);
  g.finishAnswer = 6;
  EXPECT_EQ(e.Finish(), kStatusDevice);
  // The failed finish has already ended the session, so this abort must not reach the plug-in with
  // a finished handle.
  e.Abort();
  EXPECT_EQ(g.abort, 0);
  EXPECT_FALSE(e.Open());
}

TEST_F(PluginExporterTest, DestroyingAnOpenExporterAbortsOnce) {
  {
    // The inner scope makes the destructor run before the abort count is read.
    PluginExporter e(&record, {});
    ASSERT_EQ(e.Begin("out", 4, 2, 24.0), kOk);
  }
  EXPECT_EQ(g.abort, 1);
}

// The plug-in writes beside the target: its unfinished file goes with an abort (a cancel or a
// failing frame) and the earlier file at the target stays; a finished one replaces the target,
// and an abort after it removes nothing.
TEST_F(PluginExporterTest, AbortRemovesTheUnfinishedFileAndFinishKeepsIt) {
  testing::ScratchDir dir("plugin-exporter");
  g.beginWrites = true;
  const std::string cancelled = dir.File("cancelled.mp4");
  ASSERT_TRUE(testing::WriteWhole(cancelled, "earlier"));
  {
    PluginExporter e(&record, {});
    ASSERT_EQ(e.Begin(cancelled, 4, 2, 24.0), kOk);
    // The fake has already written to the path it was given, so an unchanged target proves that
    // path was a different one.
    EXPECT_EQ(testing::ReadWhole(cancelled), "earlier");
    ASSERT_EQ(e.AddFrame(frame), kOk);
    e.Abort();
    EXPECT_EQ(g.abort, 1);
    EXPECT_EQ(testing::ReadWhole(cancelled), "earlier");
  }
  const std::string dropped = dir.File("dropped.mp4");
  {
    PluginExporter e(&record, {});
    ASSERT_EQ(e.Begin(dropped, 4, 2, 24.0), kOk);
  }  // destroyed while open: aborted
  EXPECT_EQ(QueryPath(dropped), PathKind::kMissing);
  const std::string finished = dir.File("finished.mp4");
  // Still alive when the folder is listed below, so Finish, not the destructor, must have cleared
  // the temporary.
  PluginExporter e(&record, {});
  ASSERT_EQ(e.Begin(finished, 4, 2, 24.0), kOk);
  EXPECT_EQ(QueryPath(finished), PathKind::kMissing);  // not before it is whole
  ASSERT_EQ(e.Finish(), kOk);
  e.Abort();
  EXPECT_EQ(testing::ReadWhole(finished), "half a video");
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(dir.path(), names));
  // Sorted so that the comparison does not depend on the order in which the folder is listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cancelled.mp4", "finished.mp4"})) << "a temporary was left behind";
}

TEST_F(PluginExporterTest, FailedBeginLeavesNoHandle) {
  g.beginAnswer = 100;
  PluginExporter e(&record, {});
  EXPECT_EQ(e.Begin("out", 4, 2, 24.0), kStatusBadFormat);
  EXPECT_FALSE(e.Open());
}

TEST_F(PluginExporterTest, ValuesAreTakenOverAndPassedByPointer) {
  std::vector<PluginOptionValue> values(2);
  PluginExporter e(&record, std::move(values));
  // Empty only if the constructor really moved the vector out.
  EXPECT_TRUE(values.empty());
  ASSERT_EQ(e.Begin("out", 4, 2, 24.0), kOk);
  EXPECT_NE(g.values, nullptr);
  EXPECT_EQ(g.valueCount, 2);
}

// With no table in the record, Begin must refuse before calling through it, and Extension gives an
// empty string instead of null.
TEST(PluginExporterNoTable, BeginIsRefused) {
  PluginRecord r;
  PluginExporter e(&r, {});
  EXPECT_EQ(e.Begin("out", 4, 2, 24.0), kStatusInvalid);
  EXPECT_STREQ(e.Extension(), "");
}

}  // namespace
}  // namespace velmo
