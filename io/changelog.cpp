/*
 * Folds the lines into typed items in one pass, holding back at most one open paragraph or list
 * item until a marker, an empty line or the end of the input closes it. Headings go straight to
 * the result.
 */
#include "io/changelog.h"

#include <string_view>

namespace velmo {

std::vector<ChangelogLine> ParseChangelogLines(const char* const* lines, std::size_t count) {
  std::vector<ChangelogLine> out;
  ChangelogLine pending;
  bool active = false;
  auto flush = [&] {
    if (active && !pending.text.empty()) out.push_back(std::move(pending));
    pending = ChangelogLine{};
    active = false;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view line = lines[i] ? std::string_view(lines[i]) : std::string_view();
    if (line.empty()) {
      flush();
    } else if (line.starts_with("# ")) {
      flush();
    } else if (line.starts_with("### ")) {
      flush();
      // A bare marker yields no heading, yet it has already closed the item before it.
      if (line.size() > 4) out.push_back({kChangelogSection, std::string(line.substr(4))});
    } else if (line.starts_with("## ")) {
      flush();
      if (line.size() > 3) out.push_back({kChangelogRelease, std::string(line.substr(3))});
    } else if (line.starts_with("- ")) {
      flush();
      pending = {kChangelogListItem, std::string(line.substr(2))};
      active = true;
    } else {
      if (!active) {
        pending = {kChangelogParagraph, std::string()};
        active = true;
      }
      // Only leading blanks go: "- Fix" then "  the bug" gives "Fix the bug". A line of blanks
      // adds nothing and, unlike an empty one, leaves the item open.
      std::string_view rest = line;
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      if (rest.empty()) continue;
      if (!pending.text.empty()) pending.text += ' ';
      pending.text += rest;
    }
  }
  flush();
  return out;
}

}  // namespace velmo
