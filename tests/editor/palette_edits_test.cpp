// The palette card's edits: every gesture is one undo step that undo and redo turn exactly, the
// film is marked changed, and pixels linked to a swatch follow its colour in the composite.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/palette_edits.h"
#include "io/palette_ini.h"
#include "paint/compositor.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

constexpr std::uint32_t kSwatchRed = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFFFF0000u;

// A palette of two groups: "Colors" {red, green} and "Skin" {blue}.
struct PaletteFilm {
  Editor ed;
  std::uint8_t changed = 0;
  PaletteFilm() {
    test::BuildFilm(ed, {"ink"}, {4});
    Palette& p = ed.document.palette;
    p.Add("red", kSwatchRed, 0);
    p.Add("green", kGreen, 0);
    p.AddGroup("Skin");
    p.Add("blue", kBlue, 1);
    ed.changed = &changed;
  }
  // Swatch names with their groups in display order, e.g. "red:0 green:0 blue:1".
  std::string Layout() const {
    std::string s;
    for (const Swatch& w : ed.document.palette.swatches)
      s += (s.empty() ? "" : " ") + (w.name.empty() ? std::to_string(w.rgba) : w.name) + ":" + std::to_string(w.group);
    s += " |";
    for (const SwatchGroup& g : ed.document.palette.groups) s += " " + g.name;
    return s;
  }
};

struct PaletteEditCase {
  const char* name;
  std::function<bool(Editor&)> edit;
  const char* label;
  const char* after;
};

TEST(PaletteEdits, EachEditIsOneStepThatUndoAndRedoTurnExactly) {
  const PaletteEditCase cases[] = {
      {"add", [](Editor& e) { return AddSwatch(e, 1, BrushColor{1, 2, 3, 7}); }, "Add Swatch",
       "red:0 green:0 blue:1 4278387201:1 | Colors Skin"},
      {"recolour", [](Editor& e) { return RecolourSwatch(e, 1, BrushColor{9, 9, 9, 255}); }, "Recolor Swatch",
       "red:0 green:0 blue:1 | Colors Skin"},
      {"remove", [](Editor& e) { return RemoveSwatch(e, 0); }, "Remove Swatch", "green:0 blue:1 | Colors Skin"},
      {"move to group", [](Editor& e) { return MoveSwatchToGroup(e, 0, 1); }, "Move Swatch",
       "red:1 green:0 blue:1 | Colors Skin"},
      {"reorder across groups", [](Editor& e) { return ReorderSwatch(e, 0, 2, 1); }, "Reorder Swatch",
       "green:0 blue:1 red:1 | Colors Skin"},
      {"add group", [](Editor& e) { return AddSwatchGroup(e) == 2; }, "Add Swatch Group",
       "red:0 green:0 blue:1 | Colors Skin Group 3"},
      {"rename group", [](Editor& e) { return RenameSwatchGroup(e, 1, "Faces"); }, "Rename Swatch Group",
       "red:0 green:0 blue:1 | Colors Faces"},
      {"remove group", [](Editor& e) { return RemoveSwatchGroup(e, 1); }, "Remove Swatch Group",
       "red:0 green:0 blue:0 | Colors"},
      {"reorder groups", [](Editor& e) { return ReorderSwatchGroup(e, 1, 0); }, "Reorder Swatch Group",
       "red:1 green:1 blue:0 | Skin Colors"},
  };
  for (const PaletteEditCase& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteFilm f;
    const std::string before = f.Layout();
    const std::uint32_t pushes = f.ed.history.PushCount();
    ASSERT_TRUE(c.edit(f.ed));
    EXPECT_EQ(f.Layout(), c.after);
    EXPECT_EQ(f.changed, 1);
    EXPECT_EQ(f.ed.history.PushCount(), pushes + 1);
    ASSERT_NE(f.ed.history.UndoLabel(), nullptr);
    EXPECT_STREQ(f.ed.history.UndoLabel(), c.label);
    const Palette edited = f.ed.document.palette;
    ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
    EXPECT_EQ(f.Layout(), before);
    ASSERT_EQ(f.ed.history.Redo(f.ed.document), kOk);
    EXPECT_EQ(f.Layout(), c.after);
    EXPECT_EQ(f.ed.document.palette.FindById(1)->rgba, edited.FindById(1)->rgba);
  }
}

TEST(PaletteEdits, EditsThatChangeNothingRecordNothing) {
  const PaletteEditCase cases[] = {
      {"drop on own cell", [](Editor& e) { return ReorderSwatch(e, 1, 1, 0); }, "", ""},
      {"group on own header", [](Editor& e) { return ReorderSwatchGroup(e, 0, 0); }, "", ""},
      {"rename to current", [](Editor& e) { return RenameSwatchGroup(e, 1, "Skin"); }, "", ""},
      {"rename to empty", [](Editor& e) { return RenameSwatchGroup(e, 1, ""); }, "", ""},
      {"recolour to same", [](Editor& e) { return RecolourSwatch(e, 0, BrushColorFromRgba(kSwatchRed)); }, "", ""},
      {"move to own group", [](Editor& e) { return MoveSwatchToGroup(e, 2, 1); }, "", ""},
      {"remove out of range", [](Editor& e) { return RemoveSwatch(e, 3); }, "", ""},
      {"seed a full palette", [](Editor& e) { return SeedEmptyPalette(e, BuiltInStartupColours()); }, "", ""},
  };
  for (const PaletteEditCase& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteFilm f;
    const std::string before = f.Layout();
    EXPECT_FALSE(c.edit(f.ed));
    EXPECT_EQ(f.Layout(), before);
    EXPECT_EQ(f.ed.history.Count(), 0);
    EXPECT_EQ(f.changed, 0);
  }
  PaletteFilm f;
  ASSERT_TRUE(RemoveSwatchGroup(f.ed, 1));
  EXPECT_FALSE(RemoveSwatchGroup(f.ed, 0));  // the last group stays
}

// Recolouring a half-transparent swatch to its own RGB still makes it opaque: that is a change,
// and it is recorded like any other.
TEST(PaletteEdits, RecolouringOnlyTheAlphaIsOneStep) {
  PaletteFilm f;
  const std::uint32_t id = f.ed.document.palette.Add("glass", 0x800000FFu, 0);
  ASSERT_TRUE(RecolourSwatch(f.ed, id, BrushColorFromRgba(kSwatchRed)));
  EXPECT_EQ(f.ed.document.palette.FindById(id)->rgba, kSwatchRed);
  EXPECT_EQ(f.ed.history.Count(), 1);
  EXPECT_EQ(f.changed, 1);
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(f.ed.document.palette.FindById(id)->rgba, 0x800000FFu);
}

// Red pixels painted from swatch 0 at (2, 2) on frame 0.
std::uint32_t LinkedPixel(const Editor& ed) {
  Image frame;
  EXPECT_EQ(RenderFrame(ed.document, 0, frame), kOk);
  return frame.GetPixel(2, 2);
}

void PaintLinkedPixel(Editor& ed) {
  Cel* cel = ed.document.NewCel("c");
  ASSERT_EQ(cel->raster.Resize(ed.document.width, ed.document.height), kOk);
  cel->raster.SetPixel(2, 2, kSwatchRed);
  ASSERT_EQ(cel->indexPlane.Allocate(ed.document.width, ed.document.height), kOk);
  cel->indexPlane.Set(2, 2, 0);
  ed.document.CutAt(0)->Track(0)->Expose(0, cel->id);
}

TEST(PaletteEdits, RecolourAndRemoveReachTheLinkedPixels) {
  PaletteFilm f;
  PaintLinkedPixel(f.ed);
  ASSERT_EQ(LinkedPixel(f.ed), kSwatchRed);

  // The edit popup: many live changes, one step on close whose undo restores the start.
  ASSERT_TRUE(SetSwatchColourLive(f.ed, 0, 0xFF101010u));
  ASSERT_TRUE(SetSwatchColourLive(f.ed, 0, 0xFF202020u));
  EXPECT_EQ(LinkedPixel(f.ed), 0xFF202020u);
  EXPECT_EQ(f.ed.history.Count(), 0);
  ASSERT_TRUE(CommitSwatchRecolour(f.ed, 0, kSwatchRed));
  EXPECT_EQ(f.ed.history.Count(), 1);
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Recolor Swatch");
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(LinkedPixel(f.ed), kSwatchRed);
  ASSERT_EQ(f.ed.history.Redo(f.ed.document), kOk);
  EXPECT_EQ(LinkedPixel(f.ed), 0xFF202020u);

  // A cancelled popup (colour back to the start) records nothing.
  ASSERT_TRUE(SetSwatchColourLive(f.ed, 0, 0xFF303030u));
  ASSERT_TRUE(SetSwatchColourLive(f.ed, 0, 0xFF202020u));
  EXPECT_FALSE(CommitSwatchRecolour(f.ed, 0, 0xFF202020u));

  // Removing the swatch leaves its pixels as they were painted; undo links them again.
  ASSERT_TRUE(RemoveSwatch(f.ed, 0));
  EXPECT_EQ(LinkedPixel(f.ed), kSwatchRed);
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(LinkedPixel(f.ed), 0xFF202020u);
  ASSERT_TRUE(RecolourSwatch(f.ed, 0, BrushColor{0, 0, 255, 255}));
  EXPECT_EQ(LinkedPixel(f.ed), kBlue);
}

// Filling an empty palette is no edit of the artist's: it records no step, so undo after it
// still takes back the last thing the artist did, and the film is not marked changed by it.
TEST(PaletteEdits, ReseedingAfterTheLastSwatchGoesIsNoUndoStep) {
  PaletteFilm f;
  ASSERT_TRUE(RemoveSwatchGroup(f.ed, 1));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RemoveSwatch(f.ed, 0));
  ASSERT_EQ(f.ed.document.palette.SwatchCount(), 0);
  const std::int32_t steps = f.ed.history.Count();

  f.changed = 0;  // saved after the removals
  ASSERT_TRUE(SeedEmptyPalette(f.ed, BuiltInStartupColours()));
  EXPECT_EQ(f.changed, 0);
  EXPECT_EQ(f.ed.document.palette.SwatchCount(), 24);
  EXPECT_EQ(f.ed.document.palette.swatches[0].rgba, 0xFF0F1312u);  // 12130F
  EXPECT_EQ(f.ed.history.Count(), steps);
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Remove Swatch");
  EXPECT_EQ(f.ed.history.RedoLabel(), nullptr);
  EXPECT_FALSE(SeedEmptyPalette(f.ed, BuiltInStartupColours())) << "a palette with swatches is left alone";

  // Undo takes back the artist's removal, beside the colours the seed brought.
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(f.ed.document.palette.SwatchCount(), 25);
}

// A film is seeded when it is adopted, before any card draws: a fresh start has nothing to undo.
TEST(PaletteEdits, AnAdoptedFilmWithAnEmptyPaletteIsSeededWithoutAStep) {
  AppState app;
  Document doc(32, 24);
  doc.AddLayer("ink");
  doc.AddCut("01", 4, 0);
  doc.RecountFrames();
  ASSERT_EQ(doc.palette.SwatchCount(), 0);
  ASSERT_TRUE(ReplaceDocument(app, std::move(doc)));
  EXPECT_EQ(app.editor.document.palette.SwatchCount(), std::int32_t(StartupPaletteColours().size()));
  EXPECT_EQ(app.editor.history.Count(), 0);
  EXPECT_EQ(app.requests.document.unsavedChanges, 0);
}

TEST(PaletteEdits, PickTakesRgbIntoTheActiveBrushAndKeepsItsAlpha) {
  AppState app;
  app.editor.document.palette.Add("teal", 0x80A0B0C0u, 0);
  app.pen.color = BrushColor{1, 2, 3, 200};
  ASSERT_TRUE(PickSwatch(app, 0));
  EXPECT_EQ(app.pen.color, (BrushColor{0xC0, 0xB0, 0xA0, 200}));
  EXPECT_EQ(app.requests.tool.selectedSwatch, 0);
  EXPECT_FALSE(PickSwatch(app, 1));
}

}  // namespace
}  // namespace velmo
