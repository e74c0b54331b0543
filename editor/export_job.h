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
#include "io/exporter.h"
#include "io/file_moves.h"
#include "io/job_progress.h"
#include "io/write_target.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

struct AppState;

// What was at the target when the export began: what a cancel or a failure leaves there is told
// from it.
struct ExportTargetBefore {
  bool fileExisted = false;                // a file (GIF, video)
  std::vector<std::int32_t> frameNumbers;  // the numbered frames ("0007.png") in the folder, ascending
};

// Why an export failed, in the user's terms. A failure is never told by its status number alone:
// the cause is the write fault the system named, said of the place it struck when that was not
// the target (`where`), else the exporter's own words, else the status put in words.
struct ExportCause {
  ExportCause() = default;
  ExportCause(SaveFault f) : fault(f) {}  // NOLINT(google-explicit-constructor): the usual cause
  SaveFault fault = SaveFault::kNone;
  // What failed when it was not the target itself ("the film's sound could not be written to the
  // temporary folder /tmp"); empty: the target.
  std::string where;
  // The exporter's own words for its failure (a video encoder's), when no write fault says it.
  std::string words;
};

// One running export, held by the UI thread. The thread writes progress, status and the frames
// written, then done last; the UI thread reads them only after seeing done and joining.
struct ExportJob {
  ExportJob() = default;
  ~ExportJob();  // a job still running at exit is cancelled and joined
  ExportJob(const ExportJob&) = delete;
  ExportJob& operator=(const ExportJob&) = delete;

  std::thread thread;
  JobProgress progress;
  std::atomic<std::int32_t> status{kStatusCancelled};
  std::string path;       // the absolute target
  std::string audioPath;  // the WAV of the film's sound; empty when none
  // The folder of its own that holds audioPath: no other run's sweep or export can reach the WAV
  // while the encoder reads it, and it goes with the job.
  std::unique_ptr<PrivateFolder> soundFolder;
  std::int32_t kind = 0;  // export kind, for the result message
  ExportTargetBefore before;
  std::int32_t framesWritten = 0;  // frames the exporter took, title-card frames included
  SaveFault fault = SaveFault::kNone;  // why a failed export failed, when the exporter knows
  std::string words;                   // the exporter's own words for it (Exporter::Why)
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
  std::unique_ptr<Exporter> exporter;  // the one to drive; built from the kind when null
};

// The exporter of the job's kind; null without one.
std::unique_ptr<Exporter> MakeExporter(ExportJobArgs& args);
// Drives the job's exporter (built from the kind when none was given; kStatusNotFound without
// one), stores the status, the frames written and the exporter's fault, and sets done last.
void RunExportJob(ExportJobArgs& args);
void ExportJobThreadMain(std::unique_ptr<ExportJobArgs> args);

// The first half of the export action: checks the target (setting the overwrite warning instead
// when it is taken and not confirmed), notes what is there, makes `app.exportJob` and answers what
// its thread is to be handed; null when nothing is to run. The action starts the thread with it;
// a test may run it on its own thread with RunExportJob, and the action's polling reports it.
std::unique_ptr<ExportJobArgs> PrepareExportJob(AppState& app);

// The per-frame export action (and the exposure sheet); `window` owns the sheet's file dialog.
void HandleExportRequests(AppState& app, void* window);

// The line the export dialog shows for a finished job, and the console's. Only a plug-in
// exporter's 3 means its encoder was not found; the built-in exporters answer 3 when they cannot
// create their file. A failure names the target and its cause in words (ExportCauseText), as a
// failed save's notice does. A cancel or a failure says what is at the target now: for a file,
// that the earlier one is as it was (or that nothing was written); for a sequence, which numbered
// frames were written and whether they replaced earlier ones.
std::string ExportResultMessage(std::int32_t status, std::int32_t kind, const std::string& path,
                                const ExportTargetBefore& before = {}, std::int32_t framesWritten = 0,
                                const ExportCause& cause = {});

// The notice of a failed export (empty for a success, a cancel, or a video encoder that is not
// there, which the dialog's own line tells with the link to get it): what could not be exported,
// why, and what is at the target now.
std::string ExportFailureNotice(std::int32_t status, std::int32_t kind, const std::string& path,
                                const ExportTargetBefore& before = {}, std::int32_t framesWritten = 0,
                                const ExportCause& cause = {});

// Why an export of `kind` to `path` failed with `status`, in words, never a bare number: the
// place and fault of `cause`, the frame a sequence stopped at when the fault was that frame's
// file's (after `framesWritten`), a one-file target whose name ends in a separator (it names a
// folder), the fault, the exporter's words, or what the status means.
std::string ExportCauseText(std::int32_t status, std::int32_t kind, const std::string& path, const ExportCause& cause,
                            std::int32_t framesWritten = 0);

// What the export dialog says beside Cancel while the job runs: what a cancel will leave.
std::string ExportCancelNote(std::int32_t kind, const ExportTargetBefore& before);

// What the target holds now, for the numbered frames of a sequence or a file.
ExportTargetBefore ReadExportTarget(std::int32_t kind, const std::string& target);

// The X-Sheet's result line: "wrote -> " + path, or the failure with the path and its cause in
// words, and that an earlier file at the path is as it was (or that nothing was written).
std::string XsheetResultMessage(Status status, const std::string& path, bool fileExisted,
                                SaveFault fault = SaveFault::kNone);
// The notice of a failed X-Sheet, as a failed export's; empty when it was written.
std::string XsheetFailureNotice(Status status, const std::string& path, bool fileExisted,
                                SaveFault fault = SaveFault::kNone);

// What the Export dialog says of its target before anything is written, from the writer's own
// look at it (LookAtTarget): the warning ("That file already exists...", the folder's file count,
// why it can't be written; empty when the target is free), and whether "Overwrite" is offered
// beneath it: only when the writer can write there.
struct ExportTargetCheck {
  std::string warning;
  bool overwriteOffered = false;
};
ExportTargetCheck CheckExportTarget(const std::string& target, TargetShape shape);

// What an export of `kind` makes at its target: a folder of frames for a PNG sequence, else one file.
TargetShape ExportTargetShape(std::int32_t kind);

// CheckExportTarget's warning, for the shape what stands at the target suggests (a folder: a
// sequence's; anything else: one file's).
std::string ExportTargetWarning(const std::string& target);

}  // namespace velmo
