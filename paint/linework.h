#pragma once
// Linework geometry: rasterising a cel's strokes into its raster, measuring them for hit tests
// and node editing, and blending two stroke lists into an in-between.

#include <cstdint>
#include <vector>

#include "model/exposure_track.h"
#include "model/image.h"
#include "model/line_stroke.h"
#include "model/pixel_rect.h"

namespace velmo {

class Document;

namespace Linework {

// Clears the image and draws every stroke in order (antialiased capsules, source-over).
void Rasterize(const StrokeList& strokes, Image& image);
// Integer box of every point's disc grown by one pixel; false (rect untouched) without points.
bool Bounds(const StrokeList& strokes, PixelRect& rect);
// Grows `rect` by one stroke's Bounds; a stroke without points leaves it as it was.
void StrokeBounds(const LineStroke& stroke, PixelRect& rect);
// Signed distance to the stroke's surface (negative inside); 1e9 without points.
float DistanceTo(const std::vector<LinePoint>& points, float x, float y);
// The smallest DistanceTo over every stroke; 1e9 when no stroke has points.
float DistanceTo(const StrokeList& strokes, float x, float y);
// Distance from (x, y) to segment a-b, with the clamped parameter of the nearest point.
float SegmentDistance(float x, float y, const LinePoint& a, const LinePoint& b, float& t);

}  // namespace Linework

// In-between of two stroke lists at t (0 gives A, 1 gives B); unpaired strokes fade.
void BlendLinework(StrokeList& out, const StrokeList& a, const StrokeList& b, float t);
// Pairs the strokes end to end (walking b backwards when drawn the other way) and lerps.
void InterpolateStroke(LineStroke& out, const LineStroke& a, const LineStroke& b, float t);
// `count` points spaced evenly by arc length, both ends kept.
void ResampleStroke(std::vector<LinePoint>& out, const LineStroke& stroke, std::int32_t count, bool reverse);

}  // namespace velmo
