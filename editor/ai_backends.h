#pragma once
// AI in-between back ends: generators of a drawing a fraction t of the way between two keys,
// behind one abstract class. MockBackend cross-dissolves the keys; PluginAiBackend forwards to an
// "ai" plug-in's table. The registry lists them and marks one active; Inbetween runs on the job
// worker, everything else on the UI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/plugin_api.h"
#include "editor/plugin_host.h"
#include "model/image.h"
#include "model/status.h"

namespace velmo {

struct AiBackendInfo {
  std::string id;
  std::string name;
  std::string version;
  std::uint32_t connectLater = 0;  // 1: stays unconnected until the registry connects all
};

struct AiBackendCaps {
  bool inbetween = false;
  std::int32_t value1 = 0;  // reported by the plug-in, kept as they are
  std::int32_t value2 = 0;
  std::vector<std::string> models;  // empty: only the default model
};

// Back-end states.
inline constexpr std::int32_t kAiUnavailable = 0;
inline constexpr std::int32_t kAiReady = 2;
inline constexpr std::int32_t kAiBusy = 3;
inline constexpr std::int32_t kAiError = 4;

struct InbetweenRequest {
  const Image* keyA = nullptr;  // premultiplied RGBA, same size as keyB
  const Image* keyB = nullptr;
  float t = 0.5f;               // 0 at key A, 1 at key B
  std::int32_t n = 1;
  std::string model;            // "" the default model
  std::string prompt;
  void* job = nullptr;          // a PluginCallJob: progress and cancel for the plug-in
};

class AiBackend {
 public:
  virtual ~AiBackend() = default;
  virtual const AiBackendInfo& Info() const = 0;
  virtual const AiBackendCaps& Caps() const = 0;
  virtual std::int32_t State() const = 0;
  // The reason of the last failure ("" when none). Written by Inbetween on the worker: read it
  // there (RunInbetween copies it into the job), never from another thread while a job runs.
  virtual const std::string& LastError() const = 0;
  virtual Status Connect() = 0;
  virtual void Disconnect() = 0;
  virtual Status Inbetween(const InbetweenRequest& request, Image& out) = 0;
};

class MockBackend final : public AiBackend {
 public:
  MockBackend();
  const AiBackendInfo& Info() const override { return info_; }
  const AiBackendCaps& Caps() const override { return caps_; }
  std::int32_t State() const override { return kAiReady; }
  const std::string& LastError() const override { return lastError_; }
  Status Connect() override { return kOk; }
  void Disconnect() override {}
  // kStatusInvalid for a missing key or empty pixels, kStatusSizeMismatch for keys of different sizes.
  Status Inbetween(const InbetweenRequest& request, Image& out) override;

 private:
  AiBackendInfo info_;
  AiBackendCaps caps_;
  const std::string lastError_;
};

class PluginAiBackend final : public AiBackend {
 public:
  explicit PluginAiBackend(const PluginRecord& record);
  const AiBackendInfo& Info() const override { return info_; }
  const AiBackendCaps& Caps() const override { return caps_; }
  std::int32_t State() const override;
  const std::string& LastError() const override { return lastError_; }
  Status Connect() override;
  void Disconnect() override;
  Status Inbetween(const InbetweenRequest& request, Image& out) override;

 private:
  const VelmoAiBackendV1* table_ = nullptr;
  VelmoPluginLastErrorFn lastErrorFn_ = nullptr;
  AiBackendInfo info_;
  AiBackendCaps caps_;
  std::string lastError_;
};

class AiBackendRegistry {
 public:
  // Holds the connected MockBackend, active.
  AiBackendRegistry();
  std::int32_t Count() const { return std::int32_t(backends_.size()); }
  AiBackend* Get(std::int32_t index) const;
  AiBackend* Active() const { return active_; }
  void ConnectAll();
  AiBackend* FindById(const std::string& id) const;
  // Connects first unless the back end asks to connect later; takes ownership.
  void AddPlugin(std::unique_ptr<AiBackend> backend);
  // kStatusNotFound for an unknown id, kStatusDevice when that back end is not ready.
  Status Select(const std::string& id);

 private:
  std::vector<std::unique_ptr<AiBackend>> backends_;
  AiBackend* active_ = nullptr;
};

// The worker's side of one in-between: the status, the image and the back end's reason, all
// taken on the worker thread, so the UI thread reads only the job's own copy.
struct InbetweenOutcome {
  Status status = kStatusCancelled;
  Image image;
  std::string error;
};
void RunInbetween(AiBackend& backend, const InbetweenRequest& request, InbetweenOutcome& outcome);

// A plug-in's status as the program reports it from an AI back end: 100 becomes kStatusCancelled.
Status AiStatusFromPlugin(std::int32_t code);

}  // namespace velmo
