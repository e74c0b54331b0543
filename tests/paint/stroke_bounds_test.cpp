#include "paint/stroke_bounds.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace velmo {
namespace {

LineStroke Nodes(std::initializer_list<LinePoint> points) {
  LineStroke s;
  s.points = points;
  return s;
}

TEST(StrokeBounds, GrowsByEveryNodesOwnBox) {
  PixelRect r;
  StrokeBounds(Nodes({}), r);
  EXPECT_TRUE(r.Empty()) << "no nodes, no box";
  StrokeBounds(Nodes({{10.5f, 10, 2}, {30, 40.25f, 20}}), r);
  EXPECT_EQ(r.x0, 7);   // floor(8.5) - 1: the thin node's own box, not the stroke grown by 20
  EXPECT_EQ(r.y0, 7);   // floor(8) - 1
  EXPECT_EQ(r.x1, 51);  // ceil(50) + 1
  EXPECT_EQ(r.y1, 62);  // ceil(60.25) + 1
  PixelRect grown{0, 0, 5, 5};
  StrokeBounds(Nodes({{20, 20, 1}}), grown);
  EXPECT_EQ(grown.x0, 0);
  EXPECT_EQ(grown.x1, 22);
}

}  // namespace
}  // namespace velmo
