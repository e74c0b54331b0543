#include "platform/read_only_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/win32/errno_of.h"
#include "platform/win32/utf8.h"

namespace velmo {
namespace {

// Shared for delete too: a save renames its archive over a file while it may still be read, and a
// discarded snapshot is removed while a cancelled restore's worker may still be reading it. (The
// C library's fopen and _wfsopen never share deletion.)
HANDLE OpenSharedForReading(const std::string& path) {
  HANDLE h = CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) errno = ErrnoOfSystemError(GetLastError());
  return h;
}

}  // namespace

std::FILE* OpenFileToRead(const std::string& path) {
  HANDLE h = OpenSharedForReading(path);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  // From here the descriptor owns the handle, and then the stream owns the descriptor.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    const int error = errno;
    CloseHandle(h);
    errno = error;
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "rb");
  if (f == nullptr) {
    const int error = errno;
    _close(fd);
    errno = error;
  }
  return f;
}

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  HANDLE h = OpenSharedForReading(path);
  if (h == INVALID_HANDLE_VALUE) return false;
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
