#pragma once
// What a path's form says before anything on disk is looked at: a path that ends in a separator
// ("film.velmo/", "out//") names a folder, whatever stands there. Every writer of the door reads
// the form the same way, so "X/" never reaches the file X.

#include <string>

namespace velmo {

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Whether `path` ends in a separator: it names a folder, and a file standing there is no folder.
inline bool EndsInSeparator(const std::string& path) { return !path.empty() && IsPathSeparator(path.back()); }

// `path` without the separators it ends in ("film/" and "film//" give "film"); a root ("/", "C:\\")
// keeps its one.
inline std::string WithoutEndSeparators(std::string path) {
  while (path.size() > 1 && IsPathSeparator(path.back()) && path[path.size() - 2] != ':') path.pop_back();
  return path;
}

// Whether `path` ends in a separator that is not a root's own: "X/" names the folder X, while
// "/" and "C:\\" are the roots themselves.
inline bool NamesFolderBySeparator(const std::string& path) {
  return EndsInSeparator(path) && WithoutEndSeparators(path) != path;
}

}  // namespace velmo
