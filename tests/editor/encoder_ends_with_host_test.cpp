// The video plug-in's encoder is a child process of the editor: it ends with the editor however
// the editor ends, killed outright in the middle of an export too. The test binary plays all
// three parts: this test, a middle process standing in for the editor (it loads the plug-in,
// begins an export and waits), and the encoder the plug-in starts, which writes its id and
// lingers instead of encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/plugin_host.h"
#include "editor/plugin_options.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/io/scratch_dir.h"
#include "tests/platform/lingering_child.h"

namespace velmo {
namespace {

// Set by the middle process for the encoder it starts (and by the stalled-child tests).
[[maybe_unused]] const bool kEncoderStandIn = [] {
  if (const char* file = std::getenv(testing::kEncoderStandInVariable)) testing::WriteIdAndLinger(file);
  return false;
}();

TEST(EncoderEndsWithTheEditor, AnEncoderMidExportEndsWhenTheEditorIsKilled) {
  const std::string idFile = TempFolder() + PathSeparator() + "velmo-encoder-" + testing::RunToken() + ".id";
  static_cast<void>(std::remove(idFile.c_str()));
  testing::SetVariable(testing::kLingerIdFileVariable, idFile);
  auto editor = StartProcess({ExecutablePath(), "--gtest_filter=EncoderHost.DISABLED_BeginsAVideoAndWaits",
                              "--gtest_also_run_disabled_tests"},
                             {.pipeInput = true, .quiet = true});
  ASSERT_NE(editor, nullptr);
  long id = 0;
  ASSERT_TRUE(testing::WaitUntil([&] { return testing::ReadIdFile(idFile, id); })) << "the encoder never started";
  editor->Kill();
  EXPECT_EQ(editor->Wait(), -1);
  const bool gone = testing::WaitUntil([&] { return testing::ProcessGone(id); });
  EXPECT_TRUE(gone) << "the encoder " << id << " outlived the editor that started it";
  if (!gone) testing::EndProcess(id);
  static_cast<void>(std::remove(idFile.c_str()));
}

// Runs only as the middle process: the editor's part, up to an export under way.
TEST(EncoderHost, DISABLED_BeginsAVideoAndWaits) {
  const char* idFile = std::getenv(testing::kLingerIdFileVariable);
  ASSERT_NE(idFile, nullptr);
  testing::SetVariable(testing::kEncoderStandInVariable, idFile);
  PluginHostTable host = MakePluginHostTable();
  PluginRecord record;
  ASSERT_TRUE(PluginRegistry::LoadOne(VELMO_MOVIQ, kPluginExporter, &host, record));
  const auto* table = static_cast<const ExporterTable*>(record.table);
  std::vector<PluginOptionValue> values(4);
  values[1].intValue = 18;
  SetOptionText(values[2], ExecutablePath().c_str());
  const std::string out = TempFolder() + PathSeparator() + "velmo-encoder-" + testing::RunToken() + ".mp4";
  void* handle = nullptr;
  ASSERT_EQ(table->begin(out.c_str(), 4, 2, 24.0f, values.data(), 4, &handle), 0);
  char buf[256];
  while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
  }
}

}  // namespace
}  // namespace velmo
