// The inline rename field and text shortening, through a private interface context: Enter
// commits, an emptied field commits nothing, a long name is cut on a character boundary.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/ellipsize_text.h"
#include "ui/inline_rename.h"

namespace velmo {
namespace {

// Draws the field for a few frames with the given typing, then Enter; answers what the field said.
bool TypeAndEnter(const char* typed, bool clearFirst) {
  bool committed = false;
  auto frame = [&] {
    test::Frame([&] {
      ImGui::Begin("w");
      committed |= DrawInlineRename("##rn", 10, 10, 120);
      ImGui::End();
    });
  };
  frame();
  frame();
  ImGuiIO& io = ImGui::GetIO();
  if (clearFirst) {
    io.AddKeyEvent(ImGuiKey_Backspace, true);
    frame();
    io.AddKeyEvent(ImGuiKey_Backspace, false);
    frame();
  }
  if (typed[0]) io.AddInputCharactersUTF8(typed);
  frame();
  io.AddKeyEvent(ImGuiKey_Enter, true);
  frame();
  io.AddKeyEvent(ImGuiKey_Enter, false);
  frame();
  return committed;
}

TEST(InlineRename, EnterCommitsAndAnEmptiedFieldDoesNot) {
  test::ImGuiScope scope;
  BeginInlineRename(kRenameLayer, 3, "line");
  EXPECT_TRUE(InlineRenameActive(kRenameLayer, 3));
  EXPECT_FALSE(InlineRenameActive(kRenameCut, 3));
  EXPECT_TRUE(TypeAndEnter("ink", false));  // the name is selected on focus: typing replaces it
  EXPECT_STREQ(InlineRenameText(), "ink");
  EXPECT_FALSE(InlineRenameActive(kRenameLayer, 3));

  BeginInlineRename(kRenameCut, 0, "01");
  EXPECT_FALSE(TypeAndEnter("", true));
  EXPECT_EQ(InlineRenameKind(), kRenameNone);
}

TEST(InlineRename, LongTextIsCutOnACharacterBoundary) {
  test::ImGuiScope scope;
  std::string name;
  for (int i = 0; i < 40; ++i) name += "\xC3\xA9";  // 80 bytes of two-byte letters
  BeginInlineRename(kRenameGroup, 1, name.c_str());
  const std::string kept = InlineRenameText();
  EXPECT_EQ(kept.size(), 62u);  // 63 would split a letter
  CancelInlineRename();
}

TEST(EllipsizeText, FitsOrEndsInDots) {
  test::ImGuiScope scope;
  test::Frame([] {
    EXPECT_EQ(EllipsizeText("bg", 200.0f), "bg");
    const std::string cut = EllipsizeText("a rather long layer name indeed", 60.0f);
    EXPECT_LE(ImGui::CalcTextSize(cut.c_str()).x, 60.0f);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    const std::string wide = EllipsizeText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 30.0f);
    for (std::size_t i = 0; i + 3 < wide.size(); i += 2) EXPECT_EQ(static_cast<unsigned char>(wide[i]), 0xC3u);
    EXPECT_EQ(EllipsizeText("anything", 0.0f), "...");
  });
}

}  // namespace
}  // namespace velmo
