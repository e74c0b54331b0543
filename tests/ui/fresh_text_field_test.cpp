// A rename field opened afresh starts its undo from the name it opened with: typing, Escape (the
// field gives the name back and closes), opening it again and Ctrl+Z must not bring back what the
// cancelled edit typed. Dear ImGui keeps the last field's undo steps for a field of the same id
// entered on the same text, so this held only while nothing forgot them.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "ui/inline_rename.h"
#include "ui_test_support.h"

namespace velmo {
namespace {

TEST(FreshTextField, AnInlineRenameOpenedAgainDoesNotUndoIntoTheCancelledEdit) {
  struct Case {
    const char* what;
    std::int32_t kind;
    const char* id;
  };
  const Case cases[] = {
      {"a layer", kRenameLayer, "##rnlayer"},
      {"a cut in the band", kRenameCut, "##rnband"},
      {"a scene", kRenameScene, "##rnscene"},
      {"a cut in the Scenes card", kRenameCut, "##rncut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ImGuiScope scope;
    ImGuiIO& io = ImGui::GetIO();
    auto frame = [&] {
      test::Frame([&] {
        ImGui::Begin("rows");
        static_cast<void>(DrawInlineRename(c.id, 10.0f, 10.0f, 120.0f));
        ImGui::End();
      });
    };
    auto press = [&](ImGuiKey key, bool ctrl) {
      if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
      io.AddKeyEvent(key, true);
      frame();
      io.AddKeyEvent(key, false);
      if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
      frame();
    };
    auto open = [&] {
      BeginInlineRename(c.kind, 0, "ink");
      for (int i = 0; i < 3; ++i) frame();
      ASSERT_TRUE(io.WantTextInput) << "the field did not take the keys";
    };

    open();
    io.AddInputCharactersUTF8("xyz");
    frame();
    ASSERT_STREQ(InlineRenameText(), "xyz");
    press(ImGuiKey_Escape, false);
    ASSERT_EQ(InlineRenameKind(), kRenameNone) << "Escape left the field open";

    open();
    ASSERT_STREQ(InlineRenameText(), "ink");
    press(ImGuiKey_Z, true);
    EXPECT_STREQ(InlineRenameText(), "ink") << "Ctrl+Z brought back the cancelled edit";
    CancelInlineRename();
  }
}

}  // namespace
}  // namespace velmo
