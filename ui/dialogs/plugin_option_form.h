#pragma once
// The generic form over a plug-in's option values (effect and exporter plug-ins): one widget per
// descriptor by type, host-filled ("host.") options left out. The values are built by
// editor/plugin_options.h; this draws and edits them.

#include <cstdint>
#include <vector>

#include "editor/plugin_api.h"

namespace velmo {

// True when a value changed this frame. False at once for null descriptors, a count below 1,
// or fewer values than descriptors.
bool DrawPluginOptions(const PluginOptionDesc* descs, std::int32_t count, std::vector<PluginOptionValue>& values);

// ---- The arithmetic under the widgets ----

// Slider bounds from a descriptor's doubles. A bound that is not a number takes the default's
// place (and 0 when that is not a number either); every bound is clamped into what the slider
// can hold before it is converted, so no double reaches an integer or float it does not fit.
void IntSliderRange(const PluginOptionDesc& d, int& lo, int& hi);
void RealSliderRange(const PluginOptionDesc& d, float& lo, float& hi);
// A real value as the float slider edits it: clamped to the float range, NaN read as the default.
float RealForSlider(double value, const PluginOptionDesc& d);

// The choice text as ImGui's combo wants it: copied into a zeroed 512-byte buffer (at most 510
// bytes), each ';' turned into a NUL. Answers the number of items.
inline constexpr std::size_t kChoiceBufferBytes = 512;
std::int32_t ChoiceItems(const char* choices, char (&buffer)[kChoiceBufferBytes]);

// 0xAARRGGBB to R, G, B, A in 0..1 and back (each channel rounded: c x 255 + 0.5, clamped).
void ColorToFloats(std::uint32_t argb, float (&rgba)[4]);
std::uint32_t FloatsToColor(const float (&rgba)[4]);

}  // namespace velmo
