// Release notes: any lines give items of the four kinds, none of them empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/changelog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The notes are NUL-terminated lines: split the input at line ends and NULs.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = char(data[i]);
    if (c == '\n' || c == '\0')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  std::vector<const char*> pointers;
  for (const std::string& line : lines) pointers.push_back(line.c_str());
  const std::vector<velmo::ChangelogLine> items = velmo::ParseChangelogLines(pointers.data(), pointers.size());
  for (const velmo::ChangelogLine& item : items)
    if (item.text.empty() || item.kind < velmo::kChangelogRelease || item.kind > velmo::kChangelogListItem)
      std::abort();
  return 0;
}
