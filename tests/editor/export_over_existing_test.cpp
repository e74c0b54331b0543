// Exports over files that are already there: a GIF, a video or an X-Sheet replaces its target only
// once it is whole, so a cancel or a failing write leaves the earlier file byte for byte and the
// result line says so; a sequence tells which numbered frames it replaced. Every finished file is
// read back by the standard tool for its format. An export that fails for a full disk says so, as
// does one into any other place it cannot write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "editor/app_state.h"
#include "editor/export_job.h"
#include "editor/import_actions.h"
#include "editor/plugin_menus.h"
#include "editor/plugin_options.h"
#include "io/png_sequence_exporter.h"
#include "platform/file_dialogs.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/editor/editor_film.h"
#include "tests/io/disk_full.h"
#include "tests/io/external_tools.h"
#include "tests/io/protected_file.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"
#include "tests/io/unwritable_place.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo {
namespace {

constexpr std::int32_t kFrames = 6;
const std::string kEarlier = "the export of last week\n";

// The film: six frames on one drawn layer, 64 x 48.
void AdoptFilm(AppState& app) {
  test::BuildFilm(app.editor, {"line"}, {kFrames}, 64, 48);
  Cel* cel = app.editor.document.NewCel("ball");
  for (std::int32_t y = 8; y < 40; ++y)
    for (std::int32_t x = 8; x < 56; ++x) cel->raster.SetPixel(x, y, 0xFF000000u | std::uint32_t(x * 4 + y * 1024));
  for (std::int32_t f = 0; f < kFrames; ++f) app.editor.document.CutAt(0)->Track(0)->Expose(f, cel->id);
  app.displayName = "walk";
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  static_cast<void>(ListFolder(folder, names));
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the job's cancel byte once `after` frames have gone to the exporter it wraps (0: at once).
class CancelAfter final : public Exporter {
 public:
  CancelAfter(std::unique_ptr<Exporter> inner, JobProgress& progress, std::int32_t after)
      : inner_(std::move(inner)), progress_(progress), after_(after) {}
  const char* Name() const override { return inner_->Name(); }
  const char* Extension() const override { return inner_->Extension(); }
  Status Begin(const std::string& path, std::int32_t w, std::int32_t h, double fps) override {
    const Status s = inner_->Begin(path, w, h, fps);
    if (after_ == 0) progress_.cancel.store(1);
    return s;
  }
  Status AddFrame(const Image& frame) override { return Counted(inner_->AddFrame(frame)); }
  Status PrepareFrame(const Image& frame, std::vector<std::uint8_t>& prepared) const override {
    return inner_->PrepareFrame(frame, prepared);
  }
  Status AddPreparedFrame(const Image& frame, const std::vector<std::uint8_t>& prepared) override {
    return Counted(inner_->AddPreparedFrame(frame, prepared));
  }
  Status Finish() override { return inner_->Finish(); }
  void Abort() override { inner_->Abort(); }

 private:
  Status Counted(Status s) {
    if (s == kOk && ++added_ == after_) progress_.cancel.store(1);
    return s;
  }
  std::unique_ptr<Exporter> inner_;
  JobProgress& progress_;
  std::int32_t after_;
  std::int32_t added_ = 0;
};


// Loads the build's plug-ins (moviq lives in its "exporters") and chooses the video exporter with
// its default options; its export kind, or -1 when it is not there.
std::int32_t ChooseVideo(AppState& app) {
  std::string root = VELMO_MOVIQ;
  for (int up = 0; up < 2; ++up) root = root.substr(0, root.find_last_of("/\\"));
  app.pluginHostTable = MakePluginHostTable();
  static_cast<void>(app.pluginRegistry.LoadAll(root, &app.pluginHostTable, false));
  BuildPluginMenus(app.pluginRegistry, app.pluginMenus);
  const auto& entries = app.pluginMenus.exporterEntries;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].id == "zav.moviq") {
      app.requests.exportDialog.exportOptionValues = BuildPluginOptionValues(entries[i].options, entries[i].optionCount);
      return kExportKindFirstPlugin + std::int32_t(i);
    }
  return -1;
}

enum class Stop { kCancelAtStart, kCancelAfterThree, kDiskFull, kNone };
enum class Format { kGif, kMp4, kPdf };

struct OverCase {
  const char* name;
  Format format;
  Stop stop;
};

class ExportOverExisting : public ::testing::TestWithParam<OverCase> {
 protected:
  void SetUp() override {
    AdoptFilm(app);
    const OverCase& c = GetParam();
#if defined(_WIN32)
    if (c.stop == Stop::kDiskFull) GTEST_SKIP() << "no file size limit to stand in for a full disk";
#endif
    if (c.format == Format::kMp4) {
      if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
      kind = ChooseVideo(app);
      ASSERT_GE(kind, kExportKindFirstPlugin) << "moviq was not loaded";
    } else if (c.format == Format::kGif) {
      kind = kExportKindGif;
    }
    target = dir.File(c.format == Format::kGif ? "walk.gif" : c.format == Format::kMp4 ? "walk.mp4" : "walk.pdf");
    ASSERT_TRUE(testing::WriteWhole(target, kEarlier));
  }
  void TearDown() override { SetDialogStandIn(nullptr); }

  // The export action, its thread run here so the cancel falls after an exact frame.
  void ExportThroughTheJob(Stop stop) {
    ExportDialogState& d = app.requests.exportDialog;
    d.exportPath = target;
    d.exportKind = kind;
    d.exportConfirmed = true;  // "Overwrite" was answered
    std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
    ASSERT_TRUE(args);
    EXPECT_EQ(d.exportCancelNote, "a cancel keeps the earlier file as it was");
    if (stop == Stop::kCancelAtStart || stop == Stop::kCancelAfterThree)
      args->exporter = std::make_unique<CancelAfter>(MakeExporter(*args), app.exportJob->progress,
                                                     stop == Stop::kCancelAtStart ? 0 : 3);
    if (stop == Stop::kDiskFull) {
#if !defined(_WIN32)
      testing::DiskFullAt full(1024);
      RunExportJob(*args);
#endif
    } else {
      RunExportJob(*args);
    }
    HandleExportRequests(app, nullptr);  // the action sees the job done and reports
    ASSERT_FALSE(app.exportJob);
    message = d.exportMessage;
  }

  // The X-Sheet action: the save dialog answers the target (or is cancelled).
  void ExportTheSheet(Stop stop) {
    const std::string answer = stop == Stop::kCancelAtStart ? std::string() : target;
    SetDialogStandIn([answer](const DialogRequest&) {
      return answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer};
    });
    app.requests.xsheet.xsheetRequested = true;
    if (stop == Stop::kDiskFull) {
#if !defined(_WIN32)
      testing::DiskFullAt full(1024);
      HandleExportRequests(app, nullptr);
#endif
    } else {
      HandleExportRequests(app, nullptr);
    }
    message = app.requests.xsheet.xsheetMessage;
  }

  AppState app;
  testing::ScratchFolder dir{"velmo-export-over"};  // the test's name holds a '/': not a folder name
  std::int32_t kind = kExportKindPngSequence;
  std::string target;
  std::string message;
};

TEST_P(ExportOverExisting, TheEarlierFileStaysUntilTheNewOneIsWhole) {
  const OverCase& c = GetParam();
  if (c.format == Format::kPdf) ExportTheSheet(c.stop);
  else ExportThroughTheJob(c.stop);
  const std::string name = FileNameOf(target);
  EXPECT_EQ(Names(dir.path().string()), std::vector<std::string>{name}) << "a temporary was left behind";
  if (c.stop == Stop::kNone) {
    EXPECT_EQ(message, (c.format == Format::kPdf ? "wrote -> " : "exported -> ") + target);
    EXPECT_NE(testing::ReadWhole(target), kEarlier);
    switch (c.format) {
      case Format::kGif:
        if (testing::ToolAvailable("gifsicle")) {
          const std::string info = testing::RunCapture("gifsicle --info '" + target + "'");
          EXPECT_NE(info.find(std::to_string(kFrames) + " images"), std::string::npos) << info;
          EXPECT_TRUE(testing::RunQuiet("gifsicle --careful -o /dev/null '" + target + "'"));
        }
        break;
      case Format::kMp4:
        if (testing::ToolAvailable("ffprobe")) {
          EXPECT_EQ(testing::RunCapture("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                        "stream=nb_read_frames -of default=nw=1:nk=1 '" + target + "'"),
                    std::to_string(kFrames) + "\n");
        }
        break;
      case Format::kPdf:
        if (testing::ToolAvailable("qpdf")) {
          EXPECT_TRUE(testing::RunQuiet("qpdf --check '" + target + "'"));
        }
        break;
    }
    return;
  }
  EXPECT_EQ(testing::ReadWhole(target), kEarlier) << message;
  if (c.format == Format::kPdf && c.stop == Stop::kCancelAtStart) {
    EXPECT_EQ(message, "");  // the save dialog was cancelled: nothing was asked of the writer
    return;
  }
  const std::string kept = " - the earlier " + name + " is kept as it was.";
  if (c.stop == Stop::kDiskFull) {
    EXPECT_EQ(message, (c.format == Format::kPdf ? "FAILED -> " : "export FAILED -> ") + target + ": the disk is full" + kept);
    const ImportRequests& im = app.requests.imports;
    EXPECT_TRUE(im.importNoticeOpen);
    EXPECT_EQ(im.importNotice, "Couldn't export " + name + ": the disk is full. The earlier " + name + " is kept as it was.");
  } else {
    EXPECT_EQ(message, "cancelled" + kept);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportOverExisting,
    ::testing::Values(OverCase{"gif_cancel_at_start", Format::kGif, Stop::kCancelAtStart},
                      OverCase{"gif_cancel_after_three", Format::kGif, Stop::kCancelAfterThree},
                      OverCase{"gif_disk_full", Format::kGif, Stop::kDiskFull},
                      OverCase{"gif_replaced", Format::kGif, Stop::kNone},
                      OverCase{"mp4_cancel_at_start", Format::kMp4, Stop::kCancelAtStart},
                      OverCase{"mp4_cancel_after_three", Format::kMp4, Stop::kCancelAfterThree},
                      OverCase{"mp4_disk_full", Format::kMp4, Stop::kDiskFull},
                      OverCase{"mp4_replaced", Format::kMp4, Stop::kNone},
                      // The sheet is written at once, with no cancel: its save dialog is the cancel.
                      OverCase{"pdf_dialog_cancelled", Format::kPdf, Stop::kCancelAtStart},
                      OverCase{"pdf_disk_full", Format::kPdf, Stop::kDiskFull},
                      OverCase{"pdf_replaced", Format::kPdf, Stop::kNone}),
    [](const ::testing::TestParamInfo<OverCase>& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// Writes `file` until the disk it is on has no room left.
void FillUp(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr) << file;
  const std::vector<char> block(4096, 'x');
  for (int i = 0; i < 65536; ++i)
    if (std::fwrite(block.data(), 1, block.size(), f) != block.size() || std::fflush(f) != 0) break;
  std::fclose(f);
}
#endif

enum class Kind { kGif, kMp4, kFrames };
// How the disk is full: a small file system with no room left (the system answers "no space"),
// or a limit on the size of any file this process or its child writes ("file too large").
enum class Full { kSmallDisk, kSizeLimit };

struct FullCase {
  const char* name;
  Kind kind;
  Full full;
};

// An export of each kind onto a full disk: the result line and the notice in the window name the
// cause in the words a failed save uses, and nothing half-written is left beside the target. The
// video's encoder is a child process: its failure is told by the disk.
class ExportOnAFullDisk : public ::testing::TestWithParam<FullCase> {};

TEST_P(ExportOnAFullDisk, TheLineAndTheNoticeSayTheDiskIsFull) {
#if defined(_WIN32)
  GTEST_SKIP() << "no small disk or file size limit to stand in for a full disk";
#else
  const FullCase& c = GetParam();
  AppState app;
  AdoptFilm(app);
  testing::ScratchFolder dir{"velmo-export-full"};
  ExportDialogState& d = app.requests.exportDialog;
  d.exportKind = c.kind == Kind::kGif ? kExportKindGif : kExportKindPngSequence;
  if (c.kind == Kind::kMp4) {
    if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    d.exportKind = ChooseVideo(app);
    ASSERT_GE(d.exportKind, kExportKindFirstPlugin) << "moviq was not loaded";
  }
  std::string folder = dir.path().string();
  std::optional<testing::SmallDisk> disk;
  if (c.full == Full::kSmallDisk) {
    folder = dir.File("disk");
    ASSERT_TRUE(MakeFolder(folder));
    disk.emplace(folder, 64);
    if (!disk->ok()) GTEST_SKIP() << "no small disk can be mounted here";
    FillUp(folder + "/filler");
  }
  const std::string name = c.kind == Kind::kGif ? "walk.gif" : c.kind == Kind::kMp4 ? "walk.mp4" : "frames";
  d.exportPath = folder + PathSeparator() + name;
  std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
  ASSERT_TRUE(args);
  if (c.full == Full::kSizeLimit) {
    testing::DiskFullAt full(64);
    RunExportJob(*args);
  } else {
    RunExportJob(*args);
  }
  HandleExportRequests(app, nullptr);
  const std::string left = c.kind == Kind::kFrames ? "no frame was written." : "nothing was written.";
  EXPECT_EQ(d.exportMessage, "export FAILED -> " + d.exportPath + ": the disk is full - " + left);
  const ImportRequests& im = app.requests.imports;
  EXPECT_TRUE(im.importNoticeOpen);
  EXPECT_EQ(im.importNoticeTitle, "Export");
  EXPECT_EQ(im.importNotice, "Couldn't export " + name + ": the disk is full. " + char(left[0] - 'a' + 'A') +
                                 left.substr(1));
  std::vector<std::string> names = Names(folder);
  names.erase(std::remove(names.begin(), names.end(), "filler"), names.end());
  // A sequence that wrote no frame takes away the folder it made, as the other exports leave no file.
  EXPECT_EQ(names, std::vector<std::string>{}) << "a temporary or an empty new folder was left behind";
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, ExportOnAFullDisk,
                         ::testing::Values(FullCase{"gif_small_disk", Kind::kGif, Full::kSmallDisk},
                                           FullCase{"mp4_small_disk", Kind::kMp4, Full::kSmallDisk},
                                           FullCase{"frames_small_disk", Kind::kFrames, Full::kSmallDisk},
                                           // The video on a file size limit is ExportOverExisting's.
                                           FullCase{"gif_size_limit", Kind::kGif, Full::kSizeLimit},
                                           FullCase{"frames_size_limit", Kind::kFrames, Full::kSizeLimit}),
                         [](const ::testing::TestParamInfo<FullCase>& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// A target that is a link: the file it points to is replaced and the link stays a link.
TEST(ExportOverExistingLink, TheLinkStaysAndItsFileIsReplaced) {
  AppState app;
  AdoptFilm(app);
  testing::ScratchDir dir("export-link");
  ASSERT_TRUE(MakeFolder(dir.File("real")));
  const std::string real = dir.File("real") + PathSeparator() + "walk.gif";
  ASSERT_TRUE(testing::WriteWhole(real, kEarlier));
  ASSERT_EQ(symlink(real.c_str(), dir.File("walk.gif").c_str()), 0);
  ExportDialogState& d = app.requests.exportDialog;
  d.exportPath = dir.File("walk.gif");
  d.exportKind = kExportKindGif;
  d.exportConfirmed = true;
  std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
  ASSERT_TRUE(args);
  RunExportJob(*args);
  HandleExportRequests(app, nullptr);
  EXPECT_EQ(d.exportMessage, "exported -> " + dir.File("walk.gif"));
  EXPECT_EQ(QueryPath(dir.File("walk.gif")), PathKind::kLink);
  EXPECT_EQ(testing::ReadWhole(real).rfind("GIF89a", 0), 0u);
  EXPECT_EQ(Names(dir.File("real")), std::vector<std::string>{"walk.gif"});
}
#endif

// A video asked for with its sound, where the sound cannot be written: the export fails before
// anything is written, says why in its result line and a notice as every failed export does, and
// keeps the earlier file. Where it can be written, the sound is a scratch file of the system's
// temporary folder, not one beside the target.
TEST(ExportOverExistingVideo, ASoundThatCannotBeWrittenFailsTheExportWithItsCause) {
  AppState app;
  AdoptFilm(app);
  AudioTrack voice;
  voice.name = "voice";
  voice.rate = 8000;
  voice.channels = 1;
  voice.samples.assign(8000, std::int16_t(1000));
  app.editor.document.audioTracks.push_back(voice);
  const std::int32_t kind = ChooseVideo(app);
  if (kind < kExportKindFirstPlugin) GTEST_SKIP() << "moviq was not loaded";
  testing::ScratchDir dir("export-sound");
  const std::string target = dir.File("walk.mp4");
  ASSERT_TRUE(testing::WriteWhole(target, kEarlier));
  ExportDialogState& d = app.requests.exportDialog;
  d.exportPath = target;
  d.exportKind = kind;
  d.exportAudio = true;
  d.exportHasAudio = true;
  {
    d.exportConfirmed = true;
    const testing::TemporaryFaultScope full(TemporaryFault::kDiskFull);
    if (!full.ok()) GTEST_SKIP() << "no full disk can be made here";
    EXPECT_FALSE(PrepareExportJob(app));
  }
  EXPECT_FALSE(app.exportJob);
  // The place that failed is the temporary folder, not the target's disk.
  const std::string sound = "the film's sound could not be written to the temporary folder " + TempFolder();
  EXPECT_EQ(d.exportMessage,
            "export FAILED -> " + target + ": " + sound + ": the disk is full - the earlier walk.mp4 is kept as it was.");
  EXPECT_TRUE(app.requests.imports.importNoticeOpen);
  EXPECT_EQ(app.requests.imports.importNotice,
            "Couldn't export walk.mp4: " + sound + ": the disk is full. The earlier walk.mp4 is kept as it was.");
  EXPECT_EQ(testing::ReadWhole(target), kEarlier);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"walk.mp4"});

  d.exportConfirmed = true;
  std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
  ASSERT_TRUE(args);
  ASSERT_TRUE(app.exportJob);
  const std::string wav = app.exportJob->audioPath;
  EXPECT_EQ(wav.rfind(TempFolder(), 0), 0u) << wav;
  EXPECT_EQ(QueryPath(wav), PathKind::kFile);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"walk.mp4"}) << "nothing is written beside the target";
  EXPECT_TRUE(RemoveFile(wav));
  app.exportJob.reset();
}

// TMPDIR (TMP on Windows) for the length of a scope.
class TemporaryFolderScope {
 public:
  explicit TemporaryFolderScope(const std::string& folder) {
    const char* was = std::getenv(kName);
    if (was) was_ = was;
    had_ = was != nullptr;
    Set(folder.c_str());
  }
  ~TemporaryFolderScope() { Set(had_ ? was_.c_str() : nullptr); }
  TemporaryFolderScope(const TemporaryFolderScope&) = delete;
  TemporaryFolderScope& operator=(const TemporaryFolderScope&) = delete;

 private:
#if defined(_WIN32)
  static constexpr const char* kName = "TMP";
  static void Set(const char* value) { _putenv_s(kName, value ? value : ""); }
#else
  static constexpr const char* kName = "TMPDIR";
  static void Set(const char* value) {
    if (value) setenv(kName, value, 1);
    else unsetenv(kName);
  }
#endif
  std::string was_;
  bool had_ = false;
};

// A video with its sound where the system's temporary folder, which holds the sound while the
// encoder reads it, cannot take it (the target's folder can): each cause is said of the temporary
// folder, by its path, and the target keeps its earlier file.
class ExportSoundInAnUnwritableTemporaryFolder : public ::testing::TestWithParam<testing::UnwritableCase> {};

TEST_P(ExportSoundInAnUnwritableTemporaryFolder, TheNoticeNamesTheTemporaryFolderAndItsCause) {
  const testing::UnwritableCase& c = GetParam();
  AppState app;
  AdoptFilm(app);
  AudioTrack voice;
  voice.name = "voice";
  voice.rate = 8000;
  voice.channels = 1;
  voice.samples.assign(8000, std::int16_t(1000));
  app.editor.document.audioTracks.push_back(voice);
  const std::int32_t kind = ChooseVideo(app);
  if (kind < kExportKindFirstPlugin) GTEST_SKIP() << "moviq was not loaded";
  testing::ScratchFolder dir{"velmo-export-sound-place"};  // the test's name holds a '/': not a folder name
  const std::string target = dir.File("walk.mp4");
  ASSERT_TRUE(testing::WriteWhole(target, kEarlier));
  testing::UnwritablePlace place(c.why, "tmp");
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  // The folder the scratch goes in: the link itself for a circle, else the place's own folder.
  const std::string cut = place.Target().substr(0, place.Target().find_last_of("/\\"));
  const std::string tmp = c.why == testing::Unwritable::kLinkCircle ? place.Target() : cut;
  ExportDialogState& d = app.requests.exportDialog;
  d.exportPath = target;
  d.exportKind = kind;
  d.exportAudio = true;
  d.exportHasAudio = true;
  d.exportConfirmed = true;
  {
    const TemporaryFolderScope scope(tmp);
    ASSERT_EQ(TempFolder(), tmp);
    EXPECT_FALSE(PrepareExportJob(app));
  }
  EXPECT_FALSE(app.exportJob);
  EXPECT_EQ(app.requests.imports.importNotice, "Couldn't export walk.mp4: the film's sound could not be written to the "
                                               "temporary folder " + tmp + ": " + c.words +
                                                   ". The earlier walk.mp4 is kept as it was.");
  EXPECT_EQ(app.requests.imports.importNoticeTitle, "Export");
  EXPECT_EQ(testing::ReadWhole(target), kEarlier);
  EXPECT_EQ(Names(dir.path().string()), std::vector<std::string>{"walk.mp4"});
}

INSTANTIATE_TEST_SUITE_P(Places, ExportSoundInAnUnwritableTemporaryFolder, ::testing::ValuesIn(testing::UnwritableCases()),
                         testing::UnwritableName);

// A video into a folder that is not there fails as a write, not as an encoder that is missing.
TEST(ExportOverExistingVideo, AFolderThatIsNotThereIsNoMissingEncoder) {
  if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  AppState app;
  AdoptFilm(app);
  testing::ScratchDir dir("export-nofolder");
  ExportDialogState& d = app.requests.exportDialog;
  d.exportKind = ChooseVideo(app);
  ASSERT_GE(d.exportKind, kExportKindFirstPlugin);
  d.exportPath = dir.File("gone") + PathSeparator() + "walk.mp4";
  std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
  ASSERT_TRUE(args);
  EXPECT_EQ(d.exportCancelNote, "a cancel writes nothing");
  RunExportJob(*args);
  HandleExportRequests(app, nullptr);
  EXPECT_EQ(d.exportMessage, "export FAILED -> " + d.exportPath +
                                ": the folder it goes into isn't there any more - nothing was written.");
  EXPECT_EQ(QueryPath(dir.File("gone")), PathKind::kMissing);
}

// A sequence cancelled after three frames over a folder holding five earlier ones: the first three
// are the new frames, the other two are as they were, and the line says which is which.
TEST(ExportOverExistingSequence, ACancelTellsWhichFramesWereReplaced) {
  AppState app;
  AdoptFilm(app);
  testing::ScratchDir dir("export-seq");
  const std::string folder = dir.File("frames");
  ASSERT_TRUE(MakeFolder(folder));
  for (const char* n : {"0001.png", "0002.png", "0003.png", "0004.png", "0005.png", "notes.txt"})
    ASSERT_TRUE(testing::WriteWhole(folder + PathSeparator() + n, kEarlier));
  ExportDialogState& d = app.requests.exportDialog;
  d.exportPath = folder;
  d.exportKind = kExportKindPngSequence;
  d.exportConfirmed = true;
  std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
  ASSERT_TRUE(args);
  EXPECT_EQ(d.exportCancelNote, "the frames already written stay on disk");
  args->exporter = std::make_unique<CancelAfter>(MakeExporter(*args), app.exportJob->progress, 3);
  RunExportJob(*args);
  HandleExportRequests(app, nullptr);
  EXPECT_EQ(d.exportMessage, "cancelled - 0001.png to 0003.png were replaced; the rest of the folder is as it was.");
  for (const char* n : {"0001.png", "0002.png", "0003.png"})
    EXPECT_EQ(testing::ReadWhole(folder + PathSeparator() + n).substr(1, 3), "PNG") << n;
  for (const char* n : {"0004.png", "0005.png", "notes.txt"})
    EXPECT_EQ(testing::ReadWhole(folder + PathSeparator() + n), kEarlier) << n;
  EXPECT_EQ(Names(folder).size(), 6u) << "a temporary was left behind";
}

// What the line says a cancel or failure left, for each kind of target.
TEST(ExportResultMessage, SaysWhatACancelOrFailureLeft) {
  ExportTargetBefore none;
  ExportTargetBefore file;
  file.fileExisted = true;
  ExportTargetBefore frames;
  frames.frameNumbers = {2, 3, 9};
  const struct {
    std::int32_t status, kind;
    const ExportTargetBefore* before;
    std::int32_t written;
    const char* says;
  } cases[] = {
      {8, kExportKindGif, &file, 3, "cancelled - the earlier out.gif is kept as it was."},
      {8, kExportKindGif, &none, 3, "cancelled - nothing was written."},
      {9, kExportKindGif, &file, 2,
       "export FAILED -> /films/out.gif: the file could not be written - the earlier out.gif is kept as it was."},
      {6, kExportKindFirstPlugin, &none, 0,
       "export FAILED -> /films/out.gif: the video encoder stopped with an error - nothing was written."},
      {8, kExportKindPngSequence, &frames, 0, "cancelled - no frame was written."},
      {8, kExportKindPngSequence, &none, 1,
       "cancelled - 0001.png was written; nothing else in the folder was touched."},
      {8, kExportKindPngSequence, &frames, 3,
       "cancelled - 0001.png to 0003.png were written (2 of them over earlier frames); the rest of the folder is "
       "as it was."},
      {9, kExportKindPngSequence, &frames, 1,
       "export FAILED -> /films/out.gif: the frames could not be written - 0001.png was written; nothing else in the "
       "folder was touched."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExportResultMessage(c.status, c.kind, "/films/out.gif", *c.before, c.written), c.says);
  EXPECT_EQ(ExportCancelNote(kExportKindGif, file), "a cancel keeps the earlier file as it was");
  EXPECT_EQ(ExportCancelNote(kExportKindFirstPlugin, none), "a cancel writes nothing");
  EXPECT_EQ(ExportCancelNote(kExportKindPngSequence, frames), "the frames already written stay on disk");
}

// The numbered frames already in a folder are the names the sequence itself gives.
TEST(ReadExportTarget, CountsOnlyTheSequencesOwnNames) {
  testing::ScratchDir dir("export-target");
  for (const char* n : {"0001.png", "0010.png", "12345.png", "0002.PNG", "001.png", "0000.png", "x0003.png",
                        "0004.png.bak"})
    ASSERT_TRUE(testing::WriteWhole(dir.File(n), "x"));
  EXPECT_EQ(ReadExportTarget(kExportKindPngSequence, dir.path()).frameNumbers, (std::vector<std::int32_t>{1, 10, 12345}));
  EXPECT_TRUE(ReadExportTarget(kExportKindGif, dir.File("0001.png")).fileExisted);
  EXPECT_FALSE(ReadExportTarget(kExportKindGif, dir.File("none.gif")).fileExisted);
  EXPECT_FALSE(ReadExportTarget(kExportKindGif, dir.path()).fileExisted);  // a folder is no earlier file
}

enum class Writer { kGif, kMp4, kFrames, kSheet };

struct WriterCase {
  const char* name;
  Writer writer;
  const char* target;
};

const WriterCase kWriters[] = {
    {"gif", Writer::kGif, "walk.gif"},
    {"mp4", Writer::kMp4, "walk.mp4"},
    {"frames", Writer::kFrames, "frames"},
    {"xsheet", Writer::kSheet, "walk.pdf"},
};

// Every export the user starts, into each place it cannot write: the notice in the window names
// the cause in the one wording a failed save uses, and says what was left.
class ExportIntoAnUnwritablePlace
    : public ::testing::TestWithParam<std::tuple<WriterCase, testing::UnwritableCase>> {};

TEST_P(ExportIntoAnUnwritablePlace, TheNoticeNamesTheCause) {
  const auto& [w, c] = GetParam();
  AppState app;
  AdoptFilm(app);
  testing::UnwritablePlace place(c.why, w.target);
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  if (w.writer == Writer::kSheet) {
    const std::string answer = place.Target();
    SetDialogStandIn([answer](const DialogRequest&) { return std::vector<std::string>{answer}; });
    app.requests.xsheet.xsheetRequested = true;
    HandleExportRequests(app, nullptr);
    SetDialogStandIn(nullptr);
  } else {
    ExportDialogState& d = app.requests.exportDialog;
    d.exportKind = w.writer == Writer::kGif ? kExportKindGif : kExportKindPngSequence;
    if (w.writer == Writer::kMp4) {
      if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
      d.exportKind = ChooseVideo(app);
      ASSERT_GE(d.exportKind, kExportKindFirstPlugin) << "moviq was not loaded";
    }
    d.exportPath = place.Target();
    d.exportConfirmed = true;  // a warning, if there was one, was answered
    std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
    if (!d.exportWarning.empty()) {
      // What the writer saw before writing (a circle of links) is told in the dialog, with the
      // cause, and no Overwrite can answer it: no export starts.
      EXPECT_FALSE(args);
      EXPECT_FALSE(d.exportOverwriteOffered);
      EXPECT_NE(d.exportWarning.find(c.words), std::string::npos) << d.exportWarning;
      return;
    }
    ASSERT_TRUE(args);
    RunExportJob(*args);
    HandleExportRequests(app, nullptr);
  }
  const std::string left = w.writer == Writer::kFrames ? "No frame was written." : "Nothing was written.";
  EXPECT_EQ(app.requests.imports.importNotice,
            std::string("Couldn't export ") + w.target + ": " + c.words + ". " + left);
}

INSTANTIATE_TEST_SUITE_P(Table, ExportIntoAnUnwritablePlace,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::ValuesIn(testing::UnwritableCases())),
                         [](const ::testing::TestParamInfo<std::tuple<WriterCase, testing::UnwritableCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Targets whose trouble is the target itself, not its place: a name ending in a separator (it
// names a folder) and a file the user protected. For each format: what the Export dialog warns
// (the X-Sheet has no such dialog: its writer is asked at once), and the notice the writer's own
// failure gives when it is asked anyway, each naming the target and the cause in words, never a
// status number.
enum class Trouble { kEndsInSeparator, kProtectedFile, kReadOnlyFile };

struct TroubleCase {
  const char* name;
  Writer writer;
  Trouble trouble;
  const char* warning;  // exactly; "" when the dialog lets the export start, Overwrite answered (or there is none)
  const char* notice;   // exactly; "" when the writer goes through
};

constexpr const char* kNamesAFolder =
    "That name ends in \"/\", so it names a folder, and the export writes one file. Pick a file name.";
constexpr const char* kProtected = "That file can't be replaced: " VELMO_PROTECTED_FILE_WORDS ".";
constexpr const char* kReadOnly = "That file can't be replaced: the file is read-only.";

const TroubleCase kTroubles[] = {
    {"gif_ends_in_separator", Writer::kGif, Trouble::kEndsInSeparator, kNamesAFolder,
     "Couldn't export walk.gif/: the name ends in \"/\", so it names a folder, not a file. Nothing was written."},
    {"mp4_ends_in_separator", Writer::kMp4, Trouble::kEndsInSeparator, kNamesAFolder,
     "Couldn't export walk.mp4/: the name ends in \"/\", so it names a folder, not a file. Nothing was written."},
    // The sheet's save dialog passes a folder's name on as it is (not as ".pdf" inside it), and the
    // writer refuses it in words.
    {"xsheet_ends_in_separator", Writer::kSheet, Trouble::kEndsInSeparator, "",
     "Couldn't export walk.pdf/: the name ends in \"/\", so it names a folder, not a file. Nothing was written."},
    // A folder is a sequence's own shape: its frames go into it.
    {"frames_ends_in_separator", Writer::kFrames, Trouble::kEndsInSeparator, "", ""},
    {"gif_protected_file", Writer::kGif, Trouble::kProtectedFile, kProtected,
     "Couldn't export walk.gif: " VELMO_PROTECTED_FILE_WORDS ". The earlier walk.gif "
     "is kept as it was."},
    {"mp4_protected_file", Writer::kMp4, Trouble::kProtectedFile, kProtected,
     "Couldn't export walk.mp4: " VELMO_PROTECTED_FILE_WORDS ". The earlier walk.mp4 "
     "is kept as it was."},
    {"xsheet_protected_file", Writer::kSheet, Trouble::kProtectedFile, "",
     "Couldn't export walk.pdf: " VELMO_PROTECTED_FILE_WORDS ". The earlier walk.pdf "
     "is kept as it was."},
    // The sequence's first frame is the protected file: the frame is named, the folder took the rest.
    {"frames_protected_file", Writer::kFrames, Trouble::kProtectedFile, "",
     "Couldn't export frames: 0001.png in it could not be written: " VELMO_PROTECTED_FILE_WORDS ". No frame was "
     "written."},
    // A file its owner made read-only: refused as Windows refuses it, root's run too.
    {"gif_read_only_file", Writer::kGif, Trouble::kReadOnlyFile, kReadOnly,
     "Couldn't export walk.gif: the file is read-only. The earlier walk.gif is kept as it was."},
    {"mp4_read_only_file", Writer::kMp4, Trouble::kReadOnlyFile, kReadOnly,
     "Couldn't export walk.mp4: the file is read-only. The earlier walk.mp4 is kept as it was."},
    {"xsheet_read_only_file", Writer::kSheet, Trouble::kReadOnlyFile, "",
     "Couldn't export walk.pdf: the file is read-only. The earlier walk.pdf is kept as it was."},
    {"frames_read_only_file", Writer::kFrames, Trouble::kReadOnlyFile, "",
     "Couldn't export frames: 0001.png in it could not be written: the file is read-only. No frame was written."},
};

class ExportOntoATroubledTarget : public ::testing::TestWithParam<TroubleCase> {};

TEST_P(ExportOntoATroubledTarget, TheWarningAndTheNoticeNameTheTargetAndTheCause) {
  const TroubleCase& c = GetParam();
  AppState app;
  AdoptFilm(app);
  testing::ScratchFolder dir{"velmo-export-trouble"};  // the test's name holds a '/': not a folder name
  const std::string name = c.writer == Writer::kGif ? "walk.gif" : c.writer == Writer::kMp4 ? "walk.mp4"
                           : c.writer == Writer::kSheet ? "walk.pdf" : "frames";
  std::string target = dir.File(name);
  std::string protectedPath = target;
  if (c.trouble == Trouble::kEndsInSeparator) {
    target += "/";
  } else if (c.writer == Writer::kFrames) {
    ASSERT_TRUE(MakeFolder(target));
    protectedPath = target + PathSeparator() + "0001.png";
  }
  const bool fileTrouble = c.trouble == Trouble::kProtectedFile || c.trouble == Trouble::kReadOnlyFile;
  if (fileTrouble) {
    ASSERT_TRUE(testing::WriteWhole(protectedPath, kEarlier));
  }
  std::optional<testing::ProtectedFile> locked;
  if (c.trouble == Trouble::kProtectedFile) {
    locked.emplace(protectedPath);
    if (!locked->ok()) GTEST_SKIP() << "no file can be protected here";
  }
  std::optional<testing::ReadOnlyFile> readOnly;
  if (c.trouble == Trouble::kReadOnlyFile) {
    readOnly.emplace(protectedPath);
    ASSERT_TRUE(readOnly->ok());
  }
  if (c.writer == Writer::kSheet) {
    SetDialogStandIn([target](const DialogRequest&) { return std::vector<std::string>{target}; });
    app.requests.xsheet.xsheetRequested = true;
    HandleExportRequests(app, nullptr);
    SetDialogStandIn(nullptr);
  } else {
    ExportDialogState& d = app.requests.exportDialog;
    d.exportKind = c.writer == Writer::kGif ? kExportKindGif : kExportKindPngSequence;
    if (c.writer == Writer::kMp4) {
      d.exportKind = ChooseVideo(app);
      ASSERT_GE(d.exportKind, kExportKindFirstPlugin) << "moviq was not loaded";
    }
    d.exportPath = target;
    d.exportConfirmed = true;  // Overwrite, where it is offered, was answered
    std::unique_ptr<ExportJobArgs> args = PrepareExportJob(app);
    EXPECT_EQ(d.exportWarning, c.warning);
    if (!args) {
      // The dialog refused before writing; the writer, asked anyway, fails for the same cause.
      EXPECT_FALSE(d.exportOverwriteOffered);
      ExportJob job;
      ExportJobArgs direct;
      direct.job = &job;
      direct.document = &app.editor.document;
      direct.path = target;
      direct.kind = d.exportKind;
      direct.values = d.exportOptionValues;
      if (d.exportKind >= kExportKindFirstPlugin)
        direct.record = app.pluginRegistry.FindById(
            app.pluginMenus.exporterEntries[std::size_t(d.exportKind - kExportKindFirstPlugin)].id.c_str());
      job.before = ReadExportTarget(d.exportKind, target);
      RunExportJob(direct);
      ExportCause cause(job.fault);
      cause.words = job.words;
      ShowImportNotice(app, ExportFailureNotice(job.status.load(), direct.kind, target, job.before, job.framesWritten, cause),
                       "Export");
    } else {
      RunExportJob(*args);
      HandleExportRequests(app, nullptr);
    }
  }
  EXPECT_EQ(app.requests.imports.importNotice, c.notice);
  if (fileTrouble) {
    EXPECT_EQ(testing::ReadWhole(protectedPath), kEarlier);
  }
  if (c.writer == Writer::kFrames && c.trouble == Trouble::kEndsInSeparator) {
    EXPECT_EQ(Names(target).size(), std::size_t(kFrames)) << "the frames went into the folder the name names";
  }
  locked.reset();
  readOnly.reset();
}

INSTANTIATE_TEST_SUITE_P(Table, ExportOntoATroubledTarget, ::testing::ValuesIn(kTroubles),
                         [](const ::testing::TestParamInfo<TroubleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo
