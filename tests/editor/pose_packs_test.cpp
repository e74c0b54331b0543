// Pose packs: the folder scan with its pose.ini labels, and a pack placed through the import
// request the Import Pose dialog raises (natural order, mixed formats, hidden and broken images
// skipped with no gap left, one undo step).
#include "editor/pose_packs.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor_film.h"
#include "sequence_wait.h"
#include "io/png_io.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

void WritePackFile(const std::string& path, const std::string& text) {
  ASSERT_TRUE(testing::WriteWhole(path, text)) << path;
}

// A w x h picture of one opaque colour in the format its extension names.
void WritePicture(const std::string& path, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = 255;
  }
  const std::string ext = path.substr(path.find_last_of('.'));
  int ok = 0;
  if (ext == ".png" || ext == ".PNG") {
    Image image;
    ASSERT_EQ(image.Resize(w, h), kOk);
    std::copy(rgba.begin(), rgba.end(), image.pixels.begin());
    ok = SavePng(path, image) == kOk;
  } else if (ext == ".jpg" || ext == ".JPG" || ext == ".jpeg") {
    ok = stbi_write_jpg(path.c_str(), w, h, 4, rgba.data(), 95);
  } else if (ext == ".bmp") {
    ok = stbi_write_bmp(path.c_str(), w, h, 4, rgba.data());
  } else if (ext == ".tga" || ext == ".TGA") {
    ok = stbi_write_tga(path.c_str(), w, h, 4, rgba.data());
  }
  ASSERT_TRUE(ok) << path;
}

TEST(PosePacks, ImageExtensions) {
  for (const char* yes : {"a.png", "walk.0001.PNG", "a.jpg", "a.Jpeg", "a.bmp", "a.tga", "a.TGA"})
    EXPECT_TRUE(IsSequenceImage(yes)) << yes;
  for (const char* no : {"", "a.gif", "pose.ini", "png", "a.png ", "a.pngx", "a.webp", "dir.png/noext"})
    EXPECT_FALSE(IsSequenceImage(no)) << no;
}

TEST(PosePacks, ScanListsFoldersWithImagesSortedByTheirFinalNames) {
  testing::ScratchDir dir("poses");
  const std::string root = dir.path();
  ASSERT_TRUE(MakeFolder(root + "/walk"));
  WritePicture(root + "/walk/1.png", 4, 4, 255, 0, 0);
  WritePicture(root + "/walk/2.JPG", 4, 4, 255, 0, 0);
  WritePicture(root + "/walk/3.bmp", 4, 4, 255, 0, 0);
  WritePicture(root + "/walk/4.TGA", 4, 4, 255, 0, 0);
  WritePackFile(root + "/walk/readme.txt", "not a frame");
  WritePicture(root + "/walk/._1.png", 4, 4, 255, 0, 0);  // a Mac's hidden companion: no frame
  WritePackFile(root + "/walk/pose.ini", "name=zebra walk\r\ncredit=Photographed by T.\r\n");
  ASSERT_TRUE(MakeFolder(root + "/jump"));
  WritePicture(root + "/jump/a.png", 4, 4, 0, 255, 0);
  WritePackFile(root + "/jump/pose.ini", "name=\ncredit=\n");  // keeps the folder's name; an empty credit
  ASSERT_TRUE(MakeFolder(root + "/nested"));
  ASSERT_TRUE(MakeFolder(root + "/nested/inner"));
  WritePicture(root + "/nested/inner/a.png", 4, 4, 0, 0, 255);  // images in a subfolder only: not a pack
  ASSERT_TRUE(MakeFolder(root + "/empty"));
  ASSERT_TRUE(MakeFolder(root + "/run"));
  WritePicture(root + "/run/a.png", 4, 4, 0, 0, 255);
  WritePackFile(root + "/run/pose.ini", "name=Run\n");
  WritePackFile(root + "/loose.png", "a file beside the packs is no pack");

  std::vector<PosePack> packs;
  ScanPosePackFolder(root, packs);
  ASSERT_EQ(packs.size(), 3u);
  // Byte order: a capital letter sorts before every small one.
  EXPECT_EQ(packs[0].name, "Run");
  EXPECT_EQ(packs[1].name, "jump");
  EXPECT_EQ(packs[1].credit, "");
  EXPECT_EQ(packs[1].frameCount, 1);
  EXPECT_EQ(packs[2].name, "zebra walk");
  EXPECT_EQ(packs[2].credit, "Photographed by T.");
  EXPECT_EQ(packs[2].frameCount, 4);
  EXPECT_EQ(packs[2].path, root + PathSeparator() + "walk");

  ScanPosePackFolder(root + "/missing", packs);
  EXPECT_TRUE(packs.empty());
}

// A flooded or networked "poses" folder: the scan stops at its limits, keeps what it read in
// byte order of the folder names, and names what it left out on the console.
TEST(PosePacks, TheScanStopsAtItsLimitsAndNamesWhatItSkipped) {
  testing::ScratchDir dir("poses");
  const std::string root = dir.path();
  for (const char* name : {"a", "b", "c", "d"}) {
    ASSERT_TRUE(MakeFolder(root + "/" + name));
    for (int i = 0; i < 3; ++i) WritePackFile(root + "/" + name + "/" + std::to_string(i) + ".png", "frame");
  }
  struct Case {
    PoseScanLimits limits;
    std::vector<std::string> listed;
    std::string line;  // what the console line must say; empty: no line
  };
  const Case cases[] = {
      {{}, {"a", "b", "c", "d"}, ""},
      {{2, 100}, {"a", "b"}, "4 entries in " + root + "; only the first 2 are looked at, skipped: c, d"},
      {{10, 7}, {"a", "b"}, "stopped after 9 file names in " + root + " (at most 7 are read), skipped: c, d"},
      {{10, 9}, {"a", "b", "c"}, "stopped after 12 file names in " + root + " (at most 9 are read), skipped: d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<PosePack> packs;
    ::testing::internal::CaptureStderr();
    ScanPosePackFolder(root, packs, c.limits);
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> listed;
    for (const PosePack& p : packs) listed.push_back(p.name);
    EXPECT_EQ(listed, c.listed);
    if (c.line.empty()) EXPECT_EQ(err, "");
    else EXPECT_EQ(err, "[pose] " + c.line + "\n");
  }
}

TEST(PosePacks, PlacingAPackLandsItsFramesInNaturalOrderAsOneUndoStep) {
  testing::ScratchDir dir("poses");
  const std::string pack = dir.File("hop");
  ASSERT_TRUE(MakeFolder(pack));
  // Natural order: f2 before f10. f3 is broken: its frame is left as it was, the others keep theirs.
  WritePicture(pack + "/f10.png", 8, 8, 0, 0, 255);
  WritePicture(pack + "/f2.jpg", 8, 8, 255, 0, 0);
  WritePackFile(pack + "/f3.bmp", "BMnot really a bitmap");
  WritePicture(pack + "/f4.tga", 16, 8, 0, 255, 0);  // twice as wide: fitted, centred, aspect kept
  WritePackFile(pack + "/._f2.jpg", std::string("\x00\x05\x16\x07\x00\x02Mac OS X", 14));  // a Mac's companion

  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"ref", "ink"}, {2}, 8, 8);
  app->editor.activeLayer = 0;
  app->editor.playhead = 1;
  const std::uint32_t pushes = app->editor.history.PushCount();
  ImportRequests& im = app->requests.imports;
  im.packCardOpen = true;
  // What the dialog's "Place on active layer" raises.
  im.importPath = pack;
  im.importSequenceRequested = true;
  im.sequenceFromPack = true;
  HandleImportRequests(*app, nullptr);
  test::FinishSequenceImport(*app);

  EXPECT_FALSE(im.importSequenceRequested);
  EXPECT_FALSE(im.sequenceFromPack);
  EXPECT_EQ(im.packMessage, "Placed 3 frames on the active layer.");
  // The Transform selection covers the frames from the pack's first picture to its last.
  EXPECT_EQ(app->requests.timeline.sheetBlock.frame0, 1);
  EXPECT_EQ(app->requests.timeline.sheetBlock.frame1, 5);
  // The card closes as the pack lands, so the picture it could not read is named in the notice.
  EXPECT_TRUE(im.importNoticeOpen);
  EXPECT_EQ(im.importNotice, "Placed 3 of 4 pictures. Couldn't read f3.bmp, so its frame was left as it was.");
  if (app->requests.floating.floatActive) CommitFloat(*app);
  const Document& doc = app->editor.document;
  EXPECT_EQ(doc.CutAt(0)->length, 5);  // grown to hold frames 1..4
  auto shown = [&](int f) { return test::Shown(app->editor, 0, 0, f); };
  ASSERT_GE(shown(1), 0);
  EXPECT_EQ(shown(2), -1) << "f3.bmp's frame";
  ASSERT_GE(shown(3), 0);
  ASSERT_GE(shown(4), 0);
  EXPECT_EQ(doc.CelAt(shown(1))->name, "f2.jpg");
  EXPECT_EQ(doc.CelAt(shown(3))->name, "f4.tga");
  EXPECT_EQ(doc.CelAt(shown(4))->name, "f10.png");
  const Image& wide = doc.CelAt(shown(3))->raster;
  EXPECT_EQ(wide.pixels[(std::size_t(0) * 8 + 4) * 4 + 3], 0);    // above the letterboxed picture
  EXPECT_EQ(wide.pixels[(std::size_t(4) * 8 + 4) * 4 + 1], 255);  // green in the middle
  EXPECT_EQ(test::Shown(app->editor, 0, 1, 1), -1);               // the other layer is untouched

  EXPECT_EQ(app->editor.history.PushCount(), pushes + 1);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(shown(1), -1);
  EXPECT_EQ(shown(4), -1);
  EXPECT_EQ(doc.CutAt(0)->length, 2);
}

TEST(PosePacks, APackWithNothingReadableSaysSo) {
  testing::ScratchDir dir("poses");
  const std::string pack = dir.File("bad");
  ASSERT_TRUE(MakeFolder(pack));
  WritePackFile(pack + "/1.png", "not a png");
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"ref"}, {2}, 8, 8);
  ImportRequests& im = app->requests.imports;
  im.importPath = pack;
  im.importSequenceRequested = true;
  im.sequenceFromPack = true;
  HandleImportRequests(*app, nullptr);
  test::FinishSequenceImport(*app);
  EXPECT_EQ(im.packMessage, "Couldn't read any of the frames in that pack.");
  EXPECT_EQ(test::Shown(app->editor, 0, 0, 0), -1);
}

}  // namespace
}  // namespace velmo
