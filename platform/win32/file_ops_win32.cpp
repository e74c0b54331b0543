#include "platform/file_ops.h"

#include <fcntl.h>

#include <cstdio>
#include <io.h>
#include <windows.h>

#include "platform/win32/utf8.h"

namespace velmo {

bool FlushAndClose(std::FILE* f) {
  if (!f) return false;
  bool ok = std::fflush(f) == 0;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  ok = (h != INVALID_HANDLE_VALUE && FlushFileBuffers(h)) && ok;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  return MoveFileExW(WidenUtf8(from).c_str(), WidenUtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WidenUtf8(path).c_str(), WidenUtf8(mode).c_str());
}

std::FILE* CreateNewFile(const std::string& path) {
  // CREATE_NEW fails on any name already taken, a reparse point included. Others may read the
  // file while it grows; a delete or rename must wait for the close.
  HANDLE h = CreateFileW(WidenUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);  // closes the handle too
  return f;
}

bool FileSize(std::FILE* f, std::uint64_t& bytes) {
  if (!f) return false;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  LARGE_INTEGER size{};
  if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &size) || size.QuadPart < 0) return false;
  bytes = std::uint64_t(size.QuadPart);
  return true;
}

}  // namespace velmo
