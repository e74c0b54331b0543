#pragma once
// PluginExporter: an Exporter that forwards every call to an exporter plug-in's table, which gives
// the program video output through moviq and any other exporter plug-in. One per export job,
// made, used and destroyed on the export thread; destroying an open one aborts the plug-in's export.
// The plug-in writes to a temporary beside the target, named with the target's extension (so an
// encoder that picks its container by the name picks the same one), and the finished file
// replaces the target only when the plug-in's finish succeeds: a cancel or a failure leaves an
// earlier file at the target as it was.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/plugin_api.h"
#include "editor/plugin_host.h"
#include "io/exporter.h"
#include "io/staged_file.h"

namespace velmo {

class PluginExporter final : public Exporter {
 public:
  // The record stays owned by the registry, which keeps it for the run; values are taken over.
  // `cancel`, when given, is the job's cancel byte (outliving the exporter): a plug-in that can
  // watch it gives up a frame or the finish that waits on its encoder once it is set, and the
  // call answers kStatusCancelled.
  PluginExporter(const PluginRecord* record, std::vector<PluginOptionValue>&& values,
                 const std::atomic<std::uint8_t>* cancel = nullptr);
  ~PluginExporter() override;
  PluginExporter(const PluginExporter&) = delete;
  PluginExporter& operator=(const PluginExporter&) = delete;

  const char* Name() const override;
  const char* Extension() const override;
  // kStatusInvalid without a table or while open; kStatusWriteFailed when no temporary can be
  // created beside the target (no folder, no permission); otherwise the plug-in's status (100 as 5).
  Status Begin(const std::string& path, std::int32_t width, std::int32_t height, double fps) override;
  // kStatusInvalid when not open or the frame has no size; otherwise the plug-in's status.
  Status AddFrame(const Image& frame) override;
  // kStatusInvalid when not open; the plug-in's status, or kStatusBadFormat when the finished file
  // cannot be put in place. The exporter is idle afterwards whatever the result.
  Status Finish() override;
  // Stops the plug-in's export and removes the unfinished file it was writing; the target stays.
  void Abort() override;
  // A failure of the temporary itself, or of the plug-in's writer on a disk with no room left.
  SaveFault Fault() const override { return fault_; }
  // The plug-in's last-error text, taken when its begin, frame or finish failed.
  std::string Why() const override { return why_; }

  bool Open() const { return handle_ != nullptr; }

 private:
  // The plug-in's answer as the program's status: 100 after a cancel is kStatusCancelled.
  Status StatusOf(std::int32_t code) const;

  const PluginRecord* record_ = nullptr;
  const ExporterTable* table_ = nullptr;
  std::vector<PluginOptionValue> values_;
  const std::atomic<std::uint8_t>* cancel_ = nullptr;
  void* handle_ = nullptr;
  StagedFile staged_;  // the file being written while open
  SaveFault fault_ = SaveFault::kNone;
  std::string why_;
};

// A plug-in's status as the program reports it: 100 (stopped by the host) becomes
// kStatusBadFormat; anything else passes through.
Status ExporterStatusFromPlugin(std::int32_t code);

}  // namespace velmo
