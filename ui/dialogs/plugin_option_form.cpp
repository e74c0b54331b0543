/*
 * Draws one ImGui widget per plug-in option and writes the edits back into the caller's value
 * array. DrawPluginOptions walks descriptors and values by the same index, converts each value
 * into the form its widget needs, and stores a result only when the widget reports an edit. The
 * conversion functions keep no state; slider bounds and real values are made to fit the widget's
 * type before ImGui sees them.
 */
#include "ui/dialogs/plugin_option_form.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "editor/plugin_options.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// ImGui's sliders lose precision (or misbehave) past half their type's range.
constexpr double kIntSliderLimit = double(INT32_MAX / 2);
constexpr double kRealSliderLimit = double(FLT_MAX / 2);

// NaN is the one value that differs from itself, so v == v tests for it. Infinities pass through
// and are left to the callers' clamp; NaN has to go first, because std::clamp would hand it on and
// converting it to int is undefined.
double Finite(double v, double fallback) { return v == v ? v : (fallback == fallback ? fallback : 0.0); }

}  // namespace

// A maximum of 1e12 becomes 1073741823, half of INT32_MAX rounded down; a NaN minimum with a
// default of 5 becomes 5.
void IntSliderRange(const PluginOptionDesc& d, int& lo, int& hi) {
  lo = int(std::clamp(Finite(d.minimum, d.defaultValue), -kIntSliderLimit, kIntSliderLimit));
  hi = int(std::clamp(Finite(d.maximum, d.defaultValue), -kIntSliderLimit, kIntSliderLimit));
}

void RealSliderRange(const PluginOptionDesc& d, float& lo, float& hi) {
  lo = float(std::clamp(Finite(d.minimum, d.defaultValue), -kRealSliderLimit, kRealSliderLimit));
  hi = float(std::clamp(Finite(d.maximum, d.defaultValue), -kRealSliderLimit, kRealSliderLimit));
}

float RealForSlider(double value, const PluginOptionDesc& d) {
  return float(std::clamp(Finite(value, d.defaultValue), -double(FLT_MAX), double(FLT_MAX)));
}

std::int32_t ChoiceItems(const char* choices, char (&buffer)[kChoiceBufferBytes]) {
  std::memset(buffer, 0, sizeof buffer);
  if (!choices) return 0;
  // Stopping at 510 bytes leaves at least two zero bytes: one closes the last item, the other is
  // the empty string that ends ImGui's list.
  std::size_t n = 0;
  while (n < kChoiceBufferBytes - 2 && choices[n] != '\0') ++n;
  std::memcpy(buffer, choices, n);
  // "Low;Mid;High" starts at 1 and gains one per ';', giving 3; an empty text gives 0.
  std::int32_t items = n > 0 ? 1 : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (buffer[i] != ';') continue;
    buffer[i] = '\0';
    ++items;
  }
  return items;
}

void ColorToFloats(std::uint32_t argb, float (&rgba)[4]) {
  rgba[0] = float((argb >> 16) & 0xFFu) / 255.0f;
  rgba[1] = float((argb >> 8) & 0xFFu) / 255.0f;
  rgba[2] = float(argb & 0xFFu) / 255.0f;
  rgba[3] = float((argb >> 24) & 0xFFu) / 255.0f;
}

std::uint32_t FloatsToColor(const float (&rgba)[4]) {
  auto channel = [](float c) {
    // The added 0.5 makes the truncating cast round, so a byte from ColorToFloats comes back
    // unchanged: 128 becomes about 0.50196, then 128.5, then 128. NaN counts as 0.
    const float v = c == c ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
    return std::uint32_t(v * 255.0f + 0.5f);
  };
  return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

bool DrawPluginOptions(const PluginOptionDesc* descs, std::int32_t count, std::vector<PluginOptionValue>& values) {
  if (!descs || count < 1 || values.size() < std::size_t(count)) return false;
  bool changed = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const PluginOptionDesc& d = descs[i];
    // A skipped option keeps its place in both arrays, so i still pairs descriptor with value.
    if (IsHostOptionKey(d.key)) continue;
    PluginOptionValue& v = values[std::size_t(i)];
    const char* label = d.label ? d.label : "";
    // The option's index is its id: two options with the same label keep their own state.
    ImGui::PushID(i);
    switch (d.type) {
      case kOptionInteger: {
        int lo = 0, hi = 0;
        IntSliderRange(d, lo, hi);
        int value = v.intValue;
        if (SliderIntBeside(label, &value, lo, hi, "%d")) {
          v.intValue = value;
          changed = true;
        }
        break;
      }
      case kOptionReal: {
        float lo = 0.0f, hi = 0.0f;
        RealSliderRange(d, lo, hi);
        // The slider works on a float copy, so merely drawing the option does not round the stored
        // double.
        float value = RealForSlider(v.realValue, d);
        if (SliderFloatBeside(label, &value, lo, hi, "%.3f")) {
          v.realValue = double(value);
          changed = true;
        }
        break;
      }
      case kOptionBool: {
        bool on = v.intValue != 0;
        if (ImGui::Checkbox(label, &on)) {
          v.intValue = on ? 1 : 0;
          changed = true;
        }
        break;
      }
      case kOptionChoice: {
        char items[kChoiceBufferBytes];
        ChoiceItems(d.choices, items);
        int index = v.intValue;
        if (ImGui::Combo(label, &index, items)) {
          v.intValue = index;
          changed = true;
        }
        break;
      }
      case kOptionColor: {
        float rgba[4];
        ColorToFloats(v.color, rgba);
        if (ImGui::ColorEdit4(label, rgba)) {
          v.color = FloatsToColor(rgba);
          changed = true;
        }
        break;
      }
      case kOptionText: {
        char text[kOptionTextBytes];
        std::memcpy(text, v.text, sizeof text);
        // Terminated by force, so InputText gets a bounded string even when the copied bytes hold
        // no NUL.
        text[sizeof text - 1] = '\0';
        if (ImGui::InputText(label, text, sizeof text)) {
          SetOptionText(v, text);
          changed = true;
        }
        break;
      }
      default: break;  // a type this host does not know is left out
    }
    ImGui::PopID();
  }
  return changed;
}

}  // namespace velmo
