#pragma once
// FreeTransform: scale and rotation about a pivot, then a translation. One record moves points,
// linework strokes and images alike, so a floating selection and its strokes stay together.

#include "model/line_stroke.h"

namespace velmo {

struct FreeTransform {
  float pivotX = 0.0f;  // canvas pixels; scale and rotation act around this point
  float pivotY = 0.0f;
  float offsetX = 0.0f;  // applied after scale and rotation
  float offsetY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float rotation = 0.0f;  // radians
};

struct TransformedPoint {
  float x = 0.0f;
  float y = 0.0f;
};

TransformedPoint TransformPoint(const FreeTransform& t, float x, float y);
// What a stroke's radii are multiplied by: sqrt(|scaleX * scaleY|), never below 0.0001, so a
// stroke keeps a positive width under any scale.
float StrokeRadiusScale(const FreeTransform& t);
// Every point through TransformPoint, every radius times StrokeRadiusScale; in place.
void TransformStrokes(StrokeList& strokes, const FreeTransform& t);

}  // namespace velmo
