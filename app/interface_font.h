#pragma once
// Where the interface font comes from: the system's UI font when one is found, else the
// interface library's own built-in font.

#include <cstddef>
#include <string>
#include <vector>

namespace velmo {

// Font files tried in each font folder, in this order: the Windows UI font, then one that most
// Linux desktops carry.
inline constexpr const char* kInterfaceFontNames[] = {"segoeui.ttf", "DejaVuSans.ttf"};
// Longest path tried, as the Windows file calls take it.
inline constexpr std::size_t kMaxInterfaceFontPath = 259;
// The interface font's size in logical pixels.
inline constexpr float kInterfaceFontPixels = 15.0f;

// The files to try, most wanted first: every name of kInterfaceFontNames in every folder (the
// names outer, so the UI font wins in any folder over the fallback in the first one), paths
// longer than kMaxInterfaceFontPath left out.
std::vector<std::string> InterfaceFontPaths(const std::vector<std::string>& folders);

}  // namespace velmo
