// The export action over an application state without a window, and the video plug-in driven
// through the host with stand-in encoders.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "editor/app_state.h"
#include "editor/export_frames.h"
#include "editor/export_job.h"
#include "editor/plugin_exporter.h"
#include "editor/plugin_options.h"
#include "io/png_sequence_exporter.h"
#include "io/project_io.h"
#include "io/staged_file.h"
#include "model/document.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmo {
namespace {

std::string Scratch(const std::string& name) {
  const std::string dir = TempFolder() + PathSeparator() + "velmo_export_job_test_" + velmo::testing::RunToken();
  static_cast<void>(MakeFolders(dir));
  return dir + PathSeparator() + name;
}

void RunToEnd(AppState& app) {
  HandleExportRequests(app, nullptr);
  while (app.exportJob) {
    std::this_thread::yield();
    HandleExportRequests(app, nullptr);
  }
}

struct ExportMessageCase {
  std::int32_t status, kind;
  const char* starts;
};
class ExportMessageTest : public ::testing::TestWithParam<ExportMessageCase> {};
TEST_P(ExportMessageTest, SaysWhatHappened) {
  const std::string m = ExportResultMessage(GetParam().status, GetParam().kind, "/out");
  EXPECT_EQ(m.rfind(GetParam().starts, 0), 0u) << m;
}
INSTANTIATE_TEST_SUITE_P(
    Messages, ExportMessageTest,
    ::testing::Values(ExportMessageCase{0, 0, "exported -> /out"},
                      // A cancel says what each exporter leaves: a sequence the frames it wrote, a
                      // GIF or a video what was there before (here nothing).
                      ExportMessageCase{8, 0, "cancelled - no frame was written."},
                      ExportMessageCase{8, 1, "cancelled - nothing was written."},
                      ExportMessageCase{8, 2, "cancelled - nothing was written."},
                      ExportMessageCase{3, 2, "FAILED - FFmpeg not found."},
                      // The built-in exporters answer 3 when they cannot create their output.
                      // A failure names the target and says why in words, never by a number.
                      ExportMessageCase{3, 0, "export FAILED -> /out: the frames could not be written - "},
                      ExportMessageCase{3, 1, "export FAILED -> /out: the file could not be written - "},
                      ExportMessageCase{6, 2, "export FAILED -> /out: the video encoder stopped with an error - "}));

TEST(ExportTargetWarning, NamesAFileOrCountsTheFolder) {
  const std::string dir = Scratch("warn");
  static_cast<void>(RemoveTree(dir));
  EXPECT_EQ(ExportTargetWarning(dir), "");
  ASSERT_TRUE(MakeFolders(dir + PathSeparator() + "sub"));
  EXPECT_EQ(ExportTargetWarning(dir), "");  // sub-folders do not count
  for (const char* n : {"a", "b", "c"}) std::ofstream(dir + PathSeparator() + n) << "x";
  EXPECT_EQ(ExportTargetWarning(dir),
            "3 files already in that folder. Exporting won't remove them - any frame this render doesn't reach stays "
            "behind.");
  EXPECT_EQ(ExportTargetWarning(dir + PathSeparator() + "a"), "That file already exists and will be replaced.");
}

// What is true of the target before Export: the open project (refused whatever the answer), a
// file the writer could not replace and why, another project, or a plain file to replace.
TEST(ExportTargetWarning, SaysWhatIsTrueOfTheTarget) {
  const std::string dir = Scratch("truth");
  static_cast<void>(RemoveTree(dir));
  ASSERT_TRUE(MakeFolders(dir));
  const std::string sep(1, PathSeparator());
  const std::string open = dir + sep + "T.velmo", other = dir + sep + "Other.VELMO", plain = dir + sep + "walk.gif";
  // The projects are projects by what they hold; the plain file only by its name would be none.
  Document film(8, 8);
  film.AddLayer("line");
  film.AddCut("01", 1, 0);
  film.RecountFrames();
  for (const std::string& f : {open, other}) ASSERT_EQ(SaveProject(film, f, nullptr), kOk);
  std::ofstream(plain) << "x";
  const std::string namedOnly = dir + sep + "notes.velmo";
  std::ofstream(namedOnly) << "x";
  EXPECT_EQ(ExportTargetWarning(namedOnly), "That file already exists and will be replaced.");
  SetOpenProjectPath(open);
  EXPECT_EQ(ExportTargetWarning(open),
            "That is the project open in Velmo: an export can't replace it (only File > Save does). Pick another name.");
  EXPECT_EQ(ExportTargetWarning(other), "That file is a Velmo project, and the export will replace it with a picture or video.");
  EXPECT_EQ(ExportTargetWarning(plain), "That file already exists and will be replaced.");
  {
    testing::TemporaryFaultScope refused(TemporaryFault::kCannotCreate);
    if (refused.ok()) {
      EXPECT_EQ(ExportTargetWarning(plain),
                "That file can't be replaced: the folder can't be written: Velmo has no permission to write there (the "
                "folder or file is protected, or the disk or folder is read-only).");
    }
  }
  SetOpenProjectPath({});
  EXPECT_EQ(ExportTargetWarning(open), "That file is a Velmo project, and the export will replace it with a picture or video.");
  static_cast<void>(RemoveTree(dir));
}

#if !defined(_WIN32)
// A target whose links lead round in a circle holds no file to replace: the warning names the
// circle, for a file export and a sequence's folder alike.
TEST(ExportTargetWarning, NamesACircleOfLinksAndNoFileToReplace) {
  const std::string dir = Scratch("circle");
  static_cast<void>(RemoveTree(dir));
  ASSERT_TRUE(MakeFolders(dir));
  for (const char* name : {"walk.gif", "walk.mp4", "frames"}) {
    const std::string target = dir + PathSeparator() + name;
    ASSERT_EQ(symlink((std::string(name) + ".other").c_str(), target.c_str()), 0);
    ASSERT_EQ(symlink(name, (target + ".other").c_str()), 0);
    EXPECT_EQ(ExportTargetWarning(target),
              "That name can't be written: it is a link, and the links from it lead round in a circle to no file.")
        << name;
  }
  static_cast<void>(RemoveTree(dir));
}
#endif

TEST(HandleExportRequests, WarnsFirstThenExportsWhenConfirmed) {
  AppState app;
  Document doc(16, 8);
  doc.AddLayer("line");
  doc.AddScene("S");
  doc.AddCut("01", 3, 0);
  doc.RecountFrames();
  app.editor.AdoptDoc(std::move(doc));
  ExportDialogState& d = app.requests.exportDialog;
  const std::string out = Scratch("seq3");
  static_cast<void>(RemoveTree(out));
  ASSERT_TRUE(MakeFolders(out));
  std::ofstream(out + PathSeparator() + "old.txt") << "x";
  d.exportPath = out;
  d.exportKind = kExportKindPngSequence;
  d.exportRequested = true;
  HandleExportRequests(app, nullptr);
  EXPECT_FALSE(app.exportJob);
  EXPECT_EQ(d.exportWarning.rfind("1 file already in that folder.", 0), 0u);
  d.exportConfirmed = true;
  d.exportRequested = true;
  RunToEnd(app);
  EXPECT_EQ(d.exportMessage, "exported -> " + out);
  EXPECT_FALSE(d.exportCard.shown);
  EXPECT_EQ(d.exportWarning, "");
}

TEST(HandleExportRequests, WaitsWhileAStrokeIsUnderWayAndMissingPluginIsNotFound) {
  AppState app;
  ExportDialogState& d = app.requests.exportDialog;
  d.exportPath = Scratch("missing_plugin.mp4");
  static_cast<void>(RemoveFile(d.exportPath));
  d.exportKind = kExportKindFirstPlugin + 3;  // no such exporter entry
  d.exportRequested = true;
  app.requests.stroke.strokeActive = true;
  HandleExportRequests(app, nullptr);
  EXPECT_TRUE(d.exportRequested);
  app.requests.stroke.strokeActive = false;
  RunToEnd(app);
  EXPECT_EQ(d.exportMessage.rfind("FAILED - FFmpeg not found.", 0), 0u);
}

#if !defined(_WIN32)
// ---- The video plug-in with stand-in encoders (shell scripts: POSIX only) ----

class MoviqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = MakePluginHostTable();
    ASSERT_TRUE(PluginRegistry::LoadOne(VELMO_MOVIQ, kPluginExporter, &host, record));
    table = static_cast<const ExporterTable*>(record.table);
    lastError = record.lastError;
  }
  void TearDown() override {
    const auto shutdown = reinterpret_cast<VelmoPluginShutdownFn>(FindExport(record.library, kExportShutdown));
    shutdown();
    UnloadDynamicLibrary(record.library);
  }
  // A stand-in encoder: a shell script with the given body.
  std::string Script(const char* name, const char* body) {
    const std::string path = Scratch(name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  std::vector<PluginOptionValue> Values(const std::string& program, const std::string& wav = "") {
    std::vector<PluginOptionValue> v(4);
    v[1].intValue = 18;
    SetOptionText(v[2], program.c_str());
    SetOptionText(v[3], wav.c_str());
    return v;
  }
  PluginHostTable host{};
  PluginRecord record;
  const ExporterTable* table = nullptr;
  VelmoPluginLastErrorFn lastError = nullptr;
};

TEST_F(MoviqTest, TablesInfoAndInit) {
  const auto getTable = reinterpret_cast<VelmoPluginGetTableFn>(FindExport(record.library, kExportGetTable));
  EXPECT_EQ(getTable(1), nullptr);
  EXPECT_EQ(table->size, 72u);  // with the watch a cancel reaches the encoder through
  EXPECT_NE(table->watch, nullptr);
  EXPECT_STREQ(table->extensions(), "mp4;mkv");
  EXPECT_EQ(table->optionCount(), 4);
  EXPECT_STREQ(table->options()[3].key, "host.audio");
  EXPECT_STREQ(table->options()[3].defaultText, "");
  const auto init = reinterpret_cast<VelmoPluginInitFn>(FindExport(record.library, kExportInit));
  PluginHostTable small = host;
  small.size = 39;
  EXPECT_EQ(init(&small), 2);
  EXPECT_STREQ(lastError(), "bad host api");
  EXPECT_EQ(init(&host), 0);
  EXPECT_STREQ(lastError(), "bad host api");  // a success keeps the latest failure's text
}

TEST_F(MoviqTest, ArgumentsGoAsAVectorWithClampedQualityAndAudioAfterTheInput) {
  // An even size goes as the YUV planes the plug-in converts; an odd one as RGBA rows that
  // ffmpeg crops to even and converts with the same matrix and range.
  struct Case {
    std::int32_t w, h;
    const char* input;
    const char* filter;
  };
  const Case cases[] = {
      {4, 2, "-pix_fmt\nyuv420p\n-s\n4x2\n", ""},
      {5, 3, "-pix_fmt\nrgba\n-s\n5x3\n",
       "-vf\nscale=trunc(iw/2)*2:trunc(ih/2)*2:out_color_matrix=bt709:out_range=tv,format=yuv420p\n"},
  };
  for (const Case& c : cases) {
    const std::string args = Scratch("args.txt");
    const std::string program = Script("record_args.sh", ("printf '%s\\n' \"$@\" > '" + args + "'; cat > /dev/null").c_str());
    std::vector<PluginOptionValue> v = Values(program, "/tmp/a b \"c\".wav");
    v[0].intValue = 1;
    v[1].intValue = 60;
    void* h = nullptr;
    ASSERT_EQ(table->begin("/tmp/out \"x\".mp4", c.w, c.h, 24.0f, v.data(), 4, &h), 0);
    EXPECT_EQ(table->finish(h), 0);
    std::ifstream in(args);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, std::string("-y\n-loglevel\nerror\n-xerror\n-f\nrawvideo\n") + c.input +
                       "-r\n24.00000\n-i\n-\n-i\n/tmp/a b \"c\".wav\n"
                       "-c:a\naac\n-b:a\n192k\n-map\n0:v:0\n-map\n1:a:0\n-shortest\n-c:v\nlibx265\n-crf\n51\n-pix_fmt\nyuv420p\n" +
                       c.filter +
                       "-colorspace\nbt709\n-color_primaries\nbt709\n-color_trc\nbt709\n-color_range\ntv\n/tmp/out \"x\".mp4\n")
        << c.w << "x" << c.h;
  }
}

TEST_F(MoviqTest, BadArgumentsAndAMissingProgram) {
  void* h = reinterpret_cast<void*>(1);
  EXPECT_EQ(table->begin("out.mp4", 4, 2, 0.0f, nullptr, 0, &h), 2);
  EXPECT_EQ(table->begin(nullptr, 4, 2, 24.0f, nullptr, 0, &h), 2);
  EXPECT_EQ(table->begin("out.mp4", 0, 2, 24.0f, nullptr, 0, &h), 2);
  EXPECT_STREQ(lastError(), "bad arguments");
  EXPECT_EQ(h, reinterpret_cast<void*>(1));
  std::vector<PluginOptionValue> v = Values("/nonexistent/ffmpeg");
  EXPECT_EQ(table->begin("out.mp4", 4, 2, 24.0f, v.data(), 3, &h), 3);
  EXPECT_STREQ(lastError(), "could not start ffmpeg - is it installed / on PATH?");
  EXPECT_EQ(h, nullptr);
  table->abort(nullptr);  // nothing happens
  EXPECT_EQ(table->finish(nullptr), 2);
}

TEST_F(MoviqTest, FrameChecksAndStrideSendOnlyTheRows) {
  // An odd width: the frame goes as RGBA rows.
  const std::string bytes = Scratch("bytes.bin");
  const std::string program = Script("record_bytes.sh", ("cat > '" + bytes + "'").c_str());
  std::vector<PluginOptionValue> v = Values(program);
  void* h = nullptr;
  ASSERT_EQ(table->begin("out.mp4", 3, 2, 24.0f, v.data(), 3, &h), 0);
  std::vector<std::uint8_t> px(2 * 16);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i);
  PluginFrame wide{px.data(), 4, 2, 16, 0};
  EXPECT_EQ(table->writeFrame(h, &wide), 7);
  PluginFrame shortStride{px.data(), 3, 2, 8, 0};
  EXPECT_EQ(table->writeFrame(h, &shortStride), 2);
  PluginFrame padded{px.data(), 3, 2, 16, 0};
  EXPECT_EQ(table->writeFrame(h, &padded), 0);
  EXPECT_EQ(table->finish(h), 0);
  std::ifstream in(bytes, std::ios::binary);
  std::vector<char> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(got.size(), 24u);
  EXPECT_EQ(std::uint8_t(got[12]), 16);  // the second row starts at the stride
}

TEST_F(MoviqTest, AnEvenFrameGoesAsYuvPlanesReadAtItsStride) {
  const std::string bytes = Scratch("planes.bin");
  const std::string program = Script("record_planes.sh", ("cat > '" + bytes + "'").c_str());
  std::vector<PluginOptionValue> v = Values(program);
  void* h = nullptr;
  ASSERT_EQ(table->begin("out.mp4", 2, 2, 24.0f, v.data(), 3, &h), 0);
  std::vector<std::uint8_t> px(2 * 12);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i);
  PluginFrame shortStride{px.data(), 2, 2, 4, 0};
  EXPECT_EQ(table->writeFrame(h, &shortStride), 2);
  PluginFrame padded{px.data(), 2, 2, 12, 0};
  EXPECT_EQ(table->writeFrame(h, &padded), 0);
  EXPECT_EQ(table->finish(h), 0);
  std::ifstream in(bytes, std::ios::binary);
  std::vector<char> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(got.size(), 6u);  // four Y, one U, one V
  // Luma of (0, 1, 2) and of the second row's first pixel (12, 13, 14), read at the stride: 17
  // and 27 by the BT.709 limited-range formula (the pixel 8 bytes on would give 24).
  EXPECT_EQ(std::uint8_t(got[0]), 17);
  EXPECT_EQ(std::uint8_t(got[2]), 27);
}

TEST_F(MoviqTest, EncoderThatFailsGivesStatus6) {
  const std::string program = Script("fails.sh", "exit 1");
  std::vector<PluginOptionValue> v = Values(program);
  void* h = nullptr;
  ASSERT_EQ(table->begin("out.mp4", 2, 2, 24.0f, v.data(), 3, &h), 0);
  EXPECT_EQ(table->finish(h), 6);
  EXPECT_STREQ(lastError(), "ffmpeg exited with an error");
}

TEST_F(MoviqTest, EncoderThatDiesEarlyFailsTheExportWith6NotACrash) {
  const std::string program = Script("dies.sh", "exit 0");
  Document doc(640, 480);
  doc.AddLayer("line");
  doc.AddScene("S");
  doc.AddCut("01", 6, 0);
  doc.RecountFrames();
  PluginExporter exporter(&record, Values(program));
  // Each frame is larger than the pipe's buffer, so the dead reader is seen as a broken pipe.
  EXPECT_EQ(ExportFrames(doc, exporter, Scratch("dies.mp4"), {}, nullptr, 100, 0, -1), kStatusDevice);
}

TEST_F(MoviqTest, AbortKillsTheEncoder) {
  const std::string program = Script("waits.sh", "cat > /dev/null");
  std::vector<PluginOptionValue> v = Values(program);
  void* h = nullptr;
  ASSERT_EQ(table->begin("out.mp4", 2, 2, 24.0f, v.data(), 3, &h), 0);
  table->abort(h);  // returns only once the child is reaped
}
#endif

}  // namespace
}  // namespace velmo
