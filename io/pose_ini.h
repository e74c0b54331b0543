#pragma once
// pose_ini: the optional label file of a reference pose pack, "pose.ini" in the pack's folder.
// Lines of key=value: key before the first '=', value after it, neither trimmed, both
// case-sensitive; one trailing CR is dropped. `name` with a non-empty value renames the pack,
// `credit` sets its credit (also to nothing). Other keys, lines without '=', lines that are not
// text and over-long lines are skipped with a warning; blank lines and lines starting with ';',
// '#' or '[' are skipped silently.
//
// Limits: a pose.ini above kPoseIniMaxBytes is not read; lines longer than kPoseIniLineMaxBytes
// are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

inline constexpr std::uint64_t kPoseIniMaxBytes = 64 * 1024;
inline constexpr std::size_t kPoseIniLineMaxBytes = 1024;

struct PoseIni {
  std::string name;     // empty: keep the folder's name
  bool hasCredit = false;
  std::string credit;
};

void ParsePoseIniText(std::string_view text, PoseIni& out, std::vector<std::string>* warnings);

// Reads the file at `path` into `out`. False when it cannot be read (missing, unreadable or too
// large); `out` then keeps its defaults. Skipped lines are printed to standard error as
// "[pose] <path>: line N: ...".
bool ReadPoseIni(const std::string& path, PoseIni& out);

}  // namespace velmo
