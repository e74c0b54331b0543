#include "editor/export_job.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "editor/app_state.h"
#include "editor/export_frames.h"
#include "editor/file_jobs.h"
#include "editor/plugin_exporter.h"
#include "editor/plugin_options.h"
#include "io/exposure_sheet_pdf.h"
#include "io/gif_exporter.h"
#include "io/png_sequence_exporter.h"
#include "platform/file_dialogs.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/main_loop_wake.h"

namespace velmo {
namespace {

bool IsAbsolutePath(const std::string& p) {
  if (p.empty()) return false;
  if (p[0] == '/' || p[0] == '\\') return true;
  return p.size() >= 2 && p[1] == ':';  // a drive letter
}

std::string AbsoluteTarget(const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  return DataFolder() + PathSeparator() + path;
}

// The keys of the chosen exporter's options, by position (the values follow the descriptors).
const char* OptionKey(const PluginMenuEntry* entry, std::size_t i) {
  if (!entry || !entry->options || i >= std::size_t(std::max(entry->optionCount, 0))) return nullptr;
  return entry->options[i].key;
}

void StartExport(AppState& app) {
  ExportDialogState& d = app.requests.exportDialog;
  const Document& doc = app.editor.document;
  const std::string target = AbsoluteTarget(d.exportPath);

  const std::string warning = ExportTargetWarning(target);
  const bool confirmed = d.exportConfirmed;
  d.exportConfirmed = false;
  d.exportWarning.clear();
  if (!warning.empty() && !confirmed) {
    d.exportWarning = warning;  // the dialog shows it with "Overwrite", which asks again
    d.exportMessage.clear();
    return;
  }

  const PluginMenuEntry* entry = nullptr;
  const PluginRecord* record = nullptr;
  const std::int32_t pluginIndex = d.exportKind - kExportKindFirstPlugin;
  if (pluginIndex >= 0 && pluginIndex < std::int32_t(app.pluginMenus.exporterEntries.size())) {
    entry = &app.pluginMenus.exporterEntries[std::size_t(pluginIndex)];
    record = app.pluginRegistry.FindById(entry->id.c_str());
  }

  auto job = std::make_unique<ExportJob>();
  job->path = target;
  job->kind = d.exportKind;
  d.exportMessage.clear();

  const std::int32_t frames = doc.FilmFrameCount();
  std::int32_t first = 0, last = -1;
  if (!d.exportWholeFilm) {
    first = std::max(d.exportFrom - 1, 0);
    last = std::max(std::min(d.exportTo, frames) - 1, first);
  }
  // The sound covers exactly the frames the driver will write.
  const ExportRange range = ClampExportRange(frames, first, last);
  const TitleCardSettings card{d.exportTitleCard, d.exportTitleCardAtEnd};

  std::vector<PluginOptionValue> values = d.exportOptionValues;
  if (d.exportKind >= kExportKindFirstPlugin) {
    const char* ffmpeg = app.prefs.ffmpegPath;
    if (ffmpeg[0] != '\0')
      for (std::size_t i = 0; i < values.size(); ++i) {
        const char* key = OptionKey(entry, i);
        if (key && std::strcmp(key, "host.ffmpeg") == 0) SetOptionText(values[i], ffmpeg);
      }
    if (d.exportAudio && d.exportHasAudio) {
      std::size_t audioIndex = values.size();
      for (std::size_t i = 0; i < values.size(); ++i) {
        const char* key = OptionKey(entry, i);
        if (key && std::strcmp(key, "host.audio") == 0) audioIndex = i;
      }
      if (audioIndex < values.size()) {
        const std::string wav = target + ".audio.wav";
        // A mixdown that fails drops the sound; the video still exports.
        if (WriteExportMixdown(doc, card, range.first, range.count, wav)) {
          SetOptionText(values[audioIndex], wav.c_str());
          job->audioPath = wav;
        }
      }
    }
  }

  auto args = std::make_unique<ExportJobArgs>();
  args->job = job.get();
  args->document = &doc;
  args->path = target;
  args->values = std::move(values);
  args->titleCard = card;
  args->kind = d.exportKind;
  args->record = record;
  args->scale = d.exportScale;
  args->first = range.first;
  args->last = range.first + range.count - 1;
  job->thread = std::thread(ExportJobThreadMain, std::move(args));
  app.exportJob = std::move(job);
}

void PollExport(AppState& app) {
  ExportDialogState& d = app.requests.exportDialog;
  ExportJob& job = *app.exportJob;
  d.exportCard.shown = true;
  d.exportCard.done = job.progress.done.load();
  d.exportCard.total = job.progress.total.load();
  if (d.exportCard.cancelClicked) {
    d.exportCard.cancelClicked = false;
    job.progress.cancel.exchange(1);
  }
  if (job.done.load() == 0) return;
  job.thread.join();
  const std::int32_t status = job.status.load();
  const std::string path = job.path;
  const std::int32_t kind = job.kind;
  if (!job.audioPath.empty()) static_cast<void>(RemoveFile(job.audioPath));  // gone or never made: both fine
  app.exportJob.reset();
  d.exportCard.shown = false;
  d.exportMessage = ExportResultMessage(status, kind, path);
  std::printf("[app] %s\n", d.exportMessage.c_str());
  std::fflush(stdout);
}

void ServeExposureSheet(AppState& app, void* window) {
  XsheetDialogState& x = app.requests.xsheet;
  if (!x.xsheetRequested) return;
  x.xsheetRequested = false;
  std::string path;
  const std::vector<DialogFilter> filters = {{"PDF document", {"pdf"}}, {"All files", {}}};
  if (!SaveFileDialog(window, app.displayName, filters, "pdf", "Export X-Sheet", path)) return;
  SheetOptions options;
  if (x.xsheetPaper == XsheetPaper::kLetter) {
    options.pageWidth = 612.0f;
    options.pageHeight = 792.0f;
  }
  options.framesPerPage = x.xsheetFramesPerPage;
  const Status s = ExportExposureSheetPdf(app.editor.document, app.displayName, options, path);
  x.xsheetMessage = s == kOk ? "wrote -> " + path : "FAILED (status " + std::to_string(int(s)) + ")";
  std::printf("[app] xsheet %s\n", x.xsheetMessage.c_str());
  std::fflush(stdout);
}

}  // namespace

ExportJob::~ExportJob() {
  if (thread.joinable()) {
    progress.cancel.exchange(1);
    thread.join();
  }
}

void RunExportJob(ExportJobArgs& args) {
  std::unique_ptr<Exporter> exporter;
  if (args.kind == kExportKindPngSequence) exporter = std::make_unique<PngSequenceExporter>();
  else if (args.kind == kExportKindGif) exporter = std::make_unique<GifExporter>();
  else if (args.record) exporter = std::make_unique<PluginExporter>(args.record, std::move(args.values));
  Status status = kStatusNotFound;
  if (exporter)
    status = ExportFrames(*args.document, *exporter, args.path, args.titleCard, &args.job->progress, args.scale,
                          args.first, args.last);
  exporter.reset();  // destroyed on this thread: a plug-in exporter's calls all come from here
  args.job->status.store(status);
  args.job->done.exchange(1);
  WakeMainLoop();
}

void ExportJobThreadMain(std::unique_ptr<ExportJobArgs> args) { RunExportJob(*args); }

std::string ExportResultMessage(std::int32_t status, std::int32_t kind, const std::string& path) {
  if (status == kOk) return "exported -> " + path;
  // Each exporter leaves something else behind: a sequence keeps the frames it wrote, while the
  // GIF and video exporters delete their unfinished file.
  if (status == kStatusCancelled && kind == kExportKindPngSequence)
    return "cancelled - the frames written so far are still on disk.";
  if (status == kStatusCancelled && kind == kExportKindGif)
    return "cancelled - nothing was kept: the unfinished GIF was deleted.";
  if (status == kStatusCancelled) return "cancelled - nothing was kept: the unfinished video was deleted.";
  if (status == kStatusNotFound && kind >= kExportKindFirstPlugin)
    return "FAILED - FFmpeg not found. Install it from its download page (the \"Get FFmpeg\" link) or drop "
           "ffmpeg.exe beside the program.";
  return "export FAILED (status " + std::to_string(status) + ")";
}

std::string ExportTargetWarning(const std::string& target) {
  const PathKind kind = QueryPath(target);
  if (kind == PathKind::kMissing) return {};
  if (kind != PathKind::kFolder) return "That file already exists and will be replaced.";
  std::vector<std::string> names;
  if (!ListFolder(target, names)) return {};
  std::int32_t files = 0;
  for (const std::string& n : names)
    if (QueryPath(target + PathSeparator() + n) == PathKind::kFile) ++files;
  if (files == 0) return {};
  return std::to_string(files) + " file" + (files == 1 ? "" : "s") +
         " already in that folder. Exporting won't remove them - any frame this render doesn't reach stays behind.";
}

void HandleExportRequests(AppState& app, void* window) {
  ExportDialogState& d = app.requests.exportDialog;
  d.exportHasAudio = !app.editor.document.audioTracks.empty();
  // A request waits while a job reads or replaces the film or a stroke is under way.
  if (d.exportRequested && !FilmBusy(app) && !PointerEditLive(app)) {
    d.exportRequested = false;
    StartExport(app);
  }
  if (app.exportJob) PollExport(app);
  ServeExposureSheet(app, window);
}

}  // namespace velmo
