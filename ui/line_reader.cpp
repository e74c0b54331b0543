/*
 * Reads a whole file into the caller's string and, separately, cuts text into views that point
 * into it, so that text must outlive the lines.
 */
#include "ui/line_reader.h"

#include <cstdio>

#include "platform/read_only_file.h"

namespace velmo {

bool ReadSettingsFile(const char* path, std::string& out) {
  out.clear();
  if (path == nullptr || path[0] == '\0') return false;
  std::FILE* f = OpenFileToRead(path);  // UTF-8 on every system, as the writers use
  if (f == nullptr) return false;
  char buffer[4096];
  bool ok = true;
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    // Tested before the append, so `out` never outgrows the limit; exactly 1048576 bytes still
    // pass.
    if (out.size() + n > kSettingsFileMaxBytes) {
      ok = false;
      break;
    }
    out.append(buffer, n);
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

std::vector<std::string_view> SplitIniLines(std::string_view text, std::size_t lineBytes) {
  std::vector<std::string_view> lines;
  // Unsigned: without the guard a capacity of 0 would wrap to a huge one.
  const std::size_t keep = lineBytes > 0 ? lineBytes - 1 : 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.size() > keep) line = line.substr(0, keep);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    // `end` counts the uncut line, so an over-long tail is skipped too; a final "\n" adds no empty
    // line.
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace velmo
