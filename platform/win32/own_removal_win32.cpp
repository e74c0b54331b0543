#include "platform/own_removal.h"

#include <windows.h>

#include "platform/win32/errno_of.h"
#include "platform/win32/handle_identity.h"
#include "platform/win32/utf8.h"

namespace velmo {
namespace {

// The entry itself (a link is opened, not followed), shared with readers and writers but with no
// one who would delete or move it while the handle is held.
HANDLE OpenEntry(const std::string& path, DWORD access) {
  return CreateFileW(WidenUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether the entry is a folder itself (not a link to one), from its attributes.
bool IsFolderAttributes(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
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
  DWORD attributes = 0;
  bool same = IdentityOfHandle(h, now, &attributes) && IsFolderAttributes(attributes) == wantFolder;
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
  const bool ok = GetFileType(h) == FILE_TYPE_DISK && IdentityOfHandle(h, out);
  CloseHandle(h);
  return ok ? FileLook::kFound : FileLook::kUnreadable;
}

bool IsFolderEntry(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidenUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && IsFolderAttributes(attributes);
}

OwnRemoval RemoveFileIfStill(const std::string& path, const FileIdentity& expected) {
  return RemoveIfStill(path, expected, false);
}

OwnRemoval RemoveFolderIfStill(const std::string& path, const FileIdentity& expected) {
  return RemoveIfStill(path, expected, true);
}

}  // namespace velmo
