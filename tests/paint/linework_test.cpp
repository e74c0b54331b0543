/*
 * Checks strokes made of points with a radius: drawing them, measuring distances and boxes,
 * blending two drawings and respacing points. Expected values follow from simple geometry, mostly
 * horizontal lines, so they can be worked out by hand. Blending pairs strokes from both lists and
 * fades those left without a partner.
 */
#include "paint/linework.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "model/document.h"

namespace velmo {
namespace {

LineStroke Stroke(std::vector<LinePoint> points, std::uint8_t alpha = 255) {
  LineStroke s;
  s.points = std::move(points);
  s.r = 200;
  s.a = alpha;
  return s;
}

TEST(Linework, SinglePointDrawsADiscOfItsRadius) {
  Image img(20, 20);
  img.Fill(0xFFFFFFFFu);  // cleared first
  Linework::Rasterize({Stroke({{10.0f, 10.0f, 4.0f}})}, img);
  EXPECT_EQ(img.GetPixel(10, 10), PackRgba(200, 0, 0, 255));
  EXPECT_EQ(img.GetPixel(10, 7) >> 24, 255u);   // centre 2.5 px away: inside
  EXPECT_EQ(img.GetPixel(10, 4), 0u);           // 5.5 px away: outside
  EXPECT_EQ(img.GetPixel(0, 0), 0u);
  // Offsets of 3.5 and 2.5 give 4.3, within half a pixel of the radius 4, so the pixel is partly
  // covered.
  const std::uint32_t edge = img.GetPixel(13, 12) >> 24;  // 4.3 px: on the antialiased rim
  EXPECT_GT(edge, 0u);
  EXPECT_LT(edge, 255u);
  Image none;
  Linework::Rasterize({Stroke({{0, 0, 1}})}, none);
  EXPECT_TRUE(none.pixels.empty());
}

TEST(Linework, StrokesOffTheCanvasOrNotFiniteDrawNothing) {
  Image img(8, 8);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Linework::Rasterize({Stroke({{-100.0f, -100.0f, 2.0f}}), Stroke({{1e30f, 4.0f, 2.0f}}), Stroke({{nan, nan, nan}}),
                       Stroke({})},
                      img);
  for (std::uint8_t b : img.pixels) EXPECT_EQ(b, 0);
}

TEST(Linework, DistanceAndBounds) {
  const LineStroke s = Stroke({{0.0f, 0.0f, 2.0f}, {10.0f, 0.0f, 2.0f}});
  // Distance to the centre line minus the radius: 1 - 2 = -1 inside the stroke, 5 - 2 = 3 outside.
  EXPECT_FLOAT_EQ(Linework::DistanceTo(s.points, 5.0f, 1.0f), -1.0f);
  EXPECT_FLOAT_EQ(Linework::DistanceTo(s.points, 5.0f, 5.0f), 3.0f);
  EXPECT_EQ(Linework::DistanceTo(std::vector<LinePoint>{}, 0, 0), 1e9f);
  EXPECT_EQ(Linework::DistanceTo(StrokeList{}, 0, 0), 1e9f);
  float t = -1;
  // This one ignores the radius. The nearest point is held at the segment's start, so t is 0 and
  // the distance is that of a 3-4-5 triangle.
  EXPECT_FLOAT_EQ(Linework::SegmentDistance(-3.0f, 4.0f, s.points[0], s.points[1], t), 5.0f);
  EXPECT_EQ(t, 0.0f);
  PixelRect r{7, 7, 7, 7};
  EXPECT_FALSE(Linework::Bounds({Stroke({})}, r));
  EXPECT_EQ(r.x0, 7);
  ASSERT_TRUE(Linework::Bounds({s}, r));
  // 0 - 2 for the radius, less one pixel of margin; the far end is 10 + 2 + 1 = 13.
  EXPECT_EQ(r.x0, -3);
  EXPECT_EQ(r.y0, -3);
  EXPECT_EQ(r.x1, 13);
  EXPECT_EQ(r.y1, 3);
}

TEST(Linework, OppositeStrokesBlendEndToEnd) {
  const LineStroke a = Stroke({{0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 1.0f}});
  const LineStroke b = Stroke({{10.0f, 10.0f, 3.0f}, {0.0f, 10.0f, 3.0f}});  // drawn the other way
  StrokeList out;
  BlendLinework(out, {a}, {b}, 0.5f);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].points.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].points[0].x, 0.0f);
  // The second stroke is turned round before blending, so (0, 0) meets (0, 10). Paired as drawn,
  // both points would land at x = 5.
  EXPECT_FLOAT_EQ(out[0].points[0].y, 5.0f);
  EXPECT_FLOAT_EQ(out[0].points[1].x, 10.0f);
  EXPECT_FLOAT_EQ(out[0].points[0].radius, 2.0f);
}

TEST(Linework, UnpairedStrokesFadeAndTheEndsAreExact) {
  const StrokeList a = {Stroke({{0, 0, 1}, {4, 0, 1}}), Stroke({{1, 1, 1}}, 200), Stroke({{2, 2, 1}}, 100)};
  const StrokeList b = {Stroke({{0, 4, 1}, {4, 4, 1}})};
  StrokeList out;
  BlendLinework(out, a, b, 0.25f);
  ASSERT_EQ(out.size(), 3u);
  // At 0.25 a stroke found only in the first list keeps three quarters of its alpha: 200 becomes
  // 150.
  EXPECT_EQ(out[1].a, 150);
  EXPECT_EQ(out[2].a, 75);
  BlendLinework(out, a, b, 0.0f);
  EXPECT_EQ(out.size(), 3u);
  BlendLinework(out, a, b, 1.0f);
  // At 1 the strokes that have faded out are gone from the list, not kept at alpha 0.
  EXPECT_EQ(out.size(), 1u);
  // A stroke without points takes no partner, so the other one fades in alone and comes first in
  // the output.
  const StrokeList fadeIn = {Stroke({})};
  BlendLinework(out, fadeIn, {Stroke({{1, 1, 1}}, 255)}, 0.5f);
  EXPECT_EQ(out[0].a, 128);  // 127.5 rounds away from zero
}

TEST(Linework, ResampleSpacesPointsByArcLength) {
  std::vector<LinePoint> out;
  // The path is 10 long, so three points fall at 0, 5 and 10, wherever the original nodes were.
  ResampleStroke(out, Stroke({{0, 0, 1}, {1, 0, 1}, {10, 0, 3}}), 3, false);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FLOAT_EQ(out[1].x, 5.0f);
  EXPECT_FLOAT_EQ(out[2].x, 10.0f);
  ResampleStroke(out, Stroke({{0, 0, 1}, {1, 0, 1}, {10, 0, 3}}), 2, true);
  EXPECT_FLOAT_EQ(out[0].x, 10.0f);
  // Zero length gives nothing to divide by, yet the requested number of points must still come
  // back.
  ResampleStroke(out, Stroke({{3, 3, 1}, {3, 3, 1}}), 4, false);
  ASSERT_EQ(out.size(), 4u);
  for (const LinePoint& p : out) EXPECT_EQ(p.x, 3.0f);
}

LineStroke Nodes(std::initializer_list<LinePoint> points) {
  LineStroke s;
  s.points = points;
  return s;
}

TEST(StrokeBounds, GrowsByEveryNodesOwnBox) {
  PixelRect r;
  Linework::StrokeBounds(Nodes({}), r);
  EXPECT_TRUE(r.Empty()) << "no nodes, no box";
  Linework::StrokeBounds(Nodes({{10.5f, 10, 2}, {30, 40.25f, 20}}), r);
  EXPECT_EQ(r.x0, 7);   // floor(8.5) - 1: the thin node's own box, not the stroke grown by 20
  EXPECT_EQ(r.y0, 7);   // floor(8) - 1
  EXPECT_EQ(r.x1, 51);  // ceil(50) + 1
  EXPECT_EQ(r.y1, 62);  // ceil(60.25) + 1
  PixelRect grown{0, 0, 5, 5};
  Linework::StrokeBounds(Nodes({{20, 20, 1}}), grown);
  // An existing box is extended, not replaced: the node alone would start at 18.
  EXPECT_EQ(grown.x0, 0);
  EXPECT_EQ(grown.x1, 22);
}

}  // namespace
}  // namespace velmo
