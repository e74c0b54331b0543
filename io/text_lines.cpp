/*
 * Splits, trims, checks and quotes lines of text. The splitting and trimming functions return
 * views into the caller's buffer, which must outlive them; the warning helpers build strings of
 * their own.
 */
#include "io/text_lines.h"

#include <cstdint>

#include "paint/utf8_decode.h"

namespace velmo {

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // For "a\n\nb\n" the lines are a, an empty one and b: the last newline leaves start at the
    // size, which ends the loop.
    start = end + 1;
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view DropByteOrderMark(std::string_view s) {
  // The casts matter where char is signed: the byte EF would read as -17 and never match.
  if (s.size() >= 3 && std::uint8_t(s[0]) == 0xEF && std::uint8_t(s[1]) == 0xBB && std::uint8_t(s[2]) == 0xBF)
    s.remove_prefix(3);
  return s;
}

bool IsPlainTextLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t from = i;
    // DecodeUtf8 moves i past what it read, so from to i spans the sequence's own bytes.
    const std::uint32_t cp = DecodeUtf8(line.data(), line.size(), i);
    if ((cp < 0x20 && cp != '\t' && cp != '\r') || cp == 0x7F) return false;
    // Every malformed sequence decodes to U+FFFD; only that character itself, spelled out, passes.
    if (cp == kReplacementChar && line.substr(from, i - from) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

void WarnAtLine(std::vector<std::string>* warnings, std::size_t lineNumber, const std::string& what) {
  if (warnings) warnings->push_back("line " + std::to_string(lineNumber) + ": " + what);
}

std::string QuotedForWarning(std::string_view s) {
  constexpr std::size_t kQuotedBytes = 40;
  // Appended in place: gcc 12 warns, wrongly, about a temporary string grown with operator+.
  std::string out(s.substr(0, kQuotedBytes));
  // Forty bytes stay whole; 41 become the first 40 and the dots.
  if (s.size() > kQuotedBytes) out += "...";
  return out;
}

}  // namespace velmo
