/*
 * Checks RunOrderedPipeline, which makes items on several threads but consumes them one by one in
 * item order. Each test fills a PipelineStep with a produce and a consume function that record
 * what happens, then runs it with an item count, a number of helper threads, a window and, for
 * cancelling, a JobProgress. State that several threads touch is atomic, locked, or split so that
 * each item has its own element.
 */
#include "io/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>
#include <vector>

namespace velmo {
namespace {

TEST(OrderedPipeline, ConsumesInOrderOnAnyNumberOfHelpers) {
  // 0 leaves the work to the caller, and 15 is far more helpers than the window of 4 can keep
  // busy.
  for (std::int32_t helpers : {0, 1, 3, 15}) {
    SCOPED_TRACE(helpers);
    std::vector<std::int32_t> produced(200, -1);
    std::vector<std::int32_t> order;
    PipelineStep step;
    step.produce = [&](std::int32_t i) {
      // No lock is needed: each item writes its own element of a vector that does not grow, and
      // consume reads it after produce has returned.
      produced[std::size_t(i)] = i * i;
      return kOk;
    };
    step.consume = [&](std::int32_t i, Status s) {
      EXPECT_EQ(s, kOk);
      EXPECT_EQ(produced[std::size_t(i)], i * i);  // produced before its turn
      order.push_back(i);
      return kOk;
    };
    EXPECT_EQ(RunOrderedPipeline(200, helpers, 4, step, nullptr), kOk);
    ASSERT_EQ(order.size(), 200u);
    for (std::int32_t i = 0; i < 200; ++i) EXPECT_EQ(order[std::size_t(i)], i);
  }
}

TEST(OrderedPipeline, HelpersProduceAtTheSameTime) {
  std::atomic<std::int32_t> running{0}, most{0};
  PipelineStep step;
  step.produce = [&](std::int32_t) {
    const std::int32_t now = ++running;
    std::int32_t seen = most.load();
    // Raises the maximum without a lock. A failed exchange loads the current maximum into seen, so
    // the loop ends once this thread's count is stored or another thread has stored one as high.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // Keeps each item running long enough for others to overlap with it; instant items might never
    // be seen side by side.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --running;
    return kOk;
  };
  step.consume = [](std::int32_t, Status) { return kOk; };
  EXPECT_EQ(RunOrderedPipeline(40, 3, 8, step, nullptr), kOk);
  EXPECT_GE(most.load(), 2);
  EXPECT_LE(most.load(), 4);  // three helpers and the caller
}

TEST(OrderedPipeline, StaysWithinTheWindow) {
  std::mutex m;
  std::int32_t consumed = 0, worst = 0;
  PipelineStep step;
  step.produce = [&](std::int32_t i) {
    std::lock_guard<std::mutex> lock(m);
    // With a window of 5 and 10 items consumed, items 10 to 14 may be in the making, so the
    // distance is at most 4.
    worst = std::max(worst, i - consumed);
    return kOk;
  };
  step.consume = [&](std::int32_t i, Status) {
    std::lock_guard<std::mutex> lock(m);
    consumed = i + 1;
    return kOk;
  };
  EXPECT_EQ(RunOrderedPipeline(500, 7, 5, step, nullptr), kOk);
  EXPECT_LT(worst, 5);
}

// The calling thread consumes. Were it to make a later item while the one it waits for is in a
// helper's hands, nothing would be consumed meanwhile, the window would fill and every helper
// would stand idle: the caller only ever makes the very item it waits for.
TEST(OrderedPipeline, TheCallerOnlyMakesTheItemItWaitsFor) {
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex m;
  std::int32_t consumed = 0, callerMade = 0, callerAhead = 0;
  PipelineStep step;
  step.produce = [&](std::int32_t i) {
    {
      // The inner block frees the lock before the sleep. Held longer, it would make the items run
      // one at a time.
      std::lock_guard<std::mutex> lock(m);
      if (std::this_thread::get_id() == caller) {
        ++callerMade;
        if (i != consumed) ++callerAhead;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + (i % 7) * 150));  // uneven items
    return kOk;
  };
  step.consume = [&](std::int32_t i, Status) {
    std::lock_guard<std::mutex> lock(m);
    consumed = i + 1;
    return kOk;
  };
  EXPECT_EQ(RunOrderedPipeline(300, 4, 8, step, nullptr), kOk);
  EXPECT_EQ(callerAhead, 0) << "of " << callerMade << " items made by the caller";
  // Without helpers the caller makes every item, in order.
  callerMade = 0;
  // Without this reset, item 0 would be compared with the 300 left by the first run and counted as
  // ahead.
  consumed = 0;
  EXPECT_EQ(RunOrderedPipeline(20, 0, 8, step, nullptr), kOk);
  EXPECT_EQ(callerMade, 20);
  EXPECT_EQ(callerAhead, 0);
}

TEST(OrderedPipeline, FirstFailureInItemOrderWins) {
  std::vector<std::int32_t> seen;
  PipelineStep step;
  // Items 7 and 9 fit in one window, so 9 may fail first by the clock. The result must still be
  // that of 7.
  step.produce = [](std::int32_t i) { return i == 7 ? kStatusNotFound : (i == 9 ? kStatusBadFormat : kOk); };
  step.consume = [&](std::int32_t i, Status s) {
    seen.push_back(i);
    return s;
  };
  EXPECT_EQ(RunOrderedPipeline(50, 4, 8, step, nullptr), kStatusNotFound);
  EXPECT_EQ(seen.back(), 7);
  EXPECT_EQ(seen.size(), 8u);
}

TEST(OrderedPipeline, CancelIsAnsweredBeforeTheNextItem) {
  JobProgress progress;
  std::int32_t last = -1;
  PipelineStep step;
  step.produce = [](std::int32_t) { return kOk; };
  step.consume = [&](std::int32_t i, Status) {
    last = i;
    // The cancel is set while item 3 is being consumed. That item still finishes with kOk, and the
    // run stops before item 4.
    if (i == 3) progress.cancel.store(1);
    return kOk;
  };
  EXPECT_EQ(RunOrderedPipeline(1000, 4, 8, step, &progress), kStatusCancelled);
  EXPECT_EQ(last, 3);
}

}  // namespace
}  // namespace velmo
