#pragma once
// changelog: the release notes' small Markdown-like dialect, turned into typed items.
//
//   "# title"     dropped          "## release"  a release heading
//   "### topic"   a section heading "- item"     a list item, continued by the plain lines after it
//   plain lines   a paragraph: consecutive non-empty lines joined by single blanks
//   empty line    ends the paragraph or list item
//
// The markers are tested in that order ("# " first), so "### x" is a section, never a paragraph.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmo {

inline constexpr std::int32_t kChangelogRelease = 0;
inline constexpr std::int32_t kChangelogSection = 1;
inline constexpr std::int32_t kChangelogParagraph = 2;
inline constexpr std::int32_t kChangelogListItem = 3;

struct ChangelogLine {
  std::int32_t kind = kChangelogParagraph;
  std::string text;
};

// `lines` holds `count` NUL-terminated UTF-8 lines (null entries read as empty lines). Items
// whose text is empty are left out.
std::vector<ChangelogLine> ParseChangelogLines(const char* const* lines, std::size_t count);

}  // namespace velmo
