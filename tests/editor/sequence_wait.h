#pragma once
// Waits, bounded, for the pictures of the image sequence being imported to be read, then runs
// the import action once more so they land: the film changes only in that frame.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "editor/app_state.h"
#include "editor/import_actions.h"

namespace velmo::test {

// True once the job has read every picture (or answered its cancel); false after a minute.
inline bool SequenceRead(const AppState& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (app.sequenceJob && !app.sequenceJob->done.load()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void FinishSequenceImport(AppState& app) {
  ASSERT_TRUE(SequenceRead(app)) << "the pictures were never read";
  HandleImportRequests(app, nullptr);
  EXPECT_EQ(app.sequenceJob, nullptr);
}

}  // namespace velmo::test
