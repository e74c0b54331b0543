// The import action on files made at test time by ffmpeg, ImageMagick and gifsicle (each case
// skips when its tool is absent): sound tracks, an image into the cel, image sequences and
// animated GIFs, each one undo step, and files that cannot be read changing nothing.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "io/gif_io.h"
#include "io/mp3_frame.h"
#include "io/png_io.h"
#include "platform/file_dialogs.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/editor/editor_film.h"
#include "tests/editor/held_jobs.h"
#include "tests/editor/sequence_wait.h"
#include "tests/io/exif_builder.h"
#include "tests/io/external_tools.h"
#include "tests/io/gif_builder.h"
#include "tests/io/scratch_dir.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace velmo {
namespace {

constexpr std::uint32_t kPictureRed = 0xFF0000FFu;

// Skips the test (not just the helper) when a standard tool is missing.
#define NEED_TOOL(tool) \
  if (!testing::ToolAvailable(tool)) GTEST_SKIP() << tool << " is not installed"

class ImportActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::BuildFilm(app.editor, {"bg", "line"}, {2, 4}, 64, 48);
    app.editor.activeLayer = 1;
    app.editor.playhead = 2;  // cut 1, frame 0
  }
  std::string Make(const std::string& name, const std::string& command) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(testing::RunQuiet(command + " '" + path + "'")) << command;
    return path;
  }
  void Import(bool ImportRequests::*request, const std::string& path) {
    app.requests.imports.*request = true;
    app.requests.imports.importPath = path;
    HandleImportRequests(app, nullptr);
    if (app.sequenceJob) test::FinishSequenceImport(app);  // its pictures land once all are read
    if (app.requests.floating.floatActive) CommitFloat(app);  // an unmoved float pushes nothing
  }
  const Cel* ShownCel(std::int32_t cut, std::int32_t frame) {
    return app.editor.document.CelAt(test::Shown(app.editor, cut, 1, frame));
  }
  std::int32_t Steps() const { return app.editor.history.Count(); }
  void Undo() { ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk); }

  testing::ScratchDir dir{"import"};
  AppState app;
};

TEST_F(ImportActionsTest, WavAndCapitalMp3BecomeSoundTracksAsOneUndoStepEach) {
  NEED_TOOL("ffmpeg");
  const std::string wav = Make("beep.wav", "ffmpeg -y -f lavfi -i sine=frequency=440:duration=0.5 -ac 1 -ar 8000");
  const std::string mp3 =
      Make("TUNE.MP3", "ffmpeg -y -f lavfi -i sine=frequency=220:duration=0.5 -ac 2 -ar 44100 -c:a libmp3lame -f mp3");
  app.editor.playhead = 3;
  Import(&ImportRequests::importAudioRequested, wav);
  ASSERT_EQ(app.editor.document.audioTracks.size(), 1u);
  const AudioTrack& beep = app.editor.document.audioTracks[0];
  EXPECT_EQ(beep.name, "beep");
  EXPECT_EQ(beep.rate, 8000);
  EXPECT_EQ(beep.FrameCount(), 4000);
  EXPECT_EQ(beep.offset, 3);
  Import(&ImportRequests::importAudioRequested, mp3);
  ASSERT_EQ(app.editor.document.audioTracks.size(), 2u);
  EXPECT_EQ(app.editor.document.audioTracks[1].channels, 2) << "the MP3 reader took the capital .MP3";
  EXPECT_EQ(Steps(), 2);
  Undo();
  EXPECT_EQ(app.editor.document.audioTracks.size(), 1u);
}

TEST_F(ImportActionsTest, SoundTheReadersRefuseAddsNothing) {
  const std::string ogg = dir.File("voice.ogg");
  std::FILE* f = std::fopen(ogg.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("OggS not really", f);
  std::fclose(f);
  Import(&ImportRequests::importAudioRequested, ogg);
  EXPECT_TRUE(app.requests.imports.importNoticeOpen) << "the user is told, not left guessing";
  EXPECT_EQ(app.requests.imports.importNotice, "Couldn't import voice.ogg: it isn't a WAV or MP3 file Velmo can read.");
  Import(&ImportRequests::importAudioRequested, dir.File("missing.wav"));
  EXPECT_TRUE(app.editor.document.audioTracks.empty());
  EXPECT_EQ(Steps(), 0);
}

// A sound that is not read says why: a file that is not there, or an MP3 of a kind the reader
// does not take (which kind, at its rate), each adding nothing.
TEST_F(ImportActionsTest, SoundThatIsNotReadSaysWhy) {
  // Four frames of silence under one header: 64 kbit/s, MPEG-2 at 22.05 kHz and MPEG-2.5 at 8 kHz.
  const auto frames = [&](const char* name, std::uint8_t versionByte, std::uint8_t rateByte) {
    const std::uint8_t header[4] = {0xFF, versionByte, rateByte, 0xC0};
    mp3::FrameHeader h;
    EXPECT_TRUE(mp3::ParseHeader(header, h));
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
      bytes.append(reinterpret_cast<const char*>(header), 4);
      bytes.append(h.frameLength - 4, '\0');
    }
    EXPECT_TRUE(testing::WriteWhole(dir.File(name), bytes));
    return dir.File(name);
  };
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {dir.File("missing.wav"), "Couldn't import missing.wav: the file isn't there."},
      {dir.File("missing.mp3"), "Couldn't import missing.mp3: the file isn't there."},
      {frames("radio.mp3", 0xF3, 0x80),
       "Couldn't import radio.mp3: it is an MPEG-2 MP3 (22.05 kHz), and Velmo reads only MPEG-1 MP3s (32, 44.1 "
       "and 48 kHz)."},
      {frames("phone.mp3", 0xE3, 0x88),
       "Couldn't import phone.mp3: it is an MPEG-2.5 MP3 (8 kHz), and Velmo reads only MPEG-1 MP3s (32, 44.1 "
       "and 48 kHz)."},
  };
  for (const auto& c : cases) {
    app.requests.imports.importNotice.clear();
    Import(&ImportRequests::importAudioRequested, c.path);
    EXPECT_EQ(app.requests.imports.importNotice, c.says);
  }
  EXPECT_TRUE(app.editor.document.audioTracks.empty());
  EXPECT_EQ(Steps(), 0);
}

// A WAV of `frames` frames (mono, 8 kHz) in the given encoding, its data chunk naming
// `namedBytes` when that is not zero.
std::string WavFile(std::uint32_t tag, std::uint32_t bits, std::uint32_t frames, std::uint32_t namedBytes = 0) {
  const std::uint32_t dataBytes = frames * bits / 8;
  std::string b = "RIFF";
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
  };
  put(36 + dataBytes, 4);
  b += "WAVEfmt ";
  put(16, 4);
  put(tag, 2);
  put(1, 2);
  put(8000, 4);
  put(8000 * bits / 8, 4);
  put((bits + 7) / 8, 2);
  put(bits, 2);
  b += "data";
  put(namedBytes ? namedBytes : dataBytes, 4);
  for (std::uint32_t i = 0; i < dataBytes; ++i) b.push_back(char(i * 7));
  return b;
}

// Four silent MPEG-1 frames (128 kbit/s, 44.1 kHz, mono): 4608 samples.
std::string Mp3File() {
  const std::uint8_t header[4] = {0xFF, 0xFB, 0x90, 0xC4};
  mp3::FrameHeader h;
  EXPECT_TRUE(mp3::ParseHeader(header, h));
  std::string bytes;
  for (int i = 0; i < 4; ++i) {
    bytes.append(reinterpret_cast<const char*>(header), 4);
    bytes.append(h.frameLength - 4, '\0');
  }
  return bytes;
}

// Sound files whose name or encoding once made Import Audio say only "it isn't a WAV or MP3 file
// Velmo can read": each is read by what it holds, or its notice says what it is.
TEST_F(ImportActionsTest, SoundIsReadByWhatTheFileHoldsOrSaysWhatItIs) {
  ASSERT_TRUE(MakeFolder(dir.File("folder.wav")));
  const struct {
    const char* name;
    std::string bytes;  // written unless the name is the folder's
    std::int32_t frames;  // of the track imported; 0 when none is
    std::int32_t rate;
    const char* says;  // the notice, or "" for none
  } cases[] = {
      {"int32.wav", WavFile(1, 32, 800), 800, 8000, ""},
      {"double.wav", WavFile(3, 64, 800), 800, 8000, ""},
      {"mulaw.wav", WavFile(7, 8, 800), 800, 8000, ""},
      {"adpcm.wav", WavFile(0x11, 4, 800), 0, 0,
       "Couldn't import adpcm.wav: it is a WAV file whose sound is compressed as IMA ADPCM; Velmo reads WAV files "
       "of 8-, 16-, 24- or 32-bit integer, 32- or 64-bit float, mu-law or A-law samples, and MP3 files."},
      {"cut.wav", WavFile(1, 16, 2400, 16000), 2400, 8000,
       "cut.wav is cut short: its header names 1.0 s of sound but the file holds only the first 300 ms, which Velmo "
       "imported."},
      {"silent.wav", WavFile(1, 16, 0), 0, 0, "Couldn't import silent.wav: it holds no sound."},
      {"take.mp3", WavFile(1, 16, 400), 400, 8000, ""},
      {"tune.wav", Mp3File(), 4 * 1152, 44100, ""},
      {"folder.wav", "", 0, 0, "Couldn't import folder.wav: it is a folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(testing::WriteWhole(path, c.bytes));
    }
    app.requests.imports.importNotice.clear();
    app.requests.imports.importNoticeOpen = false;
    const std::size_t tracks = app.editor.document.audioTracks.size();
    Import(&ImportRequests::importAudioRequested, path);
    EXPECT_EQ(app.requests.imports.importNotice, c.says);
    EXPECT_EQ(app.requests.imports.importNoticeOpen, *c.says != '\0');
    if (c.frames == 0) {
      EXPECT_EQ(app.editor.document.audioTracks.size(), tracks);
      continue;
    }
    if (app.editor.document.audioTracks.size() != tracks + 1) {
      ADD_FAILURE() << "no sound track was added";
      continue;
    }
    const AudioTrack& track = app.editor.document.audioTracks.back();
    EXPECT_EQ(track.FrameCount(), c.frames);
    EXPECT_EQ(track.rate, c.rate);
  }
  EXPECT_EQ(Steps(), 6) << "one step per sound read";
}

TEST_F(ImportActionsTest, AWidePictureIsScaledIntoTheCelCentredAsOneUndoStep) {
  NEED_TOOL("convert");
  const std::string png = Make("wide.png", "convert -size 128x48 xc:'#FF0000'");
  const auto before = test::AllExposures(app.editor);
  Import(&ImportRequests::importImageRequested, png);
  const Cel* cel = ShownCel(1, 0);
  ASSERT_NE(cel, nullptr);
  // 128 x 48 fits as 64 x 24 at rows 12..35.
  EXPECT_EQ(cel->raster.GetPixel(32, 24), kPictureRed);
  EXPECT_EQ(cel->raster.GetPixel(0, 12), kPictureRed);
  EXPECT_EQ(cel->raster.GetPixel(32, 11) >> 24, 0u);
  EXPECT_EQ(cel->raster.GetPixel(32, 36) >> 24, 0u);
  ASSERT_EQ(Steps(), 1);
  EXPECT_STREQ(app.editor.history.UndoLabel(), "Import Image");
  Undo();
  EXPECT_EQ(test::AllExposures(app.editor), before);
}

TEST_F(ImportActionsTest, ImportedPixelsDropTheSwatchIdsUnderThemInTheSameStep) {
  NEED_TOOL("convert");
  const std::string png = Make("dot.png", "convert -size 64x48 xc:none -fill '#00FF00' -draw 'rectangle 0,0 9,9'");
  const std::int32_t id = test::PutCel(app.editor, 1, 1, {0});
  Cel* cel = app.editor.document.CelAt(id);
  ASSERT_EQ(cel->indexPlane.Allocate(64, 48), kOk);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) cel->indexPlane.Set(x, y, 7);
  Import(&ImportRequests::importImageRequested, png);
  cel = app.editor.document.CelAt(test::Shown(app.editor, 1, 1, 0));
  ASSERT_TRUE(cel->indexPlane.HasStorage());
  EXPECT_EQ(cel->indexPlane.Get(5, 5), kNoSwatch) << "under the imported pixels";
  EXPECT_EQ(cel->indexPlane.Get(30, 30), 7) << "outside them";
  ASSERT_EQ(Steps(), 1);
  Undo();
  cel = app.editor.document.CelAt(test::Shown(app.editor, 1, 1, 0));
  EXPECT_EQ(cel->indexPlane.Get(5, 5), 7);
}

TEST_F(ImportActionsTest, APictureTheReaderRefusesChangesNothing) {
  const std::string bad = dir.File("bad.png");
  std::FILE* f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("\x89PNG\r\n\x1a\n but nothing after", f);
  std::fclose(f);
  const auto before = test::AllExposures(app.editor);
  const std::int32_t cels = app.editor.document.CelSlotCount();
  Import(&ImportRequests::importImageRequested, bad);
  EXPECT_EQ(test::AllExposures(app.editor), before);
  EXPECT_EQ(app.editor.document.CelSlotCount(), cels);
  EXPECT_EQ(Steps(), 0);
  EXPECT_TRUE(app.requests.imports.importNoticeOpen);
  EXPECT_EQ(app.requests.imports.importNotice,
            "Couldn't import bad.png: it is a PNG file Velmo could not decode: it is damaged, cut short or too large.");
}

// A folder import from the menu that places nothing says why in the import notice: a folder
// that is not there, a file where the folder should be, a folder without pictures, and one whose
// pictures all fail to read.
TEST_F(ImportActionsTest, AFolderThatPlacesNothingSaysWhy) {
  ASSERT_TRUE(MakeFolder(dir.File("empty")));
  ASSERT_TRUE(testing::WriteWhole(dir.File("notes.txt"), "a file"));
  const struct {
    std::string folder;
    std::string says;
  } cases[] = {
      {dir.File("gone"), "The folder " + dir.File("gone") + " isn't there."},
      {dir.File("notes.txt"), dir.File("notes.txt") + " is not a folder."},
      {dir.File("empty"), "There are no pictures (PNG, JPEG, BMP or TGA) in that folder."},
  };
  for (const auto& c : cases) {
    Import(&ImportRequests::importSequenceRequested, c.folder);
    EXPECT_TRUE(app.requests.imports.importNoticeOpen) << c.folder;
    EXPECT_EQ(app.requests.imports.importNotice, c.says);
    app.requests.imports.importNoticeOpen = false;
  }
  const std::string broken = dir.File("broken");
  ASSERT_TRUE(MakeFolder(broken));
  for (const char* name : {"/1.png", "/2.png"}) {
    std::FILE* f = std::fopen((broken + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
  }
  Import(&ImportRequests::importSequenceRequested, broken);
  EXPECT_TRUE(app.requests.imports.importNoticeOpen);
  EXPECT_EQ(app.requests.imports.importNotice,
            "None of the 2 pictures could be read, so nothing was placed: 1.png is not a picture Velmo can read "
            "(PNG, JPEG, BMP or TGA); 2.png is not a picture Velmo can read (PNG, JPEG, BMP or TGA).");
  EXPECT_EQ(Steps(), 0);
  EXPECT_TRUE(app.requests.imports.importMessage.empty()) << "the GIF dialog's message is its own";
}

// Pictures chosen in the dialog that none can be read say why, each by name, in whole sentences:
// a folder chosen among them, a file gone since, a file that is no picture.
TEST_F(ImportActionsTest, ChosenPicturesThatPlaceNothingSayWhyEach) {
  const std::string folder = dir.File("walk");
  ASSERT_TRUE(MakeFolder(folder));
  const std::string junk = dir.File("junk.png");
  std::FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a picture", f);
  std::fclose(f);
  const std::string gone = dir.File("gone.png");
  std::vector<std::string> chosen;
  SetDialogStandIn([&](const DialogRequest&) { return chosen; });
  struct Case {
    std::vector<std::string> chosen;
    const char* notice;
  };
  const Case cases[] = {
      {{folder}, "Nothing was placed: walk is a folder, not a picture."},
      {{folder + "/"}, "Nothing was placed: walk is a folder, not a picture."},
      {{gone}, "Nothing was placed: gone.png is not there any more."},
      {{junk}, "Nothing was placed: junk.png is not a picture Velmo can read (PNG, JPEG, BMP or TGA)."},
      {{folder, junk, gone},
       "None of the 3 pictures could be read, so nothing was placed: gone.png is not there any more; junk.png is not "
       "a picture Velmo can read (PNG, JPEG, BMP or TGA); walk is a folder, not a picture."},  // in natural order
      {{junk, junk, junk, junk, junk, junk},
       "None of the 6 pictures could be read, so nothing was placed: junk.png is not a picture Velmo can read (PNG, "
       "JPEG, BMP or TGA); junk.png is not a picture Velmo can read (PNG, JPEG, BMP or TGA); junk.png is not a picture "
       "Velmo can read (PNG, JPEG, BMP or TGA); junk.png is not a picture Velmo can read (PNG, JPEG, BMP or TGA); and 2 "
       "more."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    chosen = c.chosen;
    app.requests.imports.importNoticeOpen = false;
    Import(&ImportRequests::importSequenceRequested, "");
    EXPECT_TRUE(app.requests.imports.importNoticeOpen);
    EXPECT_EQ(app.requests.imports.importNotice, c.notice);
    EXPECT_EQ(Steps(), 0);
  }
  SetDialogStandIn({});
}

TEST_F(ImportActionsTest, ASequenceFolderLandsInNaturalOrderAsOneUndoStep) {
  NEED_TOOL("convert");
  Make("a10.png", "convert -size 64x48 xc:'#0000FF'");
  Make("a2.jpg", "convert -size 64x48 xc:'#FF0000'");
  Make("a3.bmp", "convert -size 32x48 xc:'#00FF00'");
  std::FILE* f = std::fopen(dir.File("notes.txt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a frame", f);
  std::fclose(f);
  f = std::fopen(dir.File("a4.png").c_str(), "wb");  // unreadable: its frame is left as it was
  ASSERT_NE(f, nullptr);
  std::fputs("garbage", f);
  std::fclose(f);
  // Hidden names are never frames (a Mac leaves "._a2.jpg" companions), even when they would read.
  Make("._a1.png", "convert -size 64x48 xc:'#FFFFFF'");
  app.editor.playhead = 0;  // cut 0 is 2 frames long
  const auto before = test::AllExposures(app.editor);
  app.requests.imports.importPath = dir.path();
  app.requests.imports.importSequenceRequested = true;
  HandleImportRequests(app, nullptr);
  test::FinishSequenceImport(app);
  // The Transform selection covers the frames from the first picture to the last.
  const SheetBlock block = app.requests.timeline.sheetBlock;
  EXPECT_EQ(block.frame0, 0);
  EXPECT_EQ(block.frame1, 4);
  if (app.requests.floating.floatActive) CommitFloat(app);
  ASSERT_NE(ShownCel(0, 0), nullptr);
  EXPECT_EQ(ShownCel(0, 0)->name, "a2.jpg");
  EXPECT_EQ(ShownCel(0, 1)->name, "a3.bmp");
  EXPECT_EQ(ShownCel(0, 2), nullptr) << "the unreadable a4.png's frame";
  ASSERT_NE(ShownCel(0, 3), nullptr);
  EXPECT_EQ(ShownCel(0, 3)->name, "a10.png") << "on its own frame, not pulled into the gap";
  EXPECT_EQ(app.editor.document.CutAt(0)->length, 4);
  EXPECT_EQ(app.requests.imports.importNotice,
            "Placed 3 of 4 pictures. Couldn't read a4.png, so its frame was left as it was.");
  EXPECT_EQ(ShownCel(0, 1)->raster.GetPixel(32, 20) & 0xFFFFu, 0xFF00u) << "the narrow frame is centred";
  EXPECT_EQ(ShownCel(0, 1)->raster.GetPixel(4, 20) >> 24, 0u);
  ASSERT_EQ(Steps(), 1);
  Undo();
  EXPECT_EQ(test::AllExposures(app.editor), before);
  EXPECT_EQ(app.editor.document.CutAt(0)->length, 2);
}

// Every picture keeps its own frame: a file that cannot be read (here a PNG cut short) leaves its
// frame as it was, and the notice names it. "o" a picture, "x" a truncated one, at frame 0 of a
// cut of 2 frames whose frame 1 already shows a drawing.
TEST_F(ImportActionsTest, AnUnreadablePictureLeavesItsFrameAsItWas) {
  struct Case {
    const char* files;
    std::vector<const char*> shown;  // per frame: the cel's name, "old", or "" for none
    std::int32_t length;             // the cut's length after the import
    const char* notice;
  };
  const Case cases[] = {
      {"oxo", {"f1.png", "old", "f3.png"}, 3, "Placed 2 of 3 pictures. Couldn't read f2.png, so its frame was left as it was."},
      {"xo", {"", "f2.png"}, 2, "Placed 1 of 2 pictures. Couldn't read f1.png, so its frame was left as it was."},
      {"oxxxxxo",
       {"f1.png", "old", "", "", "", "", "f7.png"},
       7,
       "Placed 2 of 7 pictures. Couldn't read f2.png, f3.png, f4.png, f5.png and 1 more, so their frames were left as "
       "they were."},
  };
  Image red(64, 48);
  red.Fill(kPictureRed);
  std::vector<std::uint8_t> png;
  ASSERT_EQ(EncodePng(red, png), kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    SetUp();
    app.editor.playhead = 0;
    const std::int32_t old = test::PutCel(app.editor, 0, 1, {1}, "old");
    const std::string folder = dir.File(c.files);
    ASSERT_TRUE(MakeFolder(folder));
    for (std::size_t i = 0; c.files[i] != '\0'; ++i) {
      const std::size_t bytes = c.files[i] == 'o' ? png.size() : png.size() / 2;
      std::FILE* f = std::fopen((folder + "/f" + std::to_string(i + 1) + ".png").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(png.data(), 1, bytes, f), bytes);
      std::fclose(f);
    }
    const std::int32_t steps = Steps();
    const auto before = test::AllExposures(app.editor);
    Import(&ImportRequests::importSequenceRequested, folder);
    for (std::size_t f = 0; f < c.shown.size(); ++f) {
      const std::string want = c.shown[f];
      const Cel* cel = ShownCel(0, std::int32_t(f));
      EXPECT_EQ(cel ? cel->name : std::string(), want) << "frame " << f;
      if (want == "old") {
        EXPECT_EQ(test::Shown(app.editor, 0, 1, std::int32_t(f)), old);
      }
    }
    EXPECT_EQ(app.editor.document.CutAt(0)->length, c.length);
    EXPECT_TRUE(app.requests.imports.importNoticeOpen);
    EXPECT_EQ(app.requests.imports.importNotice, c.notice);
    ASSERT_EQ(Steps(), steps + 1);
    Undo();
    EXPECT_EQ(test::AllExposures(app.editor), before);
    EXPECT_EQ(app.editor.document.CutAt(0)->length, 2);
    app.requests.imports.importNoticeOpen = false;
  }
}

#if !defined(_WIN32)
// Opening a FIFO for reading waits for a writer that never comes: only regular files are frames.
TEST_F(ImportActionsTest, AFifoNamedLikeAPictureIsNoFrame) {
  const std::string folder = dir.File("fifo");
  ASSERT_TRUE(MakeFolder(folder));
  ASSERT_EQ(mkfifo((folder + "/000.png").c_str(), 0600), 0);
  Image red(64, 48);
  red.Fill(kPictureRed);
  ASSERT_EQ(SavePng(folder + "/001.png", red), kOk);
  app.editor.playhead = 0;
  Import(&ImportRequests::importSequenceRequested, folder);
  ASSERT_NE(ShownCel(0, 0), nullptr);
  EXPECT_EQ(ShownCel(0, 0)->name, "001.png");
  EXPECT_EQ(Steps(), 1);
}
#endif

TEST_F(ImportActionsTest, ASequenceOnALockedLayerIsNowhereToPutIt) {
  NEED_TOOL("convert");
  Make("a1.png", "convert -size 8x8 xc:red");
  app.editor.document.LayerAt(1)->locked = true;
  app.requests.imports.sequenceFromPack = true;
  Import(&ImportRequests::importSequenceRequested, dir.path());
  EXPECT_EQ(app.requests.imports.packMessage, "Nowhere to put it - the active layer is locked or missing.");
  EXPECT_EQ(Steps(), 0);
}

TEST_F(ImportActionsTest, AnAnimatedGifIsRetimedToTheFilmAsOneUndoStep) {
  NEED_TOOL("convert");
  NEED_TOOL("gifsicle");
  Make("f1.gif", "convert -size 64x48 xc:red");
  Make("f2.gif", "convert -size 64x48 xc:lime");
  Make("f3.gif", "convert -size 64x48 xc:blue");
  const std::string gif = dir.File("walk.gif");
  ASSERT_TRUE(testing::RunQuiet("gifsicle --delay 0 '" + dir.File("f1.gif") + "' --delay 2 '" + dir.File("f2.gif") +
                                "' --delay 10 '" + dir.File("f3.gif") + "' -o '" + gif + "'"));
  app.editor.document.fps = 24.0f;
  const auto before = test::AllExposures(app.editor);
  Import(&ImportRequests::importGifRequested, gif);
  // Delays 0 (read as 100), 20 and 100 ms at 24 fps: frames 0-1, 2, 3-4.
  const std::int32_t a = test::Shown(app.editor, 1, 1, 0);
  SCOPED_TRACE(app.requests.imports.importMessage);
  const std::int32_t b = test::Shown(app.editor, 1, 1, 2);
  const std::int32_t c = test::Shown(app.editor, 1, 1, 3);
  ASSERT_GE(a, 0);
  EXPECT_EQ(test::Shown(app.editor, 1, 1, 1), a);
  EXPECT_NE(b, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(test::Shown(app.editor, 1, 1, 4), c);
  EXPECT_EQ(app.editor.document.CelAt(a)->name, "walk.gif 001");
  EXPECT_EQ(app.editor.document.CelAt(c)->raster.GetPixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(app.editor.document.CutAt(1)->length, 5);
  EXPECT_EQ(app.requests.imports.importMessage,
            "Placed 3 drawings over 5 frames at 24 fps. Frame delays ran 20-100 ms; each hold rounds to the nearest "
            "whole frame.");
  ASSERT_EQ(Steps(), 1);
  Undo();
  EXPECT_EQ(test::AllExposures(app.editor), before);
  EXPECT_EQ(app.editor.document.CutAt(1)->length, 4);
}

// A GIF cut short lands the whole frames it holds and a notice says the file ended early and how
// many frames came in, as a cut WAV's does; a whole GIF raises no notice.
TEST_F(ImportActionsTest, AGifCutShortIsToldInANotice) {
  testing::GifPlan plan{8, 6, "RGBY", 0, {}};
  for (const char colour : {'0', '1', '2', '3'})
    plan.images.push_back({.width = 8, .height = 6, .pixels = std::string(48, colour), .delay = 10});
  const std::vector<std::uint8_t> whole = testing::BuildGif(plan);
  // Cut inside its last frames, leaving at least two whole ones.
  const std::vector<std::uint8_t> half(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 3 / 4));
  const std::vector<std::uint8_t> noTrailer(whole.begin(), whole.end() - 1);
  GifInfo probed;
  ASSERT_EQ(ProbeGif(half.data(), half.size(), probed), kOk);
  ASSERT_TRUE(probed.frameCount >= 2 && probed.frameCount < 4) << probed.frameCount;
  const std::string halfFrames = std::to_string(probed.frameCount);
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    std::string placed;  // the card's line begins so
    std::string says;    // the notice, or "" for none
  } cases[] = {
      {"whole.gif", whole, "Placed 4 drawings", ""},
      {"half.gif", half, "Placed " + halfFrames + " drawings",
       "half.gif is cut short: the file ends before the GIF does, and holds only the first " + halfFrames +
           " whole frames, which Velmo imported."},
      {"end.gif", noTrailer, "Placed 4 drawings",
       "end.gif is cut short: the file ends before the GIF does, and holds only the first 4 whole frames, which "
       "Velmo imported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testing::WriteWhole(dir.File(c.name), std::string(c.bytes.begin(), c.bytes.end())));
    app.requests.imports.importNotice.clear();
    app.requests.imports.importNoticeOpen = false;
    Import(&ImportRequests::importGifRequested, dir.File(c.name));
    EXPECT_EQ(app.requests.imports.importMessage.rfind(c.placed, 0), 0u) << app.requests.imports.importMessage;
    EXPECT_EQ(app.requests.imports.importNoticeOpen, !c.says.empty());
    EXPECT_EQ(app.requests.imports.importNotice, c.says);
    ASSERT_EQ(Steps(), 1);
    Undo();
    app.editor.history.Clear();
  }
}

// The GIF is decoded and fitted on the job behind the progress card: the frame that takes the
// request returns at once with the film untouched, and the card's Cancel, clicked before the job
// lands, leaves it so, whatever the job had done meanwhile.
TEST_F(ImportActionsTest, AGifIsReadOnTheJobAndItsCancelLeavesTheFilm) {
  const std::string path = dir.File("blank.gif");
  const std::vector<std::uint8_t> bytes = testing::EmptyFramesGif(32, 24, 40);
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const auto before = test::AllExposures(app.editor);
  // The read waits until the frames below have looked at the job: a GIF this small is read
  // before the frame that asked for it has ended, and would land there.
  testing::HeldGifRead held;
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "let run");
    held.Arm();
    app.requests.imports.importGifRequested = true;
    app.requests.imports.importPath = path;
    HandleImportRequests(app, nullptr);
    ASSERT_NE(app.sequenceJob, nullptr) << "the GIF was read in the frame that asked for it";
    EXPECT_TRUE(app.requests.imports.sequenceCard.shown);
    EXPECT_TRUE(app.requests.imports.sequenceCardGif);
    EXPECT_EQ(test::AllExposures(app.editor), before);
    if (cancel) {
      // The card passes its Cancel on to the read it holds, which answers it once let go.
      app.requests.imports.sequenceCard.cancelClicked = true;
      HandleImportRequests(app, nullptr);
      ASSERT_NE(app.sequenceJob, nullptr) << "a cancel waits for the read to answer it";
      EXPECT_EQ(test::AllExposures(app.editor), before);
    }
    held.Release();
    test::FinishSequenceImport(app);
    EXPECT_FALSE(app.requests.imports.sequenceCard.shown);
    if (cancel) {
      EXPECT_EQ(app.requests.imports.importMessage, "Cancelled - nothing was placed.");
      EXPECT_EQ(test::AllExposures(app.editor), before);
      EXPECT_EQ(Steps(), 0);
    } else {
      EXPECT_EQ(app.requests.imports.sequenceCard.done, 40) << "the card counted every frame";
      EXPECT_EQ(Steps(), 1);
      EXPECT_STREQ(app.editor.history.UndoLabel(), "Import GIF");
    }
  }
}

TEST_F(ImportActionsTest, AFileThatIsNoGifChangesNothing) {
  const std::string bad = dir.File("bad.gif");
  std::FILE* f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("GIF89a\x01", f);
  std::fclose(f);
  const auto before = test::AllExposures(app.editor);
  Import(&ImportRequests::importGifRequested, bad);
  EXPECT_EQ(app.requests.imports.importMessage, "Couldn't read that file as an animated GIF.");
  EXPECT_EQ(test::AllExposures(app.editor), before);
  EXPECT_EQ(Steps(), 0);
}

// Cel names keep the first 40 bytes of the file name, cut on a character boundary: a half
// character would be saved into the project as an invalid name.
TEST_F(ImportActionsTest, GifCelNamesNeverSplitACharacter) {
  std::string stem = "x";
  for (int i = 0; i < 20; ++i) stem += "\xD0\x90";  // Cyrillic A: byte 40 is the first half of the 20th
  const std::string path = dir.File(stem + ".gif");
  const std::vector<std::uint8_t> bytes = testing::EmptyFramesGif(8, 8, 2);
  std::FILE* f = OpenFile(path, "wb");  // the name is UTF-8, also on Windows
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  Import(&ImportRequests::importGifRequested, path);
  const std::int32_t a = test::Shown(app.editor, 1, 1, 0);
  ASSERT_GE(a, 0) << app.requests.imports.importMessage;
  EXPECT_EQ(app.editor.document.CelAt(a)->name, stem.substr(0, 39) + " 001");
}

// GIFs the reader refuses before decoding get the card message that says why, and nothing changes.
TEST_F(ImportActionsTest, GifsPastTheDecodeCapOrTheDrawingLimitAreRefusedBeforeDecoding) {
  struct Case {
    const char* file;
    std::vector<std::uint8_t> bytes;
    const char* message;  // the start of it
  };
  const Case cases[] = {
      // The film itself past the cap: its size in gigabytes of width x height x 4 x frames.
      {"film.gif", testing::EmptyFramesGif(8000, 8000, 5),
       "That GIF is 8000x8000 and 5 frames - 1.2 GB once decoded, past the 1024 MB this import will hold. "
       "Try File > Import > Video instead; it streams and takes a cap."},
      // Frames within the cap, refused for the decoder's two working screens: both figures are
      // shown, so the message never names a size below the cap as the reason.
      {"huge.gif", testing::EmptyFramesGif(16384, 16384, 1, true),
       "That GIF is 16384x16384 and 1 frames - 1.0 GB once decoded and 3.0 GB while decoding, past the 1024 MB"},
      {"near.gif", testing::EmptyFramesGif(8192, 8192, 3),
       "That GIF is 8192x8192 and 3 frames - 0.8 GB once decoded and 1.2 GB while decoding, past the 1024 MB"},
      // Tiny frames but more than one import places: refused by count, not after decoding them all.
      {"many.gif", testing::EmptyFramesGif(1, 1, std::size_t(kImportDrawingsMax) + 1), "That's 2001 drawings at 64x48"},
  };
  const auto before = test::AllExposures(app.editor);
  const std::int32_t cels = app.editor.document.CelSlotCount();
  for (const Case& c : cases) {
    const std::string path = dir.File(c.file);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    app.requests.imports.importMessage.clear();
    Import(&ImportRequests::importGifRequested, path);
    const std::string& message = app.requests.imports.importMessage;
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
  EXPECT_EQ(test::AllExposures(app.editor), before);
  EXPECT_EQ(app.editor.document.CelSlotCount(), cels);
  EXPECT_EQ(Steps(), 0);
}

// Imports past the limits are refused before anything changes: every picture becomes a
// canvas-sized cel, so a folder of thousands of images would otherwise take the program down.
TEST_F(ImportActionsTest, ASequencePastTheLimitsIsRefusedWhole) {
  const std::string folder = dir.File("many");
  ASSERT_TRUE(MakeFolder(folder));
  Image dot;
  ASSERT_EQ(dot.Resize(1, 1), kOk);
  for (std::int64_t i = 0; i <= kImportDrawingsMax; ++i)
    ASSERT_EQ(SavePng(folder + "/f" + std::to_string(i) + ".png", dot), kOk);
  const auto before = test::AllExposures(app.editor);
  Import(&ImportRequests::importSequenceRequested, folder);
  EXPECT_TRUE(app.requests.imports.importNoticeOpen);
  EXPECT_NE(app.requests.imports.importNotice.find("2001 drawings"), std::string::npos)
      << app.requests.imports.importNotice;
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(test::AllExposures(app.editor), before);
}

TEST(ImportLimits, DrawingsCelBytesAndFrames) {
  const Document small(64, 48), hd(1920, 1080);
  struct Case {
    const Document* doc;
    std::int64_t drawings, frames;
    bool refused;
  };
  const Case cases[] = {
      {&small, kImportDrawingsMax, kImportFramesMax, false},
      {&small, kImportDrawingsMax + 1, 10, true},
      {&small, 10, kImportFramesMax + 1, true},
      {&hd, 1000, 1000, false},  // 7.7 GB of cels
      {&hd, 1100, 1100, true},   // past 8 GB
  };
  for (const Case& c : cases)
    EXPECT_EQ(!ImportPastLimits(*c.doc, c.drawings, c.frames).empty(), c.refused) << c.drawings << " " << c.frames;
}

// ---- Photographs turned by their camera ----

// A 48x32 photograph stored as the sensor read it, one colour to a quadrant, written as a JPEG
// whose EXIF block says how it is to be seen.
constexpr std::uint32_t kQuadrants[2][2] = {{0xFF0000FFu, 0xFF00FF00u},   // top row: red, green
                                            {0xFFFF0000u, 0xFFFFFFFFu}};  // bottom row: blue, white

void WriteTurnedJpeg(const std::string& path, std::uint32_t orientation) {
  constexpr int w = 48, h = 32;
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = kQuadrants[y >= h / 2][x >= w / 2];
      for (int k = 0; k < 4; ++k) rgba[(std::size_t(y) * w + x) * 4 + k] = std::uint8_t(c >> (8 * k));
    }
  std::vector<std::uint8_t> jpeg;
  ASSERT_NE(stbi_write_jpg_to_func(
                [](void* to, void* data, int size) {
                  auto* out = static_cast<std::vector<std::uint8_t>*>(to);
                  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
                },
                &jpeg, w, h, 4, rgba.data(), 95),
            0);
  const std::vector<std::uint8_t> turned = testing::WithSegment(jpeg, testing::OrientationSegment(orientation, orientation % 2 == 0));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(turned.data()), std::streamsize(turned.size()));
}

// Where each orientation shows the stored picture's first row and first column (the EXIF
// standard's wording), so the expected picture comes from the standard and not from the code.
enum Side { kTop, kBottom, kLeft, kRight };
struct SeenAs {
  Side row0;
  Side column0;
};
constexpr SeenAs kSeen[9] = {{}, {kTop, kLeft},    {kTop, kRight},  {kBottom, kRight}, {kBottom, kLeft},
                             {kLeft, kTop},     {kRight, kTop},  {kRight, kBottom}, {kLeft, kBottom}};

Side Opposite(Side s) { return s == kTop ? kBottom : s == kBottom ? kTop : s == kLeft ? kRight : kLeft; }

// The cel holds the photograph upright when each stored quadrant's colour shows in the corner its
// row and column sides name, within JPEG's error.
void ExpectUpright(const Cel* cel, std::uint32_t orientation, std::int32_t canvasW, std::int32_t canvasH) {
  ASSERT_NE(cel, nullptr);
  const bool sideways = orientation >= 5;
  const double seenW = sideways ? 32 : 48, seenH = sideways ? 48 : 32;
  const double scale = std::min(canvasW / seenW, canvasH / seenH);
  const int w = int(seenW * scale + 0.5), h = int(seenH * scale + 0.5);
  const int x0 = (canvasW - w) / 2, y0 = (canvasH - h) / 2;
  const SeenAs seen = kSeen[orientation];
  for (int qy = 0; qy < 2; ++qy)
    for (int qx = 0; qx < 2; ++qx) {
      const Side rowSide = qy == 0 ? seen.row0 : Opposite(seen.row0);
      const Side colSide = qx == 0 ? seen.column0 : Opposite(seen.column0);
      const bool right = rowSide == kRight || colSide == kRight;
      const bool bottom = rowSide == kBottom || colSide == kBottom;
      const int x = x0 + w * (right ? 3 : 1) / 4, y = y0 + h * (bottom ? 3 : 1) / 4;
      const std::uint32_t got = cel->raster.GetPixel(x, y), want = kQuadrants[qy][qx];
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(int((got >> (8 * k)) & 0xFF), int((want >> (8 * k)) & 0xFF), 40)
            << "stored quadrant " << qx << "," << qy << " seen at " << x << "," << y;
    }
}

TEST_F(ImportActionsTest, EveryExifOrientationLandsUprightAsImageSequenceAndPosePack) {
  const std::string pack = dir.File("turned");
  ASSERT_TRUE(MakeFolder(pack));
  for (std::uint32_t o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const std::string photo = pack + "/" + std::to_string(o) + ".jpg";
    WriteTurnedJpeg(photo, o);
    Import(&ImportRequests::importImageRequested, photo);
    ASSERT_FALSE(app.requests.imports.importNoticeOpen) << app.requests.imports.importNotice;
    ExpectUpright(ShownCel(1, 0), o, 64, 48);
  }
  for (const bool fromPack : {false, true}) {
    SCOPED_TRACE(fromPack ? "pose pack" : "image sequence");
    app.requests.imports.sequenceFromPack = fromPack;
    Import(&ImportRequests::importSequenceRequested, pack);
    for (std::uint32_t o = 1; o <= 8; ++o) {
      SCOPED_TRACE("orientation " + std::to_string(o));
      ExpectUpright(ShownCel(1, std::int32_t(o) - 1), o, 64, 48);
    }
  }
}

TEST(GifRetime, LongDelaysNeverOverflowTheFrameNumbers) {
  const std::vector<std::int32_t> delays(300000, 65535);  // the longest a GIF can say, many times over
  const GifTiming t = RetimeGif(delays, std::int32_t(delays.size()), 120.0f);
  for (std::size_t i = 1; i < t.start.size(); ++i) ASSERT_GT(t.start[i], t.start[i - 1]) << i;
}

TEST(GifRetime, HoldsAndMessagesTable) {
  struct Case {
    std::vector<std::int32_t> delays;
    float fps;
    std::vector<std::int32_t> start;
    std::int32_t quicker;
    const char* tail;
  };
  const Case cases[] = {
      {{0, 20, 100}, 24.0f, {0, 2, 3, 5}, 0, " Frame delays ran 20-100 ms; each hold rounds to the nearest whole frame."},
      {{10, 10, 10}, 12.0f, {0, 1, 2, 4}, 0, " Every frame held 100 ms (10 fps in the file)."},
      {{20, 20, 20, 20}, 12.0f, {0, 1, 2, 3, 4}, 4,
       " Every frame held 20 ms (50 fps in the file). 4 were quicker than a single frame and got one anyway, so it "
       "runs a little longer than the GIF."},
  };
  for (const Case& c : cases) {
    const GifTiming t = RetimeGif(c.delays, std::int32_t(c.delays.size()), c.fps);
    EXPECT_EQ(t.start, c.start);
    EXPECT_EQ(t.quicker, c.quicker);
    const std::string message = GifPlacedMessage(t, std::int32_t(c.delays.size()), c.fps);
    EXPECT_EQ(message.substr(message.find('.') + 1), c.tail);
  }
}

TEST(FitImage, SizesAndRefusals) {
  Image tall(10, 40);
  tall.Fill(kPictureRed);
  FittedImage fitted;
  ASSERT_EQ(FitImage(tall, 64, 48, fitted), kOk);
  EXPECT_EQ(fitted.pixels.width, 12);
  EXPECT_EQ(fitted.pixels.height, 48);
  EXPECT_EQ(fitted.x, 26);
  EXPECT_EQ(FitImage(Image(), 64, 48, fitted), kStatusInvalid);
  EXPECT_EQ(FitImage(tall, 0, 48, fitted), kStatusInvalid);
  Image target(64, 48);
  ASSERT_EQ(FitImageInto(tall, target), kOk);
  EXPECT_EQ(target.GetPixel(32, 0), kPictureRed);
  EXPECT_EQ(target.GetPixel(20, 0) >> 24, 0u);
}

}  // namespace
}  // namespace velmo
