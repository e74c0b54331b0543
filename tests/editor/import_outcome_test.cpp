// Every import kind, refused, says why in the same words on the console, in the window's notice
// and in the outcome the bridge answers from; and the causes are judged from what the file holds.
#include "editor/import_outcome.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/app_state.h"
#include "editor/import_actions.h"
#include "tests/editor/editor_film.h"
#include "tests/editor/refused_imports.h"

namespace velmo {
namespace {


bool ImportRequests::*RequestOf(const std::string& kind) {
  if (kind == "audio") return &ImportRequests::importAudioRequested;
  if (kind == "image") return &ImportRequests::importImageRequested;
  if (kind == "seq") return &ImportRequests::importSequenceRequested;
  if (kind == "gif") return &ImportRequests::importGifRequested;
  return &ImportRequests::importVideoRequested;
}

class ImportRefusal : public ::testing::TestWithParam<const char*> {};

// Asked for as a menu's request with its path (the bridge's and a dialog's way in), whatever the
// kind: nothing lands, the console line ends with the cause, the notice shows with it, and the
// outcome holds it.
TEST_P(ImportRefusal, TheConsoleTheNoticeAndTheOutcomeNameTheCause) {
  const testing::ScratchDir dir{"refused"};
  const testing::RefusedImport c = testing::MakeRefusedImport(dir, GetParam());
  ASSERT_FALSE(c.path.empty());
  [[maybe_unused]] PluginHostTable host{};
  PluginRecord record;  // outlives the editor, which holds its importer's table
  AppState app;
  test::BuildFilm(app.editor, {"bg", "line"}, {2, 4}, 64, 48);
  app.editor.activeLayer = 1;
#if defined(VELMO_VIDIN)
  if (c.kind == "video") {
    ASSERT_TRUE(testing::LoadVideoImporter(app, VELMO_VIDIN, host, record));
  }
#endif
  ImportRequests& im = app.requests.imports;
  im.*RequestOf(c.kind) = true;
  im.importPath = c.path;
  ::testing::internal::CaptureStdout();
  const bool ended = testing::RunImportsToTheirEnd(app);
  const std::string console = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ended);

  EXPECT_NE(console.find("[app] import " + c.what + " FAILED <- " + c.path + ": " + c.cause + "\n"), std::string::npos)
      << console;
  const ImportOutcome& o = im.lastImport;
  EXPECT_EQ(o.ended, 1u);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.kind, c.what);
  EXPECT_EQ(o.path, c.path);
  EXPECT_EQ(o.cause, c.cause);
  EXPECT_TRUE(im.importNoticeOpen) << "the window says it, however the import was asked for";
  EXPECT_EQ(im.importNoticeTitle, "Import");
  // The notice's sentence holds the cause (its first letter may be a capital there).
  EXPECT_NE(im.importNotice.find(c.cause.substr(1)), std::string::npos) << im.importNotice;
  EXPECT_EQ(app.editor.history.Count(), 0) << "nothing landed";
  EXPECT_TRUE(app.editor.document.audioTracks.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ImportRefusal,
                         ::testing::Values("AdpcmWav", "GsmWav", "EmptyWav", "HeaderOnlyWav", "CutPng", "EmptyGif",
                                           "ZerosGif", "FolderWithoutPictures", "FolderOfACutPicture",
                                           "MissingAudio", "EmptyAudio", "FolderAudio", "MissingImage",
                                           "EmptyImage", "FolderImage", "MissingGif", "FolderGif",
                                           "MissingVideo", "EmptyVideo", "FolderVideo"
#if !defined(_WIN32)
                                           ,
                                           "SoundOnlyVideo"
#endif
                                           ),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// What the file holds decides the cause, not its name.
TEST(ImportCauses, ArePickedFromWhatStandsAtThePath) {
  testing::ScratchDir dir{"causes"};
  const std::string png = testing::CutPng();
  ASSERT_TRUE(testing::WriteWhole(dir.File("cut.gif"), png));
  ASSERT_TRUE(testing::WriteWhole(dir.File("jpeg.png"), std::string("\xFF\xD8\xFF\xE0 cut", 8)));
  ASSERT_TRUE(testing::WriteWhole(dir.File("gif.png"), "GIF89a"));
  ASSERT_TRUE(testing::WriteWhole(dir.File("bmp.png"), "BM"));
  ASSERT_TRUE(MakeFolder(dir.File("folder.png")));
  EXPECT_EQ(GifUnreadCause(dir.File("cut.gif")), "it isn't a GIF file");
  EXPECT_EQ(GifUnreadCause(dir.File("gif.png")), "") << "a GIF by what it holds, whatever its name";
  EXPECT_EQ(GifUnreadCause(dir.File("missing.gif")), "the file isn't there");
  EXPECT_EQ(GifUnreadCause(dir.File("folder.png")), "it is a folder");
  EXPECT_EQ(PictureUnreadCause(dir.File("cut.gif")),
            "it is a PNG file Velmo could not decode: it is damaged, cut short or too large");
  EXPECT_EQ(PictureUnreadCause(dir.File("jpeg.png")),
            "it is a JPEG file Velmo could not decode: it is damaged, cut short or too large");
  EXPECT_EQ(PictureUnreadCause(dir.File("bmp.png")),
            "it is a BMP file Velmo could not decode: it is damaged, cut short or too large");
  EXPECT_EQ(PictureUnreadCause(dir.File("gif.png")), "it isn't a picture Velmo can read (PNG, JPEG, BMP or TGA)");
  EXPECT_EQ(PictureUnreadCause(dir.File("folder.png")), "it is a folder");
  EXPECT_EQ(PictureUnreadCause(dir.File("missing.png")), "the file isn't there");
  EXPECT_EQ(CauseOf("Nowhere to put it - the active layer is locked or missing."),
            "nowhere to put it - the active layer is locked or missing");
  EXPECT_EQ(CauseOf("GIF frames."), "GIF frames") << "a word in capitals keeps them";
  EXPECT_EQ(VideoImportCause(false, 0, 0, nullptr, 0.0f), "it holds no video frames (is it sound only?)");
  EXPECT_EQ(VideoImportCause(false, 4, 0, nullptr, 2.0f), "it has no video frames past the start point");
  EXPECT_EQ(VideoImportCause(false, 5, 0, "ffmpeg could not decode the file - is it a video?", 0.0f),
            "ffmpeg could not decode the file - is it a video?");
  EXPECT_EQ(VideoImportCause(false, 5, 3, "cut", 0.0f), "") << "frames landed";
}

}  // namespace
}  // namespace velmo
