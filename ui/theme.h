#pragma once
// The two colour themes (dark, the default, and light) with the style metrics the chrome, the
// timeline, the cards and the dialogs share, and the ease curve used for in-between timing.

#include <cstdint>

namespace velmo {

inline constexpr std::int32_t kThemeDark = 0;
inline constexpr std::int32_t kThemeLight = 1;

// Packed colours: alpha in the top byte, red in the low byte (ImGui's IM_COL32 order).
struct ThemeColors {
  std::uint32_t column, panel, raised, sunken, text, dimText, accent, warm, separator, highlight, outline, muted,
      green, red, secondary, slate, selectedHover, selectedPressed, selectedText, hover, wash;
};

// A packed colour with its alpha replaced by `alpha` (0..255).
inline std::uint32_t WithAlpha(std::uint32_t colour, std::uint32_t alpha) {
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

ThemeColors ThemeColorsFor(std::int32_t theme);  // 1 light, anything else dark
const ThemeColors& Theme();                       // the colours last applied
std::int32_t CurrentTheme();
// Sets the colours and the interface style; needs an interface context.
void ApplyTheme(std::int32_t theme);
void ApplyStyleMetrics();

// Ease modes: 0 linear, 1 slow in, 2 slow out, 3 both; any other number is linear.
inline constexpr std::int32_t kEaseModeLinear = 0;
inline constexpr std::int32_t kEaseModeSlowIn = 1;
inline constexpr std::int32_t kEaseModeSlowOut = 2;
inline constexpr std::int32_t kEaseModeBoth = 3;
// t in 0..1 to eased 0..1; strength 0..1 raises the exponent from 1 to 4.
float EaseCurve(std::int32_t mode, float strength, float t);

}  // namespace velmo
