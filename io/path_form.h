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

// The last part of `path` as it was typed, for a message that names it: "walk.velmo" for
// "/films/walk.velmo", "walk/" for "/films/walk//" (without its separator such a name would be
// empty, and the separator is why it names a folder), and a root whole.
inline std::string NameAsTyped(const std::string& path) {
  const std::string bare = WithoutEndSeparators(path);
  const std::size_t cut = bare.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? bare : bare.substr(cut + 1);
  if (name.empty()) return path;
  return bare.size() < path.size() ? name + path.back() : name;
}

}  // namespace velmo
