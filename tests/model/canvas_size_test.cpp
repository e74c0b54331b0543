/*
 * Resizes the canvas of a small film through CanvasSizeCommand and checks that undo and redo bring
 * back pixels, swatch ids, stroke nodes and camera keys exactly. ResizeFilm builds the film,
 * Snapshot copies its state at one moment, and ExpectSame compares two such copies. Further tests
 * measure what the command stores, and change cels between Apply and Revert to see that later work
 * is carried along.
 */
#include "model/commands/canvas_size_command.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/document.h"

namespace velmo {
namespace {

// A 10 x 8 film whose one cel has a distinct colour per pixel, swatch ids, a stroke and a key.
struct ResizeFilm {
  Document doc{10, 8};
  // Both cels belong to doc. The bare one has no swatch plane and no strokes, so it shows whether
  // a resize gives a cel storage it did not have.
  Cel* art = nullptr;
  Cel* bare = nullptr;

  ResizeFilm() {
    doc.AddLayer("a");
    Cut* cut = doc.AddCut("c", 4, 0);
    art = doc.NewCel("art");
    // Red holds x and green holds y, so a moved pixel tells where it came from. Alpha 255 keeps
    // each one different from transparent 0.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) art->raster.SetPixel(x, y, PackRgba(std::uint8_t(x), std::uint8_t(y), 1, 255));
    EXPECT_EQ(art->indexPlane.Allocate(10, 8), kOk);
    // The ids run from 0 to 79 without repeats, so (2, 1) has id 12.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) art->indexPlane.Set(x, y, y * 10 + x);
    LineStroke s;
    s.points = {{3.0f, 4.0f, 1.0f}, {6.0f, 2.0f, 1.5f}};
    art->strokes.push_back(s);
    bare = doc.NewCel("bare");
    SetCameraKey(cut->cameraKeys, CameraKey{0, 1.0f, 2.0f, 5.0f, 4.0f});
    SetCameraKey(cut->cameraKeys, CameraKey{3, 2.0f, 2.0f, 5.0f, 4.0f});
  }
};

// Holds copies, not references, so later changes to the film do not reach it.
struct Snapshot {
  Image art, bare;
  SwatchIndexPlane plane, barePlane;
  StrokeList strokes;
  CameraKeyList keys;
  std::int32_t w, h;

  explicit Snapshot(const ResizeFilm& f)
      : art(f.art->raster), bare(f.bare->raster), plane(f.art->indexPlane), barePlane(f.bare->indexPlane),
        strokes(f.art->strokes), keys(f.doc.CutAt(0)->cameraKeys), w(f.doc.width), h(f.doc.height) {}
};

// Compares with exact equality, not a tolerance, because undo must not lose a bit. Whether the
// bare cel has a plane is compared as well. A failed ASSERT here leaves this helper only, and the
// calling test goes on.
void ExpectSame(const Snapshot& a, const Snapshot& b, const char* when) {
  EXPECT_EQ(a.w, b.w) << when;
  EXPECT_EQ(a.h, b.h) << when;
  EXPECT_EQ(a.art.width, b.art.width) << when;
  EXPECT_EQ(a.art.pixels, b.art.pixels) << when;
  EXPECT_EQ(a.bare.pixels, b.bare.pixels) << when;
  EXPECT_EQ(a.plane.width, b.plane.width) << when;
  EXPECT_EQ(a.plane.stored, b.plane.stored) << when;
  EXPECT_EQ(a.barePlane.HasStorage(), b.barePlane.HasStorage()) << when;
  ASSERT_EQ(a.strokes.size(), b.strokes.size());
  // Looks at the first stroke alone, so both snapshots need at least one.
  for (std::size_t i = 0; i < a.strokes[0].points.size(); ++i) {
    EXPECT_EQ(a.strokes[0].points[i].x, b.strokes[0].points[i].x) << when;
    EXPECT_EQ(a.strokes[0].points[i].y, b.strokes[0].points[i].y) << when;
  }
  ASSERT_EQ(a.keys.size(), b.keys.size());
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    EXPECT_EQ(a.keys[i].x, b.keys[i].x) << when;
    EXPECT_EQ(a.keys[i].y, b.keys[i].y) << when;
  }
}

TEST(CanvasSizeCommand, EveryResizeRoundTripsBitExactly) {
  struct Case {
    const char* name;
    std::int32_t w, h, dx, dy;
    std::uint32_t probe;  // expected pixel at new (0, 0), 0 for transparent
    std::uint16_t probeId;
  };
  // The new pixel (0, 0) shows the old pixel (-dx, -dy). For the crop that is (2, 1), with id 12;
  // for the shift it is (-1, 1), off the old paper, so it is transparent and has no swatch. The
  // far case checks that large offsets are clipped and do not lead outside the images.
  const Case cases[] = {
      {"crop", 6, 5, -2, -1, PackRgba(2, 1, 1, 255), 12},
      {"pad", 14, 12, 3, 2, 0, kNoSwatch},
      {"off canvas", 4, 4, -100, -100, 0, kNoSwatch},
      {"off canvas far", 4, 4, 1 << 20, -(1 << 20), 0, kNoSwatch},
      {"shift", 10, 8, 1, -1, 0, kNoSwatch},
      {"no-op", 10, 8, 0, 0, PackRgba(0, 0, 1, 255), 0},
  };
  for (const Case& c : cases) {
    ResizeFilm f;
    const Snapshot original(f);
    CanvasSizeCommand cmd(c.w, c.h, c.dx, c.dy);
    ASSERT_EQ(cmd.Apply(f.doc), kOk) << c.name;
    EXPECT_EQ(f.doc.width, c.w) << c.name;
    EXPECT_EQ(f.art->raster.width, c.w) << c.name;
    EXPECT_EQ(f.art->raster.GetPixel(0, 0), c.probe) << c.name;
    EXPECT_EQ(f.art->indexPlane.Get(0, 0), c.probeId) << c.name;
    EXPECT_FALSE(f.bare->indexPlane.HasStorage()) << c.name;
    EXPECT_EQ(f.doc.CutAt(0)->cameraKeys[0].x, 1.0f + float(c.dx)) << c.name;
    // Taken after the first Apply, so that the redo is compared with the whole resized state and
    // not just the probe pixel.
    const Snapshot resized(f);
    ASSERT_EQ(cmd.Revert(f.doc), kOk) << c.name;
    ExpectSame(Snapshot(f), original, c.name);
    ASSERT_EQ(cmd.Apply(f.doc), kOk) << c.name;
    ExpectSame(Snapshot(f), resized, c.name);
  }
}

TEST(CanvasSizeCommand, BytesHoldOnlyWhatIsCutAway) {
  ResizeFilm f;
  CanvasSizeCommand noop(10, 8, 0, 0);
  EXPECT_EQ(noop.Apply(f.doc), kOk);
  // Same size and no shift, so there is nothing to put back and nothing is stored.
  EXPECT_EQ(noop.Bytes(), 0u);
  // What undo puts back as it was: the cut's two keys and the art cel's two-node stroke.
  const std::uint64_t kept = 8u + 2u * sizeof(CameraKey) + 2u * sizeof(LinePoint);
  CanvasSizeCommand grow(20, 20, 0, 0);
  EXPECT_EQ(grow.Apply(f.doc), kOk);
  EXPECT_EQ(grow.Bytes(), 2u * 320u + kept);
  // Back to 10 x 8, the size the numbers for the crop start from.
  EXPECT_EQ(grow.Revert(f.doc), kOk);
  CanvasSizeCommand crop(6, 8, -2, 0);  // columns 0-1 and 8-9 go: 32 pixels per cel
  EXPECT_EQ(crop.Apply(f.doc), kOk);
  // The 32 lost pixels cost 4 bytes each in both cels, 256 in all. Their ids cost 2 bytes each,
  // 64, and only for the art cel, because the bare one has no plane.
  EXPECT_EQ(crop.Bytes(), 2u * 320u + 2u * 32u * 4u + 32u * 2u + kept);
  EXPECT_EQ(CanvasSizeCommand(0, 8, 0, 0).Apply(f.doc), kStatusInvalid);
  CanvasSizeCommand never(5, 5, 0, 0);
  // Revert before any successful Apply is refused, as the command has no old state to return to.
  EXPECT_EQ(never.Revert(f.doc), kStatusInvalid);
}

// A cel drawn after a resize goes back to the old paper on undo, and redo restores exactly
// what that undo cut away from it.
TEST(CanvasSizeCommand, CelsMadeAfterTheResizeFollowUndoAndRedo) {
  ResizeFilm f;
  // The old paper covers columns 2 to 11 and rows 1 to 8 of the new one. A pixel goes back by
  // subtracting (2, 1), so (0, 0) would land at (-2, -1) and (13, 9) at (11, 8), both outside 10 x
  // 8.
  CanvasSizeCommand cmd(14, 10, 2, 1);
  ASSERT_EQ(cmd.Apply(f.doc), kOk);
  Cel* late = f.doc.NewCel("late");
  ASSERT_EQ(late->raster.width, 14);
  late->raster.SetPixel(0, 0, 0xFF0000FFu);    // falls off the old paper
  late->raster.SetPixel(13, 9, 0xFF00FF00u);   // so does this
  late->raster.SetPixel(5, 5, 0xFFFF0000u);    // this one survives at (3, 4)
  EXPECT_EQ(late->indexPlane.Allocate(14, 10), kOk);
  late->indexPlane.Set(0, 0, 6);
  // Copied before the undo, because the undo cuts the cel itself.
  const Image drawn = late->raster;
  const SwatchIndexPlane ids = late->indexPlane;

  ASSERT_EQ(cmd.Revert(f.doc), kOk);
  EXPECT_EQ(late->raster.width, 10);
  EXPECT_EQ(late->raster.height, 8);
  EXPECT_EQ(late->indexPlane.width, 10);
  EXPECT_EQ(late->raster.GetPixel(3, 4), 0xFFFF0000u);
  // The command did not know this cel when it was applied, so the undo has to save the parts it
  // cuts away, and they count towards its size.
  EXPECT_GT(cmd.Bytes(), 3u * 320u);

  ASSERT_EQ(cmd.Apply(f.doc), kOk);
  EXPECT_EQ(late->raster.pixels, drawn.pixels);
  EXPECT_EQ(late->indexPlane.stored, ids.stored);
}

// A plane made outside the history after the resize still follows its raster back, so the
// two never disagree in size.
TEST(CanvasSizeCommand, APlaneMadeAfterTheResizeFollowsItsRasterBack) {
  ResizeFilm f;
  CanvasSizeCommand cmd(14, 10, 2, 1);
  ASSERT_EQ(cmd.Apply(f.doc), kOk);
  // The bare cel had no plane when the command ran, so the command holds nothing about one. On
  // undo, id 4 has to move from (5, 5) to (3, 4) together with the pixels.
  EXPECT_EQ(f.bare->indexPlane.Allocate(14, 10), kOk);
  f.bare->indexPlane.Set(5, 5, 4);
  ASSERT_EQ(cmd.Revert(f.doc), kOk);
  EXPECT_EQ(f.bare->raster.width, 10);
  EXPECT_EQ(f.bare->indexPlane.width, 10);
  EXPECT_EQ(f.bare->indexPlane.height, 8);
  EXPECT_EQ(f.bare->indexPlane.Get(3, 4), 4);
}

// Keys and stroke nodes off the whole-pixel grid come back from every undo bit for bit, however
// many rounds of resize and undo they go through: moving a float there and back rounds.
TEST(CanvasSizeCommand, FractionalKeysAndNodesComeBackBitForBitRoundAfterRound) {
  struct Case {
    const char* name;
    std::int32_t w, h, dx, dy;
  };
  const Case cases[] = {
      {"canvas size, centred", 1754, 1240, 817, 616},
      {"crop", 6, 5, -3, -2},
      {"shifted far off the paper", 10, 8, 20000, -15000},
  };
  // Compares the stored bits, which also tells 0.0 from -0.0, where == would not. memcpy is the
  // defined way to read a float's bits.
  const auto bits = [](float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeFilm f;
    CameraKeyList& keys = f.doc.CutAt(0)->cameraKeys;
    // Adding 817 takes this value from the range 64 to 128 into 512 to 1024, where floats lie
    // eight times further apart. The low bits are rounded off, and subtracting 817 cannot bring
    // them back, so undo has to restore a saved copy.
    keys[0].x = 96.47000122f;
    keys[0].y = 33.3f;
    keys[1].w = 411.71f;
    keys[1].x = -0.1f;
    f.art->strokes[0].points[0].x = 3.3f;
    f.art->strokes[0].points[1].y = 7.77f;
    const CameraKeyList keysBefore = keys;
    const StrokeList strokesBefore = f.art->strokes;
    CanvasSizeCommand cmd(c.w, c.h, c.dx, c.dy);
    CameraKeyList keysResized;
    // Several rounds catch an error that builds up slowly as well as one that shows at once.
    for (int round = 0; round < 5; ++round) {
      ASSERT_EQ(cmd.Apply(f.doc), kOk);
      const CameraKeyList& now = f.doc.CutAt(0)->cameraKeys;
      // The first Apply sets the reference, and each redo has to reproduce it exactly.
      if (round == 0) keysResized = now;
      ASSERT_EQ(now.size(), keysResized.size());
      for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(bits(now[i].x), bits(keysResized[i].x)) << "redo " << round << ", key " << i;
      ASSERT_EQ(cmd.Revert(f.doc), kOk);
      const CameraKeyList& back = f.doc.CutAt(0)->cameraKeys;
      ASSERT_EQ(back.size(), keysBefore.size());
      for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(bits(back[i].x), bits(keysBefore[i].x)) << "undo " << round << ", key " << i << ": " << back[i].x;
        EXPECT_EQ(bits(back[i].y), bits(keysBefore[i].y)) << "undo " << round << ", key " << i << ": " << back[i].y;
        EXPECT_EQ(bits(back[i].w), bits(keysBefore[i].w)) << "undo " << round << ", key " << i;
      }
      for (std::size_t p = 0; p < strokesBefore[0].points.size(); ++p) {
        EXPECT_EQ(bits(f.art->strokes[0].points[p].x), bits(strokesBefore[0].points[p].x)) << "undo " << round;
        EXPECT_EQ(bits(f.art->strokes[0].points[p].y), bits(strokesBefore[0].points[p].y)) << "undo " << round;
      }
    }
  }
}

}  // namespace
}  // namespace velmo
