// The editor's loop rests in the window's wait while nothing moves. Each source of work from
// elsewhere must end that wait at once: a bridge request, an in-between result, a file job's
// end, a decoded video frame; and a due timer ends it by itself.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/bridge.h"
#include "app/frame_context.h"
#include "app/gui/hand_player.h"
#include "app/gui/loop_pacing.h"
#include "app/bridge_commands.h"
#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/video_import.h"
#include "platform/main_loop_wake.h"
#include "platform/window.h"
#include "tests/editor/scripted_backend.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// Long enough for any loaded machine; a source that never wakes the loop fails here.
constexpr double kWaitBound = 30.0;

// ---- An importer of endless footage whose second read waits until the test lets it go ----
std::atomic<bool> g_release{false};
int g_session;
std::int32_t Open(const char*, std::int32_t, std::int32_t, float, const PluginOptionValue*, std::int32_t, void** out) {
  *out = &g_session;
  return 0;
}
std::int32_t ReadFrame(void*, PluginFrame* frame) {
  static std::atomic<int> reads{0};
  if (reads.fetch_add(1) > 0) {
    while (!g_release.load()) std::this_thread::yield();
    return 100;
  }
  std::memset(frame->pixels, 0xFF, std::size_t(frame->stride) * std::size_t(frame->height));
  return 0;
}
void Close(void*) {}
const ImporterTable kFootage = {sizeof(ImporterTable), 0, nullptr, nullptr, nullptr, Open, ReadFrame, Close};

class IdleLoopWake : public ::testing::Test {
 protected:
  bool OpenWindow() {
    WindowCallbacks callbacks;
    return CreatePlatformWindow("velmo wake test", 800, 600, callbacks, window) == kOk && window != nullptr;
  }
  void TearDown() override {
    g_release = true;
    if (video.joinable()) video.join();
    bridge.Stop();
    registry.UnloadAll();
    window.reset();
  }

  // Pumps what is waiting, lets `trigger` start its work, rests as the idle loop does, and says
  // whether the rest ended on a wake (the window took an event and the source asked for it).
  ::testing::AssertionResult WakesTheIdleLoop(const std::function<void()>& trigger) {
    window->PumpEvents();
    const std::uint64_t wakes = MainLoopWakeCount();
    const std::uint64_t events = window->EventsTaken();
    trigger();
    window->WaitEvents(kWaitBound);
    window->PumpEvents();
    if (MainLoopWakeCount() == wakes) return ::testing::AssertionFailure() << "it never called the wake";
    if (window->EventsTaken() == events)
      return ::testing::AssertionFailure() << "the window's wait did not end on the wake within " << kWaitBound << " s";
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<Window> window;
  PluginHostTable host = MakePluginHostTable();
  PluginRegistry registry;
  Bridge bridge;
  std::thread video;
};

#define OPEN_OR_SKIP() \
  if (!OpenWindow()) GTEST_SKIP() << "no display (run under xvfb-run)"

TEST_F(IdleLoopWake, EachSourceOfWorkEndsTheRest) {
  OPEN_OR_SKIP();
  testing::ScratchDir dir("idle-wake");
  AppState app;

  // The bridge: a request reaches the service while the loop sleeps.
  setenv("VELMO_BRIDGE_SOCKET", (dir.path() + "/bridge.sock").c_str(), 1);
  SetBridgeLogPath(dir.path() + "/bridge.txt");
  ASSERT_GT(registry.LoadAll(VELMO_PLUGINS_DIR, &host, true), 0);
  ASSERT_TRUE(bridge.Start(registry, [](const std::string& request) { return request == "ping" ? "ok\n" : "?\n"; }));
  bridge.Poll();  // as the frame before the rest did
  const int client = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_TRUE(WakesTheIdleLoop([&] {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, (dir.path() + "/bridge.sock").c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(send(client, "ping\n", 5, 0), 5);
  })) << "a bridge request";
  // The frame the wake brings serves it (one Poll; the line may need a second when it came late).
  std::string reply;
  for (int polls = 0; polls < 2 && reply.empty(); ++polls) {
    if (polls > 0) {
      ASSERT_TRUE(WakesTheIdleLoop([] {})) << "the rest of the request";
    }
    bridge.Poll();
    char buffer[16] = {};
    if (recv(client, buffer, sizeof buffer - 1, MSG_DONTWAIT) > 0) reply = buffer;
  }
  EXPECT_EQ(reply, "ok\n");
  close(client);

  // An in-between result from the job worker.
  ScriptedBackend backend;
  EXPECT_TRUE(WakesTheIdleLoop([&] {
    auto job = std::make_unique<InbetweenJob>();
    job->keyA = Image(4, 4);
    job->keyB = Image(4, 4);
    job->backend = &backend;
    app.jobWorker.Post(std::move(job));
  })) << "an in-between result";

  // A file job's end: an open that fails at once still ends on its thread.
  EXPECT_TRUE(WakesTheIdleLoop([&] { ASSERT_TRUE(StartOpenJob(app, dir.path() + "/missing.velmo")); }))
      << "a file job's end";
  app.openJob.reset();  // joined; the film is no longer busy

  // A decoded video frame, while the import goes on reading.
  VideoImportJob job;
  EXPECT_TRUE(WakesTheIdleLoop([&] {
    video = std::thread([&job] {
      VideoImportArgs args;
      args.job = &job;
      args.table = &kFootage;
      args.width = args.height = 4;
      args.cap = 10;
      RunVideoImportJob(args);
    });
  })) << "a video frame";
  EXPECT_EQ(job.Waiting(), 1u);
  EXPECT_EQ(job.done.load(), 0) << "the frame woke the loop, not the import's end";
  g_release = true;
  video.join();

  // A timer: the autosave's grace time runs out with nothing else happening.
  app.autosaver.Configure(true, 0.5, 0.5);
  app.autosaver.NoteChange(NowSeconds());
  app.requests.document.unsavedChanges = 1;
  FrameContext ctx;
  ctx.app = &app;
  LoopRestTracker quiet;
  quiet.framesSinceEvent = kFramesAfterEvent;
  quiet.lastEventTime = NowSeconds() - 60.0;
  const double rest = RestSeconds(GatherLoopMoment(ctx, quiet, NowSeconds()));
  EXPECT_GT(rest, 0.0);
  EXPECT_LE(rest, 0.5);
  window->PumpEvents();
  window->WaitEvents(rest);  // ends by itself: the test would hang here otherwise
  EXPECT_GE(app.autosaver.SecondsToNextWrite(NowSeconds(), true, false), 0.0);
  EXPECT_LT(app.autosaver.SecondsToNextWrite(NowSeconds(), true, false), 0.01) << "the rest ended when the write was due";
}

// Nothing at all: the loop stays asleep (a frame drawn for nothing is the waste this prevents).
TEST_F(IdleLoopWake, NothingDueMeansRestUntilAnEvent) {
  AppState app;
  FrameContext ctx;
  ctx.app = &app;
  LoopRestTracker quiet;
  quiet.framesSinceEvent = kFramesAfterEvent;
  quiet.lastEventTime = NowSeconds() - 60.0;
  EXPECT_EQ(RestSeconds(GatherLoopMoment(ctx, quiet, NowSeconds())), kNoFrameWish);
  app.requests.stroke.strokeActive = true;
  EXPECT_EQ(RestSeconds(GatherLoopMoment(ctx, quiet, NowSeconds())), 0.0) << "a stroke moves";
}

// Every kind of work left for a later frame makes that frame due by itself: the loop rests after
// the frames that follow an event, and nothing else draws. Each row leaves its work as its path
// does and reads the loop's decision, with the frames after the last event long spent.
TEST(LoopPendingWork, EachKindOfWorkLeftForALaterFrameMakesItDue) {
  struct Case {
    const char* what;
    std::function<void(AppState&, FrameContext&, HandQueue&)> leave;
    double atMost;  // the rest may not be longer
  };
  const Case cases[] = {
      {"a bridge command answered after the frame's actions (hand steps, a request, an open)",
       [](AppState& app, FrameContext&, HandQueue& hand) {
         BridgeContext bridge;
         bridge.app = &app;
         bridge.hand = &hand;
         ASSERT_EQ(HandleBridgeCommand(bridge, "hand w 1"), "queued 1\n");
       },
       0.0},
      {"a hand step still queued", [](AppState&, FrameContext& ctx, HandQueue&) { ctx.handStepWaiting = true; }, 0.0},
      {"a stroke under way", [](AppState& app, FrameContext&, HandQueue&) { app.requests.stroke.strokeActive = true; },
       0.0},
      {"pointer samples queued", [](AppState&, FrameContext& ctx, HandQueue&) { ctx.pointerQueue.emplace_back(); }, 0.0},
      {"an animation asked for its step",
       [](AppState& app, FrameContext&, HandQueue&) { app.frameWishes.Within(kCrawlStepSeconds); }, kCrawlStepSeconds},
      {"a file job reading the film (its card moves; its end wakes)",
       [](AppState& app, FrameContext&, HandQueue&) { app.saveJob = std::make_unique<SaveJob>(); },
       kProgressStepSeconds},
      {"an update check running", [](AppState& app, FrameContext&, HandQueue&) {
         app.requests.updateCheck.updateState = UpdateState::kRunning;
       }, kPollStepSeconds},
      {"the layer notice fading", [](AppState& app, FrameContext&, HandQueue&) { app.requests.stroke.noticeAge = 0.0f; },
       kFadeStepSeconds},
      {"sound streaming", [](AppState&, FrameContext& ctx, HandQueue&) { ctx.sound.streaming = true; },
       kSoundLeadSeconds / 4.0},
      {"unsaved work waiting for its autosave", [](AppState& app, FrameContext&, HandQueue&) {
         app.autosaver.Configure(true, 0.5, 0.5);
         app.autosaver.NoteChange(NowSeconds());
         app.requests.document.unsavedChanges = 1;
       }, 0.5},
  };
  for (const Case& c : cases) {
    AppState app;
    FrameContext ctx;
    ctx.app = &app;
    HandQueue hand;
    c.leave(app, ctx, hand);
    LoopRestTracker quiet;
    quiet.framesSinceEvent = kFramesAfterEvent;
    EXPECT_LE(RestSeconds(GatherLoopMoment(ctx, quiet, NowSeconds())), c.atMost) << c.what;
  }
}

// A hand step played is input, as a key or a click from the window is: the frames that follow an
// event follow it, so what it asked for (a shortcut's request, a dialog to open) is served even
// when it was the last step of its queue.
TEST(LoopPendingWork, AHandStepPlayedCountsAsInput) {
  ImGui::CreateContext();
  AppState app;
  FrameContext ctx;
  ctx.app = &app;
  HandQueue hand;
  std::string error;
  ASSERT_TRUE(ParseHandSteps("m 10 10", [](const std::string&) { return -1; }, hand.steps, error)) << error;
  LoopRestTracker rest;
  rest.BeforeFrame(InputsTaken(ctx), 0.0);
  rest.framesSinceEvent = kFramesAfterEvent;
  PlayHandStep(ctx, hand);  // no step waits any more
  rest.BeforeFrame(InputsTaken(ctx), 1.0);
  EXPECT_EQ(rest.framesSinceEvent, 0) << "the step played";
  PlayHandStep(ctx, hand);  // nothing left to play
  rest.BeforeFrame(InputsTaken(ctx), 2.0);
  EXPECT_EQ(rest.framesSinceEvent, 1) << "a frame with no step is no input";
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace velmo
