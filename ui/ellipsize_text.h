#pragma once
// Text shortened to a width in the current font: unchanged when it fits, else cut at a character
// boundary and ended with "...". And text broken into lines between words, for narrow places.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmo {

std::string EllipsizeText(const char* text, float width);

// The width of a piece of text, in whatever font and size the caller draws with.
using TextMeasure = std::function<float(const std::string&)>;
// `text` shortened as EllipsizeText does, measured by `measure`.
std::string EllipsizeWith(const std::string& text, float width, const TextMeasure& measure);
// `text` in at most `maxLines` lines no wider than `width`, broken only between words (at
// spaces). A word wider than a line on its own, or the last line when words remain, ends in
// "..." instead of breaking. No lines for an empty text or maxLines < 1.
std::vector<std::string> WrapWords(const std::string& text, float width, std::int32_t maxLines,
                                   const TextMeasure& measure);

}  // namespace velmo
