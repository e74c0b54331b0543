/*
 * Pins down which edits abort while a background read is open and which may go ahead. The death
 * tests open a ReadScope inside the dying statement, so the scope exists only in the child process
 * and the count of readers here stays untouched. The scope takes no document: readers are counted
 * for the whole process, so the last test has to bring the count back to zero before it edits
 * structure again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/commands/canvas_size_command.h"
#include "model/commands/palette_replace_command.h"
#include "model/document.h"

namespace velmo {
namespace {

// Matched as a regular expression, hence the escaped dots and brackets. The newline sits between
// the two sentences, so both lines have to be printed one after the other.
const char kLines[] =
    " reshaped the document while a background reader was walking it\\.\n"
    "\\[doc\\] Something mutated the film without standing the writer down first - see io/autosave\\.";

// The name goes into the pattern unescaped, so a caller whose name has parentheses escapes them
// itself.
std::string Expect(const char* name) { return std::string("\\[doc\\] ") + name + kLines; }

TEST(DocumentGuardDeathTest, StructuralEditsDuringABackgroundReadAbortWithBothLines) {
  Document doc(8, 8);
  doc.AddLayer("a");
  doc.AddCut("c", 4, 0);
  EXPECT_DEATH(
      {
        Document::ReadScope reader;
        doc.AddLayer("b");
      },
      Expect("Document::AddLayer"));
  EXPECT_DEATH(
      {
        Document::ReadScope reader;
        static_cast<void>(doc.RemoveCut(-1));  // invalid arguments still trip the wire
      },
      Expect("Document::RemoveCut"));
  // The track holds fewer than 13 frames, so exposing frame 12 has to lengthen the list a reader
  // may be walking.
  EXPECT_DEATH(
      {
        Document::ReadScope reader;
        doc.CutAt(0)->Track(0)->Expose(12, 1);
      },
      Expect("ExposureTrack::Expose \\(growing\\)"));
  EXPECT_DEATH(
      {
        Document::ReadScope reader;
        doc.palette.Add("s", 0, 0);
      },
      Expect("Palette::Add"));
  // Edits that reallocate what readers walk are caught too, though the list of named
  // operations leaves them out.
  EXPECT_DEATH(
      {
        Document::ReadScope reader;
        static_cast<void>(doc.InsertLayerAt(0, Layer{}, {}));
      },
      "\\[doc\\] Document::InsertLayerAt reshaped");
  EXPECT_DEATH(
      {
        Document::ReadScope reader;
        static_cast<void>(CanvasSizeCommand(4, 4, 0, 0).Apply(doc));
      },
      "\\[doc\\] CanvasSizeCommand::Apply reshaped");
  // The two palettes are alike, yet the command still trips the guard.
  EXPECT_DEATH(
      {
        Document::ReadScope reader;
        static_cast<void>(PaletteReplaceCommand(Palette(), Palette(), "x").Apply(doc));
      },
      "\\[doc\\] PaletteReplaceCommand::Apply reshaped");
}

TEST(DocumentGuard, ValueEditsAreAllowedWhileReading) {
  Document doc(8, 8);
  doc.AddLayer("a");
  doc.AddCut("c", 10, 0);
  // Grows the track to 10 frames before the reader opens, so the exposure of frame 2 below
  // overwrites an existing entry.
  doc.CutAt(0)->Track(0)->Expose(9, 1);
  {
    Document::ReadScope reader;
    // Sets the very size the canvas command asks for below, which is what makes that command a
    // no-op.
    EXPECT_EQ(doc.SetCanvasSize(16, 16), kOk);
    doc.CutAt(0)->Track(0)->Expose(2, 3);
    doc.RecountFrames();
    doc.palette.SetColor(0, 1);
    EXPECT_EQ(CanvasSizeCommand(16, 16, 0, 0).Apply(doc), kOk);  // a no-op reallocates nothing
  }
  EXPECT_EQ(BackgroundReaderCount(), 0);
  Document::BeginBackgroundRead();
  Document::BeginBackgroundRead();
  EXPECT_EQ(BackgroundReaderCount(), 2);
  Document::EndBackgroundRead();
  Document::EndBackgroundRead();
  Document::EndBackgroundRead();  // an extra End cannot drive the count negative
  EXPECT_EQ(BackgroundReaderCount(), 0);
  // With no reader left, the same kind of edit that aborted above succeeds.
  EXPECT_NE(doc.AddLayer("b"), nullptr);
}

}  // namespace
}  // namespace velmo
