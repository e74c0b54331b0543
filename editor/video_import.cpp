#include "editor/video_import.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor/import_outcome.h"
#include "platform/path_ops.h"
#include "platform/pointer_event.h"
#include "platform/main_loop_wake.h"

namespace velmo {
namespace {

void CopyOptionText(PluginOptionValue& v, const std::string& text) {
  const std::size_t n = text.size() < kOptionTextBytes - 1 ? text.size() : kOptionTextBytes - 1;
  std::memcpy(v.text, text.data(), n);
  v.text[n] = '\0';
}

std::string Frames(std::int32_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

// Ends the job: joins it when it still runs, and pushes what landed as one undo step.
void PushLanded(AppState& app, VideoImportJob& job) {
  if (std::unique_ptr<Command> step = job.landing.Take()) app.editor.history.Push(std::move(step));
}

}  // namespace

VideoImportJob::~VideoImportJob() {
  if (thread.joinable()) {
    cancel.store(1);
    thread.join();
  }
}

std::size_t VideoImportJob::Waiting() {
  std::lock_guard<std::mutex> lock(mutex);
  return queue.size();
}

void RunVideoImportJob(VideoImportArgs& args) {
  VideoImportJob& job = *args.job;
  const ImporterTable& t = *args.table;
  void* handle = nullptr;
  std::int32_t status = t.open(args.path.c_str(), std::int32_t(args.width), std::int32_t(args.height), args.fps,
                               args.values.empty() ? nullptr : args.values.data(), std::int32_t(args.values.size()),
                               &handle);
  if (status != 0 || handle == nullptr) {
    job.status.store(status != 0 ? status : std::int32_t(kStatusInvalid));
    job.done.exchange(1);
    WakeMainLoop();
    return;
  }
  // A decoder that stops writing without ending gives its frame up on a cancel, not never.
  WatchPluginSession(&t, handle, &job.cancel);
  for (std::int32_t i = 0; i < args.cap; ++i) {
    if (job.cancel.load()) break;
    // Back-pressure: the UI lands at most one frame's worth per frame, so the worker waits while
    // the queue is full instead of decoding the whole footage into memory.
    while (!job.cancel.load() && job.Waiting() >= kVideoQueueFrames)
      std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    if (job.cancel.load()) break;
    Image frame;
    if (frame.Resize(std::int32_t(args.width), std::int32_t(args.height)) != kOk) {
      status = kStatusOutOfMemory;
      break;
    }
    frame.ExpectFilled();  // the importer writes every pixel of a video frame
    PluginFrame out{frame.pixels.data(), frame.width, frame.height, frame.width * 4, 0};
    status = t.readFrame(handle, &out);
    if (status != 0) break;
    {
      std::lock_guard<std::mutex> lock(job.mutex);
      job.queue.push_back(std::move(frame));
    }
    WakeMainLoop();  // the import lands it in the next frame
  }
  t.close(handle);
  job.status.store(status);
  job.done.exchange(1);
  WakeMainLoop();
}

std::vector<PluginOptionValue> VideoImportOptions(const PluginOptionDesc* options, std::int32_t count,
                                                  float startSeconds, const std::string& ffmpegPath) {
  std::vector<PluginOptionValue> values;
  if (options == nullptr || count <= 0) return values;
  values.resize(std::size_t(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const PluginOptionDesc& d = options[i];
    PluginOptionValue& v = values[std::size_t(i)];
    v.type = d.type;
    if (d.key == nullptr) continue;
    if (std::strcmp(d.key, "start") == 0) {
      v.realValue = startSeconds > 0.0f ? double(startSeconds) : 0.0;
      v.intValue = std::int32_t(v.realValue);
    } else if (std::strcmp(d.key, "host.ffmpeg") == 0) {
      CopyOptionText(v, ffmpegPath.empty() ? std::string("ffmpeg") : ffmpegPath);
    }
  }
  return values;
}

bool StartVideoImport(AppState& app, const std::string& path) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  VideoImportDialog& dialog = app.requests.videoImport;
  const ImporterTable* table = app.pluginMenus.importerTable;
  if (table == nullptr || app.videoJob) return false;
  std::int32_t frameInCut = 0;
  const std::int32_t cutIndex = doc.CutAtFrame(ed.playhead, &frameInCut);
  const Layer* layer = doc.LayerAt(ed.activeLayer);
  if (cutIndex < 0 || layer == nullptr || layer->locked) {
    dialog.videoMessage = "Nowhere to put it - the active layer is locked or missing.";
    return false;
  }
  // Every frame taken becomes a canvas-sized cel: the cap answers to the limits of every import.
  const std::int32_t cap = std::clamp(dialog.videoFrameCap, kVideoFrameCapMin, kVideoFrameCapMax);
  if (std::string why = ImportPastLimits(doc, cap, cap); !why.empty()) {
    dialog.videoMessage = why;
    return false;
  }
  const std::int32_t count = table->optionCount ? table->optionCount() : 0;
  const PluginOptionDesc* options = count > 0 && table->options ? table->options() : nullptr;

  auto job = std::make_unique<VideoImportJob>();
  job->cutId = doc.CutAt(cutIndex)->id;
  job->layerId = layer->id;
  job->frameInCut = frameInCut;
  job->name = FileNameOf(path);
  job->path = path;
  auto args = std::make_unique<VideoImportArgs>();
  args->job = job.get();
  args->table = table;
  args->values = VideoImportOptions(options, count, dialog.videoStartSeconds, app.prefs.ffmpegPath);
  args->path = path;
  args->width = std::uint32_t(doc.width);
  args->height = std::uint32_t(doc.height);
  args->fps = doc.fps;
  args->cap = cap;
  dialog.videoCard = ProgressCard{true, 0, cap, false};
  dialog.videoMessage.clear();
  job->thread = std::thread([owned = std::move(args)] { RunVideoImportJob(*owned); });
  app.videoJob = std::move(job);
  return true;
}

std::string VideoImportMessage(bool cancelled, std::int32_t status, std::int32_t placed, const char* importerError) {
  if (cancelled) return "Cancelled - " + Frames(placed) + " landed before the stop.";
  if (status == 0 || status == kStatusUnavailable) {
    if (placed == 0) return "No frames past that start point - is the start time inside the footage?";
    return "Imported " + Frames(placed) + ".";
  }
  const std::string reason =
      importerError != nullptr && importerError[0] != '\0' ? importerError : "the importer refused the file.";
  if (placed == 0) return "Couldn't open it: " + reason;
  return "Stopped early after " + std::to_string(placed) + " frames: " + reason;
}

void DrainVideoImport(AppState& app) {
  if (!app.videoJob) return;
  VideoImportJob& job = *app.videoJob;
  ProgressCard& card = app.requests.videoImport.videoCard;
  card.shown = true;
  if (card.cancelClicked) {
    card.cancelClicked = false;
    job.cancel.store(1);
  }
  // A save or an export reads the film: the frames wait in the queue (the worker waits on it),
  // and the job is not closed while some may still be waiting.
  if (FilmBusy(app)) return;
  const bool finished = job.done.load() != 0;
  if (finished && job.thread.joinable()) job.thread.join();
  std::vector<Image> frames;
  {
    std::lock_guard<std::mutex> lock(job.mutex);
    frames.swap(job.queue);
  }
  Editor& ed = app.editor;
  Document& doc = ed.document;
  if (!frames.empty()) {
    app.autosaver.NoteChange(NowSeconds());
    app.autosaver.StopWorker();
    const bool there = doc.CutById(job.cutId) != nullptr && doc.LayerIndexById(job.layerId) >= 0;
    for (Image& frame : frames) {
      // The cut or the layer went away, or the canvas was resized: the frames are dropped, and
      // the worker stops decoding frames that could not land either.
      if (!there || frame.width != doc.width || frame.height != doc.height) {
        job.cancel.store(1);
        break;
      }
      Cel* cel = doc.NewCel(job.name + "-" + std::to_string(job.placed + 1));
      if (cel == nullptr) break;
      cel->raster = std::move(frame);
      const std::int32_t at = job.frameInCut + job.placed;
      if (job.landing.GrowCut(doc, job.cutId, at + 1) != kOk ||
          job.landing.Expose(doc, job.cutId, job.layerId, at, cel->id) != kOk)
        break;
      ++job.placed;
    }
    app.requests.document.documentEdited = true;
    ed.MarkChanged();
    ed.MarkRedraw();
  }
  card.done = job.placed;
  if (!finished) return;

  const bool cancelled = job.cancel.load() != 0;
  const std::int32_t status = job.status.load();
  const char* error = nullptr;
  if (!cancelled && status != 0 && status != kStatusUnavailable && app.pluginMenus.importerLastError)
    error = app.pluginMenus.importerLastError();
  app.requests.videoImport.videoMessage = VideoImportMessage(cancelled, status, job.placed, error);
  std::printf("[app] import video: %d frames (status %d)\n", job.placed, status);
  std::fflush(stdout);
  // Told in the window too, whoever asked: the dialog's line is not there for an import the
  // bridge asked for, and the dialog may have been closed meanwhile.
  const std::string cause =
      VideoImportCause(cancelled, status, job.placed, error, app.requests.videoImport.videoStartSeconds);
  if (cancelled && job.placed == 0) ImportCancelled(app, "video", job.path);
  else if (!cause.empty()) ImportFailed(app, "video", job.path, cause);
  else ImportSucceeded(app, "video", job.path, Frames(job.placed));
  PushLanded(app, job);
  const std::uint32_t cutId = job.cutId;
  const std::uint32_t layerId = job.layerId;
  const std::int32_t frameInCut = job.frameInCut;
  const std::int32_t placed = job.placed;
  card.shown = false;
  app.videoJob.reset();
  if (!cancelled && (status == 0 || status == kStatusUnavailable) && placed > 0) {
    const std::int32_t cutIndex = doc.CutIndexById(cutId);
    const std::int32_t layer = doc.LayerIndexById(layerId);
    if (cutIndex >= 0 && layer >= 0 && FloatCelForTransform(app, cutIndex, layer, frameInCut, placed))
      app.requests.videoImport.videoDialogOpen = false;
  }
}

void StopVideoImport(AppState& app) {
  if (!app.videoJob) return;
  app.videoJob->cancel.store(1);
  if (app.videoJob->thread.joinable()) app.videoJob->thread.join();
  PushLanded(app, *app.videoJob);
  std::printf("[app] import video: stopped after %d frames\n", app.videoJob->placed);
  std::fflush(stdout);
  // Ended all the same, for whoever waits on it: what landed stays, as one step.
  if (app.videoJob->placed > 0) ImportSucceeded(app, "video", app.videoJob->path, Frames(app.videoJob->placed));
  else ImportFailed(app, "video", app.videoJob->path, "the film it was meant for was replaced", {}, true);
  app.videoJob.reset();
  app.requests.videoImport.videoCard.shown = false;
}

}  // namespace velmo
