/*
 * Applies and reverts CelPatchCommand, which keeps a rectangle of a cel before and after an edit,
 * with swatch ids when planes are given. The edit is usually made first and the command built from
 * the two states, so a test starts with Revert and then redoes with Apply. The rest covers
 * rectangles larger than the images, cels that changed size, and whether a swatch plane exists
 * after each step.
 */
#include <gtest/gtest.h>

#include "model/commands/cel_patch_command.h"
#include "model/document.h"

namespace velmo {
namespace {

// doc has to be declared before cel: members are initialised in this order, and the cel is made by
// the document.
struct PatchFilm {
  Document doc{8, 6};
  Cel* cel = doc.NewCel();
};

TEST(CelPatchCommand, KeepsTheRectangleBothWays) {
  PatchFilm f;
  const Image before = f.cel->raster;
  for (int y = 1; y <= 3; ++y)
    for (int x = 2; x <= 5; ++x) f.cel->raster.SetPixel(x, y, PackRgba(std::uint8_t(x), std::uint8_t(y), 0, 255));
  const Image after = f.cel->raster;
  // The rectangle's corners are inclusive, so x 2 to 5 is four columns and y 1 to 3 is three rows,
  // the same area the loop painted.
  CelPatchCommand cmd(f.cel->id, PixelRect{2, 1, 5, 3}, before, after, "Paint Stroke");
  EXPECT_EQ(cmd.Bytes(), 96u);  // 4 x 3 pixels, 48 bytes a side
  EXPECT_EQ(cmd.Revert(f.doc), kOk);
  EXPECT_EQ(f.cel->raster.pixels, before.pixels);
  EXPECT_EQ(cmd.Apply(f.doc), kOk);
  EXPECT_EQ(f.cel->raster.pixels, after.pixels);
  // The command was given the cel's id, and the cel counts as missing once it is tombstoned.
  f.doc.TombstoneCel(f.cel->id);
  EXPECT_EQ(cmd.Apply(f.doc), kStatusNotFound);
}

TEST(CelPatchCommand, ClampsToWhatBothImagesHold) {
  PatchFilm f;
  Image small(4, 4), big(8, 6);
  small.Fill(0xFFFFFFFFu);
  // The two images share just 4 x 4 pixels, so the rectangle shrinks to 0..3 both ways: 16 pixels
  // of 4 bytes, 64 a side.
  CelPatchCommand cmd(f.cel->id, PixelRect{-3, -3, 10000, 10000}, big, small, "Paste");
  EXPECT_EQ(cmd.Rect().x0, 0);
  EXPECT_EQ(cmd.Rect().x1, 3);
  EXPECT_EQ(cmd.Rect().y1, 3);
  EXPECT_EQ(cmd.Bytes(), 2u * 64u);
  SwatchIndexPlane tiny;
  EXPECT_EQ(tiny.Allocate(2, 2), kOk);
  tiny.Set(1, 1, 4);
  CelPatchCommand withIds(f.cel->id, PixelRect{0, 0, 7, 5}, big, big, SwatchIndexPlane{}, tiny, "Fill");
  // Reading the 2 x 2 plane over the 8 x 6 rectangle stays inside it (kNoSwatch beyond), and
  // a plane of that size cannot take the rectangle back: refused before any write.
  EXPECT_EQ(withIds.Bytes(), 2u * 192u + 2u * 2u * 48u);
  EXPECT_EQ(withIds.Apply(f.doc), kStatusUnavailable);
  // The refused Apply must not leave a new plane behind on a cel that had none.
  EXPECT_FALSE(f.cel->indexPlane.HasStorage());
}

TEST(CelPatchCommand, AShrunkenCelFailsBeforeAnythingIsWritten) {
  PatchFilm f;
  Image before(8, 6), after(8, 6);
  after.Fill(0xFF00FF00u);
  SwatchIndexPlane plane;
  EXPECT_EQ(plane.Allocate(8, 6), kOk);
  plane.Set(7, 5, 2);
  CelPatchCommand cmd(f.cel->id, PixelRect{0, 0, 7, 5}, before, after, SwatchIndexPlane{}, plane, "Fill");

  // The rectangle reaches (7, 5), which a 4 x 4 raster does not have, so it cannot be written in
  // full.
  EXPECT_EQ(f.cel->raster.Resize(4, 4), kOk);
  EXPECT_EQ(cmd.Apply(f.doc), kStatusUnavailable);

  // The raster fits but the plane is smaller: nothing may be written at all.
  EXPECT_EQ(f.cel->raster.Resize(8, 6), kOk);
  EXPECT_EQ(f.cel->indexPlane.Allocate(4, 4), kOk);
  EXPECT_EQ(cmd.Apply(f.doc), kStatusUnavailable);
  // The after image is solid green, so a pixel still at 0 proves that the plane was checked before
  // the raster was written.
  EXPECT_EQ(f.cel->raster.GetPixel(0, 0), 0u);
  EXPECT_TRUE(f.cel->indexPlane.IsEmpty());
}

TEST(CelPatchCommand, UndoOfFirstColouringReleasesThePlaneAndRedoBringsItBack) {
  PatchFilm f;
  const Image before = f.cel->raster;
  const SwatchIndexPlane none;
  f.cel->raster.SetPixel(3, 3, 0xFF0000FFu);
  EXPECT_EQ(f.cel->indexPlane.Allocate(8, 6), kOk);
  f.cel->indexPlane.Set(3, 3, 5);
  // Built after the painting, with the cel's current state as the after side. The rectangle has 3
  // x 3 = 9 pixels, so each side takes 36 bytes of colour and 18 bytes of ids.
  CelPatchCommand cmd(f.cel->id, PixelRect{2, 2, 4, 4}, before, f.cel->raster, none, f.cel->indexPlane, "Paint Stroke");
  EXPECT_EQ(cmd.Bytes(), 2u * 36u + 2u * 18u);
  EXPECT_EQ(cmd.Revert(f.doc), kOk);
  EXPECT_FALSE(f.cel->indexPlane.HasStorage());
  EXPECT_EQ(cmd.Apply(f.doc), kOk);
  ASSERT_TRUE(f.cel->indexPlane.HasStorage());
  // The plane comes back at the size of the cel, not of the 3 x 3 rectangle.
  EXPECT_EQ(f.cel->indexPlane.width, 8);
  EXPECT_EQ(f.cel->indexPlane.Get(3, 3), 5);
}

TEST(CelPatchCommand, EachSidePutsBackWhetherTheCelKeptAPlane) {
  // A kept plane with no id on it is still the cel's (the file holds it); a side without a plane
  // has none after the write, whatever the other side had.
  SwatchIndexPlane none, bare, inked;
  ASSERT_EQ(bare.Allocate(8, 6), kOk);
  ASSERT_EQ(inked.Allocate(8, 6), kOk);
  inked.Set(3, 3, 5);
  struct Case {
    const char* name;
    const SwatchIndexPlane* before;
    const SwatchIndexPlane* after;
  };
  const Case cases[] = {
      {"no plane, then ids", &none, &inked}, {"a bare plane, then ids", &bare, &inked},
      {"ids, then none", &inked, &none},     {"ids, then a bare plane", &inked, &bare},
      {"a bare plane, then none", &bare, &none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatchFilm f;
    const Image image = f.cel->raster;
    // Both sides use the same image, so the cases differ in nothing but their planes.
    CelPatchCommand cmd(f.cel->id, PixelRect{2, 2, 4, 4}, image, image, *c.before, *c.after, "Paint Stroke");
    // Puts the cel in the state after the edit, the one an undo starts from.
    f.cel->indexPlane = *c.after;
    ASSERT_EQ(cmd.Revert(f.doc), kOk);
    EXPECT_EQ(f.cel->indexPlane.HasStorage(), c.before->HasStorage()) << "after the undo";
    EXPECT_EQ(f.cel->indexPlane.Get(3, 3), c.before->Get(3, 3));
    ASSERT_EQ(cmd.Apply(f.doc), kOk);
    EXPECT_EQ(f.cel->indexPlane.HasStorage(), c.after->HasStorage()) << "after the redo";
    EXPECT_EQ(f.cel->indexPlane.Get(3, 3), c.after->Get(3, 3));
  }
}

}  // namespace
}  // namespace velmo
