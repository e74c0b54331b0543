#pragma once
// The brush card's pen-dynamics and fill-option edits: the preview polyline of a response curve
// (the stroke engine's own curve, so the preview is what the pen does), the dynamics block each
// tab edits, and the fill settings written from the card's sliders and chips.

#include <array>
#include <cstdint>
#include <string>

#include "paint/brush_preset.h"

namespace velmo {

struct FillSettings;

inline constexpr std::int32_t kCurvePreviewSegments = 48;

struct CurvePoint {
  float x = 0.0f;
  float y = 0.0f;
};

// The 49 points of the preview in a box at (left, top) of `width` x 74: the output clamped to
// 0..1 rises 72 px from top + 73.
std::array<CurvePoint, kCurvePreviewSegments + 1> CurvePreviewPoints(const DynamicsCurve& curve, float left,
                                                                   float top, float width);
// Tab 0 size, 1 flow, 2 velocity, 3 tilt; other numbers read as 0.
DynamicsCurve& DynamicsBlock(BrushPreset& preset, std::int32_t tab);
const char* DynamicsSuffix(std::int32_t tab);  // "sz", "fl", "vl", "tl"
// The Ease slider is live only for a curved mode (1..3); mode 0 and unknown modes are linear.
bool EaseEditable(const DynamicsCurve& curve);

// The fill options' sliders take a float and keep value + 0.5 truncated, clamped to the range.
void SetFillTolerance(FillSettings& fill, float value);  // 0..255
void SetFillGrow(FillSettings& fill, float value);       // 0..8
void SetFillCloseGap(FillSettings& fill, float value);   // 0..8
// "off" for 0, else "<N px" with twice the setting.
std::string CloseGapText(std::int32_t closeGap);

// DrawLabeledSlider's arithmetic: the value under the mouse on a track of width w, and a typed
// text divided by the typing scale and clamped.
float LabeledSliderValueAt(float mouseX, float trackLeft, float width, float minimum, float maximum);
float TypedLabeledValue(const std::string& text, float scale, float minimum, float maximum);

}  // namespace velmo
