/*
 * Builds the demo document and checks its size, cuts, exposures, camera and sound, then paints the
 * demo strokes and checks when ink appears. The stroke test depends on its order: the document is
 * built, moved into the editor, and only then is a cel of the editor's own document chosen to
 * paint on. Painting runs twice on that cel, first with an empty brush library and then with one
 * preset.
 */
#include "editor/demo_film.h"

#include <gtest/gtest.h>

#include "model/camera_key.h"
#include "model/cut.h"
#include "model/exposure_track.h"

namespace velmo {
namespace {

TEST(DemoFilm, HasItsScenesCutsDrawingsCameraAndTone) {
  Document doc;
  ASSERT_EQ(BuildDemoDocument(doc), kOk);
  EXPECT_EQ(doc.width, 1536);
  EXPECT_EQ(doc.height, 864);
  ASSERT_EQ(doc.SceneCount(), 2);
  ASSERT_EQ(doc.CutCount(), 2);
  EXPECT_EQ(doc.CutAt(0)->name, "01 \xC2\xB7 bounce");
  EXPECT_EQ(doc.CutAt(1)->name, "02 \xC2\xB7 squash");
  EXPECT_EQ(doc.CutAt(0)->scene, 0);
  EXPECT_EQ(doc.CutAt(1)->scene, 1);
  EXPECT_EQ(doc.FilmFrameCount(), 22 + 16);
  ASSERT_EQ(doc.LayerCount(), 3);
  EXPECT_EQ(doc.LayerAt(2)->name, "line");

  const ExposureTrack* line = doc.CutAt(0)->Track(2);
  ASSERT_NE(line, nullptr);
  for (std::int32_t f = 0; f < 22; ++f) {
    // Frames 14 to 21 are blank on this track, so the test relies on CelById answering null for
    // what At gives on a blank frame.
    const Cel* cel = doc.CelById(std::uint32_t(line->At(f)));
    const char* expected = f <= 5 ? "A1" : f <= 13 ? "A2" : nullptr;
    if (expected == nullptr) {
      EXPECT_EQ(cel, nullptr) << f;
    } else {
      ASSERT_NE(cel, nullptr) << f;
      EXPECT_EQ(cel->name, expected) << f;
    }
  }

  // From frame 21 on the camera shows the centre half of the paper.
  const CameraKey end = EvaluateCamera(doc.CutAt(0)->cameraKeys, 21);
  // The paper is 1536 by 864: half of it is 768 by 432, and centring that leaves a quarter on each
  // side, 384 and 216.
  EXPECT_FLOAT_EQ(end.x, 384.0f);
  EXPECT_FLOAT_EQ(end.y, 216.0f);
  EXPECT_FLOAT_EQ(end.w, 768.0f);
  EXPECT_FLOAT_EQ(end.h, 432.0f);

  ASSERT_EQ(doc.audioTracks.size(), 1u);
  EXPECT_EQ(doc.audioTracks[0].name, "dialogue.wav");
  EXPECT_EQ(doc.audioTracks[0].rate, 24000);
  EXPECT_EQ(doc.audioTracks[0].FrameCount(), 48000);
}

TEST(DemoFilm, StrokesNeedTheirPresetsAndPushNoUndoStep) {
  Editor ed;
  Document doc;
  ASSERT_EQ(BuildDemoDocument(doc), kOk);
  ed.AdoptDoc(std::move(doc));
  ed.strokeCel = ed.document.CelById(0);
  ASSERT_NE(ed.strokeCel, nullptr);

  BrushLibrary none;
  PaintDemoStrokes(ed, none);
  // A copy, so the check reads the raster as it was after the first painting. Every fourth byte
  // from 3 is a pixel's alpha.
  const Image blank = ed.strokeCel->raster;
  for (std::size_t i = 3; i < blank.pixels.size(); i += 4) ASSERT_EQ(blank.pixels[i], 0) << "no preset, no ink";

  BrushLibrary one;
  one.presets.push_back(BrushPreset{});  // only preset 0: the 8-pixel ink lines
  one.paths.push_back("");
  PaintDemoStrokes(ed, one);
  std::size_t inked = 0;
  for (std::size_t i = 3; i < ed.strokeCel->raster.pixels.size(); i += 4) inked += ed.strokeCel->raster.pixels[i] != 0;
  EXPECT_GT(inked, 1000u);
  EXPECT_EQ(ed.history.Count(), 0);
}

}  // namespace
}  // namespace velmo
