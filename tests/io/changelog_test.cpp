// The release notes' dialect: each marker, paragraphs and list items joined over their lines.
#include "io/changelog.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

// The pointer array lives only for this call, while the literals it points to last for the whole
// run.
std::vector<ChangelogLine> ParseLines(std::vector<const char*> lines) { return ParseChangelogLines(lines.data(), lines.size()); }

void Expect(const std::vector<ChangelogLine>& got, const std::vector<ChangelogLine>& want) {
  // Leaves this helper when the counts differ, so the loop cannot index past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].text, want[i].text) << i;
  }
}

// Continuation lines are joined with one space and lose their indent. The blank line ends item
// three, so the last line starts a paragraph.
TEST(Changelog, EveryKind) {
  Expect(ParseLines({"# changelog", "## beta - 2026-08-01", "### layer folders", "Layers fold", "  into groups.", "",
                "- one", "- two", "- three", "  continued", "",
                "Plain again"}),
         {{kChangelogRelease, "beta - 2026-08-01"},
          {kChangelogSection, "layer folders"},
          {kChangelogParagraph, "Layers fold into groups."},
          {kChangelogListItem, "one"},
          {kChangelogListItem, "two"},
          {kChangelogListItem, "three continued"},
          {kChangelogParagraph, "Plain again"}});
}

// The "# dropped" title gives no entry but still ends the item; otherwise "tail" would be joined
// to "item".
TEST(Changelog, MarkersEndTheParagraphBeforeThem) {
  Expect(ParseLines({"text", "### section", "more", "## release", "- item", "# dropped", "tail"}),
         {{kChangelogParagraph, "text"},
          {kChangelogSection, "section"},
          {kChangelogParagraph, "more"},
          {kChangelogRelease, "release"},
          {kChangelogListItem, "item"},
          {kChangelogParagraph, "tail"}});
}

TEST(Changelog, EmptyAndBlankLines) {
  Expect(ParseLines({"", "   ", "\t", "", "-", "- ", "#", "##", "###"}),
         // "-", "#", "##" and "###" without a blank after them are text: the "- " item takes them in.
         {{kChangelogParagraph, "-"}, {kChangelogListItem, "# ## ###"}});
  // A null line counts as blank: it parts "a" from "b" instead of being read.
  Expect(ParseLines({nullptr, "a", nullptr, "b"}), {{kChangelogParagraph, "a"}, {kChangelogParagraph, "b"}});
  // A title is dropped, and an item that never gets text leaves no entry.
  EXPECT_TRUE(ParseLines({"# only a title", "", "- "}).empty());
}

}  // namespace
}  // namespace velmo
