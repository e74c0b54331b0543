#pragma once
// What a path names on disk and the few operations on whole paths that the file formats need
// (UTF-8 paths on every system).

#include <cstdint>
#include <string>
#include <vector>

namespace velmo {

enum class PathKind {
  kMissing,  // nothing there, or the query failed
  kFile,
  kFolder,
  kLink,     // a symbolic link, junction or mount point (never followed)
  kOther,   // a device, pipe or socket; on Windows also any device name ("NUL", "\\.\pipe\x")
};

// The last part of a path: what follows its last slash or backslash (the whole path without one).
inline std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether the name `path` ends in `extension` (".velmo"), its letters in any case: an extension
// says what kind a file is, and Windows, whose names ignore case, takes "FILM.VELMO" as
// "film.velmo". Every reading of a name's ending asks this, so no two ways of reading it drift.
inline bool HasExtension(const std::string& path, const std::string& extension) {
  if (extension.size() > path.size()) return false;
  const std::size_t from = path.size() - extension.size();
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char a = path[from + i], b = extension[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The file name without its last extension: "a.b.c" gives "a.b"; a name whose only dot leads it
// (".hidden") or that has none is kept whole.
inline std::string FileStemOf(const std::string& path) {
  std::string name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Looks at the path itself, not what a link points to, and never opens it (asking never blocks).
PathKind QueryPath(const std::string& path);
// Looks through links at what they point to (never kLink): a link to a pipe is kOther.
PathKind QueryPathTarget(const std::string& path);

// Where a path leads through symbolic links at its end: `path` itself when it is no link, else
// what the links point to, link after link (a relative link is read from its own folder). The
// place it names need not exist. False (errno ELOOP) for a circle of links or too long a chain,
// or when a link cannot be read. On Windows a link whose target exists is followed to it; a
// dangling one is left as it is.
bool ResolveLinkChain(const std::string& path, std::string& target);

// Deletes a file. True when it was deleted or was not there; else false with errno telling why.
[[nodiscard]] bool RemoveFile(const std::string& path);

// Renames a file or folder; fails when `to` exists (errno EEXIST). False with errno telling why.
[[nodiscard]] bool RenamePath(const std::string& from, const std::string& to);

// Creates one folder. True when the folder exists afterwards.
[[nodiscard]] bool MakeFolder(const std::string& path);
// Creates one folder that was not there: false, with errno EEXIST, when anything stood at the
// path (a folder too), so a true answer means this call made it.
[[nodiscard]] bool MakeNewFolder(const std::string& path);

// Creates one new folder that only this user may enter: exclusively, so anything that stands at
// the path (a folder, a file, a link, even one that leads nowhere) fails it with errno EEXIST and
// is never entered. False, with errno telling why, when it was not made.
[[nodiscard]] bool MakeOwnFolder(const std::string& path);

// Deletes a folder with everything inside it (links inside are removed, not followed).
// True when nothing is left at the path.
[[nodiscard]] bool RemoveTree(const std::string& path);

// The names (not paths) inside a folder, without "." and "..", in no particular order.
bool ListFolder(const std::string& path, std::vector<std::string>& names);

// Size of a file in bytes, -1 when it cannot be read.
std::int64_t FileSize(const std::string& path);

// When a file's contents last changed, in whole seconds since 1970-01-01 UTC; -1 when it cannot
// be read. A rename keeps it, so a file moved into place still tells when it was written.
std::int64_t FileModifiedSeconds(const std::string& path);

}  // namespace velmo
