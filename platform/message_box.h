#pragma once
#include <string>

namespace velmo {

// A modal error box with no owner window (Windows). Elsewhere the caller's stderr line is the report.
void ShowErrorBox(const std::string& caption, const std::string& text);

}  // namespace velmo
