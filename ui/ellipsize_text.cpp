/*
 * Shortens text by dropping characters from the end until it fits with "..." added, and wraps text
 * by filling lines greedily word by word.
 */
#include "ui/ellipsize_text.h"

#include <imgui.h>

namespace velmo {

// When not even one character fits, the result is "..." alone, which may itself be wider than the
// width.
std::string EllipsizeWith(const std::string& text, float width, const TextMeasure& measure) {
  if (measure(text) <= width) return text;
  std::string s(text);
  while (!s.empty()) {
    unsigned char c = 0;
    // For a two-byte character C3 A9, A9 matches 10xxxxxx and the loop goes on; C3 does not, so it
    // stops there.
    do {  // one whole character off the end: its continuation bytes, then its lead byte
      c = static_cast<unsigned char>(s.back());
      s.pop_back();
    } while (!s.empty() && (c & 0xC0u) == 0x80u);
    if (measure(s + "...") <= width) break;
  }
  return s + "...";
}

std::string EllipsizeText(const char* text, float width) {
  if (text == nullptr) return {};
  return EllipsizeWith(text, width, [](const std::string& s) { return ImGui::CalcTextSize(s.c_str()).x; });
}

std::vector<std::string> WrapWords(const std::string& text, float width, std::int32_t maxLines,
                                   const TextMeasure& measure) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = text.find(' ', i);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    // Skips the empty pieces that leading or repeated spaces would give.
    if (stop > i) words.push_back(text.substr(i, stop - i));
    i = stop + 1;
  }
  std::vector<std::string> lines;
  std::size_t next = 0;
  while (next < words.size() && std::int32_t(lines.size()) < maxLines) {
    // The first word is taken unmeasured, so every line uses up at least one word.
    std::string line = words[next++];
    while (next < words.size() && measure(line + " " + words[next]) <= width) line += " " + words[next++];
    lines.push_back(line);
  }
  if (lines.empty()) return lines;
  // What did not fit goes onto the last line, which then ends in "...".
  for (; next < words.size(); ++next) lines.back() += " " + words[next];
  for (std::string& line : lines) line = EllipsizeWith(line, width, measure);
  return lines;
}

}  // namespace velmo
