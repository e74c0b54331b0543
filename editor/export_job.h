#pragma once
// The export action and its job: HandleExportRequests runs once per frame on the UI thread,
// checks the target, fills the host options of a plug-in exporter (encoder path, a sound
// mixdown beside the target), starts one export thread and polls it; the thread builds the
// chosen exporter and drives it with ExportFrames. Also the exposure-sheet PDF.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/plugin_api.h"
#include "editor/plugin_host.h"
#include "editor/title_card.h"
#include "io/job_progress.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

struct AppState;

// One running export, held by the UI thread. The thread writes progress and status, then done
// last; the UI thread reads the status only after seeing done and joining.
struct ExportJob {
  ExportJob() = default;
  ~ExportJob();  // a job still running at exit is cancelled and joined
  ExportJob(const ExportJob&) = delete;
  ExportJob& operator=(const ExportJob&) = delete;

  std::thread thread;
  JobProgress progress;
  std::atomic<std::int32_t> status{kStatusCancelled};
  std::string path;       // the absolute target
  std::string audioPath;  // the temporary WAV; empty when none
  std::int32_t kind = 0;  // export kind, for the result message
  std::atomic<std::uint8_t> done{0};
};

// What the export thread is handed; it owns and frees it.
struct ExportJobArgs {
  ExportJob* job = nullptr;
  const Document* document = nullptr;
  std::string path;
  std::vector<PluginOptionValue> values;
  TitleCardSettings titleCard;
  std::int32_t kind = 0;
  const PluginRecord* record = nullptr;  // kind 2 and up; null when none
  std::int32_t scale = 100;
  std::int32_t first = 0;  // 0-based film frames; last -1 is the film's end
  std::int32_t last = -1;
};

// Builds the exporter of the kind (kStatusNotFound without one), drives it, stores the status and
// sets done last.
void RunExportJob(ExportJobArgs& args);
void ExportJobThreadMain(std::unique_ptr<ExportJobArgs> args);

// The per-frame export action (and the exposure sheet); `window` owns the sheet's file dialog.
void HandleExportRequests(AppState& app, void* window);

// The line the export dialog shows for a finished job. Only a plug-in exporter's 3 means its
// encoder was not found; the built-in exporters answer 3 when they cannot create their file.
std::string ExportResultMessage(std::int32_t status, std::int32_t kind, const std::string& path);

// "That file already exists..." or the folder's file count; empty when the target is free.
std::string ExportTargetWarning(const std::string& target);

}  // namespace velmo
