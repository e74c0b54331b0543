// The film side of the bridge's end-to-end run (tests/app/bridge_e2e.sh): it writes the film
// the editor opens, and afterwards checks that the cel the running editor saved holds exactly
// the stroke the same samples draw through the Editor without a window. Both cases skip unless
// the script hands them their paths through the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "app/stroke_input.h"
#include "editor/canvas_navigation.h"
#include "io/project_io.h"
#include "model/cut.h"

namespace velmo {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The opened film's picture of one layer at a film frame; null when nothing is exposed there.
const Cel* ShownCel(const Document& doc, std::int32_t layer, std::int32_t filmFrame) {
  std::int32_t local = 0;
  const Cut* cut = doc.CutAt(doc.CutAtFrame(filmFrame, &local));
  const ExposureTrack* track = cut != nullptr ? cut->Track(layer) : nullptr;
  if (track == nullptr || track->At(local) < 0) return nullptr;
  return doc.CelById(std::uint32_t(track->At(local)));
}

TEST(BridgeEndToEnd, WritesTheFilmTheEditorOpens) {
  const std::string seed = Env("VELMO_E2E_WRITE_SEED");
  if (seed.empty()) GTEST_SKIP() << "run by bridge_e2e.sh";
  Document doc(320, 240);
  doc.AddLayer("paint");
  // A palette of its own: the editor seeds an empty one, which would leave the film unsaved.
  doc.palette.Add("ink", 0xFF281E1Eu, 0);
  doc.AddCut("01", 8, 0);
  doc.RecountFrames();
  ASSERT_EQ(SaveProject(doc, seed, nullptr), kOk);
}

// VELMO_E2E_STROKE: the canvas hole (x y w h), the frame, and the stroke's screen points
// (down, moves..., up at the last), as the script drove them with hand steps.
TEST(BridgeEndToEnd, SavedCelIsTheStrokeTheEditorDraws) {
  const std::string seed = Env("VELMO_E2E_SEED"), saved = Env("VELMO_E2E_SAVED"), brushes = Env("VELMO_E2E_BRUSHES");
  const std::string stroke = Env("VELMO_E2E_STROKE");
  if (saved.empty()) GTEST_SKIP() << "run by bridge_e2e.sh";
  std::istringstream in(stroke);
  float hole[4] = {};
  std::int32_t frame = 0;
  in >> hole[0] >> hole[1] >> hole[2] >> hole[3] >> frame;
  std::vector<float> points;
  for (float v = 0; in >> v;) points.push_back(v);
  ASSERT_GE(points.size(), 4u);

  // The editor as the program starts it on that film, with its brushes and the fitted view.
  auto app = std::make_unique<AppState>();
  SetUpBrushes(*app, brushes);
  ASSERT_TRUE(OpenStartupProject(*app, seed));
  app->editor.playhead = frame;
  app->requests.tool.activeTool = Tool::kBrush;
  app->requests.view.canvasRect = {hole[0], hole[1], hole[2], hole[3]};
  static_cast<void>(HandleCanvasNavigation(*app, NavigationMouse{}));
  const StrokeInputArea area{hole[0], hole[1], hole[2], hole[3], false, false, false};
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    PointerEvent e;
    e.kind = i == 0 ? PointerKind::kDown : PointerKind::kMove;
    e.x = points[i];
    e.y = points[i + 1];
    e.time = double(i) * 0.016;
    HandleStrokeSamples(*app, e, area);
  }
  PointerEvent up;
  up.kind = PointerKind::kUp;
  up.x = points[points.size() - 2];
  up.y = points.back();
  up.time = double(points.size()) * 0.016;
  HandleStrokeSamples(*app, up, area);

  Document written;
  ASSERT_EQ(LoadProject(saved, written, nullptr), kOk);
  const std::int32_t layer = app->editor.activeLayer;
  const Cel* expected = ShownCel(app->editor.document, layer, frame);
  const Cel* got = ShownCel(written, layer, frame);
  ASSERT_NE(expected, nullptr) << "the editor drew nothing";
  ASSERT_NE(got, nullptr) << "the saved film has no drawing on frame " << frame;
  ASSERT_EQ(got->raster.width, expected->raster.width);
  ASSERT_EQ(got->raster.height, expected->raster.height);
  std::int64_t differing = 0, inked = 0;
  for (std::int32_t y = 0; y < got->raster.height; ++y)
    for (std::int32_t x = 0; x < got->raster.width; ++x) {
      differing += got->raster.GetPixel(x, y) != expected->raster.GetPixel(x, y);
      inked += (expected->raster.GetPixel(x, y) >> 24) != 0;
    }
  EXPECT_GT(inked, 20) << "the stroke left too little ink to tell anything";
  EXPECT_EQ(differing, 0) << "of " << inked << " inked pixels";
  EXPECT_EQ(ShownCel(written, layer, frame == 0 ? 1 : 0), nullptr) << "only the frame set was drawn on";
}

}  // namespace
}  // namespace velmo
