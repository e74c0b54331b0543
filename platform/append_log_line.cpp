#include <cerrno>
#include <cstdio>

#include "platform/file_ops.h"

namespace velmo {

bool AppendLogLine(const std::string& path, std::string_view line, bool startAfresh) {
  // A read-only log is the user's word that nothing be written in it, root's run included.
  if (const int refusal = FileReplaceRefusal(path); refusal != 0) {
    errno = refusal;
    return false;
  }
  // OpenFile takes a UTF-8 path on every system; the C library's fopen would not on Windows.
  std::FILE* f = OpenFile(path, startAfresh ? "wb" : "ab");
  if (f == nullptr) return false;
  const bool wrote = line.empty() || std::fwrite(line.data(), 1, line.size(), f) == line.size();
  return std::fclose(f) == 0 && wrote;
}

}  // namespace velmo
