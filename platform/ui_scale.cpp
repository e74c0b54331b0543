#include "platform/ui_scale.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window.h"

namespace velmo {
namespace {

// The variable is read at most this many characters deep; a longer value is cut, not trusted.
constexpr std::size_t kMaxOverrideChars = 31;

}  // namespace

float ParseUiScaleOverride(const char* text) {
  if (text == nullptr || *text == '\0') return 0.0f;
  const std::size_t length = std::strlen(text);
  float value = 0.0f;
  // from_chars ignores the locale, so "1.5" means the same under a decimal-comma locale.
  const auto [end, error] = std::from_chars(text, text + length, value, std::chars_format::fixed);
  if (error != std::errc() || end != text + length) return 0.0f;
  // Written so that NaN fails too.
  if (!(value >= kMinUiScale && value <= kMaxUiScale)) return 0.0f;
  return value;
}

float UiScaleFor(const char* overrideText, float dpi) {
  const float forced = ParseUiScaleOverride(overrideText);
  return forced > 0.0f ? forced : dpi / kBaseDpi;
}

float UiScaleOverride(float dpi) {
  // Static initialisation is thread-safe and happens once, so the environment is read once.
  static const std::string text = [] {
    const char* raw = std::getenv("VELMO_DPI_SCALE");
    return raw == nullptr ? std::string() : std::string(raw).substr(0, kMaxOverrideChars);
  }();
  return UiScaleFor(text.c_str(), dpi);
}

}  // namespace velmo
