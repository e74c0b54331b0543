#include "platform/path_ops.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

PathKind QueryPath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (S_ISLNK(st.st_mode)) return PathKind::kLink;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  if (S_ISREG(st.st_mode)) return PathKind::kFile;
  return PathKind::kOther;
}

PathKind QueryPathTarget(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  if (S_ISREG(st.st_mode)) return PathKind::kFile;
  return PathKind::kOther;
}

bool ResolveLinkChain(const std::string& path, std::string& target) {
  // As many links as the system itself follows before it gives up (Linux's MAXSYMLINKS).
  constexpr int kMaxLinks = 40;
  std::string at = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = at;
      return true;
    }
    std::vector<char> buf(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
    if (n < 0 || std::size_t(n) >= buf.size()) return false;  // gone meanwhile, or grown: not ours to guess
    const std::string to(buf.data(), std::size_t(n));
    if (to.empty()) return false;
    const std::size_t cut = at.find_last_of('/');
    at = to[0] == '/' || cut == std::string::npos ? to : at.substr(0, cut + 1) + to;
  }
  errno = ELOOP;
  return false;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool RenamePath(const std::string& from, const std::string& to) {
  // rename() would silently replace an empty folder or a file at `to`.
  if (QueryPath(to) != PathKind::kMissing) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && QueryPath(path) == PathKind::kFolder;
}

bool MakeNewFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool MakeOwnFolder(const std::string& path) {
  // mkdir never follows a link at its last part: a link planted there fails it with EEXIST.
  if (::mkdir(path.c_str(), 0700) != 0) return false;
  // The umask may only take bits away; no other user may enter whatever it left.
  return ::chmod(path.c_str(), 0700) == 0;
}

bool RemoveTree(const std::string& path) {
  const PathKind kind = QueryPath(path);
  if (kind == PathKind::kMissing) return true;
  if (kind != PathKind::kFolder) return RemoveFile(path);
  std::vector<std::string> names;
  if (!ListFolder(path, names)) return false;
  bool ok = true;
  for (const std::string& name : names) ok = RemoveTree(path + "/" + name) && ok;
  return ::rmdir(path.c_str()) == 0 && ok;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

std::int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return std::int64_t(st.st_size);
}

std::int64_t FileModifiedSeconds(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return std::int64_t(st.st_mtime);
}

}  // namespace velmo
