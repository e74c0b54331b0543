// Effect plug-ins on the cel under the playhead: the invert fixture on swatch-linked pixels with
// undo, a frame without a drawing, a transparent cel, a locked layer, and a plug-in that fails.
#include <gtest/gtest.h>

#include <string>

#include "editor/app_state.h"
#include "editor/effect_action.h"
#include "editor/plugin_menus.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

// Loads the two plug-ins of the effect_pair folder and builds their menu once per test, on a film
// whose active layer is 1, "line". The tests put a cel there, go through Run, and then read the
// outcome from the cel, the undo history and app.requests.effect.
class EffectActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.pluginHostTable = MakePluginHostTable();
    ASSERT_EQ(app.pluginRegistry.LoadAll(std::string(VELMO_TEST_PLUGINS) + "/effect_pair", &app.pluginHostTable, false),
              2);
    BuildPluginMenus(app.pluginRegistry, app.pluginMenus);
    // The entries are told apart by id, so the tests hold whatever order the menu lists them in.
    // Both members are indices into effectEntries, which is what a request carries.
    for (std::size_t i = 0; i < app.pluginMenus.effectEntries.size(); ++i)
      (app.pluginMenus.effectEntries[i].id == "zav.effect_fails" ? failing : invert) = std::int32_t(i);
    NewFilm();
  }
  // Also called between the cases of one test. The message belongs to the requests, not to the
  // film, so it is cleared by hand; otherwise an old refusal could satisfy the next case.
  void NewFilm() {
    test::BuildFilm(app.editor, {"bg", "line"}, {3}, 8, 4);
    app.editor.activeLayer = 1;
    app.requests.effect.effectMessage.clear();
  }
  // Leaves a request and has it handled at once. The call uses the request up: afterwards the
  // tests find the flag down or the index back at -1.
  void Run(std::int32_t entry) {
    app.requests.effect.effectRequested = true;
    app.requests.effect.effectIndex = entry;
    ApplyEffectToCel(app);
  }
  Cel* PaintedCel() {
    const std::int32_t id = test::PutCel(app.editor, 0, 1, {0});
    Cel* cel = app.editor.document.CelAt(id);
    cel->raster.Fill(0xFF00C800u);  // green
    return cel;
  }

  AppState app;
  std::int32_t invert = -1;
  std::int32_t failing = -1;
};

TEST_F(EffectActionTest, InvertWorksOnResolvedColoursUnlinksAndUndoesAsOneStep) {
  Cel* cel = PaintedCel();
  const std::uint32_t red = app.editor.document.palette.Add("red", 0xFF2828C8u, 0);
  ASSERT_EQ(cel->indexPlane.Allocate(8, 4), kOk);
  // Only this pixel is linked, and the raster under it stays green. Working on the raw raster
  // would give 0xFFFF37FF here too; the swatch's red gives 255 - 200 = 0x37 and 255 - 40 = 0xD7.
  cel->indexPlane.Set(2, 0, std::int32_t(red));
  const Image before = cel->raster;
  Run(invert);
  cel = app.editor.document.CelAt(std::int32_t(cel->id));
  EXPECT_EQ(cel->raster.GetPixel(2, 0), 0xFFD7D737u) << "the swatch's red (200, 40, 40) inverted";
  EXPECT_EQ(cel->raster.GetPixel(0, 0), 0xFFFF37FFu) << "the raster's green inverted";
  EXPECT_FALSE(cel->indexPlane.HasStorage()) << "the pixels no longer follow the swatch";
  ASSERT_EQ(app.editor.history.Count(), 1);
  EXPECT_EQ(std::string(app.editor.history.UndoLabel()), app.pluginMenus.effectEntries[std::size_t(invert)].name);
  EXPECT_TRUE(app.requests.effect.effectMessage.empty());
  EXPECT_EQ(app.requests.effect.effectIndex, -1);
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
  // One undo has to bring back both halves of the cel, the raster and the link to the swatch.
  EXPECT_EQ(cel->raster.pixels, before.pixels);
  ASSERT_TRUE(cel->indexPlane.HasStorage());
  EXPECT_EQ(cel->indexPlane.Get(2, 0), red);
}

TEST_F(EffectActionTest, RefusalsChangeNothingAndSayWhy) {
  // The message is a fragment looked up with find, since the full text can also hold the plug-in's
  // name.
  struct Case {
    const char* what;
    bool drawing;
    bool locked;
    bool failingPlugin;
    const char* message;
  };
  const Case cases[] = {
      {"no drawing", false, false, false, "There is no drawing under the playhead on this layer."},
      {"locked layer", true, true, false, "The layer \"line\" is locked - unlock it to run "},
      {"plug-in answers 100", true, false, true, " failed (status 100)."},
  };
  for (const Case& c : cases) {
    // A new film for each case, so that a history count of 0 speaks for this case alone.
    NewFilm();
    Cel* cel = c.drawing ? PaintedCel() : nullptr;
    const Image before = cel ? cel->raster : Image();
    app.editor.document.LayerAt(1)->locked = c.locked;
    Run(c.failingPlugin ? failing : invert);
    EXPECT_NE(app.requests.effect.effectMessage.find(c.message), std::string::npos)
        << c.what << ": " << app.requests.effect.effectMessage;
    EXPECT_EQ(app.editor.history.Count(), 0) << c.what;
    if (cel) {
      EXPECT_EQ(app.editor.document.CelAt(std::int32_t(cel->id))->raster.pixels, before.pixels) << c.what;
    }
  }
}

TEST_F(EffectActionTest, ATransparentCelRunsAndStaysTransparent) {
  const std::int32_t id = test::PutCel(app.editor, 0, 1, {0});
  Cel* cel = app.editor.document.CelAt(id);
  // A run that changes no pixel is still one undo step. A plain 255 - c on each colour would leave
  // 0x00FFFFFF here instead of 0.
  cel->raster.Fill(0u);
  Run(invert);
  EXPECT_EQ(app.editor.history.Count(), 1);
  EXPECT_EQ(cel->raster.GetPixel(3, 3), 0u) << "premultiplied: nothing to invert where alpha is 0";
}

TEST_F(EffectActionTest, AnIndexPastTheMenuIsDropped) {
  PaintedCel();
  // Two plug-ins are loaded, so 7 lies past the last entry. The request must still be cleared,
  // though nothing runs.
  Run(7);
  EXPECT_FALSE(app.requests.effect.effectRequested);
  EXPECT_EQ(app.editor.history.Count(), 0);
}

}  // namespace
}  // namespace velmo
