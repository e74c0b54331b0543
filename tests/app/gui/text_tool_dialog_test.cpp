// The Text window in a private interface context fed synthetic input: it opens with the text box
// focused, "Place" does nothing while the box is empty and stamps once it holds text, "Cancel"
// ends placing and leaves the cel alone, and so does Esc unless a popup in front takes it.
#include "app/gui/text_tool_dialog.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

#include "assets/text_font_files.h"
#include "model/cut.h"
#include "tests/ui/ui_test_support.h"

namespace velmo {
namespace {

// A 64 x 48 film with one cel layer and a 4-frame cut, shown one to one at the window's origin,
// the text tool placing at (10, 8).
std::unique_ptr<AppState> PlacingApp(const char* text) {
  auto app = std::make_unique<AppState>();
  Document doc(64, 48);
  doc.AddLayer("ink");
  doc.AddCut("01", 4, 0);
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  app->requests.view.canvasRect = {0.0f, 0.0f, 800.0f, 600.0f};
  app->requests.tool.activeTool = Tool::kText;
  app->pen.color = BrushColor{20, 30, 200, 255};
  TextToolState& t = app->requests.textTool;
  t.placing = true;
  t.anchor = {10.0f, 8.0f};
  t.text = text;
  t.size = 24;
  return app;
}

class TextDialogDriver {
 public:
  explicit TextDialogDriver(AppState& app) : app_(app) {}
  void Frame() {
    test::Frame([&] { TextToolDialog(app_, &items); });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Click(ImVec2 min, ImVec2 max) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    Frame();
    io.AddMouseButtonEvent(0, true);
    Frame();
    io.AddMouseButtonEvent(0, false);
    Frame();
    Frame();
  }

  TextToolDialogItems items;

 private:
  AppState& app_;
};

bool Inked(const AppState& app) {
  for (const auto& cel : app.editor.document.cels)
    if (cel)
      for (std::size_t i = 3; i < cel->raster.pixels.size(); i += 4)
        if (cel->raster.pixels[i] != 0) return true;
  return false;
}

TEST(TextToolDialog, PlaceWaitsForTextThenStampsOnceAndEndsPlacing) {
  if (SharedTextFont() == nullptr) GTEST_SKIP() << "no font for the text tool on this machine";
  test::ImGuiScope scope;
  auto app = PlacingApp("");
  TextDialogDriver ui(*app);
  ui.Frames(3);
  ASSERT_TRUE(ui.items.shown);

  ui.Click(ui.items.placeMin, ui.items.placeMax);
  EXPECT_TRUE(app->requests.textTool.placing) << "Place is disabled while the box is empty";
  EXPECT_EQ(app->editor.history.Count(), 0);

  // Focus went back to the canvas with that click: the box takes it again when clicked.
  ui.Click(ui.items.textMin, ui.items.textMax);
  ImGui::GetIO().AddInputCharactersUTF8("Hg");
  ui.Frame();
  EXPECT_EQ(app->requests.textTool.text, "Hg");

  ui.Click(ui.items.placeMin, ui.items.placeMax);
  EXPECT_FALSE(app->requests.textTool.placing);
  EXPECT_TRUE(app->requests.textTool.text.empty());
  ASSERT_EQ(app->editor.history.Count(), 1);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Text");
  EXPECT_TRUE(Inked(*app));
  ui.Frame();
  EXPECT_FALSE(ui.items.shown);
}

TEST(TextToolDialog, TheBoxHasTheKeyboardWhenTheWindowOpens) {
  test::ImGuiScope scope;
  auto app = PlacingApp("");
  TextDialogDriver ui(*app);
  ui.Frames(3);
  ImGui::GetIO().AddInputCharactersUTF8("ok");
  ui.Frame();
  EXPECT_EQ(app->requests.textTool.text, "ok");
}

TEST(TextToolDialog, CancelEndsPlacingAndChangesNothing) {
  test::ImGuiScope scope;
  auto app = PlacingApp("Hg");
  TextDialogDriver ui(*app);
  ui.Frames(3);
  ASSERT_TRUE(ui.items.shown);
  ui.Click(ui.items.cancelMin, ui.items.cancelMax);
  EXPECT_FALSE(app->requests.textTool.placing);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_FALSE(Inked(*app));
}

// Esc closes the box as Cancel does, while its field takes the keys (the text typed is kept for
// the next placement, not taken back) and after a click beside it; a popup open in front of it
// takes the press instead, and the box stays.
TEST(TextToolDialog, EscapeClosesTheBoxUnlessAPopupTakesIt) {
  struct Case {
    const char* name;
    bool typing, popup;
  };
  for (const Case c : {Case{"typing", true, false}, Case{"after a click beside it", false, false},
                       Case{"under a popup", false, true}}) {
    SCOPED_TRACE(c.name);
    test::ImGuiScope scope;
    auto app = PlacingApp("");
    bool popup = false;
    auto frame = [&] {
      test::Frame([&] {
        if (popup) {
          ImGui::OpenPopup("in front");
          popup = false;
        }
        if (ImGui::BeginPopup("in front")) {
          ImGui::TextUnformatted("a menu");
          ImGui::EndPopup();
        }
        TextToolDialog(*app);
      });
    };
    for (int i = 0; i < 3; ++i) frame();
    ImGuiIO& io = ImGui::GetIO();
    if (c.typing) {
      io.AddInputCharactersUTF8("Hg");
      frame();
      ASSERT_TRUE(io.WantTextInput);
    } else if (!c.popup) {
      io.AddMousePosEvent(700.0f, 500.0f);
      frame();
      io.AddMouseButtonEvent(0, true);
      frame();
      io.AddMouseButtonEvent(0, false);
      frame();
      frame();
      ASSERT_FALSE(io.WantTextInput);
    } else {
      popup = true;  // opened once the box stands, as a menu opened over it is
      frame();
      frame();
    }
    io.AddKeyEvent(ImGuiKey_Escape, true);
    frame();
    io.AddKeyEvent(ImGuiKey_Escape, false);
    frame();
    EXPECT_EQ(app->requests.textTool.placing, c.popup);
    EXPECT_EQ(app->requests.textTool.text, c.typing ? "Hg" : "");
    EXPECT_EQ(app->editor.history.Count(), 0);
  }
}

TEST(TextToolDialog, ShownOnlyWithTheTextToolWhilePlacing) {
  test::ImGuiScope scope;
  auto app = PlacingApp("Hg");
  TextDialogDriver ui(*app);
  app->requests.tool.activeTool = Tool::kBrush;
  ui.Frames(2);
  EXPECT_FALSE(ui.items.shown);
  EXPECT_TRUE(app->requests.textTool.placing) << "switching tools keeps the placement for later";
  app->requests.tool.activeTool = Tool::kText;
  ui.Frames(2);
  EXPECT_TRUE(ui.items.shown);
}

// The box of a new placing starts its undo from the text it opened with: Ctrl+Z there must not
// bring back what a placing given up before typed (the interface keeps the last field's undo
// steps for a field of the same id entered on the same text).
TEST(TextToolDialog, ABoxOpenedAgainDoesNotUndoIntoTheTextGivenUp) {
  test::ImGuiScope scope;
  ImGuiIO& io = ImGui::GetIO();
  auto app = PlacingApp("");
  TextDialogDriver ui(*app);
  auto press = [&](ImGuiKey key, bool ctrl) {
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(key, true);
    ui.Frame();
    io.AddKeyEvent(key, false);
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
    ui.Frame();
  };
  TextToolState& t = app->requests.textTool;
  ui.Frames(3);
  ASSERT_TRUE(io.WantTextInput);
  io.AddInputCharactersUTF8("xyz");
  ui.Frame();
  ASSERT_EQ(t.text, "xyz");
  press(ImGuiKey_Escape, false);  // the box closes as Cancel does, keeping what was typed
  ASSERT_EQ(t.text, "xyz");
  ui.Frames(2);
  ASSERT_FALSE(ui.items.shown);

  // Opened again on the kept text: the edit before is given up, so Ctrl+Z has nothing to undo.
  t.placing = true;
  ui.Frames(3);
  ASSERT_TRUE(io.WantTextInput);
  press(ImGuiKey_Z, true);
  EXPECT_EQ(t.text, "xyz") << "Ctrl+Z undid into the edit given up";
}

}  // namespace
}  // namespace velmo
