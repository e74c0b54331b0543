/*
 * Checks how the gaps between key drawings are planned, filled by a back end on a worker thread,
 * and landed in the film. The planning tests call the slot, key and easing functions directly. The
 * action tests set fields in the app's inbetween requests and call GenerateInbetweens, which
 * stands for one frame of the editor: one call queues the jobs, and a later call lands what the
 * worker has finished. Tests that must act while a job is running use a scripted back end whose
 * gate is closed before the request.
 */
#include "editor/inbetween_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/inbetween_plan.h"
#include "tests/editor/editor_film.h"
#include "tests/editor/scripted_backend.h"

namespace velmo {
namespace {

// ---- Planning ----

struct PlanCase {
  std::int32_t keyA, keyB, step;
  std::vector<InbetweenSlot> expected;  // first, end, fraction
};
class PlanTest : public ::testing::TestWithParam<PlanCase> {};

// The two keys are passed with cel numbers 0 and 1, so celA and celB show that each slot keeps its
// neighbours in order. Slots run from first up to, but not including, end.
TEST_P(PlanTest, OneSlotPerNewDrawing) {
  const PlanCase& c = GetParam();
  const auto slots = PlanInbetweens({{c.keyA, 0}, {c.keyB, 1}}, c.step);
  ASSERT_EQ(slots.size(), c.expected.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i].first, c.expected[i].first);
    EXPECT_EQ(slots[i].end, c.expected[i].end);
    EXPECT_FLOAT_EQ(slots[i].fraction, c.expected[i].fraction);
    EXPECT_EQ(slots[i].celA, 0u);
    EXPECT_EQ(slots[i].celB, 1u);
  }
}
// With keys 0 and 5 on twos, drawings start at 2 and 4. The last slot ends at 5 instead of 6, so
// it never covers the key, and its fraction is 4/5 = 0.8. Keys 0 and 2 on twos give nothing,
// because the first new drawing would fall on the second key.
INSTANTIATE_TEST_SUITE_P(Gaps, PlanTest,
                         ::testing::Values(PlanCase{0, 4, 1, {{1, 2, 0.25f}, {2, 3, 0.5f}, {3, 4, 0.75f}}},
                                           PlanCase{0, 4, 2, {{2, 4, 0.5f}}},
                                           PlanCase{0, 5, 2, {{2, 4, 0.4f}, {4, 5, 0.8f}}},
                                           PlanCase{3, 4, 1, {}}, PlanCase{0, 2, 2, {}}));

std::unique_ptr<AppState> FilmApp(std::initializer_list<int> cutLengths = {8}) {
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"line"}, cutLengths);
  return app;
}

TEST(InbetweenPlan, KeysAreWhereADrawingStartsAndBlanksAreNotKeys) {
  auto app = FilmApp();
  const std::int32_t a = test::PutCel(app->editor, 0, 0, {0, 1});  // held, then a blank frame 2
  const std::int32_t b = test::PutCel(app->editor, 0, 0, {3, 4, 5});
  const Document& doc = app->editor.document;
  const ExposureTrack& track = *doc.CutAt(0)->Track(0);
  const auto keys = FindKeyDrawings(doc, track, 8);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].frame, 0);
  EXPECT_EQ(keys[0].celId, std::uint32_t(a));
  EXPECT_EQ(keys[1].frame, 3);
  EXPECT_EQ(keys[1].celId, std::uint32_t(b));
  EXPECT_EQ(PreviewInbetweenCount(doc, track, 8, 2, 1), 2);  // from the blank back to key 0: frames 1, 2
  EXPECT_EQ(PreviewInbetweenCount(doc, track, 8, 4, 1), 0);  // no key after the last one
}

// The ends are compared exactly, not approximately, in every mode: a fraction of 0 or 1 must give
// the key itself. At full strength, slow in takes the halfway point down to 0.0625.
TEST(InbetweenPlan, EaseKeepsTheEnds) {
  for (std::int32_t mode = kEaseLinear; mode <= kEaseBoth; ++mode) {
    EXPECT_EQ(InbetweenEase(mode, 0.5f, 0.0f), 0.0f);
    EXPECT_EQ(InbetweenEase(mode, 0.5f, 1.0f), 1.0f);
  }
  EXPECT_FLOAT_EQ(InbetweenEase(kEaseLinear, 1.0f, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(InbetweenEase(kEaseSlowIn, 1.0f, 0.5f), 0.0625f);
}

// ---- The action ----

// Frames the worker has finished are landed by the next frame's action.
void Drain(AppState& app) {
  while (app.jobWorker.PendingCount() > 0) std::this_thread::yield();
  // A pending count of zero means only that the worker is done; nothing reaches the document until
  // this call. The wait has no timeout, so a job that never finishes hangs the test.
  GenerateInbetweens(app);
}

// Keys on frames 0 and 4 of the only layer, told apart by their pixels.
std::unique_ptr<AppState> KeyedApp() {
  // The gap from 0 to 4 gives three drawings on ones (frames 1, 2, 3), or one on twos, held over
  // frames 2 and 3. The second cut is what remains when a test removes the first.
  auto app = FilmApp({8, 4});
  test::PutCel(app->editor, 0, 0, {0});
  test::PutCel(app->editor, 0, 0, {4});
  app->editor.document.CelById(1)->raster.Fill(0xFF00FF00u);
  return app;
}

// The registry takes ownership, so the raw pointer is read before the move and is good only while
// the app keeps the back end.
ScriptedBackend* UseScripted(AppState& app) {
  auto owned = std::make_unique<ScriptedBackend>();
  ScriptedBackend* backend = owned.get();
  app.aiBackends.AddPlugin(std::move(owned));
  EXPECT_EQ(app.aiBackends.Select("scripted"), kOk);
  return backend;
}

TEST(Inbetweening, MockBackEndFillsTheGapOneUndoStepPerDrawing) {
  auto app = KeyedApp();
  InbetweenState& s = app->requests.inbetween;
  // An open popup without a request only refreshes the preview count; generateRequested is what
  // queues jobs, and the action clears it.
  s.generatePopupOpen = true;
  GenerateInbetweens(*app);
  EXPECT_EQ(s.inbetweenPreviewCount, 3);
  s.generateRequested = true;
  GenerateInbetweens(*app);
  EXPECT_EQ(s.inbetweenMessage, "queued 3 inbetweens \xC2\xB7 " + app->aiBackends.Active()->Info().name);
  EXPECT_FALSE(s.generateRequested);
  Drain(*app);
  EXPECT_TRUE(s.pendingInbetweenFrames.empty());
  ASSERT_EQ(app->editor.history.Count(), 3);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Generate Inbetween");
  for (std::int32_t f = 1; f <= 3; ++f) {
    const Cel* cel = app->editor.document.CelAt(test::Shown(app->editor, 0, 0, f));
    ASSERT_NE(cel, nullptr) << f;
    EXPECT_TRUE(cel->generated);
    EXPECT_EQ(cel->name, "inbetween");
    EXPECT_EQ(cel->raster.width, test::kFilmW);
  }
  // Three drawings landed in one call count as one unsaved change, though each has its own undo
  // step.
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);
  // The cel's number has to be read before the undo, since afterwards frame 3 shows -1 and no
  // longer leads to it.
  const std::int32_t last = test::Shown(app->editor, 0, 0, 3);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(test::Shown(app->editor, 0, 0, 3), -1);  // the exposure is back as it was
  ASSERT_NE(app->editor.document.CelAt(last), nullptr);  // the cel stays in the table
  EXPECT_TRUE(app->editor.document.CelAt(last)->generated);
}

TEST(Inbetweening, OnTwosMakesOneDrawingCoveringTwoFrames) {
  auto app = KeyedApp();
  app->requests.inbetween.inbetweenOnTwos = true;
  app->requests.inbetween.generateRequested = true;
  GenerateInbetweens(*app);
  // This list counts the frames to be covered, not the jobs: one job on twos holds frames 2 and 3.
  ASSERT_EQ(app->requests.inbetween.pendingInbetweenFrames.size(), 2u);
  Drain(*app);
  ASSERT_EQ(app->editor.history.Count(), 1);
  // The two keys took cels 0 and 1, so a number of 2 or more is a new drawing and not a held key.
  EXPECT_GE(test::Shown(app->editor, 0, 0, 2), 2);
  EXPECT_EQ(test::Shown(app->editor, 0, 0, 2), test::Shown(app->editor, 0, 0, 3));
}

struct InbetweenMessageCase {
  std::vector<std::vector<int>> drawings;  // frames of each cel
  const char* message;
};
class InbetweenMessageTest : public ::testing::TestWithParam<InbetweenMessageCase> {};

TEST_P(InbetweenMessageTest, SaysWhyNothingWasQueued) {
  auto app = FilmApp();
  for (const auto& frames : GetParam().drawings) {
    Cel* cel = app->editor.document.NewCel("k");
    for (int f : frames) app->editor.document.CutAt(0)->Track(0)->Expose(f, cel->id);
  }
  app->requests.inbetween.generateRequested = true;
  GenerateInbetweens(*app);
  EXPECT_EQ(app->requests.inbetween.inbetweenMessage, GetParam().message);
  EXPECT_EQ(app->jobWorker.PendingCount(), 0);
  EXPECT_TRUE(app->requests.inbetween.pendingInbetweenFrames.empty());
}
// One drawing held over all eight frames is a single key, and an empty layer has none, so both
// give the same message. Keys on 3 and 4 are a valid pair with no frame between them.
INSTANTIATE_TEST_SUITE_P(
    Refusals, InbetweenMessageTest,
    ::testing::Values(InbetweenMessageCase{{{0, 1, 2, 3, 4, 5, 6, 7}}, "need two keys on the active layer in this cut"},
                      InbetweenMessageCase{{}, "need two keys on the active layer in this cut"},
                      InbetweenMessageCase{{{3}, {4}}, "no gaps between the keys to fill"}));

TEST(Inbetweening, CancelLeavesNothing) {
  auto app = KeyedApp();
  ScriptedBackend* backend = UseScripted(*app);
  backend->CloseGate();
  InbetweenState& s = app->requests.inbetween;
  s.generateRequested = true;
  GenerateInbetweens(*app);
  // Waiting until the back end has been entered makes sure the cancel meets a running job and not
  // just a queued one.
  backend->WaitEntered();
  EXPECT_EQ(s.pendingInbetweenFrames.size(), 3u);
  s.cancelJobsRequested = true;
  GenerateInbetweens(*app);
  EXPECT_EQ(s.inbetweenMessage, "cancelled");
  Drain(*app);
  EXPECT_TRUE(s.pendingInbetweenFrames.empty());
  EXPECT_EQ(app->editor.history.Count(), 0);
  // Only the two keys' cels exist: a cancelled job adds no cel at all, unlike an undone one, whose
  // cel stays in the table.
  EXPECT_EQ(app->editor.document.CelSlotCount(), 2);
  EXPECT_EQ(app->requests.document.unsavedChanges, 0);
}

// Drain isn't used here because it lands results as soon as the worker stops, and the back end's
// error has to change between those two moments.
TEST(Inbetweening, AFailureReportsTheReasonTheWorkerTook) {
  auto app = KeyedApp();
  ScriptedBackend* backend = UseScripted(*app);
  backend->FailWith("model offline");
  app->requests.inbetween.inbetweenOnTwos = true;  // one job
  app->requests.inbetween.generateRequested = true;
  GenerateInbetweens(*app);
  while (app->jobWorker.PendingCount() > 0) std::this_thread::yield();
  backend->SetLastError("a later reason");  // what the back end says now is not this job's
  GenerateInbetweens(*app);
  EXPECT_EQ(app->requests.inbetween.inbetweenMessage, "generation failed - model offline");
  EXPECT_EQ(app->editor.history.Count(), 0);
}

TEST(Inbetweening, ALongPromptReachesTheBackEndCutOnACharacter) {
  auto app = KeyedApp();
  ScriptedBackend* backend = UseScripted(*app);
  std::string prompt;
  for (int i = 0; i < 200; ++i) prompt += "\xC3\xA9";  // 400 bytes of two-byte characters
  app->requests.inbetween.inbetweenPrompt = prompt;
  app->requests.inbetween.inbetweenOnTwos = true;
  app->requests.inbetween.generateRequested = true;
  GenerateInbetweens(*app);
  Drain(*app);
  // Every character here is two bytes, so the kept length must be even to end on a whole one. The
  // constant must also stay below 402, or the 400-byte prompt would go through uncut and prove
  // nothing.
  EXPECT_EQ(backend->LastPrompt(), prompt.substr(0, std::size_t(kInbetweenPromptBytes - 2)));
}

TEST(Inbetweening, ResultsWaitWhileAStrokeRuns) {
  auto app = KeyedApp();
  app->requests.inbetween.inbetweenOnTwos = true;
  app->requests.inbetween.generateRequested = true;
  GenerateInbetweens(*app);
  app->requests.stroke.strokeActive = true;
  // The worker finishes during the stroke, but the landing call holds the result back and keeps
  // its frames pending. Once the stroke ends, the next call lands it.
  Drain(*app);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(app->requests.inbetween.pendingInbetweenFrames.size(), 2u);
  app->requests.stroke.strokeActive = false;
  GenerateInbetweens(*app);
  EXPECT_EQ(app->editor.history.Count(), 1);
  EXPECT_TRUE(app->requests.inbetween.pendingInbetweenFrames.empty());
}

// After the removal the four-frame cut becomes cut 0, so a result placed by the cut's position
// would land in the wrong cut. The slot count is taken before the gate opens, to show that a
// dropped result makes no cel either.
TEST(Inbetweening, AResultForARemovedCutIsDropped) {
  auto app = KeyedApp();
  ScriptedBackend* backend = UseScripted(*app);
  backend->CloseGate();
  app->requests.inbetween.inbetweenOnTwos = true;
  app->requests.inbetween.generateRequested = true;
  GenerateInbetweens(*app);
  backend->WaitEntered();
  ASSERT_EQ(app->editor.document.RemoveCut(0), kOk);
  const std::int32_t slots = app->editor.document.CelSlotCount();
  backend->OpenGate();
  Drain(*app);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(app->editor.document.CelSlotCount(), slots);
}

TEST(Inbetweening, ReplacingTheFilmAbandonsOutstandingJobs) {
  auto app = KeyedApp();
  ScriptedBackend* backend = UseScripted(*app);
  backend->CloseGate();
  app->requests.inbetween.generateRequested = true;
  GenerateInbetweens(*app);
  backend->WaitEntered();
  // The same shape of film again: equal cut and layer ids must not catch the old results.
  Document next(test::kFilmW, test::kFilmH);
  next.AddLayer("line");
  next.AddCut("01", 8, 0);
  next.RecountFrames();
  ASSERT_TRUE(ReplaceDocument(*app, std::move(next)));
  EXPECT_TRUE(app->requests.inbetween.pendingInbetweenFrames.empty());
  // The gate is still closed, so this returns only if abandoning the jobs brings the pending count
  // to zero by itself.
  Drain(*app);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(app->editor.document.CelSlotCount(), 0);
}

TEST(Inbetweening, SwitchingTheBackEndWaitsForNoPendingJob) {
  auto app = KeyedApp();
  ScriptedBackend* backend = UseScripted(*app);
  const AiBackend* scripted = app->aiBackends.Active();
  backend->CloseGate();
  InbetweenState& s = app->requests.inbetween;
  s.generateRequested = true;
  GenerateInbetweens(*app);
  backend->WaitEntered();
  s.backendRequest = 0;  // the built-in back end
  GenerateInbetweens(*app);
  // A switch asked for while jobs are pending is used up and dropped, not kept for later, so it
  // has to be asked for again once they have drained.
  EXPECT_EQ(s.backendRequest, -1);
  EXPECT_EQ(app->aiBackends.Active(), scripted);
  backend->OpenGate();
  Drain(*app);
  s.backendRequest = 0;
  GenerateInbetweens(*app);
  EXPECT_EQ(app->aiBackends.Active(), app->aiBackends.Get(0));
}

}  // namespace
}  // namespace velmo
