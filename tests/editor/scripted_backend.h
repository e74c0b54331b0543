#pragma once
// A back end for tests that the test drives: it records the t of every call, can hold a call at a
// gate until the test opens it (or the job is cancelled), and can fail with a chosen reason.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "editor/ai_backends.h"
#include "editor/plugin_host.h"

namespace velmo {

class ScriptedBackend final : public AiBackend {
 public:
  ScriptedBackend() { info_.id = "scripted"; info_.name = "Scripted"; caps_.inbetween = true; }
  const AiBackendInfo& Info() const override { return info_; }
  const AiBackendCaps& Caps() const override { return caps_; }
  std::int32_t State() const override { return kAiReady; }
  const std::string& LastError() const override { return lastError_; }
  Status Connect() override { return kOk; }
  void Disconnect() override {}

  Status Inbetween(const InbetweenRequest& request, Image& out) override {
    std::unique_lock<std::mutex> lock(mutex_);
    calls_.push_back(request.t);
    lastPrompt_ = request.prompt;
    entered_ = true;
    changed_.notify_all();
    const auto* job = static_cast<const PluginCallJob*>(request.job);
    // Polls the job's cancel byte as a plug-in would; the wait ends on the gate or the cancel.
    while (gated_ && !(job && job->cancel.load())) changed_.wait_for(lock, std::chrono::milliseconds(1));
    if (job && job->cancel.load()) return kStatusCancelled;
    if (!failWith_.empty()) {
      lastError_ = failWith_;
      return kStatusDevice;
    }
    if (request.keyA) out = *request.keyA;
    return kOk;
  }

  void CloseGate() { std::lock_guard<std::mutex> l(mutex_); gated_ = true; }
  void OpenGate() { std::lock_guard<std::mutex> l(mutex_); gated_ = false; changed_.notify_all(); }
  void WaitEntered() {
    std::unique_lock<std::mutex> l(mutex_);
    changed_.wait(l, [this] { return entered_; });
  }
  void FailWith(std::string reason) { std::lock_guard<std::mutex> l(mutex_); failWith_ = std::move(reason); }
  // Only between jobs: the reason the worker copied must not follow this.
  void SetLastError(std::string text) { std::lock_guard<std::mutex> l(mutex_); lastError_ = std::move(text); }
  std::vector<float> Calls() { std::lock_guard<std::mutex> l(mutex_); return calls_; }
  std::string LastPrompt() { std::lock_guard<std::mutex> l(mutex_); return lastPrompt_; }

 private:
  AiBackendInfo info_;
  AiBackendCaps caps_;
  std::string lastError_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<float> calls_;
  bool gated_ = false;
  bool entered_ = false;
  std::string failWith_;
  std::string lastPrompt_;
};

}  // namespace velmo
