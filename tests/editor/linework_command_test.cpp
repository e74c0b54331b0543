/*
 * Runs one LineworkCommand through revert, apply and a tombstoned cel, checking strokes and raster
 * together.
 */
#include "editor/linework_command.h"

#include <gtest/gtest.h>

#include "model/document.h"
#include "paint/linework.h"

namespace velmo {
namespace {

TEST(LineworkCommand, UndoRestoresStrokesAndRedrawsTheRaster) {
  struct {
    Document doc{8, 6};
    Cel* cel = doc.NewCel();
  } f;
  LineStroke s;
  s.points = {{4.0f, 3.0f, 2.0f}};
  const StrokeList before;
  const StrokeList after{s};
  f.cel->strokes = after;
  Linework::Rasterize(f.cel->strokes, f.cel->raster);
  // The command is given the cel's id and finds the cel through the document, so once the cel is
  // tombstoned Apply returns kStatusNotFound.
  LineworkCommand cmd(f.cel->id, before, after, "Line");
  EXPECT_EQ(cmd.Bytes(), 44u);
  EXPECT_EQ(cmd.Revert(f.doc), kOk);
  EXPECT_TRUE(f.cel->strokes.empty());
  EXPECT_EQ(f.cel->raster.GetPixel(4, 3), 0u);
  EXPECT_EQ(cmd.Apply(f.doc), kOk);
  EXPECT_EQ(f.cel->raster.GetPixel(4, 3) >> 24, 255u);
  f.doc.TombstoneCel(0);
  EXPECT_EQ(cmd.Apply(f.doc), kStatusNotFound);
}

}  // namespace
}  // namespace velmo
