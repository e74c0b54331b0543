#pragma once
// The colour cards' arithmetic: RGB bytes to hue, saturation and value and back (the hexcone
// model), the shared HSV state of the colour ring and the values card, the values card's
// slider and typed values, and the "#RRGGBB" hex text.
//
// The brush colour's bytes are what counts. HSV is derived from them and written back only when
// the artist moves an HSV control, and then only the moved component is taken from the control;
// the others keep their exact values, so a byte the artist did not touch never drifts.

#include <cstdint>
#include <string>
#include <string_view>

#include "paint/brush_preset.h"

namespace velmo {

struct ColourRingState {
  float hue = 0.0f;  // 0..1, 0 red
  float saturation = 0.0f;
  float value = 0.0f;
  std::uint32_t lastSynced = 0;  // RGBA the three were last derived from or written into
  std::int32_t dragMode = 0;     // 0 none, 1 the ring, 2 the square
};

void RgbToHsv(std::uint8_t r, std::uint8_t g, std::uint8_t b, float& h, float& s, float& v);
// Each channel as c x 255 + 0.5 truncated.
void HsvToRgb(float h, float s, float v, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// Re-derives the HSV state when the colour's R, G, B differ from the last synced colour; greys
// and black keep the previous hue.
void SyncHsvFromColour(ColourRingState& state, const BrushColor& colour);
// Writes the HSV state into the colour's R, G, B (alpha untouched).
void SetColourFromHsv(ColourRingState& state, BrushColor& colour);

// The values card's HSV sliders as whole numbers: degrees and percent.
struct HsvInts {
  std::int32_t h = 0;  // 0..359
  std::int32_t s = 0;  // 0..100
  std::int32_t v = 0;  // 0..100
};
HsvInts HsvDisplay(const ColourRingState& state);
// Takes the components of `edited` that differ from `shown` into the state and writes the colour.
// False (nothing written) when none differs.
bool ApplyHsvSliders(ColourRingState& state, BrushColor& colour, const HsvInts& shown, const HsvInts& edited);

// A typed slider value: wrapped modulo maximum + 1 (made non-negative) or clamped to 0..maximum.
std::int32_t TypedSliderValue(std::int64_t typed, std::int32_t maximum, bool wrap);
// The slider value under the mouse on a track of `trackWidth` starting at `trackLeft`.
std::int32_t SliderValueAt(float mouseX, float trackLeft, float trackWidth, std::int32_t maximum);
// The thumb's centre x for a value.
float SliderThumbX(std::int32_t value, float trackLeft, float trackWidth, std::int32_t maximum);

// "RRGGBB" in upper case.
std::string FormatHexColour(const BrushColor& colour);
// Exactly six characters, each pair one byte (0-9, a-f, A-F; any other character counts as 0).
// False, and nothing written, for any other length.
bool ParseHexColour(std::string_view text, BrushColor& colour);

// The colour ring's geometry for a ring of diameter d centred at (cx, cy).
struct RingGeometry {
  float cx = 0.0f, cy = 0.0f;
  float outer = 0.0f;      // d x 0.5
  float inner = 0.0f;      // d x 0.37
  float squareLeft = 0.0f, squareTop = 0.0f, side = 0.0f;  // side d x 0.48
};
RingGeometry MakeRingGeometry(float left, float top, float diameter);
// 1 on the ring (2 px slack), 2 in the square (grown by 2 px), else 0.
std::int32_t RingDragModeAt(const RingGeometry& g, float mx, float my);
// Applies a drag in the given mode to the state; false for mode 0.
bool RingDragTo(ColourRingState& state, const RingGeometry& g, std::int32_t mode, float mx, float my);

}  // namespace velmo
