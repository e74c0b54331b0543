#include "platform/paths.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace velmo {

std::string DataFolder() {
  static const std::string folder = [] {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string(".");
    std::string path(buf, std::size_t(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string(".");
    return slash == 0 ? std::string("/") : path.substr(0, slash);
  }();
  return folder;
}

std::string DataFilePath(const std::string& name) { return DataFolder() + "/" + name; }

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? std::string(t) : std::string("/tmp");
}

char PathSeparator() { return '/'; }

}  // namespace velmo
