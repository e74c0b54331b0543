#include "app/gui/loop_pacing.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/pointer_gestures.h"
#include "app/thumbnail_cache.h"
#include "editor/file_jobs.h"

namespace velmo {
namespace {

// Whatever changes from one frame to the next without a new event.
bool Moving(const FrameContext& ctx) {
  const AppState& app = *ctx.app;
  if (ctx.screenshot || ctx.handStepWaiting || !ctx.pointerQueue.empty()) return true;
  if (app.requests.stroke.strokeActive || TouchGestureActive(app.requests.gesture)) return true;
  if (ctx.thumbnails && ctx.thumbnails->Starved()) return true;
  if (app.videoJob && app.videoJob->Waiting() > 0) return true;  // one frame lands per frame
  if (ImGui::GetCurrentContext() == nullptr) return false;
  const ImGuiIO& io = ImGui::GetIO();
  // A held button: long-press timers, repeat buttons and drags read time as well as motion.
  if (io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2]) return true;
  // Input the library trickles out one event per frame.
  return GImGui->InputEventsQueue.Size > 0;
}

}  // namespace

LoopMoment GatherLoopMoment(const FrameContext& ctx, const LoopRestTracker& tracker, double now) {
  const AppState& app = *ctx.app;
  LoopMoment m;
  m.moving = Moving(ctx);
  m.framesSinceEvent = tracker.framesSinceEvent;
  m.secondsSinceEvent = now - tracker.lastEventTime;
  FrameWishes wish = app.frameWishes;
  const bool jobs = FilmBusy(app) || app.exportJob || app.videoJob || app.sequenceJob || app.bugReportJob ||
                    app.jobWorker.PendingCount() > 0;
  if (jobs) wish.Within(kProgressStepSeconds);  // their cards move; their ends wake the loop too
  if (app.requests.updateCheck.updateState == UpdateState::kRunning) wish.Within(kPollStepSeconds);
  if (app.requests.stroke.noticeAge < kLayerNoticeSeconds) wish.Within(kFadeStepSeconds);
  if (ctx.sound.streaming) wish.Within(kSoundLeadSeconds / 4.0);
  if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput) wish.Within(kCaretStepSeconds);
  const bool busy = PointerEditLive(app) || FilmBusy(app);
  wish.Within(app.autosaver.SecondsToNextWrite(now, app.Unsaved(), busy));
  m.wishSeconds = wish.seconds;
  return m;
}

}  // namespace velmo
