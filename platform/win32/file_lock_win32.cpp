#include "platform/file_lock.h"

#include <windows.h>

#include "platform/win32/utf8.h"

namespace velmo {

// The file opened without sharing is the lock: every other open of it fails with a sharing
// violation until this handle is closed, by us or by the system when the process ends.
LockOutcome FileLock::TryHold(const std::string& path) {
  Release();
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.bInheritHandle = FALSE;
  const HANDLE h = CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, &sa, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? LockOutcome::kBusy
                                                                             : LockOutcome::kUnavailable;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return LockOutcome::kHeld;
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

}  // namespace velmo
