// The reasons the two video plug-ins give when ffmpeg cannot be started: the exporter's pipe
// failure reads as the call that failed, the texts the export card shows word for word.
#include <gtest/gtest.h>

#include <string>

#include "plugins/common/child_process.h"

namespace plugcommon {
namespace {

struct StartCase {
  int status;
  ChildPipe pipe;
  const char* reason;
};

TEST(FfmpegStartFailure, EachStatusHasItsReason) {
  const StartCase cases[] = {
      {kChildNoPipe, ChildPipe::kInput, "CreatePipe failed"},  // the exporter writes frames in
      {kChildNoPipe, ChildPipe::kOutput, "the pipe from ffmpeg could not be made"},
      {kChildNotStarted, ChildPipe::kInput, "could not start ffmpeg - is it installed / on PATH?"},
      {kChildOutOfMemory, ChildPipe::kInput, "out of memory"},
      {kChildRefused, ChildPipe::kInput, "the path holds a quote"},
  };
  for (const StartCase& c : cases)
    EXPECT_EQ(std::string(FfmpegStartFailure(c.status, c.pipe, "the path holds a quote")), c.reason) << c.status;
}

}  // namespace
}  // namespace plugcommon
