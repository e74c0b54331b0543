#include "platform/path_ops.h"

#include <windows.h>

#include "platform/win32/utf8.h"

namespace velmo {

PathKind QueryPath(const std::string& path) {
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

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(WidenUtf8(path).c_str())) return true;
  const DWORD err = GetLastError();
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

bool RenamePath(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
  return MoveFileExW(WidenUtf8(from).c_str(), WidenUtf8(to).c_str(), 0) != 0;
}

bool MakeFolder(const std::string& path) {
  if (CreateDirectoryW(WidenUtf8(path).c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && QueryPath(path) == PathKind::kFolder;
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
