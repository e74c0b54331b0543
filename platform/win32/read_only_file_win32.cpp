#include "platform/read_only_file.h"

#include <windows.h>

#include <cerrno>

#include "platform/win32/errno_of.h"
#include "platform/win32/utf8.h"

namespace velmo {

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  // Shared for delete too: a save renames its archive over this file while it may still be read.
  HANDLE h = CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfSystemError(GetLastError());
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size) || size.QuadPart < 0) {
    errno = ErrnoOfSystemError(GetLastError());
    CloseHandle(h);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  size_ = std::uint64_t(size.QuadPart);
  return true;
}

void ReadOnlyFile::Close() {
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
  size_ = 0;
}

std::size_t ReadOnlyFile::ReadSome(std::uint64_t offset, unsigned char* to, std::size_t count) const {
  // The offset rides in the OVERLAPPED, so threads reading at once never share a position.
  OVERLAPPED where{};
  where.Offset = DWORD(offset & 0xFFFFFFFFu);
  where.OffsetHigh = DWORD(offset >> 32);
  DWORD got = 0;
  const DWORD chunk = count > 0x40000000u ? 0x40000000u : DWORD(count);
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), to, chunk, &got, &where)) {
    errno = ErrnoOfSystemError(GetLastError());
    return 0;
  }
  return got;
}

}  // namespace velmo
