// The film side of tests/app/editing_e2e.sh: the linework film the running editor opens. It is
// written only when the script hands its path through the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "io/project_io.h"
#include "model/cut.h"
#include "paint/linework.h"

namespace velmo {
namespace {

// Layer "lines" (linework) with a key drawing on frames 0 and 4 of an 8-frame cut, each one
// stroke; the palette is left empty, as an older project's may be.
TEST(EditingEndToEnd, WritesTheLineworkFilmTheEditorOpens) {
  const char* path = std::getenv("VELMO_E2E_LINEWORK_FILM");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "run by editing_e2e.sh";
  Document doc(320, 240);
  doc.AddLayer("lines")->kind = kLayerLinework;
  Cut* cut = doc.AddCut("01", 8, 0);
  for (const int frame : {0, 4}) {
    Cel* key = doc.NewCel(frame == 0 ? "A1" : "A5");
    LineStroke s;
    s.points = {{60, 80.0f + float(frame) * 10, 4}, {260, 100.0f + float(frame) * 10, 4}};
    s.SetRgba(0xFF281E1Eu);
    key->strokes = {s};
    key->raster = Image(320, 240);
    Linework::Rasterize(key->strokes, key->raster);
    cut->Track(0)->Expose(frame, key->id);
  }
  doc.RecountFrames();
  ASSERT_EQ(doc.palette.SwatchCount(), 0);
  ASSERT_EQ(SaveProject(doc, path, nullptr), kOk);
}

}  // namespace
}  // namespace velmo
