#pragma once
// How the interface scale is chosen: the system's DPI, unless VELMO_DPI_SCALE forces a value.
// UiScaleOverride (window.h) reads the variable once; the parsing is here so it can be checked
// case by case without touching the process environment.

namespace velmo {

inline constexpr float kMinUiScale = 0.5f;
inline constexpr float kMaxUiScale = 8.0f;
inline constexpr float kBaseDpi = 96.0f;  // the DPI at which the scale is 1.0

// The scale a VELMO_DPI_SCALE text asks for: the whole text a decimal number from 0.5 to 8.0.
// 0 when it asks for none (null, empty, not a number, out of range).
float ParseUiScaleOverride(const char* text);

// The scale for `dpi` given the override text: the override when it is valid, else dpi / 96.
float UiScaleFor(const char* overrideText, float dpi);

}  // namespace velmo
