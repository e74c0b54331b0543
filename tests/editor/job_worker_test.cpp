/*
 * Runs a JobWorker thread against a scripted back end and checks which jobs come back, in what
 * order and with what outcome. Tests post from their own thread, then poll for finished jobs
 * through Collect or end the worker. Those that need a job caught in mid-call close the back end's
 * gate before posting and wait until the call has entered, so the counts they read don't depend on
 * thread timing. The back end is declared before the worker, so it outlives the thread that calls
 * into it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "editor/job_worker.h"
#include "tests/editor/scripted_backend.h"

namespace velmo {
namespace {

std::unique_ptr<InbetweenJob> MakeJob(AiBackend* backend, float t) {
  auto job = std::make_unique<InbetweenJob>();
  job->keyA = Image(4, 4);
  job->keyB = Image(4, 4);
  job->t = t;
  job->backend = backend;
  return job;
}

// Takes results until `count` have come back; the worker always hands every job back.
std::vector<std::unique_ptr<InbetweenJob>> Collect(JobWorker& worker, std::size_t count) {
  // There is no time limit, so `count` must leave out jobs the worker drops, or the loop spins
  // forever. Batches are taken whole, so more than `count` can come back; callers check the size
  // where it matters.
  std::vector<std::unique_ptr<InbetweenJob>> all;
  while (all.size() < count) {
    for (auto& job : worker.TakeResults()) all.push_back(std::move(job));
    std::this_thread::yield();
  }
  return all;
}

TEST(JobWorker, RunsJobsInPostingOrderAndHandsEachBackOnce) {
  ScriptedBackend backend;
  JobWorker worker;
  const std::vector<float> ts = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  for (float t : ts) worker.Post(MakeJob(&backend, t));
  const auto results = Collect(worker, ts.size());
  ASSERT_EQ(results.size(), ts.size());
  for (std::size_t i = 0; i < ts.size(); ++i) {
    EXPECT_FLOAT_EQ(results[i]->t, ts[i]);
    EXPECT_EQ(results[i]->outcome.status, kOk);
    EXPECT_EQ(results[i]->outcome.image.width, 4);
  }
  EXPECT_EQ(backend.Calls(), ts);
  EXPECT_EQ(worker.PendingCount(), 0);
  EXPECT_TRUE(worker.TakeResults().empty());
}

TEST(JobWorker, DropsAJobWithoutABackEnd) {
  ScriptedBackend backend;
  JobWorker worker;
  worker.Post(nullptr);
  worker.Post(MakeJob(nullptr, 0.5f));
  EXPECT_EQ(worker.PendingCount(), 0);
  worker.Post(MakeJob(&backend, 0.7f));  // a later job proves the dropped ones never arrive
  const auto results = Collect(worker, 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FLOAT_EQ(results[0]->t, 0.7f);
  EXPECT_TRUE(worker.TakeResults().empty());
}

TEST(JobWorker, PendingCountIncludesTheRunningJob) {
  ScriptedBackend backend;
  backend.CloseGate();
  JobWorker worker;
  worker.Post(MakeJob(&backend, 0.5f));
  backend.WaitEntered();
  // WaitEntered has returned, so the job has left the queue and the 1 can only be the running one.
  EXPECT_EQ(worker.PendingCount(), 1);
  backend.OpenGate();
  const auto results = Collect(worker, 1);
  EXPECT_EQ(results[0]->outcome.status, kOk);
  EXPECT_EQ(worker.PendingCount(), 0);
}

TEST(JobWorker, CancelAllStopsTheRunningJobAndReturnsQueuedOnesUnrun) {
  ScriptedBackend backend;
  backend.CloseGate();
  JobWorker worker;
  for (float t : {0.25f, 0.5f, 0.75f}) worker.Post(MakeJob(&backend, t));
  backend.WaitEntered();
  // One job held at the gate plus two still queued.
  EXPECT_EQ(worker.PendingCount(), 3);
  worker.CancelAll();
  const auto results = Collect(worker, 3);  // the gate opens on the running job's cancel byte
  for (const auto& job : results) {
    EXPECT_EQ(job->call.cancel.load(), 1);
    EXPECT_EQ(job->outcome.status, kStatusCancelled);
    EXPECT_EQ(job->outcome.image.width, 0);
  }
  EXPECT_EQ(backend.Calls().size(), 1u);  // only the job that was already running was called
}

TEST(JobWorker, JoinWithJobsQueuedCancelsThemAndReturns) {
  ScriptedBackend backend;
  backend.CloseGate();
  {
    JobWorker worker;
    for (int i = 0; i < 6; ++i) worker.Post(MakeJob(&backend, 0.1f * float(i)));
    backend.WaitEntered();
    // This test never opens the gate, so Join has to cancel the running call to return. The five
    // queued jobs never reach the back end, and unlike after CancelAll nothing is left to collect.
    worker.Join();
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(worker.PendingCount(), 0);
    EXPECT_TRUE(worker.TakeResults().empty());
  }  // the destructor joins again: harmless
  EXPECT_EQ(backend.Calls().size(), 1u);
}

TEST(JobWorker, DestroyingTheWorkerWithJobsQueuedJoins) {
  ScriptedBackend backend;
  backend.CloseGate();
  {
    JobWorker worker;
    for (int i = 0; i < 4; ++i) worker.Post(MakeJob(&backend, 0.5f));
    // Without this wait the destructor could run before the first job starts, and the call count
    // would be 0 instead of 1.
    backend.WaitEntered();
  }
  EXPECT_EQ(backend.Calls().size(), 1u);
}

TEST(JobWorker, StartsAgainAfterJoin) {
  ScriptedBackend backend;
  JobWorker worker;
  worker.Join();
  worker.Start();
  worker.Post(MakeJob(&backend, 0.5f));
  EXPECT_EQ(Collect(worker, 1).size(), 1u);
}

TEST(JobWorker, AFailureKeepsTheReasonTakenOnTheWorker) {
  ScriptedBackend backend;
  backend.FailWith("model offline");
  JobWorker worker;
  worker.Post(MakeJob(&backend, 0.5f));
  const auto results = Collect(worker, 1);
  // Changed after the job came back, so the outcome must hold its own copy of the text.
  backend.SetLastError("a later job's reason");
  EXPECT_EQ(results[0]->outcome.status, kStatusDevice);
  EXPECT_EQ(results[0]->outcome.error, "model offline");
}

}  // namespace
}  // namespace velmo
