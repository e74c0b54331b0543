#pragma once
// JobWorker: the editor's one long-lived background thread. It runs AI in-between jobs in the
// order they were posted and hands each one back on a finished list that the UI thread takes once
// per frame. It never touches the film: a job carries its own copies of the key drawings and
// texts, and the worker writes only the job's image, progress and status.
//
// Post, CancelAll, PendingCount, RunningProgress, TakeResults and Join belong to the UI thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/ai_backends.h"
#include "editor/plugin_host.h"
#include "model/image.h"

namespace velmo {

// One in-between: made by the in-betweening action, run by the worker, landed (or dropped) by
// the action again. The target is named by ids because the film may change while it runs.
struct InbetweenJob {
  Image keyA;
  Image keyB;
  float t = 0.5f;
  std::int32_t n = 1;  // drawings asked for; the worker reads anything below 1 as 1
  std::string model;   // "" the back end's default model
  std::string prompt;
  AiBackend* backend = nullptr;  // not owned: the registry outlives the worker
  std::uint32_t cutId = 0;
  std::uint32_t layerId = 0;
  std::int32_t layerIndex = 0;
  std::int32_t first = 0;  // frames within the cut, first up to (not including) end
  std::int32_t end = 0;
  std::int32_t filmFrame = 0;  // of first
  PluginCallJob call;          // progress and the cancel byte, shared with a plug-in back end
  // Status kStatusCancelled until the worker runs the job: a job that never ran reads cancelled.
  InbetweenOutcome outcome;
};

class JobWorker {
 public:
  // The thread starts here, so the owner's constructor starts it and its destructor joins it.
  JobWorker() { Start(); }
  ~JobWorker();  // joins when still running
  JobWorker(const JobWorker&) = delete;
  JobWorker& operator=(const JobWorker&) = delete;

  // Starts the thread when it is not running (again after Join).
  void Start();
  // Takes ownership; a null job or one without a back end is destroyed unqueued.
  void Post(std::unique_ptr<InbetweenJob> job);
  // Cancels every queued job and the running one; they come back on the finished list unrun.
  void CancelAll();
  // Queued jobs plus the running one.
  std::int32_t PendingCount() const;
  // The running job's reported fraction, 0 when none runs.
  float RunningProgress() const;
  std::vector<std::unique_ptr<InbetweenJob>> TakeResults();
  // Cancels everything, stops the thread and destroys every job it still holds. Idempotent.
  void Join();
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();
  void CancelLocked();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<InbetweenJob>> queue_;
  std::unique_ptr<InbetweenJob> running_;
  std::vector<std::unique_ptr<InbetweenJob>> finished_;
  std::thread thread_;
  bool stop_ = false;
};

}  // namespace velmo
