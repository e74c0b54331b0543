/*
 * Turns response curves into preview points, tab numbers into a preset's curve and its suffix, and
 * slider or typed input into bounded settings. The functions share no state, but DynamicsBlock and
 * DynamicsSuffix rely on the same tab numbering and have to change together.
 */
#include "editor/curve_points.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/app_requests.h"
#include "paint/stroke_engine.h"

namespace velmo {
namespace {

// The negated test sends NaN to 0 along with negatives. With maximum 8, 7.6 becomes 8 and 12 is
// cut to 8.
std::int32_t RoundedSetting(float value, std::int32_t maximum) {
  if (!(value > 0.0f)) return 0;
  return std::min(maximum, std::int32_t(value + 0.5f));
}

}  // namespace

std::array<CurvePoint, kCurvePreviewSegments + 1> CurvePreviewPoints(const DynamicsCurve& curve, float left,
                                                                   float top, float width) {
  std::array<CurvePoint, kCurvePreviewSegments + 1> points{};
  for (std::int32_t i = 0; i <= kCurvePreviewSegments; ++i) {
    const float t = float(i) / float(kCurvePreviewSegments);
    const float out = std::clamp(EvalDynamicsCurve(curve, t), 0.0f, 1.0f);
    // Y grows downwards, so output 1 lies at top + 1 and output 0 at top + 73; x keeps 1 px clear
    // at both sides.
    points[std::size_t(i)] = {left + 1.0f + (width - 2.0f) * t, top + 73.0f - out * 72.0f};
  }
  return points;
}

// The reference points into the preset, so writing through it edits the preset directly.
DynamicsCurve& DynamicsBlock(BrushPreset& preset, std::int32_t tab) {
  switch (tab) {
    case 1: return preset.flowCurve;
    case 2: return preset.velCurve;
    case 3: return preset.tiltCurve;
    default: return preset.sizeCurve;
  }
}

const char* DynamicsSuffix(std::int32_t tab) {
  switch (tab) {
    case 1: return "fl";
    case 2: return "vl";
    case 3: return "tl";
    default: return "sz";
  }
}

bool EaseEditable(const DynamicsCurve& curve) { return curve.mode >= 1 && curve.mode <= 3; }

void SetFillTolerance(FillSettings& fill, float value) { fill.options.tolerance = RoundedSetting(value, 255); }
void SetFillGrow(FillSettings& fill, float value) { fill.options.grow = RoundedSetting(value, 8); }
void SetFillCloseGap(FillSettings& fill, float value) { fill.options.gapClose = RoundedSetting(value, 8); }

std::string CloseGapText(std::int32_t closeGap) {
  if (closeGap <= 0) return "off";
  char text[24];
  std::snprintf(text, sizeof text, "<%d px", int(closeGap * 2));
  return text;
}

float LabeledSliderValueAt(float mouseX, float trackLeft, float width, float minimum, float maximum) {
  // A track without width gives the minimum instead of dividing by zero.
  const float f = width > 0.0f ? std::clamp((mouseX - trackLeft) / width, 0.0f, 1.0f) : 0.0f;
  return minimum + (maximum - minimum) * f;
}

float TypedLabeledValue(const std::string& text, float scale, float minimum, float maximum) {
  // atof returns 0 for text that is not a number, so empty input becomes 0 and is then clamped.
  // With scale 100, "50" gives 0.5.
  const float typed = float(std::atof(text.c_str()));
  const float v = scale != 0.0f ? typed / scale : typed;
  // atof accepts "nan", and clamp would let it through.
  if (!(v == v)) return minimum;  // NaN
  return std::clamp(v, minimum, maximum);
}

}  // namespace velmo
