#pragma once
// The recent-projects list, kept most recent first in "recent.txt" in the data folder (one
// path a line, "\n" ended, no header), and the name a project shows in the title bar.

#include <cstddef>
#include <string>
#include <vector>

#include "model/status.h"

namespace velmo {

inline constexpr std::size_t kMaxRecentProjects = 6;
// Longest line kept from recent.txt; a longer one is no path this program wrote and is skipped.
inline constexpr std::size_t kMaxRecentLineBytes = 511;

// The file name of a project path without a final ".velmo" (exact case); "Untitled" when
// nothing is left.
std::string ProjectDisplayName(const std::string& projectPath);

// The absolute path with links and "." / ".." resolved, as the file system sees it; the path
// unchanged when that fails (a missing file, or a name that is not UTF-8).
std::string CanonicalPathKey(const std::string& path);

// True when the two paths are equal after lower-casing ASCII letters byte by byte.
bool SamePathIgnoringCase(const std::string& a, const std::string& b);

// "recent.txt" in the data folder.
std::string RecentProjectsFile();

// Replaces `list` with the file's existing projects in canonical form, at most six, no two
// equal ignoring case. Blank lines, "\r" line ends, overlong lines and paths that are gone are
// skipped; a missing file gives an empty list.
void LoadRecentProjects(std::vector<std::string>& list, const std::string& file = RecentProjectsFile());

// Moves the project to the front of `list` (an entry equal ignoring case is replaced), keeps
// six, and rewrites the file. kStatusInvalid for an empty path; kStatusNotFound when the file
// cannot be created and kStatusWriteFailed when writing it fails (the list is updated anyway).
Status AddRecentProject(std::vector<std::string>& list, const std::string& path,
                        const std::string& file = RecentProjectsFile());

}  // namespace velmo
