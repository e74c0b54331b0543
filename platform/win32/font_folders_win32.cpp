#include "platform/font_folders.h"

#include <windows.h>

#include "platform/win32/utf8.h"

namespace velmo {

std::vector<std::string> SystemFontFolders() {
  std::string windows = "C:\\Windows";
  wchar_t buffer[512];
  const DWORD n = GetEnvironmentVariableW(L"WINDIR", buffer, DWORD(sizeof buffer / sizeof buffer[0]));
  if (n > 0 && n < sizeof buffer / sizeof buffer[0]) windows = NarrowToUtf8(std::wstring(buffer, n));
  // Then the DejaVu folder as a Unix host running the program (wine) shows it, where the
  // interface font was always found there: without it the editor would fall back to the
  // library's bitmap font and lay out differently from the Linux build.
  return {windows + "\\Fonts", "/usr/share/fonts/truetype/dejavu"};
}

}  // namespace velmo
