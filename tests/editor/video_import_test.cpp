// Video import: the job with a scripted importer (caps, cancels, end of footage, refusals, the
// queue held while a save or an export reads the film, replacing the film mid-import), and the
// ffmpeg importer plug-in on a clip made by ffmpeg at test time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "editor/app_state.h"
#include "tests/editor/editor_film.h"
#include "editor/export_job.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor/video_import.h"
#include "tests/io/external_tools.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// ---- A scripted importer: `footage` frames, each filled with its number in red ----

std::atomic<std::int32_t> g_footage{0};       // frames the "file" holds; -1 endless
std::atomic<std::int32_t> g_openStatus{0};
std::atomic<std::int32_t> g_stallAfter{-1};   // read number at which reads wait for g_release
std::atomic<bool> g_release{false};
std::atomic<bool> g_gate{false};              // while set, reads wait (and then go on)
std::atomic<std::int32_t> g_reads{0};
std::atomic<bool> g_closed{false};
std::atomic<std::int32_t> g_opens{0};
std::string g_openedPath;  // written on the worker, read after the job is joined
const char* g_error = "";
int g_videoSession;

std::int32_t OptionCount() { return 0; }
const PluginOptionDesc* Options() { return nullptr; }
const char* Extensions() { return "mov"; }
std::int32_t Open(const char* path, std::int32_t, std::int32_t, float, const PluginOptionValue*, std::int32_t,
                  void** out) {
  g_openedPath = path;
  g_opens.fetch_add(1);
  if (g_openStatus.load() != 0) return g_openStatus.load();
  *out = &g_videoSession;
  return 0;
}
std::int32_t ReadFrame(void*, PluginFrame* frame) {
  while (g_gate.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::int32_t n = g_reads.fetch_add(1);
  if (g_stallAfter.load() >= 0 && n >= g_stallAfter.load()) {
    while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 100;  // the read that was waiting is abandoned
  }
  if (g_footage.load() >= 0 && n >= g_footage.load()) return 4;
  for (std::int32_t i = 0; i < frame->width * frame->height; ++i) {
    std::uint8_t* p = frame->pixels + std::size_t(i) * 4;
    p[0] = std::uint8_t(n + 1);
    p[3] = 255;
  }
  return 0;
}
void Close(void*) { g_closed.store(true); }
const char* LastError() { return g_error; }

const ImporterTable kScripted = {sizeof(ImporterTable), 0, Extensions, OptionCount, Options, Open, ReadFrame, Close};

// Runs `step` until `done` holds or 30 seconds have passed (sleeps are coarse under some systems,
// so the bound is time, not a count); whether `done` came true.
template <typename Step, typename Done>
bool Until(Step step, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

class VideoImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_footage = 100;
    g_openStatus = 0;
    g_stallAfter = -1;
    g_release = false;
    g_gate = false;
    g_reads = 0;
    g_closed = false;
    g_opens = 0;
    g_openedPath.clear();
    g_error = "";
    test::BuildFilm(app.editor, {"bg", "line"}, {2, 4}, 16, 8);
    app.editor.activeLayer = 1;
    app.pluginMenus.importerTable = &kScripted;
    app.pluginMenus.importerLastError = LastError;
    app.requests.videoImport.videoFrameCap = 240;
  }
  void TearDown() override {
    g_release = true;
    g_gate = false;
  }

  // Asks for the file `name` in the test's folder, which holds a few bytes for the scripted
  // importer to read: an import looks at what stands at the path before its decoder starts.
  void Request(const std::string& name = "clip.mp4") {
    const std::string path = footage.File(name);
    ASSERT_TRUE(testing::WriteWhole(path, "footage"));
    app.requests.imports.importVideoRequested = true;
    app.requests.imports.importPath = path;
  }
  // Frames of the action until the job is gone (bounded).
  void RunToEnd() {
    HandleImportRequests(app, nullptr);
    ASSERT_TRUE(Until([&] { HandleImportRequests(app, nullptr); }, [&] { return !app.videoJob; }))
        << "the import never finished";
  }
  std::int32_t Shown(std::int32_t cut, std::int32_t frame) { return test::Shown(app.editor, cut, 1, frame); }
  const std::string& Message() const { return app.requests.videoImport.videoMessage; }

  testing::ScratchDir footage{"video-import"};
  AppState app;
};

TEST_F(VideoImportTest, ACapOfThreeLandsThreeNamedCelsAsOneUndoStep) {
  app.requests.videoImport.videoFrameCap = 3;
  app.editor.playhead = 2;  // cut 1, frame 0
  const auto before = test::AllExposures(app.editor);
  const std::int32_t steps = app.editor.history.Count();
  Request();
  RunToEnd();
  EXPECT_EQ(Message(), "Imported 3 frames.");
  ASSERT_GE(Shown(1, 2), 0);
  for (int i = 0; i < 3; ++i) {
    const Cel* cel = app.editor.document.CelAt(Shown(1, i));
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->name, "clip.mp4-" + std::to_string(i + 1));
    EXPECT_EQ(cel->raster.GetPixel(3, 3) & 0xFFu, std::uint32_t(i + 1)) << "frames land in order";
  }
  EXPECT_TRUE(g_closed.load());
  EXPECT_FALSE(app.requests.videoImport.videoCard.shown);
  ASSERT_EQ(app.editor.history.Count(), steps + 1);
  EXPECT_STREQ(app.editor.history.UndoLabel(), "Import Video");
  if (app.requests.floating.floatActive) CommitFloat(app);
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
  EXPECT_EQ(test::AllExposures(app.editor), before);
}

TEST_F(VideoImportTest, ACutShorterThanTheFootageGrowsOneFramePerFrame) {
  app.requests.videoImport.videoFrameCap = 7;
  app.editor.playhead = 0;  // cut 0 is 2 frames long
  Request();
  RunToEnd();
  EXPECT_EQ(app.editor.document.CutAt(0)->length, 7);
  if (app.requests.floating.floatActive) CommitFloat(app);
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
  EXPECT_EQ(app.editor.document.CutAt(0)->length, 2);
}

TEST_F(VideoImportTest, ClosingMessagesTable) {
  struct Case {
    std::int32_t footage, openStatus;
    const char* error;
    const char* message;
    std::int32_t placed;
  };
  const Case cases[] = {
      {0, 0, "", "No frames past that start point - is the start time inside the footage?", 0},
      {1, 0, "", "Imported 1 frame.", 1},
      {5, 5, "", "Couldn't open it: the importer refused the file.", 0},
      {5, 5, "ffmpeg was not found", "Couldn't open it: ffmpeg was not found", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    g_footage = c.footage;
    g_openStatus = c.openStatus;
    g_error = c.error;
    app.editor.playhead = 2;
    Request();
    RunToEnd();
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Shown(1, 0) >= 0, c.placed > 0);
  }
  EXPECT_EQ(VideoImportMessage(false, 5, 4, "pipe broke"), "Stopped early after 4 frames: pipe broke");
  EXPECT_EQ(VideoImportMessage(true, 0, 1, nullptr), "Cancelled - 1 frame landed before the stop.");
}

TEST_F(VideoImportTest, CancelHalfwayKeepsTheLandedFramesAsOneUndoStep) {
  g_footage = -1;
  g_stallAfter = 5;
  app.editor.playhead = 2;
  const auto before = test::AllExposures(app.editor);
  const std::int32_t steps = app.editor.history.Count();
  Request();
  Until([&] { HandleImportRequests(app, nullptr); }, [&] { return app.videoJob && app.videoJob->placed >= 5; });
  ASSERT_TRUE(app.videoJob);
  ASSERT_EQ(app.videoJob->placed, 5);
  app.requests.videoImport.videoCard.cancelClicked = true;
  HandleImportRequests(app, nullptr);
  g_release = true;
  RunToEnd();
  EXPECT_EQ(Message(), "Cancelled - 5 frames landed before the stop.");
  for (int i = 0; i < 5; ++i) EXPECT_GE(Shown(1, i), 0);
  EXPECT_LT(Shown(1, 5), 0);
  ASSERT_EQ(app.editor.history.Count(), steps + 1);
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
  EXPECT_EQ(test::AllExposures(app.editor), before);
}

TEST_F(VideoImportTest, FramesWaitInTheBoundedQueueWhileAnExportReadsTheFilm) {
  g_footage = 40;
  app.requests.videoImport.videoFrameCap = 40;
  app.editor.playhead = 2;
  app.exportJob = std::make_unique<ExportJob>();  // an export is reading the film
  Request();
  HandleImportRequests(app, nullptr);  // the request waits too
  EXPECT_FALSE(app.videoJob);
  app.exportJob.reset();
  g_gate = true;  // no frame is read before the next export has started
  HandleImportRequests(app, nullptr);
  ASSERT_TRUE(app.videoJob);
  app.exportJob = std::make_unique<ExportJob>();
  g_gate = false;
  Until([] {}, [&] { return app.videoJob->Waiting() >= kVideoQueueFrames; });
  for (int i = 0; i < 20; ++i) HandleImportRequests(app, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(app.videoJob);
  EXPECT_EQ(app.videoJob->placed, 0) << "nothing lands while the export reads the film";
  EXPECT_EQ(app.videoJob->Waiting(), kVideoQueueFrames) << "the worker waits on a full queue";
  app.exportJob.reset();
  RunToEnd();
  EXPECT_EQ(Message(), "Imported 40 frames.");
  EXPECT_GE(Shown(1, 39), 0);
}

TEST_F(VideoImportTest, ARequestMadeWhileAnImportRunsIsServedAfterIt) {
  g_footage = -1;
  g_stallAfter = 2;
  app.editor.playhead = 2;
  Request("first.mp4");
  HandleImportRequests(app, nullptr);
  ASSERT_TRUE(app.videoJob);
  Request("second.mp4");
  HandleImportRequests(app, nullptr);
  EXPECT_TRUE(app.requests.imports.importVideoRequested);
  EXPECT_EQ(app.videoJob->name, "first.mp4");
  g_release = true;
  // The second import may start and finish within one frame, so what is checked is that it ran.
  ASSERT_TRUE(Until([&] { HandleImportRequests(app, nullptr); },
                    [&] { return g_opens.load() == 2 && !app.videoJob && !app.requests.imports.importVideoRequested; }));
  EXPECT_EQ(g_openedPath.substr(g_openedPath.size() - 10), "second.mp4");
}

TEST_F(VideoImportTest, ReplacingTheFilmStopsAndJoinsARunningImport) {
  g_footage = -1;
  app.editor.playhead = 2;
  Request();
  HandleImportRequests(app, nullptr);
  ASSERT_TRUE(app.videoJob);
  Document fresh(16, 8);
  fresh.AddLayer("only");
  fresh.AddCut("01", 3, 0);
  fresh.RecountFrames();
  ASSERT_TRUE(ReplaceDocument(app, std::move(fresh)));
  EXPECT_FALSE(app.videoJob);
  EXPECT_TRUE(g_closed.load());
  for (int i = 0; i < 5; ++i) HandleImportRequests(app, nullptr);
  EXPECT_EQ(app.editor.document.CelSlotCount(), 0) << "no frame of the old import lands in the new film";
}

// Every frame taken becomes a canvas-sized cel: a cap that would pass the limits every import
// keeps (8 GB of cels here: 240 frames of 4096 x 4096) is refused before anything is read.
TEST_F(VideoImportTest, ACapPastTheImportLimitsIsRefusedBeforeReading) {
  Document big(4096, 4096);
  big.AddLayer("only");
  big.AddCut("01", 3, 0);
  big.RecountFrames();
  ASSERT_TRUE(ReplaceDocument(app, std::move(big)));
  app.editor.activeLayer = 0;
  app.editor.playhead = 0;
  Request();
  HandleImportRequests(app, nullptr);
  EXPECT_FALSE(app.videoJob);
  EXPECT_EQ(g_opens.load(), 0);
  EXPECT_NE(Message().find("more than one import places"), std::string::npos) << Message();
}

// Frames for a layer that went away are dropped, and the worker stops reading more of them.
TEST_F(VideoImportTest, ALayerRemovedMidImportStopsTheReading) {
  g_footage = -1;
  app.editor.playhead = 2;
  Request();
  ASSERT_TRUE(Until([&] { HandleImportRequests(app, nullptr); },
                    [&] { return app.videoJob && app.videoJob->placed >= 2; }));
  ASSERT_EQ(app.editor.document.RemoveLayer(1), kOk);
  RunToEnd();
  EXPECT_LT(g_reads.load(), 200) << "the worker went on decoding frames that could not land";
}

TEST_F(VideoImportTest, ALockedOrMissingLayerIsNowhereToPutIt) {
  app.editor.document.LayerAt(1)->locked = true;
  Request();
  HandleImportRequests(app, nullptr);
  EXPECT_FALSE(app.videoJob);
  EXPECT_EQ(Message(), "Nowhere to put it - the active layer is locked or missing.");
}

TEST(VideoImportOptions, StartAndFfmpegPathGoToTheirKeys) {
  const PluginOptionDesc options[] = {
      {"start", "Start", kOptionReal, 0, 0.0, 10.0, 0.0, nullptr, nullptr},
      {"host.ffmpeg", "ffmpeg", kOptionText, 0, 0.0, 0.0, 0.0, nullptr, nullptr},
      {"other", "Other", kOptionInteger, 0, 0.0, 9.0, 3.0, nullptr, nullptr},
      {nullptr, nullptr, kOptionBool, 0, 0.0, 1.0, 0.0, nullptr, nullptr},
  };
  auto values = VideoImportOptions(options, 4, 2.5f, "");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_DOUBLE_EQ(values[0].realValue, 2.5);
  EXPECT_STREQ(values[1].text, "ffmpeg");
  EXPECT_EQ(values[2].intValue, 0);
  EXPECT_EQ(values[3].type, kOptionBool);
  values = VideoImportOptions(options, 2, 0.0f, std::string(400, 'x'));
  EXPECT_EQ(std::strlen(values[1].text), kOptionTextBytes - 1);
  EXPECT_TRUE(VideoImportOptions(options, -1, 0.0f, "").empty());
}

// ---- The ffmpeg importer plug-in on real footage ----

class FfmpegImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    host = MakePluginHostTable();
    ASSERT_TRUE(PluginRegistry::LoadOne(VELMO_VIDIN, kPluginImporter, &host, record));
    test::BuildFilm(app.editor, {"bg", "line"}, {4}, 64, 48);
    app.editor.document.fps = 12.0f;
    app.editor.activeLayer = 1;
    app.pluginMenus.importerTable = static_cast<const ImporterTable*>(record.table);
    app.pluginMenus.importerLastError = record.lastError;
    clip = dir.File("clip.mp4");
    // 10 frames at 12 fps of ffmpeg's test pattern.
    ASSERT_TRUE(testing::RunQuiet("ffmpeg -y -f lavfi -i testsrc=size=96x48:rate=12 -frames:v 10 -pix_fmt yuv420p '" +
                                  clip + "'"));
  }
  void RunToEnd() {
    HandleImportRequests(app, nullptr);
    ASSERT_TRUE(Until([&] { HandleImportRequests(app, nullptr); }, [&] { return !app.videoJob; }));
  }

  testing::ScratchDir dir{"vidin"};
  PluginHostTable host{};
  PluginRecord record;
  AppState app;
  std::string clip;
};

TEST_F(FfmpegImportTest, EveryFrameOfTheClipLandsAtTheCanvasSize) {
  app.requests.imports.importVideoRequested = true;
  app.requests.imports.importPath = clip;
  RunToEnd();
  EXPECT_EQ(app.requests.videoImport.videoMessage, "Imported 10 frames.");
  EXPECT_EQ(app.editor.document.CutAt(0)->length, 10);
  const Cel* first = app.editor.document.CelAt(test::Shown(app.editor, 0, 1, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->raster.width, 64);
  EXPECT_EQ(first->raster.height, 48);
  // 96 x 48 footage is letterboxed into 64 x 32 rows 8..39: transparent above, opaque inside.
  EXPECT_EQ(first->raster.GetPixel(32, 2) >> 24, 0u);
  EXPECT_EQ(first->raster.GetPixel(32, 24) >> 24, 255u);
  const Cel* last = app.editor.document.CelAt(test::Shown(app.editor, 0, 1, 9));
  ASSERT_NE(last, nullptr);
  EXPECT_NE(first->raster.pixels, last->raster.pixels) << "the pattern moves from frame to frame";
}

// Footage whose pixels are not square is fitted at the shape it is shown at: 64x48 with 4:3 pixels
// is 16:9 on every player, so it fills a 16:9 canvas with no bars; square pixels still get them.
TEST_F(FfmpegImportTest, NonSquarePixelsLandAtTheirDisplayShape) {
  struct Case {
    const char* sar;
    bool bars;  // transparent rows above and below the picture
  };
  const Case cases[] = {{"4/3", false}, {"1/1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sar);
    test::BuildFilm(app.editor, {"bg", "line"}, {4}, 160, 90);
    app.editor.document.fps = 12.0f;
    app.editor.activeLayer = 1;
    const std::string anamorphic = dir.File(std::string("sar") + (c.bars ? "1" : "4") + ".mp4");
    ASSERT_TRUE(testing::RunQuiet("ffmpeg -y -f lavfi -i testsrc=size=64x48:rate=12 -frames:v 2 -vf setsar=" +
                                  std::string(c.sar) + " -pix_fmt yuv420p '" + anamorphic + "'"));
    app.requests.imports.importVideoRequested = true;
    app.requests.imports.importPath = anamorphic;
    RunToEnd();
    ASSERT_EQ(app.requests.videoImport.videoMessage, "Imported 2 frames.");
    const Cel* cel = app.editor.document.CelAt(test::Shown(app.editor, 0, 1, 0));
    ASSERT_NE(cel, nullptr);
    ASSERT_EQ(cel->raster.width, 160);
    ASSERT_EQ(cel->raster.height, 90);
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{158, 1}, std::pair{1, 88}, std::pair{158, 88}})
      EXPECT_EQ(cel->raster.GetPixel(x, y) >> 24, c.bars ? 0u : 255u) << "corner " << x << "," << y;
    // Square pixels: 4:3 in 16:9 is 120x90 with 20 transparent columns each side.
    EXPECT_EQ(cel->raster.GetPixel(18, 45) >> 24, c.bars ? 0u : 255u);
    EXPECT_EQ(cel->raster.GetPixel(22, 45) >> 24, 255u);
    EXPECT_EQ(cel->raster.GetPixel(80, 45) >> 24, 255u);
  }
}

TEST_F(FfmpegImportTest, AStartPastTheEndAndAFileThatIsNoVideoSayWhy) {
  app.requests.videoImport.videoStartSeconds = 60.0f;
  app.requests.imports.importVideoRequested = true;
  app.requests.imports.importPath = clip;
  RunToEnd();
  EXPECT_EQ(app.requests.videoImport.videoMessage,
            "No frames past that start point - is the start time inside the footage?");

  app.requests.videoImport.videoStartSeconds = 0.0f;
  const std::string junk = dir.File("junk.mp4");
  // Noise with bytes in it: an empty file is refused before ffmpeg is asked.
  std::string noise(5000, '\0');
  std::uint32_t x = 12345;
  for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
  ASSERT_TRUE(testing::WriteWhole(junk, noise));
  app.requests.imports.importVideoRequested = true;
  app.requests.imports.importPath = junk;
  RunToEnd();
  EXPECT_EQ(app.requests.videoImport.videoMessage, "Couldn't open it: ffmpeg could not decode the file - is it a video?");
  EXPECT_EQ(app.editor.history.Count(), 0);
}

TEST_F(FfmpegImportTest, AMissingFfmpegIsAnOpenFailure) {
  const auto* t = static_cast<const ImporterTable*>(record.table);
  PluginOptionValue values[2];
  values[1].type = kOptionText;
  std::strcpy(values[1].text, "/nonexistent/ffmpeg");
  void* handle = nullptr;
  EXPECT_EQ(t->open(clip.c_str(), 64, 48, 12.0f, values, 2, &handle), 3);
  EXPECT_EQ(handle, nullptr);
  EXPECT_STREQ(record.lastError(), "could not start ffmpeg - is it installed / on PATH?");
}

}  // namespace
}  // namespace velmo
