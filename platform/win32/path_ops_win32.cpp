#include "platform/path_ops.h"

#include <cerrno>

#include <windows.h>

#include "platform/win32/errno_of.h"
#include "platform/win32/utf8.h"

namespace velmo {
namespace {

bool SameLetters(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    const char c = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 'a' + 'A') : a[i];
    if (c != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Whether the path names a device rather than a place on a disk: anything in the device
// namespace ("\\.\pipe\x", "\\.\COM1", "\\?\GLOBALROOT\..."; "\\?\C:\..." and "\\?\UNC\..." are
// long disk paths) or a reserved name in any folder ("NUL", "con.png", "COM1"). Asking the file
// system instead would open it: a pipe's free instance would be taken, and "NUL" has attributes.
bool NamesDevice(const std::string& path) {
  const auto sep = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 4 && sep(path[0]) && sep(path[1]) && (path[2] == '.' || path[2] == '?') && sep(path[3])) {
    if (path[2] == '.') return true;
    const std::string rest = path.substr(4);
    const bool drive = rest.size() >= 2 && rest[1] == ':';
    const bool unc = rest.size() >= 4 && SameLetters(rest.substr(0, 3), "UNC") && sep(rest[3]);
    if (!drive && !unc) return true;
  }
  // The reserved names hold with any extension and with trailing blanks or dots.
  std::string stem = FileNameOf(path);
  stem = stem.substr(0, stem.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* n : kNames)
    if (SameLetters(stem, n)) return true;
  if (stem.size() == 4 && (SameLetters(stem.substr(0, 3), "COM") || SameLetters(stem.substr(0, 3), "LPT")) &&
      stem[3] >= '0' && stem[3] <= '9')
    return true;
  return false;
}

}  // namespace

bool ResolveLinkChain(const std::string& path, std::string& target) {
  target = path;
  if (QueryPath(path) != PathKind::kLink) return true;
  // The system follows the whole chain when it opens the link; a dangling link cannot be opened,
  // and is then left to be replaced as it is.
  HANDLE h = CreateFileW(WidenUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  std::wstring wide(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, wide.data(), DWORD(wide.size()), FILE_NAME_NORMALIZED);
  if (n >= wide.size()) {
    wide.resize(std::size_t(n) + 1);
    n = GetFinalPathNameByHandleW(h, wide.data(), DWORD(wide.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= wide.size()) return true;
  wide.resize(n);
  // "\\?\C:\x" is "C:\x"; "\\?\UNC\server\share" is "\\server\share".
  if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0)
    wide = L"\\\\" + wide.substr(8);
  else if (wide.rfind(L"\\\\?\\", 0) == 0)
    wide = wide.substr(4);
  target = NarrowToUtf8(wide);
  return true;
}

PathKind QueryPath(const std::string& path) {
  if (NamesDevice(path)) return PathKind::kOther;
  WIN32_FILE_ATTRIBUTE_DATA data;
  const std::wstring w = WidenUtf8(path);
  if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) return PathKind::kMissing;
  const DWORD attrs = data.dwFileAttributes;
  if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
    WIN32_FIND_DATAW find;
    HANDLE h = FindFirstFileW(w.c_str(), &find);
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      if (find.dwReserved0 == IO_REPARSE_TAG_SYMLINK || find.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)
        return PathKind::kLink;
    }
  }
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
  return PathKind::kFile;
}

PathKind QueryPathTarget(const std::string& path) {
  const PathKind kind = QueryPath(path);
  if (kind != PathKind::kLink) return kind;
  // A link's own attributes say whether it names a folder; its target is opened through it.
  const DWORD attrs = GetFileAttributesW(WidenUtf8(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
}

namespace {

// Windows says "path not found" both for folders that are gone and for a file standing where a
// folder should be; only the first is a file that is simply not there (as ENOENT is on Linux).
bool FileStandsOnTheWay(const std::string& path) {
  std::string at = path;
  for (int depth = 0; depth < 4096; ++depth) {
    const std::size_t cut = at.find_last_of("\\/");
    if (cut == std::string::npos || cut == 0) return false;
    at.resize(cut);
    const DWORD attrs = GetFileAttributesW(WidenUtf8(at).c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) return (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  return false;
}

}  // namespace

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(WidenUtf8(path).c_str())) return true;
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND) return true;
  if (err == ERROR_PATH_NOT_FOUND && !FileStandsOnTheWay(path)) return true;
  errno = err == ERROR_PATH_NOT_FOUND ? ENOTDIR : ErrnoOfSystemError(err);
  return false;
}

bool RenamePath(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
  if (MoveFileExW(WidenUtf8(from).c_str(), WidenUtf8(to).c_str(), 0) != 0) return true;
  errno = ErrnoOfSystemError(GetLastError());
  return false;
}

bool MakeOwnFolder(const std::string& path) {
  // CreateDirectory never opens what stands at the path: a folder, file or junction there fails
  // it. The new folder takes the user's own temporary folder's permissions.
  if (CreateDirectoryW(WidenUtf8(path).c_str(), nullptr)) return true;
  errno = ErrnoOfSystemError(GetLastError());
  return false;
}

bool MakeNewFolder(const std::string& path) {
  if (CreateDirectoryW(WidenUtf8(path).c_str(), nullptr)) return true;
  errno = ErrnoOfSystemError(GetLastError());
  return false;
}

bool MakeFolder(const std::string& path) {
  if (CreateDirectoryW(WidenUtf8(path).c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && QueryPath(path) == PathKind::kFolder) return true;
  errno = ErrnoOfSystemError(error);
  return false;
}

bool RemoveTree(const std::string& path) {
  const PathKind kind = QueryPath(path);
  if (kind == PathKind::kMissing) return true;
  if (kind == PathKind::kLink) {
    // A junction or directory link is removed as a folder, never entered.
    const std::wstring w = WidenUtf8(path);
    return RemoveDirectoryW(w.c_str()) || DeleteFileW(w.c_str());
  }
  if (kind != PathKind::kFolder) return RemoveFile(path);
  std::vector<std::string> names;
  if (!ListFolder(path, names)) return false;
  bool ok = true;
  for (const std::string& name : names) ok = RemoveTree(path + "\\" + name) && ok;
  return RemoveDirectoryW(WidenUtf8(path).c_str()) && ok;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW find;
  HANDLE h = FindFirstFileW(WidenUtf8(path + "\\*").c_str(), &find);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::string name = NarrowToUtf8(find.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(h, &find));
  FindClose(h);
  return true;
}

std::int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidenUtf8(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (std::int64_t(data.nFileSizeHigh) << 32) | std::int64_t(data.nFileSizeLow);
}

std::int64_t FileModifiedSeconds(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidenUtf8(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  // 100 ns ticks since 1601-01-01 UTC.
  const std::int64_t ticks = (std::int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                             std::int64_t(data.ftLastWriteTime.dwLowDateTime);
  return ticks / 10000000 - 11644473600LL;
}

}  // namespace velmo
