// A video plug-in's child that stalls - an encoder that stops reading its frames without ending
// (its output on a stalled network share), a decoder that stops writing - gives way to a cancel
// and to the program's exit: the call that waits on it returns, the child is killed and reaped,
// the unfinished file is swept and the target is left as it was. The stand-in child is this
// test program, which lingers without reading or writing anything (lingering_child.h). Every
// wait here is bounded only to turn a hang into a failure; the child is then killed so the
// test can go on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <cerrno>
#include <sys/wait.h>
#endif

#include "editor/app_requests.h"
#include "editor/export_job.h"
#include "editor/plugin_exporter.h"
#include "editor/plugin_host.h"
#include "editor/plugin_options.h"
#include "model/document.h"
#include "platform/path_ops.h"
#include "platform/process.h"
#include "tests/io/scratch_dir.h"
#include "tests/platform/lingering_child.h"

namespace velmo {
namespace {

// Far beyond the second a stop takes: reached only by a wait that never gives up.
constexpr auto kHangBound = std::chrono::seconds(30);

// Whether the child `id` has ended and been reaped by the plug-in that started it (on Linux a
// zombie left behind is reaped here, and counts as not reaped).
bool Reaped(long id) {
#if defined(_WIN32)
  return testing::ProcessGone(id);
#else
  int status = 0;
  return waitpid(pid_t(id), &status, WNOHANG) < 0 && errno == ECHILD;
#endif
}

class StalledChild : public ::testing::Test {
 protected:
  void SetUp() override {
    idFile = scratch.File("child.id");
    testing::SetVariable(testing::kEncoderStandInVariable, idFile);
    host = MakePluginHostTable();
  }
  void TearDown() override {
    testing::ClearVariable(testing::kEncoderStandInVariable);
    if (record.library.handle) {
      if (const auto shutdown = reinterpret_cast<VelmoPluginShutdownFn>(FindExport(record.library, kExportShutdown)))
        shutdown();
      UnloadDynamicLibrary(record.library);
    }
  }
  void Load(const char* library, std::uint32_t category) {
    ASSERT_TRUE(PluginRegistry::LoadOne(library, category, &host, record));
  }
  // The stand-in as the plug-in's ffmpeg, by position as the plug-in's options are.
  std::vector<PluginOptionValue> Values(std::size_t count, std::size_t programAt) {
    std::vector<PluginOptionValue> v(count);
    if (count > 1) v[1].intValue = 18;
    SetOptionText(v[programAt], ExecutablePath().c_str());
    return v;
  }
  // The stand-in's id, once it has started.
  long ChildId() {
    long id = 0;
    EXPECT_TRUE(testing::WaitUntil([&] { return testing::ReadIdFile(idFile, id); })) << "the child never started";
    return id;
  }
  // Runs `call` on a thread of its own; false when it had not returned by kHangBound, the child
  // `id` then killed so that it returns.
  static bool Returns(const std::function<void()>& call, long id) {
    std::packaged_task<void()> task(call);
    std::future<void> ended = task.get_future();
    std::thread runner(std::move(task));
    const bool returned = ended.wait_for(kHangBound) == std::future_status::ready;
    if (!returned && id > 0) testing::EndProcess(id);
    runner.join();
    return returned;
  }
  // What the scratch folder holds but the stand-in's id file.
  std::vector<std::string> LeftInFolder() {
    std::vector<std::string> names, left;
    EXPECT_TRUE(ListFolder(scratch.path(), names));
    for (const std::string& n : names)
      if (n.rfind("child.id", 0) != 0) left.push_back(n);
    return left;
  }

  testing::ScratchDir scratch{"stalled"};
  std::string idFile;
  PluginHostTable host{};
  PluginRecord record;
};

// Large enough that a frame never fits in the pipe's buffer: its write waits on the reader.
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

// ---- The encoder that stopped reading ----

enum class StalledStep { kFrame, kFinish };

struct ExportStallCase {
  const char* name;
  StalledStep step;
};

class StalledEncoder : public StalledChild, public ::testing::WithParamInterface<ExportStallCase> {};

TEST_P(StalledEncoder, ACancelEndsTheStepTheEncoderAndTheUnfinishedFile) {
  Load(VELMO_MOVIQ, kPluginExporter);
  std::atomic<std::uint8_t> cancel{0};
  PluginExporter exporter(&record, Values(4, 2), &cancel);
  const std::string target = scratch.File("film.mp4");
  ASSERT_EQ(exporter.Begin(target, kWidth, kHeight, 24.0), kOk);
  const long id = ChildId();
  cancel.store(1);
  Status status = kOk;
  const bool returned = Returns(
      [&] {
        if (GetParam().step == StalledStep::kFinish) {
          status = exporter.Finish();
          return;
        }
        Image frame;
        if (frame.Resize(kWidth, kHeight) != kOk) return;
        status = exporter.AddFrame(frame);
        if (status != kOk) exporter.Abort();  // as the export's driver does after a failed frame
      },
      id);
  EXPECT_TRUE(returned) << "the export still waited on an encoder that never reads";
  if (!returned) exporter.Abort();
  EXPECT_EQ(status, kStatusCancelled);
  EXPECT_FALSE(exporter.Open());
  EXPECT_TRUE(Reaped(id)) << "the encoder " << id << " was left running or unreaped";
  EXPECT_EQ(LeftInFolder(), std::vector<std::string>{}) << "the unfinished video or a target was left";
}

INSTANTIATE_TEST_SUITE_P(Steps, StalledEncoder,
                         ::testing::Values(ExportStallCase{"Frame", StalledStep::kFrame},
                                           ExportStallCase{"Finish", StalledStep::kFinish}),
                         [](const ::testing::TestParamInfo<ExportStallCase>& info) { return std::string(info.param.name); });

// The program's exit with an export under way ends in the job's own end: it cancels and joins.
TEST_F(StalledChild, AnExportJobEndsAtExitWithItsEncoder) {
  Load(VELMO_MOVIQ, kPluginExporter);
  Document doc(kWidth, kHeight);
  doc.AddLayer("line");
  doc.AddScene("S");
  doc.AddCut("01", 6, 0);
  doc.RecountFrames();
  auto job = std::make_unique<ExportJob>();
  auto args = std::make_unique<ExportJobArgs>();
  args->job = job.get();
  args->document = &doc;
  args->path = scratch.File("film.mp4");
  args->kind = kExportKindFirstPlugin;
  args->exporter = std::make_unique<PluginExporter>(&record, Values(4, 2), &job->progress.cancel);
  job->thread = std::thread(ExportJobThreadMain, std::move(args));
  const long id = ChildId();
  EXPECT_TRUE(Returns([&] { job.reset(); }, id)) << "the exit still waited on an encoder that never reads";
  EXPECT_TRUE(Reaped(id)) << "the encoder " << id << " was left running or unreaped";
  EXPECT_EQ(LeftInFolder(), std::vector<std::string>{}) << "the unfinished video or a target was left";
}

// ---- The decoder that stopped writing ----

TEST_F(StalledChild, ACancelEndsAFrameTheDecoderNeverWritesAndTheDecoder) {
  Load(VELMO_VIDIN, kPluginImporter);
  const auto* table = static_cast<const ImporterTable*>(record.table);
  std::vector<PluginOptionValue> values = Values(2, 1);
  void* handle = nullptr;
  ASSERT_EQ(table->open(scratch.File("clip.mp4").c_str(), kWidth, kHeight, 24.0f, values.data(), 2, &handle), 0);
  std::atomic<std::uint8_t> cancel{0};
  WatchPluginSession(table, handle, &cancel);
  const long id = ChildId();
  cancel.store(1);
  Image frame;
  ASSERT_EQ(frame.Resize(kWidth, kHeight), kOk);
  PluginFrame out{frame.pixels.data(), kWidth, kHeight, kWidth * 4, 0};
  std::int32_t status = 0;
  EXPECT_TRUE(Returns([&] { status = table->readFrame(handle, &out); }, id))
      << "the import still waited on a decoder that never writes";
  EXPECT_EQ(status, kPluginCancelledByHost);
  table->close(handle);
  EXPECT_TRUE(Reaped(id)) << "the decoder " << id << " was left running or unreaped";
}

}  // namespace
}  // namespace velmo
