#include "editor/export_job.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "editor/app_state.h"
#include "editor/export_frames.h"
#include "editor/file_jobs.h"
#include "editor/import_actions.h"
#include "editor/plugin_exporter.h"
#include "editor/plugin_options.h"
#include "io/exposure_sheet_pdf.h"
#include "io/gif_exporter.h"
#include "io/png_sequence_exporter.h"
#include "io/path_form.h"
#include "io/staged_file.h"
#include "io/write_target.h"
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

// The film's sound for the exported frames, as a WAV the video exporter reads: job.audioPath, or
// empty when there is no sound in those frames. It is a scratch file, in the system's temporary
// folder under a name of its own, not beside the target: the disk the user exports to holds only
// the video, and a file the user keeps there is never written over. kNone, or why it could not
// be written.
SaveFault MixExportSound(const Document& doc, const TitleCardSettings& card, const ExportRange& range, ExportJob& job) {
  auto folder = std::make_unique<PrivateFolder>();
  if (const WriteOutcome made = folder->Make(TempFolder(), "velmo-export-sound-"); !made.ok())
    return made.fault == SaveFault::kNone ? SaveFault::kOther : made.fault;
  const std::string wav = folder->path() + PathSeparator() + "sound.wav";
  SaveFault fault = SaveFault::kNone;
  if (WriteExportMixdown(doc, card, range.first, range.count, wav, &fault)) {
    job.audioPath = wav;
    job.soundFolder = std::move(folder);
    return SaveFault::kNone;
  }
  return fault;  // kNone: nothing to mix in these frames; the folder goes with `folder`
}

}  // namespace

std::unique_ptr<ExportJobArgs> PrepareExportJob(AppState& app) {
  ExportDialogState& d = app.requests.exportDialog;
  const Document& doc = app.editor.document;
  const std::string target = AbsoluteTarget(d.exportPath);

  const ExportTargetCheck check = CheckExportTarget(target, ExportTargetShape(d.exportKind));
  const bool confirmed = d.exportConfirmed;
  d.exportConfirmed = false;
  d.exportWarning.clear();
  d.exportOverwriteOffered = false;
  // A target the writer cannot write is told, and no answer makes it writable.
  if (!check.warning.empty() && (!confirmed || !check.overwriteOffered)) {
    std::printf("[app] export asks first: %s\n", check.warning.c_str());
    std::fflush(stdout);
    d.exportWarning = check.warning;  // shown with "Overwrite" when it is offered, which asks again
    d.exportOverwriteOffered = check.overwriteOffered;
    d.exportMessage.clear();
    return nullptr;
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
  job->before = ReadExportTarget(d.exportKind, target);
  d.exportMessage.clear();
  d.exportCancelNote = ExportCancelNote(d.exportKind, job->before);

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
        // The sound asked for and not written fails the export, told as every other failure
        // is, before anything is written at the target.
        const SaveFault fault = MixExportSound(doc, card, range, *job);
        if (fault != SaveFault::kNone) {
          // The sound's place failed, not the target's: the cause names the temporary folder.
          ExportCause cause(fault);
          cause.where = "the film's sound could not be written to the temporary folder " + TempFolder();
          d.exportMessage = ExportResultMessage(kStatusWriteFailed, d.exportKind, target, job->before, 0, cause);
          std::printf("[app] %s\n", d.exportMessage.c_str());
          std::fflush(stdout);
          ShowImportNotice(
              app, ExportFailureNotice(kStatusWriteFailed, d.exportKind, target, job->before, 0, cause), "Export");
          return nullptr;
        }
        if (!job->audioPath.empty()) SetOptionText(values[audioIndex], job->audioPath.c_str());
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
  app.exportJob = std::move(job);
  return args;
}

namespace {

void StartExport(AppState& app) {
  std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
  if (args) app.exportJob->thread = std::thread(ExportJobThreadMain, std::move(args));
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
  if (job.thread.joinable()) job.thread.join();
  const std::int32_t status = job.status.load();
  job.soundFolder.reset();  // the sound's WAV and its folder go: this run's scratch alone
  ExportCause cause(job.fault);
  cause.words = job.words;
  d.exportMessage = ExportResultMessage(status, job.kind, job.path, job.before, job.framesWritten, cause);
  const std::string notice = ExportFailureNotice(status, job.kind, job.path, job.before, job.framesWritten, cause);
  app.exportJob.reset();
  d.exportCard.shown = false;
  std::printf("[app] %s\n", d.exportMessage.c_str());
  std::fflush(stdout);
  if (!notice.empty()) ShowImportNotice(app, notice, "Export");
}

void ServeExposureSheet(AppState& app, void* window) {
  XsheetDialogState& x = app.requests.xsheet;
  if (!x.xsheetRequested) return;
  x.xsheetRequested = false;
  std::string path;
  const std::vector<DialogFilter> filters = {{"PDF document", {"pdf"}}, {"All files", {}}};
  if (!SaveFileDialog(window, app.displayName, filters, "pdf", "Export X-Sheet", path)) {
    if (DialogStillUp()) x.xsheetRequested = true;  // asked again next frame
    return;
  }
  SheetOptions options;
  if (x.xsheetPaper == XsheetPaper::kLetter) {
    options.pageWidth = 612.0f;
    options.pageHeight = 792.0f;
  }
  options.framesPerPage = x.xsheetFramesPerPage;
  const bool existed = QueryPathTarget(path) == PathKind::kFile;
  SaveFault fault = SaveFault::kNone;
  const Status s = ExportExposureSheetPdf(app.editor.document, app.displayName, options, path, &fault);
  x.xsheetMessage = XsheetResultMessage(s, path, existed, fault);
  std::printf("[app] xsheet %s\n", x.xsheetMessage.c_str());
  std::fflush(stdout);
  if (const std::string notice = XsheetFailureNotice(s, path, existed, fault); !notice.empty())
    ShowImportNotice(app, notice, "Export");
}

}  // namespace

ExportJob::~ExportJob() {
  if (thread.joinable()) {
    progress.cancel.exchange(1);
    thread.join();
  }
}

std::unique_ptr<Exporter> MakeExporter(ExportJobArgs& args) {
  if (args.kind == kExportKindPngSequence) return std::make_unique<PngSequenceExporter>();
  if (args.kind == kExportKindGif) return std::make_unique<GifExporter>();
  if (args.kind >= kExportKindFirstPlugin && args.record)
    return std::make_unique<PluginExporter>(args.record, std::move(args.values),
                                            args.job ? &args.job->progress.cancel : nullptr);
  return nullptr;
}

void RunExportJob(ExportJobArgs& args) {
  std::unique_ptr<Exporter> exporter = std::move(args.exporter);
  if (!exporter) exporter = MakeExporter(args);
  Status status = kStatusNotFound;
  ExportStats stats;
  if (exporter)
    status = ExportFrames(*args.document, *exporter, args.path, args.titleCard, &args.job->progress, args.scale,
                          args.first, args.last, &stats);
  if (exporter && status != kOk && status != kStatusCancelled) {
    args.job->fault = exporter->Fault();
    args.job->words = exporter->Why();
  }
  exporter.reset();  // destroyed on this thread: a plug-in exporter's calls all come from here
  args.job->framesWritten = stats.framesWritten;
  args.job->status.store(status);
  args.job->done.exchange(1);
  WakeMainLoop();
}

void ExportJobThreadMain(std::unique_ptr<ExportJobArgs> args) { RunExportJob(*args); }

namespace {

// "0001.png" - the name the sequence gives frame n.
std::string FrameFileName(std::int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.png", int(n));
  return name;
}

// The numbered frame a sequence's file name holds ("0007.png" is 7); 0 for any other name.
std::int32_t FrameNumberOf(const std::string& name) {
  if (name.size() < 8 || name.size() > 14 || name.compare(name.size() - 4, 4, ".png") != 0) return 0;
  std::int32_t n = 0;
  for (std::size_t i = 0; i + 4 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return FrameFileName(n) == name ? n : 0;
}

// What a sequence stopped after `written` frames left in its folder.
std::string SequenceLeft(const ExportTargetBefore& before, std::int32_t written) {
  if (written < 1) return "no frame was written.";
  const std::string names =
      written == 1 ? FrameFileName(1) + " was" : FrameFileName(1) + " to " + FrameFileName(written) + " were";
  const auto replaced = std::count_if(before.frameNumbers.begin(), before.frameNumbers.end(),
                                      [&](std::int32_t n) { return n >= 1 && n <= written; });
  if (replaced == 0) return names + " written; nothing else in the folder was touched.";
  if (replaced == written) return names + " replaced; the rest of the folder is as it was.";
  return names + " written (" + std::to_string(replaced) + " of them over earlier frames); the rest of the folder is "
         "as it was.";
}

// What a file export stopped before its end left at the target.
std::string FileLeft(const std::string& path, bool existed) {
  return existed ? "the earlier " + NameAsTyped(path) + " is kept as it was." : "nothing was written.";
}

// What a cancelled or failed export left: a sequence keeps the frames it wrote; a GIF or video
// replaces its target only once whole.
std::string ExportLeft(std::int32_t kind, const std::string& path, const ExportTargetBefore& before,
                       std::int32_t framesWritten) {
  if (kind == kExportKindPngSequence) return SequenceLeft(before, framesWritten);
  return FileLeft(path, before.fileExisted);
}

// A failed export's notice: what, why and what is left.
std::string FailureNotice(const std::string& path, const std::string& why, std::string left) {
  if (!left.empty() && left[0] >= 'a' && left[0] <= 'z') left[0] = char(left[0] - 'a' + 'A');
  return "Couldn't export " + NameAsTyped(path) + ": " + why + ". " + left;
}

// The faults of one frame's own file rather than of the folder.
bool SequenceFrameFault(SaveFault fault) {
  return fault == SaveFault::kProtectedFile || fault == SaveFault::kReadOnlyFile || fault == SaveFault::kFolderInTheWay ||
         fault == SaveFault::kNotAFile || fault == SaveFault::kLinkCircle;
}

// A status in words, for a failure nothing else explains.
std::string StatusWords(std::int32_t status, std::int32_t kind) {
  switch (status) {
    case kStatusOutOfMemory: return "there was not enough memory for it";
    case kStatusSizeMismatch: return "a frame came out at another size than the first";
    case kStatusInvalid: return "the exporter could not take the film's frames";
    case kStatusDevice:
      return kind >= kExportKindFirstPlugin ? "the video encoder stopped with an error" : "a device failed";
    default: break;
  }
  return kind == kExportKindPngSequence ? "the frames could not be written" : "the file could not be written";
}

}  // namespace

std::string ExportCauseText(std::int32_t status, std::int32_t kind, const std::string& path, const ExportCause& cause,
                            std::int32_t framesWritten) {
  const std::string fault = SaveFaultText(cause.fault);
  if (!cause.where.empty()) return cause.where + ": " + (fault.empty() ? "it could not be written" : fault);
  // A sequence that stopped at one frame's own file (protected, or a folder or device of its
  // name) names that frame: the folder itself took the others.
  if (kind == kExportKindPngSequence && SequenceFrameFault(cause.fault))
    return FrameFileName(framesWritten + 1) + " in it could not be written: " + fault;
  // One file can't be written at a name that names a folder, whatever the writer then met there.
  if (kind != kExportKindPngSequence && EndsInSeparator(path))
    return std::string("the name ends in \"") + path.back() + "\", so it names a folder, not a file";
  if (!fault.empty()) return fault;
  if (!cause.words.empty()) return cause.words;
  return StatusWords(status, kind);
}

std::string ExportResultMessage(std::int32_t status, std::int32_t kind, const std::string& path,
                                const ExportTargetBefore& before, std::int32_t framesWritten, const ExportCause& cause) {
  if (status == kOk) return "exported -> " + path;
  if (status == kStatusNotFound && kind >= kExportKindFirstPlugin)
    return "FAILED - FFmpeg not found. Install it from its download page (the \"Get FFmpeg\" link) or drop "
           "ffmpeg.exe beside the program.";
  const std::string head = status == kStatusCancelled
                               ? std::string("cancelled")
                               : "export FAILED -> " + path + ": " + ExportCauseText(status, kind, path, cause, framesWritten);
  return head + " - " + ExportLeft(kind, path, before, framesWritten);
}

std::string ExportFailureNotice(std::int32_t status, std::int32_t kind, const std::string& path,
                                const ExportTargetBefore& before, std::int32_t framesWritten, const ExportCause& cause) {
  if (status == kOk || status == kStatusCancelled) return {};
  if (status == kStatusNotFound && kind >= kExportKindFirstPlugin) return {};
  return FailureNotice(path, ExportCauseText(status, kind, path, cause, framesWritten),
                       ExportLeft(kind, path, before, framesWritten));
}

std::string ExportCancelNote(std::int32_t kind, const ExportTargetBefore& before) {
  if (kind == kExportKindPngSequence) return "the frames already written stay on disk";
  return before.fileExisted ? "a cancel keeps the earlier file as it was" : "a cancel writes nothing";
}

ExportTargetBefore ReadExportTarget(std::int32_t kind, const std::string& target) {
  ExportTargetBefore before;
  if (kind != kExportKindPngSequence) {
    before.fileExisted = QueryPathTarget(target) == PathKind::kFile;
    return before;
  }
  std::vector<std::string> names;
  if (QueryPathTarget(target) != PathKind::kFolder || !ListFolder(target, names)) return before;
  for (const std::string& n : names)
    if (const std::int32_t number = FrameNumberOf(n); number > 0) before.frameNumbers.push_back(number);
  std::sort(before.frameNumbers.begin(), before.frameNumbers.end());
  return before;
}

// The sheet is one file, as a GIF is: its cause in the same words.
std::string XsheetResultMessage(Status status, const std::string& path, bool fileExisted, SaveFault fault) {
  if (status == kOk) return "wrote -> " + path;
  return "FAILED -> " + path + ": " + ExportCauseText(status, kExportKindGif, path, fault) + " - " +
         FileLeft(path, fileExisted);
}

std::string XsheetFailureNotice(Status status, const std::string& path, bool fileExisted, SaveFault fault) {
  if (status == kOk) return {};
  return FailureNotice(path, ExportCauseText(status, kExportKindGif, path, fault), FileLeft(path, fileExisted));
}

namespace {

// Why, in the notices' words; "it could not be written" when the system did not say.
std::string ExportTargetWhy(SaveFault fault) {
  const std::string why = SaveFaultText(fault);
  return why.empty() ? std::string("it could not be written") : why;
}

// The warning for what `look` found, and Overwrite offered where the writer can write.
ExportTargetCheck ExportTargetCheckOf(const std::string& target, TargetShape shape, const TargetLook& look) {
  ExportTargetCheck check;
  check.overwriteOffered = look.Writable();
  const bool folderShape = shape == TargetShape::kFolderOfFiles;
  // A name ending in a separator names a folder, whatever stands there: one file can't go there.
  if (!folderShape && EndsInSeparator(target)) {
    check.overwriteOffered = false;
    check.warning = std::string("That name ends in \"") + target.back() +
                    "\", so it names a folder, and the export writes one file. Pick a file name.";
    return check;
  }
  switch (look.kind) {
    case TargetKind::kNothing:
      // Nothing to replace: a place that cannot take it is told by the export's own result.
      return check;
    case TargetKind::kOpenProject:
      // Said before anything else: the writer refuses it whatever the user answers.
      check.warning =
          "That is the project open in Velmo: an export can't replace it (only File > Save does). Pick another name.";
      return check;
    case TargetKind::kLinkCircle:
    case TargetKind::kDevice:
      check.warning = "That name can't be written: " + ExportTargetWhy(look.fault) + ".";
      return check;
    case TargetKind::kFile:
    case TargetKind::kProjectFile:
      if (folderShape) {
        check.warning = "That is a file, and the frames go into a folder of that name: it can't be written. Pick a "
                        "folder.";
      } else if (!look.Writable()) {
        check.warning = "That file can't be replaced: " + ExportTargetWhy(look.fault) + ".";
      } else if (look.kind == TargetKind::kProjectFile) {
        check.warning = "That file is a Velmo project, and the export will replace it with a picture or video.";
      } else {
        check.warning = "That file already exists and will be replaced.";
      }
      return check;
    case TargetKind::kFolder:
    case TargetKind::kProjectFolder:
      break;
  }
  if (!folderShape) {
    check.warning = "That is a folder, and the export writes one file: it can't replace a folder. Pick a file name.";
    return check;
  }
  if (look.kind == TargetKind::kProjectFolder) {
    check.warning = "That folder is a Velmo project: the frames would be written in among its files. Pick another folder.";
    return check;
  }
  if (!look.Writable()) {
    check.warning = "That folder can't take the frames: " + ExportTargetWhy(look.fault) + ".";
    return check;
  }
  std::vector<std::string> names;
  if (!ListFolder(target, names)) return check;
  std::int32_t files = 0;
  for (const std::string& n : names)
    if (QueryPath(target + PathSeparator() + n) == PathKind::kFile) ++files;
  if (files > 0)
    check.warning = std::to_string(files) + " file" + (files == 1 ? "" : "s") +
                    " already in that folder. Exporting won't remove them - any frame this render doesn't reach stays "
                    "behind.";
  return check;
}

}  // namespace

ExportTargetCheck CheckExportTarget(const std::string& target, TargetShape shape) {
  // The writer's own look: what it finds there is what it will do.
  ExportTargetCheck check = ExportTargetCheckOf(target, shape, LookAtTarget(target, shape));
  check.overwriteOffered = check.overwriteOffered && !check.warning.empty();  // nothing to answer, nothing offered
  return check;
}

TargetShape ExportTargetShape(std::int32_t kind) {
  return kind == kExportKindPngSequence ? TargetShape::kFolderOfFiles : TargetShape::kFile;
}

std::string ExportTargetWarning(const std::string& target) {
  // The shape what stands there suggests: a folder is a sequence's, anything else one file's.
  const TargetShape shape = QueryPathTarget(target) == PathKind::kFolder ? TargetShape::kFolderOfFiles : TargetShape::kFile;
  return CheckExportTarget(target, shape).warning;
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
