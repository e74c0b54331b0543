#include "platform/own_removal.h"

#include <windows.h>

#include "platform/win32/errno_of.h"
#include "platform/win32/utf8.h"

namespace velmo {
namespace {

// The entry itself (a link is opened, not followed), shared with readers and writers but with no
// one who would delete or move it while the handle is held.
HANDLE OpenEntry(const std::string& path, DWORD access) {
  return CreateFileW(WidenUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IdentityOfHandle(HANDLE h, FileIdentity& out, bool& folder) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) basic.ChangeTime.QuadPart = 0;
  out.device = info.dwVolumeSerialNumber;
  out.node = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  out.modified = std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                              info.ftLastWriteTime.dwLowDateTime);
  out.changed = std::int64_t(basic.ChangeTime.QuadPart);
  folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  return true;
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Compared and deleted through one handle: nothing can take the name's place in between.
OwnRemoval RemoveIfStill(const std::string& path, const FileIdentity& expected, bool wantFolder) {
  const HANDLE h = OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (Missing(error)) return OwnRemoval::kMissing;
    errno = ErrnoOfSystemError(error);
    return OwnRemoval::kFailed;
  }
  FileIdentity now;
  bool folder = false;
  bool same = IdentityOfHandle(h, now, folder) && folder == wantFolder;
  if (same) same = wantFolder ? now.device == expected.device && now.node == expected.node : now == expected;
  if (!same) {
    CloseHandle(h);
    return OwnRemoval::kChanged;
  }
  FILE_DISPOSITION_INFO gone{};
  gone.DeleteFile = TRUE;
  // A folder that is not empty refuses: whatever is in it stays, and so does the folder.
  const BOOL deleted = SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (deleted) return OwnRemoval::kRemoved;
  errno = ErrnoOfSystemError(error);
  return OwnRemoval::kFailed;
}

}  // namespace

FileLook QueryEntryIdentity(const std::string& path, FileIdentity& out) {
  out = FileIdentity{};
  const HANDLE h = OpenEntry(path, FILE_READ_ATTRIBUTES);
  if (h == INVALID_HANDLE_VALUE) return Missing(GetLastError()) ? FileLook::kMissing : FileLook::kUnreadable;
  bool folder = false;
  const bool ok = GetFileType(h) == FILE_TYPE_DISK && IdentityOfHandle(h, out, folder);
  CloseHandle(h);
  return ok ? FileLook::kFound : FileLook::kUnreadable;
}

bool IsFolderEntry(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidenUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

OwnRemoval RemoveFileIfStill(const std::string& path, const FileIdentity& expected) {
  return RemoveIfStill(path, expected, false);
}

OwnRemoval RemoveFolderIfStill(const std::string& path, const FileIdentity& expected) {
  return RemoveIfStill(path, expected, true);
}

}  // namespace velmo
