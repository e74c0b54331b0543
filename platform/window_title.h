#pragma once
// Window titles arrive as UTF-8 and are shown through the system's UTF-16 (Windows) or UTF-8
// (X11, Wayland) title calls. A title that is not valid UTF-8 or does not fit the title buffer
// leaves the window's title as it was, on every platform alike.

#include <string>

namespace velmo {

// UTF-16 units a title may hold, not counting the terminator.
inline constexpr int kMaxTitleUtf16Units = 511;

// UTF-16 units the text needs, or -1 when it is not valid UTF-8 (overlong forms, surrogates,
// code points above U+10FFFF and cut-off sequences are invalid).
int Utf16UnitsOfUtf8(const std::string& utf8);

// Whether the text can become a window title.
bool IsApplicableTitle(const std::string& utf8);

}  // namespace velmo
