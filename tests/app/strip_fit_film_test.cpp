// The film side of tests/ui/strip_fit_e2e.sh (built with the app tests, which the program's own
// build makes for the walks): a film whose one cut has a 47-character name, for
// the timeline header of the running editor. Written only when the script hands its path
// through the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/default_film.h"
#include "io/project_io.h"
#include "model/cut.h"

namespace velmo {
namespace {

TEST(StripFitEndToEnd, WritesTheLongCutNameFilm) {
  const char* path = std::getenv("VELMO_E2E_LONG_CUT_FILM");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "run by strip_fit_e2e.sh";
  Document doc;
  ASSERT_EQ(BuildDefaultDocument(doc, 640, 480, 24.0f), kOk);
  doc.CutAt(0)->name = "The long walk home over the frozen lake at dawn";
  ASSERT_EQ(doc.CutAt(0)->name.size(), 47u);
  ASSERT_EQ(SaveProject(doc, path, nullptr), kOk);
}

}  // namespace
}  // namespace velmo
