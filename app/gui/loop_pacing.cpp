#include "app/gui/loop_pacing.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/pointer_gestures.h"
#include "app/thumbnail_cache.h"
#include "editor/file_jobs.h"
#include "platform/window.h"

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
  if (GImGui->InputEventsQueue.Size > 0) return true;
  // A tooltip or popup that appeared hidden this frame while it takes its size: shown on the next.
  // (Only these: a child window outside its parent's view stays hidden frame after frame.)
  for (const ImGuiWindow* w : GImGui->Windows)
    if (w->Active && (w->Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) != 0 &&
        w->HiddenFramesCannotSkipItems > 0)
      return true;
  return false;
}

// The library's hover clocks as this frame left them. Every tooltip of the interface waits the
// normal delay (ImGuiHoveredFlags_DelayNormal); a menu item in a popup opens after 0.30 s of
// rest, the library's own figure.
HoverClocks ReadHoverClocks() {
  HoverClocks c;
  if (ImGui::GetCurrentContext() == nullptr) return c;
  const ImGuiContext& g = *GImGui;
  c.delayedItem = g.HoverItemDelayId != 0;
  c.delayTimer = g.HoverItemDelayTimer;
  c.delay = g.Style.HoverDelayNormal;
  c.popupItem = g.OpenPopupStack.Size > 0 && g.HoveredId != 0;
  c.hoveredTimer = g.HoveredIdTimer;
  c.stationaryTimer = g.MouseStationaryTimer;
  c.popupDelay = 0.30;
  return c;
}

}  // namespace

std::uint64_t InputsTaken(const FrameContext& ctx) {
  return (ctx.window ? ctx.window->EventsTaken() : 0) + ctx.handStepsPlayed;
}

LoopMoment GatherLoopMoment(const FrameContext& ctx, const LoopRestTracker& tracker, double now) {
  const AppState& app = *ctx.app;
  LoopMoment m;
  m.moving = Moving(ctx);
  m.framesSinceEvent = tracker.framesSinceEvent;
  FrameWishes wish = app.frameWishes;
  wish.Within(HoverWishSeconds(ReadHoverClocks()));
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
