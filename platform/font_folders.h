#pragma once
#include <string>
#include <vector>

namespace velmo {

// The folders where the system keeps its fonts, most likely first: on Windows
// "%WINDIR%\Fonts" (C:\Windows when WINDIR is unset or empty), then the DejaVu folder of a
// Unix host (wine); elsewhere the standard TrueType folders. Folders are listed whether or not
// they exist.
std::vector<std::string> SystemFontFolders();

}  // namespace velmo
