/*
 * Converts between colour bytes, hue/saturation/value floats, whole slider numbers, hex text and
 * mouse positions. SyncHsvFromColour carries a colour into ColourRingState and SetColourFromHsv
 * carries it back; both record the colour in lastSynced, so a later sync does not rebuild the
 * finer floats from rounded bytes. ApplyHsvSliders writes the colour itself, while RingDragTo
 * changes only the state, so the colour follows once SetColourFromHsv is called.
 */
#include "editor/colour_values.h"

#include <numbers>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmo {
namespace {


// Alpha is left out, so a change of alpha alone does not count as a new colour. Red sits in the
// low byte, and this order has to match the low 24 bits of BrushColorToRgba, which
// SyncHsvFromColour compares it with.
std::uint32_t Rgb(const BrushColor& c) {
  return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16);
}

std::uint8_t ToByte(float c) {
  const float x = c * 255.0f + 0.5f;
  // Written as a negated test so that NaN also gives 0; converting NaN to an integer is undefined.
  if (!(x > 0.0f)) return 0;
  if (x >= 255.0f) return 255;
  return std::uint8_t(x);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

// Two swaps bring the largest channel into r, while k keeps the hue offset they cause. Pure green
// swaps once: k = -1/3, chroma = 1 and h = 1/3.
void RgbToHsv(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8, float& h, float& s, float& v) {
  float r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
  float k = 0.0f;
  if (g < b) {
    std::swap(g, b);
    k = -1.0f;
  }
  if (r < g) {
    std::swap(r, g);
    k = -2.0f / 6.0f - k;
  }
  const float chroma = r - (g < b ? g : b);
  // The tiny term avoids 0/0 for greys, which come out with hue 0; the one below does the same for
  // black's saturation.
  h = std::fabs(k + (g - b) / (6.0f * chroma + 1e-20f));
  s = chroma / (r + 1e-20f);
  v = r;
}

void HsvToRgb(float h, float s, float v, std::uint8_t& r8, std::uint8_t& g8, std::uint8_t& b8) {
  float r, g, b;
  if (s == 0.0f) {
    r = g = b = v;
  } else {
    // Hue becomes a position in six sectors. fmod keeps the sign, so a negative hue needs the 6
    // added.
    h = std::fmod(h, 1.0f) / (60.0f / 360.0f);
    if (h < 0.0f) h += 6.0f;
    // A tiny negative hue plus 6 can round to exactly 6.0; the limit keeps it in the last sector,
    // where f = 1 gives red.
    const int i = std::min(5, int(h));
    const float f = h - float(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  r8 = ToByte(r);
  g8 = ToByte(g);
  b8 = ToByte(b);
}

void SyncHsvFromColour(ColourRingState& state, const BrushColor& colour) {
  const std::uint32_t rgb = Rgb(colour);
  if (rgb == (state.lastSynced & 0xFFFFFFu)) return;
  float h = 0.0f, s = 0.0f, v = 0.0f;
  RgbToHsv(colour.r, colour.g, colour.b, h, s, v);
  state.saturation = s;
  state.value = v;
  // RgbToHsv reports hue 0 for greys and black, so taking it would throw the artist's hue back to
  // red.
  if (s > 0.001f && v > 0.001f) state.hue = h;
  state.lastSynced = BrushColorToRgba(colour);
}

void SetColourFromHsv(ColourRingState& state, BrushColor& colour) {
  HsvToRgb(state.hue, state.saturation, state.value, colour.r, colour.g, colour.b);
  state.lastSynced = BrushColorToRgba(colour);
}

HsvInts HsvDisplay(const ColourRingState& state) {
  HsvInts out;
  // A hue just under a full turn rounds up to 360 and folds to 0: 0.999 gives 360.14, then 360,
  // then 0.
  out.h = std::int32_t(state.hue * 360.0f + 0.5f) % 360;
  if (out.h < 0) out.h += 360;
  out.s = std::int32_t(state.saturation * 100.0f + 0.5f);
  out.v = std::int32_t(state.value * 100.0f + 0.5f);
  return out;
}

// Comparing whole numbers shows which slider moved. A saturation of 0.504 is shown as 50 and stays
// 0.504 when only the hue is edited.
bool ApplyHsvSliders(ColourRingState& state, BrushColor& colour, const HsvInts& shown, const HsvInts& edited) {
  bool moved = false;
  if (edited.h != shown.h) {
    state.hue = float(edited.h) / 360.0f;
    moved = true;
  }
  if (edited.s != shown.s) {
    state.saturation = float(edited.s) / 100.0f;
    moved = true;
  }
  if (edited.v != shown.v) {
    state.value = float(edited.v) / 100.0f;
    moved = true;
  }
  if (moved) SetColourFromHsv(state, colour);
  return moved;
}

std::int32_t TypedSliderValue(std::int64_t typed, std::int32_t maximum, bool wrap) {
  // Keeps the modulus at least 1 and the clamp bounds in order.
  if (maximum < 0) maximum = 0;
  if (wrap) {
    // With maximum 359, 370 wraps to 10 and -10 to 350. The 64-bit sum cannot overflow even for
    // the largest maximum.
    const std::int64_t m = std::int64_t(maximum) + 1;
    std::int64_t v = typed % m;
    if (v < 0) v += m;
    return std::int32_t(v);
  }
  return std::int32_t(std::clamp<std::int64_t>(typed, 0, maximum));
}

std::int32_t SliderValueAt(float mouseX, float trackLeft, float trackWidth, std::int32_t maximum) {
  // The value range is inset 4.5 at each end, so a track 109 wide leaves 100 usable. SliderThumbX
  // uses the same inset; change both together or the thumb leaves the mouse.
  const float start = trackLeft + 1.0f + 3.5f;
  const float usable = trackWidth - 2.0f - 7.0f;
  if (!(usable > 0.0f)) return 0;
  const float f = std::clamp((mouseX - start) / usable, 0.0f, 1.0f);
  return std::int32_t(float(maximum) * f + 0.5f);
}

float SliderThumbX(std::int32_t value, float trackLeft, float trackWidth, std::int32_t maximum) {
  const float start = trackLeft + 1.0f + 3.5f;
  const float usable = trackWidth - 2.0f - 7.0f;
  // The value is not clamped here, so one outside 0..maximum lands outside the track.
  return start + (maximum > 0 ? float(value) / float(maximum) : 0.0f) * usable;
}

std::string FormatHexColour(const BrushColor& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(colour.r), unsigned(colour.g), unsigned(colour.b));
  return text;
}

bool ParseHexColour(std::string_view text, BrushColor& colour) {
  // A leading '#' makes seven characters and is refused. Alpha is not written.
  if (text.size() != 6) return false;
  colour.r = std::uint8_t(HexDigit(text[0]) * 16 + HexDigit(text[1]));
  colour.g = std::uint8_t(HexDigit(text[2]) * 16 + HexDigit(text[3]));
  colour.b = std::uint8_t(HexDigit(text[4]) * 16 + HexDigit(text[5]));
  return true;
}

RingGeometry MakeRingGeometry(float left, float top, float diameter) {
  RingGeometry g;
  g.cx = left + diameter / 2;
  g.cy = top + diameter / 2;
  g.outer = diameter * 0.5f;
  g.inner = diameter * 0.37f;
  // Half the square's side. Its corners lie about 0.34 d from the centre, inside the inner radius
  // of 0.37 d.
  const float h = diameter * 0.24f;
  g.squareLeft = g.cx - h;
  g.squareTop = g.cy - h;
  g.side = 2 * h;
  return g;
}

std::int32_t RingDragModeAt(const RingGeometry& g, float mx, float my) {
  const float d = std::hypot(mx - g.cx, my - g.cy);
  // The ring is tested first and wins where the slack overlaps: at diameter 100 the grown square's
  // corners are 36.8 from the centre, past the ring's lower limit of 35.
  if (d >= g.inner - 2.0f && d <= g.outer + 2.0f) return 1;
  if (mx >= g.squareLeft - 2 && mx <= g.squareLeft + g.side + 2 && my >= g.squareTop - 2 &&
      my <= g.squareTop + g.side + 2)
    return 2;
  return 0;
}

bool RingDragTo(ColourRingState& state, const RingGeometry& g, std::int32_t mode, float mx, float my) {
  if (mode == 1) {
    // Hue 0 is straight above the centre and grows counterclockwise: directly left, atan2 gives
    // pi, x is -0.75 and the floor wraps it to 0.25.
    const float x = -(std::atan2(my - g.cy, mx - g.cx) + std::numbers::pi_v<float> / 2) / (2 * std::numbers::pi_v<float>);
    state.hue = x - std::floor(x);
    return true;
  }
  // A drag past the square's edge holds at that edge. The side test prevents a division by zero.
  if (mode == 2 && g.side > 0.0f) {
    state.saturation = std::clamp((mx - g.squareLeft) / g.side, 0.0f, 1.0f);
    state.value = 1.0f - std::clamp((my - g.squareTop) / g.side, 0.0f, 1.0f);
    return true;
  }
  return false;
}

}  // namespace velmo
