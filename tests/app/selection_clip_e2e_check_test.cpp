// The film side of tests/app/selection_clip_e2e.sh: the film the running editor opens, and the
// check of what it saved after a brush stroke across a marquee. Each runs only when the script
// hands its paths through the environment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "io/project_io.h"
#include "model/cut.h"
#include "model/layer.h"

namespace velmo::selection_clip_check {
namespace {

// One raster layer "ink" on a 320 x 240 film with a 4-frame cut and nothing drawn yet.
TEST(SelectionClipEndToEnd, WritesTheFilmTheEditorOpens) {
  const char* path = std::getenv("VELMO_E2E_SELCLIP_FILM");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "run by selection_clip_e2e.sh";
  Document doc(320, 240);
  doc.AddLayer("ink");
  doc.AddCut("01", 4, 0);
  doc.RecountFrames();
  ASSERT_EQ(SaveProject(doc, path, nullptr), kOk);
}

// The saved film's drawing on frame 1 has ink inside the marquee's box ("x0 y0 x1 y1", canvas
// pixels) and none, neither a pixel nor a swatch id, outside it.
TEST(SelectionClipEndToEnd, TheStrokeLandedOnlyInsideTheMarquee) {
  const char* path = std::getenv("VELMO_E2E_SELCLIP_SAVED");
  const char* boxText = std::getenv("VELMO_E2E_SELCLIP_BOX");
  if (path == nullptr || *path == '\0' || boxText == nullptr) GTEST_SKIP() << "run by selection_clip_e2e.sh";
  std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  std::istringstream(boxText) >> x0 >> y0 >> x1 >> y1;
  ASSERT_LE(x0, x1) << boxText;
  Document doc;
  ASSERT_EQ(LoadProject(path, doc, nullptr), kOk);
  const std::int32_t id = doc.CutAt(0)->Track(0)->At(0);
  ASSERT_GE(id, 0) << "the stroke left no drawing on frame 1";
  const Cel* cel = doc.CelById(std::uint32_t(id));
  ASSERT_NE(cel, nullptr);
  std::int32_t inside = 0, outside = 0, idsOutside = 0;
  for (std::int32_t y = 0; y < cel->raster.height; ++y)
    for (std::int32_t x = 0; x < cel->raster.width; ++x) {
      const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      const bool inked = (cel->raster.GetPixel(x, y) >> 24) != 0;
      (in ? inside : outside) += inked ? 1 : 0;
      if (!in && cel->indexPlane.HasStorage() && cel->indexPlane.Get(x, y) != kNoSwatch) ++idsOutside;
    }
  EXPECT_GT(inside, 100) << "the stroke shows inside the marquee";
  EXPECT_EQ(outside, 0) << "inked pixels outside the marquee";
  EXPECT_EQ(idsOutside, 0) << "swatch ids outside the marquee";
}

}  // namespace
}  // namespace velmo::selection_clip_check
