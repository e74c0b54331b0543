#include "editor/inbetween_action.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/inbetween_plan.h"
#include "editor/utf8_cut.h"
#include "model/commands/batch_command.h"
#include "model/commands/set_exposure_command.h"

namespace velmo {
namespace {

constexpr const char* kLabel = "Generate Inbetween";

void ForgetPendingFrames(InbetweenState& s, const InbetweenJob& job) {
  const std::int32_t from = job.filmFrame, to = job.filmFrame + (job.end - job.first);
  std::erase_if(s.pendingInbetweenFrames, [&](const PendingInbetweenFrame& p) {
    return p.layerIndex == job.layerIndex && p.filmFrame >= from && p.filmFrame < to;
  });
}

// A finished job becomes a generated cel over its frames, or nothing when its target is gone.
void Land(AppState& app, InbetweenJob& job) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  const Cut* cut = doc.CutById(job.cutId);
  const std::int32_t layer = doc.LayerIndexById(job.layerId);
  if (!cut || layer < 0 || job.first >= cut->length) return;
  const ExposureTrack* track = cut->Track(layer);
  Cel* cel = doc.NewCel("inbetween");
  if (!cel) return;
  cel->raster = std::move(job.outcome.image);
  cel->generated = true;
  auto batch = std::make_unique<BatchCommand>(kLabel);
  for (std::int32_t f = job.first; f < job.end && f < cut->length; ++f) {
    const std::int32_t before = track ? track->At(f) : -1;
    batch->Add(std::make_unique<SetExposureCommand>(job.cutId, job.layerId, f,
                                                    before < 0 ? kNoCel : std::uint32_t(before), cel->id, kLabel));
  }
  // A batch that cannot apply leaves the cel unexposed, for a purge to free.
  if (ed.ApplyAndPush(std::move(batch)) != kOk) return;
  ed.MarkChanged();
  ed.MarkRedraw();
}

void CollectResults(AppState& app) {
  // Finished jobs wait in the worker while a job reads the film, and while a stroke runs: its
  // commit expects the exposures it found at pen-down.
  if (FilmBusy(app) || app.requests.stroke.strokeActive) return;
  auto results = app.jobWorker.TakeResults();
  if (results.empty()) return;
  app.autosaver.StopWorker();
  InbetweenState& s = app.requests.inbetween;
  for (auto& job : results) {
    ForgetPendingFrames(s, *job);
    // A cancel that came while the back end was already finishing still leaves no trace.
    if (job->outcome.status == kStatusCancelled || job->call.cancel.load() != 0) continue;
    if (job->outcome.status != kOk) {
      std::printf("[app] inbetween FAILED - %s\n", job->outcome.error.c_str());
      std::fflush(stdout);
      s.inbetweenMessage = "generation failed - " + job->outcome.error;
      continue;
    }
    Land(app, *job);
  }
}

void OpenPopup(AppState& app) {
  InbetweenState& s = app.requests.inbetween;
  if (s.generatePopupOpen && !s.generatePopupWasOpen && app.jobWorker.PendingCount() == 0) {
    app.aiBackends.ConnectAll();
    s.inbetweenMessage.clear();
  }
  s.generatePopupWasOpen = s.generatePopupOpen;
}

// The active layer's track in the cut under the playhead, with that cut's index and the frame.
const ExposureTrack* TrackAtPlayhead(const AppState& app, std::int32_t& cutIndex, std::int32_t& local) {
  const Editor& ed = app.editor;
  cutIndex = ed.document.CutAtFrame(ed.playhead, &local);
  const Cut* cut = ed.document.CutAt(cutIndex);
  if (!cut || !ed.document.LayerAt(ed.activeLayer)) return nullptr;
  return cut->Track(ed.activeLayer);
}

void Preview(AppState& app) {
  InbetweenState& s = app.requests.inbetween;
  if (!s.generatePopupOpen) return;
  s.inbetweenPreviewCount = 0;
  std::int32_t cutIndex = -1, local = 0;
  const ExposureTrack* track = TrackAtPlayhead(app, cutIndex, local);
  if (!track) return;
  const Document& doc = app.editor.document;
  s.inbetweenPreviewCount =
      PreviewInbetweenCount(doc, *track, doc.CutAt(cutIndex)->length, local, s.inbetweenOnTwos ? 2 : 1);
}

void ChooseBackend(AppState& app) {
  InbetweenState& s = app.requests.inbetween;
  const std::int32_t index = std::exchange(s.backendRequest, -1);
  if (index < 0 || app.jobWorker.PendingCount() != 0) return;
  const AiBackend* chosen = app.aiBackends.Get(index);
  // A back end that is not ready stays unselected: the popup shows its state, not an error.
  if (chosen && app.aiBackends.Select(chosen->Info().id) != kOk) return;
}

void Generate(AppState& app) {
  InbetweenState& s = app.requests.inbetween;
  if (!std::exchange(s.generateRequested, false)) return;
  Editor& ed = app.editor;
  const Document& doc = ed.document;
  std::int32_t cutIndex = -1, local = 0;
  const ExposureTrack* track = TrackAtPlayhead(app, cutIndex, local);
  AiBackend* backend = app.aiBackends.Active();
  if (!track || !backend) {
    s.inbetweenMessage = "no cut under the playhead";
    return;
  }
  const Cut& cut = *doc.CutAt(cutIndex);
  const std::vector<KeyDrawing> keys = FindKeyDrawings(doc, *track, cut.length);
  const std::vector<std::string>& models = backend->Caps().models;
  const std::string model =
      s.inbetweenModel >= 1 && s.inbetweenModel <= std::int32_t(models.size()) ? models[s.inbetweenModel - 1] : "";
  const std::int32_t cutStart = doc.CutStartFrame(cutIndex);
  std::int32_t count = 0;
  for (const InbetweenSlot& slot : PlanInbetweens(keys, s.inbetweenOnTwos ? 2 : 1)) {
    const Cel* a = doc.CelById(slot.celA);
    const Cel* b = doc.CelById(slot.celB);
    if (!a || !b) continue;
    auto job = std::make_unique<InbetweenJob>();
    job->keyA = a->raster;
    job->keyB = b->raster;
    job->t = InbetweenEase(s.inbetweenEase, s.inbetweenEaseStrength, slot.fraction);
    job->model = model;
    // The prompt field holds kInbetweenPromptBytes with its NUL; a cut never splits a character.
    job->prompt = CutUtf8(s.inbetweenPrompt, std::size_t(kInbetweenPromptBytes - 1));
    job->backend = backend;
    job->cutId = std::uint32_t(ed.CutIdAt(cutIndex));
    job->layerId = std::uint32_t(ed.LayerIdAt(ed.activeLayer));
    job->layerIndex = ed.activeLayer;
    job->first = slot.first;
    job->end = slot.end;
    job->filmFrame = slot.first + cutStart;
    for (std::int32_t g = slot.first; g < slot.end; ++g)
      s.pendingInbetweenFrames.push_back({g + cutStart, ed.activeLayer});
    app.jobWorker.Post(std::move(job));
    ++count;
  }
  if (count > 0)
    s.inbetweenMessage = "queued " + std::to_string(count) + " inbetween" + (count == 1 ? "" : "s") +
                         " \xC2\xB7 " + backend->Info().name;
  else if (keys.size() < 2)
    s.inbetweenMessage = "need two keys on the active layer in this cut";
  else
    s.inbetweenMessage = "no gaps between the keys to fill";
}

}  // namespace

void GenerateInbetweens(AppState& app) {
  InbetweenState& s = app.requests.inbetween;
  CollectResults(app);
  OpenPopup(app);
  Preview(app);
  ChooseBackend(app);
  if (std::exchange(s.cancelJobsRequested, false)) {
    app.jobWorker.CancelAll();
    s.inbetweenMessage = "cancelled";
  }
  Generate(app);
  s.inbetweenPendingCount = app.jobWorker.PendingCount();
  s.inbetweenProgress = app.jobWorker.RunningProgress();
}

void CancelInbetweens(AppState& app) {
  app.jobWorker.CancelAll();
  // Finished but not yet landed: dropped with the film they were made for.
  app.jobWorker.TakeResults();
  app.requests.inbetween.pendingInbetweenFrames.clear();
}

}  // namespace velmo
