#include "io/archive_names.h"

namespace velmo {

bool IsSafeEntryName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  // "C:" (and "C:\", "C:/") names a drive whatever follows; a colon anywhere else would name
  // an alternate data stream on Windows, which no entry of ours needs.
  if (name.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    // Windows drops trailing dots and blanks from a part, so "..." and ".. " climb as well.
    std::size_t dots = 0;
    bool only_dots_and_blanks = true;
    for (char c : part) {
      if (c == '.') ++dots;
      else if (c != ' ') only_dots_and_blanks = false;
    }
    if (only_dots_and_blanks && dots >= 2) return false;
    start = end + 1;
  }
  return true;
}

Status EntryPathUnder(const std::string& folder, std::string_view name, std::string& path) {
  path.clear();
  if (!IsSafeEntryName(name)) return kStatusBadFormat;
  path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path.append(name);
  return kOk;
}

}  // namespace velmo
