/*
 * Chooses the folders the program reads and writes. Data, settings and recovery files share the
 * executable's own folder, while user state, desktop and temporary files go where Windows keeps
 * them. No folder is created here.
 */
#include "platform/paths.h"

#include <windows.h>

#include <shlobj.h>

#include "platform/win32/utf8.h"

namespace velmo {

std::string DataFolder() {
  // Worked out on the first call and kept: "C:\App\x.exe" gives "C:\App".
  static const std::string folder = [] {
    std::wstring buf(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    // A result that fills the buffer is a cut path, so it counts as a failure.
    if (n == 0 || n >= buf.size()) return std::string(".");
    buf.resize(n);
    const std::size_t slash = buf.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::string(".");
    return NarrowToUtf8(buf.substr(0, slash));
  }();
  return folder;
}

std::string DataFilePath(const std::string& name) { return DataFolder() + "\\" + name; }

// Windows keeps everything beside the program, where the user who unpacked it may write.
std::string SettingsFolder() { return DataFolder(); }
std::string SettingsFilePath(const std::string& name) { return DataFilePath(name); }
std::string RecoveryFolder() { return DataFolder(); }

std::string UserStateFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  // Callers must handle an empty result, which means there is no such folder.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf)) || buf[0] == 0) return {};
  return NarrowToUtf8(buf) + "\\Velmo";
}

std::string DesktopFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, buf)) && buf[0]) {
    // The shell can name a desktop that is not there, so it is checked before use.
    const DWORD attributes = GetFileAttributesW(buf);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return NarrowToUtf8(buf);
  }
  return DataFolder();
}

std::string TempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  // Above MAX_PATH, n is the size needed and buf holds no path.
  if (n == 0 || n > MAX_PATH) return ".";
  std::wstring w(buf, n);
  while (!w.empty() && (w.back() == L'\\' || w.back() == L'/')) w.pop_back();
  return NarrowToUtf8(w);
}

char PathSeparator() { return '\\'; }

}  // namespace velmo
