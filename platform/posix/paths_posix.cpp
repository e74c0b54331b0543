#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace velmo {
namespace {

// user-dirs.dirs is a few lines; anything longer is not one and is not read further.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);  // links followed
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The XDG_DESKTOP_DIR line of user-dirs.dirs: a quoted value that is either "$HOME/..." or an
// absolute path, with backslash escapes. Empty when the file or the line is missing or odd.
std::string XdgDesktopDir(const std::string& home) {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home + "/.config";
  std::FILE* f = std::fopen((config + "/user-dirs.dirs").c_str(), "rb");
  if (!f) return {};
  std::string text(kMaxUserDirsBytes, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);

  const std::string key = "XDG_DESKTOP_DIR=";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, key.size(), key) != 0) continue;
    std::string value = line.substr(first + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    std::string path;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == '\\' && i + 2 < value.size()) ++i;
      path += value[i];
    }
    if (path.compare(0, 5, "$HOME") == 0 && (path.size() == 5 || path[5] == '/')) return home + path.substr(5);
    return path.empty() || path[0] != '/' ? std::string() : path;
  }
  return {};
}

// Whether a file can be made in the folder: the one test that answers alike for a read-only
// mount, an access list and the superuser.
bool FolderWritable(const std::string& folder) {
  const std::string probe = folder + "/.velmo-probe-" + std::to_string(long(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// The folder and any missing parents, private to the user as the XDG rules ask. False, with errno,
// when one could not be made.
[[nodiscard]] bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// A folder that could not be made is said once here; each file written there later fails with
// its own cause, told where it is written.
void MakeUserFolder(const std::string& path) {
  errno = 0;
  if (!MakeFolders(path))
    std::fprintf(stderr, "[paths] could not make %s (%s)\n", path.c_str(), std::strerror(errno));
}

const UserFolders& Folders() {
  static const UserFolders folders = [] {
    const std::string program = DataFolder();
    UserFolders f = ChooseUserFolders(program, FolderWritable(program), Env("XDG_CONFIG_HOME"),
                                      Env("XDG_STATE_HOME"), Env("HOME"));
    if (f.settings != program) MakeUserFolder(f.settings);
    if (f.recovery != program) MakeUserFolder(f.recovery);
    return f;
  }();
  return folders;
}

}  // namespace

std::string SettingsFolder() { return Folders().settings; }
std::string SettingsFilePath(const std::string& name) { return SettingsFolder() + "/" + name; }
std::string RecoveryFolder() { return Folders().recovery; }
std::string UserStateFolder() { return ChooseUserStateFolder(Env("XDG_STATE_HOME"), Env("HOME")); }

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

std::string DesktopFolder() {
  const std::string home = Env("HOME");
  if (!home.empty()) {
    const std::string xdg = XdgDesktopDir(home);
    if (IsFolder(xdg)) return xdg;
    if (IsFolder(home + "/Desktop")) return home + "/Desktop";
  }
  return DataFolder();
}

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? std::string(t) : std::string("/tmp");
}

char PathSeparator() { return '/'; }

}  // namespace velmo
