#include "platform/file_identity.h"

#include <windows.h>

#include "platform/path_ops.h"
#include "platform/win32/handle_identity.h"
#include "platform/win32/utf8.h"

namespace velmo {

FileLook QueryFileIdentity(const std::string& path, FileIdentity& out) {
  out = FileIdentity{};
  // Asked first without opening anything: a device name or a pipe would be opened by CreateFile.
  const PathKind kind = QueryPathTarget(path);
  if (kind == PathKind::kMissing) return FileLook::kMissing;
  if (kind != PathKind::kFile && kind != PathKind::kFolder) return FileLook::kUnreadable;
  // No access asked beyond the attributes, and every sharing mode: another program's open
  // handle must not make the question fail, nor ours its write. Backup semantics opens a folder.
  const HANDLE h = CreateFileW(WidenUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileLook::kMissing : FileLook::kUnreadable;
  }
  const bool ok = IdentityOfHandle(h, out);
  CloseHandle(h);
  if (!ok) return FileLook::kUnreadable;
  return FileLook::kFound;
}

namespace {
constexpr std::int64_t kTicksPerSecond = 10000000;  // 100 ns ticks
}  // namespace

std::int64_t FileClockNow() {
  // The clock the file systems stamp from: every stamp given so far is at or before it.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return std::int64_t((std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

bool ChangedAfter(const FileIdentity& file, std::int64_t moment) {
  // The change time where the file system keeps one (FAT keeps none): no program can set it back.
  const std::int64_t when = file.changed != 0 ? file.changed : file.modified;
  if (when % kTicksPerSecond == 0) return when + 2 * kTicksPerSecond > moment;
  return when > moment;
}

}  // namespace velmo
