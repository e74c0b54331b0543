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

LockOutcome FileLock::TryHoldExisting(const std::string& path) {
  Release();
  // Opened without sharing and closed again: a file held open here could not be moved or
  // replaced, and a held run lock's file cannot be removed, so nothing more is needed.
  const HANDLE h = CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? LockOutcome::kBusy
                                                                             : LockOutcome::kUnavailable;
  }
  CloseHandle(h);
  return LockOutcome::kHeld;
}

bool FileLock::TakeOverTemporary(const std::string& /*temporary*/) {
  Release();
  return false;  // a file in place must stay free to be replaced by the next write
}

// The held file shares no deletion: its name cannot be removed or moved while it is held.
bool FileLock::Names(const std::string& /*path*/) const { return Held(); }

void FileLock::Release() {
  if (handle_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

}  // namespace velmo
