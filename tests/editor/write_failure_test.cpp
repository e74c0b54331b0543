// A write failure posted for the next frame to tell.
#include "editor/write_failure.h"

#include <gtest/gtest.h>

#include <thread>

#include "editor/app_state.h"
#include "platform/main_loop_wake.h"

namespace velmo {
namespace {

// The loop rests while nothing is due: a failure posted from a worker, or on the UI thread after
// the frame told the ones before, wakes it, so the notice is not left waiting for the next event.
TEST(WriteFailure, APostedFailureWakesTheLoopThatTellsIt) {
  AppState app;
  TellPostedWriteFailures(app);  // what earlier tests left waiting
  const std::uint64_t wakes = MainLoopWakeCount();
  std::thread([] { PostWriteFailure("Couldn't save the layout of the cards to dock.ini: the disk is full.", "Layout"); })
      .join();
  EXPECT_GT(MainLoopWakeCount(), wakes) << "posted from a worker";
  const std::uint64_t afterWorker = MainLoopWakeCount();
  PostWriteFailure("Couldn't save the shortcuts to keys.ini: the disk is full.", "Shortcuts");
  EXPECT_GT(MainLoopWakeCount(), afterWorker) << "posted on the UI thread";
  TellPostedWriteFailures(app);
  EXPECT_TRUE(app.requests.imports.importNoticeOpen);
}

}  // namespace
}  // namespace velmo
