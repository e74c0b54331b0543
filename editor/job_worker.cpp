#include "editor/job_worker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/main_loop_wake.h"

namespace velmo {

JobWorker::~JobWorker() { Join(); }

void JobWorker::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return;
  queue_.clear();
  running_.reset();
  finished_.clear();
  stop_ = false;
  thread_ = std::thread(&JobWorker::Run, this);
}

void JobWorker::Post(std::unique_ptr<InbetweenJob> job) {
  if (!job || !job->backend) return;  // destroyed here: nothing could run it
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void JobWorker::CancelLocked() {
  for (auto& job : queue_) job->call.cancel.exchange(1);
  if (running_) running_->call.cancel.exchange(1);
}

void JobWorker::CancelAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  CancelLocked();
}

std::int32_t JobWorker::PendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::int32_t(queue_.size()) + (running_ ? 1 : 0);
}

float JobWorker::RunningProgress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_ ? running_->call.Progress() : 0.0f;
}

std::vector<std::unique_ptr<InbetweenJob>> JobWorker::TakeResults() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(finished_, {});
}

void JobWorker::Join() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CancelLocked();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    // Joining itself would deadlock for ever: a programming error, not a condition to survive.
    if (thread_.get_id() == std::this_thread::get_id()) {
      std::fprintf(stderr, "[app] job worker joined from its own thread\n");
      std::abort();
    }
    thread_.join();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.clear();
  running_.reset();
  queue_.clear();
}

void JobWorker::Run() {
  for (;;) {
    InbetweenJob* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;  // queued jobs are Join's to destroy
      running_ = std::move(queue_.front());
      queue_.pop_front();
      job = running_.get();
    }
    // The running job is only moved by this thread, and Join waits for it, so `job` stays valid
    // without the lock while the back end works.
    if (job->call.cancel.load() == 0) {
      InbetweenRequest request;
      request.keyA = &job->keyA;
      request.keyB = &job->keyB;
      request.t = std::isfinite(job->t) ? job->t : 0.5f;
      request.n = job->n >= 1 ? job->n : 1;
      request.model = job->model;
      request.prompt = job->prompt;
      request.job = &job->call;
      RunInbetween(*job->backend, request, job->outcome);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_.push_back(std::move(running_));
    }
    WakeMainLoop();  // the in-betweening action takes it in the next frame
  }
}

}  // namespace velmo
