#include "editor/plugin_exporter.h"

#include <cstdio>
#include <utility>

#include "platform/path_ops.h"

namespace velmo {

Status ExporterStatusFromPlugin(std::int32_t code) {
  if (code == kPluginCancelledByHost) return kStatusBadFormat;
  return static_cast<Status>(code);
}

namespace {

// The plug-in's words for the failure it just answered, read at once: a later call may change them.
std::string PluginWords(const PluginRecord* record, std::int32_t code) {
  if (code == kPluginOk || code == kPluginCancelledByHost || !record || !record->lastError) return {};
  const char* text = record->lastError();
  return text ? std::string(text) : std::string();
}

}  // namespace

PluginExporter::PluginExporter(const PluginRecord* record, std::vector<PluginOptionValue>&& values,
                               const std::atomic<std::uint8_t>* cancel)
    : record_(record),
      table_(record ? static_cast<const ExporterTable*>(record->table) : nullptr),
      values_(std::move(values)),
      cancel_(cancel) {
  values.clear();
}

PluginExporter::~PluginExporter() { Abort(); }

Status PluginExporter::StatusOf(std::int32_t code) const {
  if (code == kPluginCancelledByHost && cancel_ && cancel_->load() != 0) return kStatusCancelled;
  return ExporterStatusFromPlugin(code);
}

const char* PluginExporter::Name() const { return record_ ? record_->name.c_str() : ""; }

const char* PluginExporter::Extension() const {
  if (!table_ || !table_->extensions) return "";
  const char* ext = table_->extensions();
  return ext ? ext : "";
}

Status PluginExporter::Begin(const std::string& path, std::int32_t width, std::int32_t height, double fps) {
  if (!table_ || !table_->begin || handle_) return kStatusInvalid;
  // The target's own extension, else the plug-in's first: the name is what picks the container.
  std::string extension;
  if (FileStemOf(path) == FileNameOf(path)) {
    extension = Extension();
    extension = extension.substr(0, extension.find(';'));
  }
  fault_ = SaveFault::kNone;
  why_.clear();
  // 3 from a plug-in means its encoder was not found: a folder that takes no file is a write failure.
  if (const Status s = staged_.Create(path, extension); s != kOk) {
    fault_ = staged_.fault();
    return s == kStatusInvalid ? s : kStatusWriteFailed;
  }
  // The plug-in's writer opens the file by name (an encoder started as a child process does).
  if (!staged_.CloseFile()) {
    fault_ = staged_.fault();
    staged_.Discard();
    return kStatusWriteFailed;
  }
  void* handle = nullptr;
  const std::int32_t code = table_->begin(staged_.path().c_str(), width, height, float(fps),
                                          values_.empty() ? nullptr : values_.data(), std::int32_t(values_.size()), &handle);
  if (code != kPluginOk) {
    why_ = PluginWords(record_, code);
    staged_.Discard();
    return ExporterStatusFromPlugin(code);
  }
  handle_ = handle;
  WatchPluginSession(table_, handle_, cancel_);
  return kOk;
}

Status PluginExporter::AddFrame(const Image& frame) {
  if (!handle_ || frame.width == 0 || frame.height == 0) return kStatusInvalid;
  if (!table_->writeFrame) return kStatusInvalid;
  PluginFrame f{};
  // The plug-in only reads the pixels; the interface's one frame type has a mutable pointer.
  f.pixels = frame.Empty() ? nullptr : const_cast<std::uint8_t*>(frame.pixels.data());
  f.width = frame.width;
  f.height = frame.height;
  f.stride = frame.width * 4;
  const std::int32_t code = table_->writeFrame(handle_, &f);
  const Status s = StatusOf(code);
  // The encoder writes the file in a process of its own, whose error this one never sees: an
  // encoder that ended on a full disk is told by the disk itself.
  if (s != kOk && s != kStatusCancelled) {
    why_ = PluginWords(record_, code);
    fault_ = staged_.FaultOfFailedWrite();
  }
  return s;
}

Status PluginExporter::Finish() {
  if (!handle_) return kStatusInvalid;
  void* handle = handle_;
  handle_ = nullptr;  // finished whatever the result: the plug-in has freed its session
  if (!table_->finish) {
    staged_.Discard();
    return kStatusInvalid;
  }
  const std::int32_t code = table_->finish(handle);
  const Status finished = StatusOf(code);
  if (finished != kOk) {
    why_ = PluginWords(record_, code);
    if (finished != kStatusCancelled) fault_ = staged_.FaultOfFailedWrite();
    staged_.Discard();
    return finished;
  }
  const Status s = staged_.Commit();
  if (s != kOk) fault_ = staged_.fault();
  return s;
}

void PluginExporter::Abort() {
  if (!handle_) return;
  if (table_ && table_->abort) table_->abort(handle_);
  handle_ = nullptr;
  // An encoder stopped mid-file leaves a video no player can open (an MP4's index is written
  // last): the unfinished temporary goes, and whatever was at the target stays.
  const std::string unfinished = staged_.path();
  staged_.Discard();
  if (!unfinished.empty() && QueryPath(unfinished) != PathKind::kMissing)
    std::fprintf(stderr, "[export] the unfinished %s could not be removed\n", unfinished.c_str());
}

}  // namespace velmo
