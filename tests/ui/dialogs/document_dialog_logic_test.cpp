// The document dialogs' arithmetic as tables: Canvas Size edges by anchor, the Relative toggle,
// New Project presets and ratio, the trace paper luma, and the texts of Purge and the questions.
#include <gtest/gtest.h>

#include <climits>

#include "ui/dialogs/document_dialog_logic.h"

namespace velmo {
namespace {

// Builds a request from the four values that PlanCanvasSize reads in these tests and leaves every
// other field at its default. A test that needs the dialog open must therefore set
// canvasSizeDialogOpen itself. With `relative` on, w and h are changes to the canvas size, not a
// new size, so they may be zero or negative.
CanvasSizeRequest Entries(std::int32_t w, std::int32_t h, std::int32_t anchor, bool relative = false) {
  CanvasSizeRequest c;
  c.canvasNewWidth = w;
  c.canvasNewHeight = h;
  c.canvasAnchor = anchor;
  c.canvasRelative = relative;
  return c;
}

// Anchors count 0 to 8 row by row from the top left, so anchor % 3 picks the column that stays put
// and anchor / 3 the row. A middle anchor halves the change toward zero on the left or top and
// gives the rest to the other edge: 103 - 100 = 3 splits into 1 and 2, and 97 - 100 = -3 into -1
// and -2. Anchor 7 is bottom centre, so 61 - 50 puts all 11 on the top.
TEST(CanvasSizePlan, EdgesFollowTheAnchor) {
  struct Case {
    std::int32_t w, h, anchor;
    bool relative;
    std::int32_t left, right, top, bottom;
    const char* text;
  };
  // The canvas is 100 x 50 throughout.
  const Case cases[] = {
      {103, 50, 4, false, 1, 2, 0, 0, "+1 left, +2 right, top unchanged, bottom unchanged"},
      {97, 50, 4, false, -1, -2, 0, 0, "-1 left, -2 right, top unchanged, bottom unchanged"},
      {110, 60, 0, false, 0, 10, 0, 10, "left unchanged, +10 right, top unchanged, +10 bottom"},
      {110, 60, 8, false, 10, 0, 10, 0, "+10 left, right unchanged, +10 top, bottom unchanged"},
      {110, 60, 2, false, 10, 0, 0, 10, "+10 left, right unchanged, top unchanged, +10 bottom"},
      {110, 61, 7, false, 5, 5, 11, 0, "+5 left, +5 right, +11 top, bottom unchanged"},
      {-20, 10, 3, true, 0, -20, 5, 5, "left unchanged, -20 right, +5 top, +5 bottom"},
      {99, 49, 42, false, -1, 0, -1, 0, "-1 left, right unchanged, -1 top, bottom unchanged"},  // anchor read as 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CanvasSizePlan p = PlanCanvasSize(Entries(c.w, c.h, c.anchor, c.relative), 100, 50);
    EXPECT_FALSE(p.tooSmall);
    EXPECT_FALSE(p.unchanged);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.right, c.right);
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.bottom, c.bottom);
    // The two edges must add up to the whole change, so an odd split may neither lose nor gain a
    // pixel.
    EXPECT_EQ(p.left + p.right, p.targetWidth - 100);
    EXPECT_EQ(p.top + p.bottom, p.targetHeight - 50);
    EXPECT_EQ(CanvasEdgeText(p), c.text);
    // Shrinking one side is enough to trim, even while the other grows: the relative row -20, 10
    // targets 80 x 60 and still trims.
    EXPECT_EQ(p.trims, p.targetWidth < 100 || p.targetHeight < 50);
  }
}

TEST(CanvasSizePlan, TooSmallSameAndHostileEntries) {
  // One side at zero is enough to refuse the plan, although the height here is fine.
  EXPECT_TRUE(PlanCanvasSize(Entries(0, 50, 4), 100, 50).tooSmall);
  EXPECT_TRUE(PlanCanvasSize(Entries(-100, 0, 4, true), 100, 50).tooSmall);  // relative to nothing left
  // The smallest canvas that passes: 100 - 99 by 50 - 49 leaves 1 x 1.
  EXPECT_FALSE(PlanCanvasSize(Entries(-99, -49, 4, true), 100, 50).tooSmall);
  const CanvasSizePlan same = PlanCanvasSize(Entries(100, 50, 4), 100, 50);
  EXPECT_TRUE(same.unchanged);
  EXPECT_FALSE(same.tooSmall);
  // A negative canvas reads as 0; huge relative entries saturate instead of overflowing.
  const CanvasSizePlan neg = PlanCanvasSize(Entries(10, 10, 0), -5, -5);
  EXPECT_EQ(neg.currentWidth, 0);
  // Measured from a width of 0 with the left edge held by anchor 0, all 10 pixels go to the right.
  EXPECT_EQ(neg.right, 10);
  const CanvasSizePlan huge = PlanCanvasSize(Entries(INT_MAX, INT_MAX, 4, true), 100, 50);
  EXPECT_EQ(huge.targetWidth, INT_MAX);
  // The saturated target still splits exactly between the edges. The sum is taken in 64 bits so
  // the check itself cannot overflow.
  EXPECT_EQ(huge.left + std::int64_t(huge.right), std::int64_t(INT_MAX) - 100);
  // INT_MIN + 100 is still far below zero, so the opposite extreme ends as too small.
  EXPECT_TRUE(PlanCanvasSize(Entries(INT_MIN, INT_MIN, 4, true), 100, 50).tooSmall);
}

TEST(CanvasSizePlan, RelativeOnAndOffKeepsTheTarget) {
  CanvasSizeRequest c = Entries(120, 40, 4);
  // Switching the mode rewrites the entries against the current canvas: 120 - 100 = 20 and 40 - 50
  // = -10. The planned target is the same before and after.
  SetCanvasRelative(c, true, 100, 50);
  EXPECT_EQ(c.canvasNewWidth, 20);
  EXPECT_EQ(c.canvasNewHeight, -10);
  EXPECT_EQ(PlanCanvasSize(c, 100, 50).targetWidth, 120);
  // A second subtraction would turn 20 into -80, so the call has to compare the wanted mode with
  // the one already set.
  SetCanvasRelative(c, true, 100, 50);  // already on: nothing moves
  EXPECT_EQ(c.canvasNewWidth, 20);
  SetCanvasRelative(c, false, 100, 50);
  EXPECT_EQ(c.canvasNewWidth, 120);
  EXPECT_EQ(c.canvasNewHeight, 40);
  EXPECT_FALSE(c.canvasRelative);
}

TEST(CanvasSizePlan, ResizeMakesTheEntriesAbsolute) {
  CanvasSizeRequest c = Entries(-10, 6, 0, true);
  c.canvasSizeDialogOpen = true;
  // Confirming adds the canvas size to relative entries, 100 - 10 = 90 and 50 + 6 = 56, and clears
  // the relative flag with them. If the flag stayed on, 90 would be read as a change and give 190.
  ConfirmCanvasResize(c, 100, 50);
  EXPECT_EQ(c.canvasNewWidth, 90);
  EXPECT_EQ(c.canvasNewHeight, 56);
  EXPECT_FALSE(c.canvasRelative);
  EXPECT_TRUE(c.canvasSizeRequested);
  EXPECT_FALSE(c.canvasSizeDialogOpen);
  CanvasSizeRequest bad = Entries(0, 6, 0);
  bad.canvasSizeDialogOpen = true;
  // A plan that is too small is not confirmed: no resize is requested and the dialog stays open
  // for another entry.
  ConfirmCanvasResize(bad, 100, 50);
  EXPECT_FALSE(bad.canvasSizeRequested);
  EXPECT_TRUE(bad.canvasSizeDialogOpen);
}

TEST(NewProjectSize, PresetsRatioAndClamp) {
  // The lookup returns an index into SizePresets(), so reordering the presets breaks these
  // numbers. A match must be exact and in the same orientation: 1920 x 1080 and 1080 x 1920 are
  // separate presets, and one pixel off gives -1.
  EXPECT_EQ(FindSizePreset(1754, 1240), 5);
  EXPECT_STREQ(SizePresets()[5].label, "Velmo A4  -  1754 x 1240");
  EXPECT_EQ(FindSizePreset(1920, 1080), 0);
  EXPECT_EQ(FindSizePreset(1080, 1920), 4);
  EXPECT_EQ(FindSizePreset(1921, 1080), -1);
  struct Case {
    std::int32_t w, h, a, b;
  };
  // Both sides are divided by their greatest common divisor: 1754 and 1240 share only 2, which
  // gives 877:620. A zero side leaves the pair as it is, since dividing 0 and 5 by 5 would give
  // 0:1.
  const Case ratios[] = {{1920, 1080, 16, 9}, {1754, 1240, 877, 620}, {1440, 1080, 4, 3}, {7, 7, 1, 1}, {0, 5, 0, 5}};
  for (const Case& c : ratios) {
    std::int32_t a = 0, b = 0;
    ReducedRatio(c.w, c.h, a, b);
    EXPECT_EQ(a, c.a) << c.w << "x" << c.h;
    EXPECT_EQ(b, c.b) << c.w << "x" << c.h;
  }
  // New sizes are held to 1 through 8192, both ends included.
  EXPECT_EQ(ClampNewSize(0), 1);
  EXPECT_EQ(ClampNewSize(-5), 1);
  EXPECT_EQ(ClampNewSize(9000), 8192);
  EXPECT_EQ(ClampNewSize(640), 640);
}

// The pure channels give 76, 149 and 28, which add up to 253, while white gives 255. The fraction
// is therefore dropped once from the weighted sum, not from each channel before adding. In the
// last row 2.0 and -1.0 clamp to 1 and 0, which makes it the same as pure red.
TEST(TraceDialog, PaperLuma) {
  struct Case {
    std::array<float, 3> paper;
    std::int32_t luma;
  };
  const Case cases[] = {
      {{1.0f, 1.0f, 1.0f}, 255},  {{0.0f, 0.0f, 0.0f}, 0},     {{1.0f, 0.0f, 0.0f}, 76},
      {{0.0f, 1.0f, 0.0f}, 149},  {{0.0f, 0.0f, 1.0f}, 28},    {{0.5f, 0.5f, 0.5f}, 128},
      {{2.0f, -1.0f, 0.0f}, 76},  // clamped like a swatch editor would have
  };
  for (const Case& c : cases) EXPECT_EQ(PaperLuma(c.paper), c.luma) << c.paper[0] << " " << c.paper[1];
}

TEST(DocumentDialogTexts, PurgeUnsavedAndRecovery) {
  EXPECT_EQ(PurgeSummary(1, 512 * 1024), "Frees 1 cel no frame uses (512 KB).");
  EXPECT_EQ(PurgeSummary(3, 3 * 1048576 + 100), "Frees 3 cels no frame uses (3 MB).");
  // The unit is chosen from the byte count before rounding: 1048575 is one byte short of a
  // megabyte, so it stays in KB and rounds to 1024.
  EXPECT_EQ(PurgeSummary(2, 1048575), "Frees 2 cels no frame uses (1024 KB).");
  EXPECT_EQ(UnsavedQuestion(SaveFollowUp::kQuit, "walk"), "Save changes to walk before closing?");
  // An empty name is replaced by "this project", so the sentence never has a gap.
  EXPECT_EQ(UnsavedQuestion(SaveFollowUp::kNewDocument, ""), "Save changes to this project before starting a new one?");
  EXPECT_EQ(UnsavedQuestion(SaveFollowUp::kOpenPath, "walk"), "Save changes to walk before opening another?");
  EXPECT_EQ(UnsavedQuestion(SaveFollowUp::kOpenDialog, "walk"), "Save changes to walk before opening another?");
  EXPECT_EQ(UnsavedQuestion(SaveFollowUp::kRestore, "walk"), "Save changes to walk before restoring other recovered work?");
  // Every story of a waiting snapshot is told as it happened, the newest's and an older one's.
  for (const SnapshotStory story : {SnapshotStory::kPutOff, SnapshotStory::kRestoreCancelled, SnapshotStory::kRestoreFailed}) {
    for (const bool older : {false, true}) {
      const std::string q = RecoveryQuestion("walk", story, older);
      // None of these three stories follows a crash, so the crash wording must not appear in
      // either form of the question.
      EXPECT_EQ(q.find("didn't close properly"), std::string::npos) << q;
      EXPECT_NE(q.find("walk"), std::string::npos) << q;
    }
    EXPECT_EQ(std::string(RecoveryNote(story)).find("went down"), std::string::npos);
  }
  EXPECT_EQ(RecoveryQuestion("walk", SnapshotStory::kRestoreCancelled),
            "A restore of the recovered work from walk was cancelled earlier. It is still kept - restore it?");
  // The last argument selects the wording for an older snapshot, which opens with "There's also"
  // because it is offered in addition to another.
  EXPECT_EQ(RecoveryQuestion("", SnapshotStory::kCrash, true),
            "There's also older recovered work from an unsaved project, left when Velmo didn't close properly - restore "
            "it?");
  // The second argument counts the older snapshots still to be offered; at zero the sentence about
  // them is left out.
  EXPECT_EQ(RecoveryWhen("2026-12-13 at 16:20", 0), "Saved automatically on 2026-12-13 at 16:20.");
  EXPECT_EQ(RecoveryWhen("2026-12-13 at 16:20", 2),
            "Saved automatically on 2026-12-13 at 16:20. After this, 2 older snapshots are offered.");
  // With the story left out, the question falls back to the crash wording.
  EXPECT_EQ(RecoveryQuestion(""),
            "Velmo didn't close properly last time. There's recovered work from an unsaved project - restore it?");
  // A run closed on purpose with its work unsaved (a bridge quit, a stop from outside) did not crash.
  EXPECT_EQ(RecoveryQuestion("walk", SnapshotStory::kKeptAtExit),
            "Velmo was closed last time without saving. Its unsaved work from walk was kept - restore it?");
  EXPECT_EQ(std::string(RecoveryNote(SnapshotStory::kKeptAtExit)).find("went down"), std::string::npos);
  // An exit that could not write the film kept the last autosave: the offer says what it lacks.
  EXPECT_EQ(RecoveryQuestion("walk", SnapshotStory::kExitUnfinished),
            "Velmo was closed last time without saving, and its last changes to walk could not be kept. The work as "
            "saved automatically before them was kept - restore it?");
  EXPECT_NE(RecoveryQuestion("walk", SnapshotStory::kExitUnfinished, true).find("without its last changes"),
            std::string::npos);
  EXPECT_NE(std::string(RecoveryNote(SnapshotStory::kExitUnfinished)).find("are lost"), std::string::npos);
  EXPECT_STREQ(ModifyModeWord(ModifyMode::kContract), "Contract");
  EXPECT_STREQ(ModifyModeWord(ModifyMode(7)), "Feather");
}

// The card tells a snapshot the close itself kept (its ".closed" mark) from the last autosave
// before a crash or before a close that could not write: only those are "saved automatically".
TEST(DocumentDialogTexts, RecoveryNoteTellsAnExitSnapshotFromAnAutosave) {
  struct Case {
    SnapshotStory story;
    bool lastAutosave;
  };
  const Case cases[] = {
      {SnapshotStory::kCrash, true},
      {SnapshotStory::kKeptAtExit, false},
      {SnapshotStory::kExitUnfinished, true},
  };
  for (const Case& c : cases) {
    const std::string note = RecoveryNote(c.story);
    // Together these two checks require exactly one of the phrases in each note, so a note with
    // both or neither fails.
    EXPECT_EQ(note.find("last thing saved automatically") != std::string::npos, c.lastAutosave) << note;
    EXPECT_EQ(note.find("kept as Velmo closed") != std::string::npos, !c.lastAutosave) << note;
  }
  // RecoveryNote returns a C string, so the text is compared with STREQ; EXPECT_EQ would compare
  // the addresses.
  EXPECT_STREQ(RecoveryNote(SnapshotStory::kKeptAtExit),
               "This was kept as Velmo closed. Restoring opens it unsaved, so you can look it over before you keep it.");
}

}  // namespace
}  // namespace velmo
