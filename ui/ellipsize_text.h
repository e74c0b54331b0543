#pragma once
// Text shortened to a width in the current font: unchanged when it fits, else cut at a character
// boundary and ended with "...".

#include <string>

namespace velmo {

std::string EllipsizeText(const char* text, float width);

}  // namespace velmo
