// The Export dialog's arithmetic as tables: default paths by format, the frame range, the size
// preview, and the video-import fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/dynamic_library.h"
#include "ui/dialogs/export_dialog_logic.h"

namespace velmo {
namespace {

// Exercises the functions behind the Export dialog and the video-import fields with plain state
// objects, so no window is needed. Kind, range and button tests change an ExportDialogState in
// place and read its fields back, while the size, label and clamp checks compare returned values.
// The menus built here supply both kinds of exporter: one with extensions and options, and one
// with neither, which has to fall back to a bare path and no option values.
PluginMenus TwoExporters(const PluginOptionDesc* options, std::int32_t count) {
  PluginMenus m;
  PluginMenuEntry video;
  video.name = "Video (ffmpeg)";
  video.extensions = "mp4;mkv";
  // Only the array's address and count go into the entry, so the descriptors have to outlive the
  // menus that point at them.
  video.options = options;
  video.optionCount = count;
  m.exporterEntries.push_back(video);
  PluginMenuEntry bare;
  bare.name = "Bare";
  m.exporterEntries.push_back(bare);
  return m;
}

TEST(ExportFormat, ChoosingAKindSetsPathAndOptions) {
  const PluginOptionDesc opts[] = {{"crf", "Quality", kOptionInteger, 0, 0.0, 51.0, 23.0, nullptr, nullptr},
                                   {"host.audio", "audio", kOptionText, 0, 0.0, 0.0, 0.0, nullptr, nullptr}};
  const PluginMenus menus = TwoExporters(opts, 2);
  // One state runs through every row, so the GIF row starts with the two values left by the video
  // row and proves they are dropped.
  ExportDialogState d;
  struct Case {
    std::int32_t kind;
    const char* path;
    const char* label;
    std::size_t values;
  };
  // The path takes the first listed extension, so "mp4;mkv" gives export.mp4; an entry without
  // extensions gives plain "export". The count of 2 includes host.audio, as host options get a
  // value too.
  const Case cases[] = {
      {kExportKindFirstPlugin, "export.mp4", "Video (ffmpeg)", 2},
      {kExportKindGif, "export.gif", "Animated GIF", 0},  // the plug-in's values go
      {kExportKindFirstPlugin + 1, "export", "Bare", 0},
      {kExportKindPngSequence, "export", "PNG sequence (folder)", 0},
  };
  for (const Case& c : cases) {
    // Both texts are set again on each pass, so every change of kind has to clear them itself.
    d.exportWarning = "export.gif already exists";
    d.exportMessage = "exported -> export.gif";
    ChooseExportKind(d, c.kind, menus);
    EXPECT_EQ(d.exportPath, c.path);
    EXPECT_EQ(ExportKindLabel(c.kind, menus), c.label);
    EXPECT_EQ(d.exportOptionValues.size(), c.values);
    EXPECT_TRUE(d.exportWarning.empty());
    EXPECT_TRUE(d.exportMessage.empty());
  }
  // The loop ended on the PNG sequence with no values left, so this choice has to rebuild them
  // from the defaults: crf 23.0 becomes 23.
  ChooseExportKind(d, kExportKindFirstPlugin, menus);
  EXPECT_EQ(d.exportOptionValues[0].intValue, 23);
  ASSERT_NE(ExportPluginEntry(d, menus), nullptr);
  EXPECT_TRUE(ExporterNeedsFfmpeg(*ExportPluginEntry(d, menus)));
  EXPECT_FALSE(ExporterNeedsFfmpeg(menus.exporterEntries[1]));
  // A kind that matches no format and no menu entry yields an empty label.
  EXPECT_EQ(ExportKindLabel(9, menus), "");
  EXPECT_EQ(ExportKindLabel(-3, menus), "");
}

TEST(ExportRange, ClampsForShowAndAfterEdits) {
  struct Case {
    std::int32_t frames, from, to;
    bool edited;
    std::int32_t wantFrom, wantTo;
    const char* text;
  };
  // Both ends are inclusive, so 3 to 12 is 12 - 3 + 1 = 10 frames. When the ends cross, the last
  // frame is raised to the first: 10 to 5 becomes 10 to 10.
  const Case cases[] = {
      {24, 10, 5, true, 10, 10, "1 frame of 24"},
      {24, 3, 12, true, 3, 12, "10 frames of 24"},
      {24, 0, 99, false, 1, 24, "24 frames of 24"},
      {24, 30, -2, false, 24, 24, "1 frame of 24"},
      {0, 5, 5, true, 1, 1, "1 frame of 1"},  // an empty film still reads as one frame
      {24, -7, 0, true, 1, 1, "1 frame of 24"},
  };
  for (const Case& c : cases) {
    ExportDialogState d;
    d.exportFrom = c.from;
    d.exportTo = c.to;
    if (c.edited) ClampExportRangeAfterEdit(d, c.frames);
    else ClampExportRangeForShow(d, c.frames);
    EXPECT_EQ(d.exportFrom, c.wantFrom) << c.text;
    EXPECT_EQ(d.exportTo, c.wantTo) << c.text;
    EXPECT_EQ(ExportRangeText(d, c.frames), c.text);
  }
}

TEST(ExportSize, PreviewMatchesWhatIsWritten) {
  struct Case {
    std::int32_t scale, cw, ch;
    float camW, camH;
    const char* text;
  };
  // Sides are cut to even numbers before and after scaling: 1919 x 1081 becomes 1918 x 1080, and
  // half of that, 959 x 540, becomes 958 x 540. No side falls below 2, a scale of 0 reads as full
  // size, and an infinite camera width falls back to the canvas.
  const Case cases[] = {
      {50, 2000, 2000, 1919.0f, 1081.0f, "958 x 540  (from 1918 x 1080)"},
      {100, 2000, 2000, 1919.0f, 1081.0f, "1918 x 1080 - what the camera sees"},
      {100, 641, 481, 0.0f, 100.0f, "640 x 480 - what the camera sees"},  // no camera: the canvas
      {10, 64, 48, 0.0f, 0.0f, "6 x 4  (from 64 x 48)"},
      {10, 3, 3, 0.0f, 0.0f, "2 x 2  (from 2 x 2)"},
      {0, 3, 3, 1.4f, 1.6f, "2 x 2 - what the camera sees"},
      {99, 100, 100, std::numeric_limits<float>::infinity(), 10.0f, "98 x 98  (from 100 x 100)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportSizeText(PreviewExportSize(c.scale, c.cw, c.ch, c.camW, c.camH)), c.text);
  }
}

TEST(ExportButtons, OverwriteOnlyWhenWarned) {
  ExportDialogState d;
  PressExport(d);
  EXPECT_TRUE(d.exportRequested);
  EXPECT_FALSE(d.exportConfirmed);
  d = ExportDialogState{};
  d.exportWarning = "export/ holds 24 frames already";
  // Confirmation hangs on this flag and not on the warning alone; the last case has a warning
  // without it and only gets a request.
  d.exportOverwriteOffered = true;
  PressExport(d);
  EXPECT_TRUE(d.exportConfirmed);
  // A warning of a target the writer can't write offers no Overwrite: pressing only looks again.
  d = ExportDialogState{};
  d.exportWarning = "That file can't be replaced: the disk is full.";
  PressExport(d);
  EXPECT_TRUE(d.exportRequested);
  EXPECT_FALSE(d.exportConfirmed);
  d.exportDialogOpen = true;
  CloseExportDialog(d);
  EXPECT_TRUE(d.exportWarning.empty());
  EXPECT_FALSE(d.exportDialogOpen);
}

// Without its plug-in, Import Video names the library file and folder as this platform has them.
TEST(VideoImportDialog, MissingPlugInNamesThisPlatformsLibrary) {
  // The library ending is passed in, so both platforms' wording is checked whichever one runs the
  // test.
  const struct {
    const char* ending;
    const char* file;
    const char* folder;
    const char* program;
  } cases[] = {
      {".dll", "vidin.dll", "plugins\\importers\\", "velmo.exe"},
      {".so", "vidin.so", "plugins/importers/", "velmo program"},
  };
  for (const auto& c : cases) {
    const std::string text = VideoImporterMissingText(c.ending);
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
    EXPECT_NE(text.find(c.folder), std::string::npos) << text;
    EXPECT_NE(text.find(c.program), std::string::npos) << text;
  }
  const std::string here = VideoImporterMissingText(DynamicLibraryExtension());
#ifdef _WIN32
  EXPECT_NE(here.find("plugins\\importers\\"), std::string::npos) << here;
#else
  // Checking only for what must be absent lets this branch hold for library endings other than .so
  // as well.
  EXPECT_EQ(here.find("DLL"), std::string::npos) << here;
  EXPECT_EQ(here.find(".dll"), std::string::npos) << here;
  EXPECT_EQ(here.find('\\'), std::string::npos) << here;
#endif
}

TEST(VideoImportFields, Clamp) {
  EXPECT_EQ(ClampVideoStart(-1.0f), 0.0f);
  // Comparisons with NaN are false, so a clamp built on them alone could let it through; it has to
  // become 0.
  EXPECT_EQ(ClampVideoStart(std::nanf("")), 0.0f);
  EXPECT_EQ(ClampVideoStart(2.5f), 2.5f);
  EXPECT_EQ(ClampVideoFrameCap(0), 1);
  EXPECT_EQ(ClampVideoFrameCap(5000), 2000);
  EXPECT_EQ(ClampVideoFrameCap(240), 240);
}

}  // namespace
}  // namespace velmo
