// The note an exit leaves of the work it could not keep: read back whole, in the first folder
// that takes it, beside the notes already there, once; a file with other lines keeps only its notes.
#include "io/exit_loss_note.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using testing::ScratchDir;

// Every call gets the missing folder first and must return the second one, so a folder that fails
// is passed over each time, not just once. The seven notes come from seven separate writes, which
// shows that a later note joins the earlier ones instead of replacing them.
TEST(ExitLossNote, IsReadBackWholeOnceFromTheFirstFolderThatTookIt) {
  ScratchDir dir("loss-note");
  const std::string gone = dir.File("not-there");  // no such folder: the next one takes the note
  const std::string spare = dir.File("spare");
  ASSERT_TRUE(MakeFolder(spare));
  // Fields left out compare as their defaults. The token 0xfedcba9876543210 has its top bit set,
  // so it comes back equal only if all 64 bits are kept as an unsigned value.
  const std::vector<ExitLossNote> notes = {
      {SaveFault::kDiskFull, false, ""},
      {SaveFault::kNoPermission, true, "/films/a walk with spaces.velmo"},
      {SaveFault::kReadOnlyFile, true, "/films/kept read-only.velmo"},
      {SaveFault::kOther, false, "/films/run.velmo"},
      {SaveFault::kOther, true, "/films/cut short.velmo", true},
      {SaveFault::kDiskFull, false, "/films/marked.velmo", false, 0xfedcba9876543210ULL},
      {SaveFault::kOther, false, "", true, 1},
  };
  for (const ExitLossNote& note : notes) EXPECT_EQ(WriteExitLossNote({gone, spare}, note), spare);
  EXPECT_EQ(TakeExitLossNotes({gone, spare}), notes) << "every exit's note, oldest first";
  EXPECT_TRUE(TakeExitLossNotes({gone, spare}).empty()) << "a note is told once";
  // Taking the notes removes the file itself; an emptied file left behind would fail here.
  EXPECT_EQ(QueryPath(spare + PathSeparator() + kExitLossNoteName), PathKind::kMissing);
}

// A start that finds an exit's mark asks whether a note of it waits in any folder already.
TEST(ExitLossNote, ANoteIsFoundByItsMarksTokenUntilTaken) {
  ScratchDir dir("loss-note");
  const std::string other = dir.File("other");
  ASSERT_TRUE(MakeFolder(other));
  ASSERT_EQ(WriteExitLossNote({dir.path()}, {SaveFault::kDiskFull, false, "/films/a.velmo", false, 7}), dir.path());
  // This note carries no token, so the question about token 0 below has a note it could wrongly
  // match.
  ASSERT_EQ(WriteExitLossNote({dir.path()}, {SaveFault::kDiskFull, false, "/films/b.velmo"}), dir.path());
  // The folder without a note file stands first, so the search must go on to the next one.
  EXPECT_TRUE(ExitLossNoted({other, dir.path()}, 7));
  EXPECT_FALSE(ExitLossNoted({other, dir.path()}, 8)) << "another mark's";
  EXPECT_FALSE(ExitLossNoted({other, dir.path()}, 0)) << "no mark at all";
  EXPECT_FALSE(ExitLossNoted({other}, 7)) << "not in the folders asked";
  // Both notes are still there, so asking by token takes nothing away.
  EXPECT_EQ(TakeExitLossNotes({dir.path()}).size(), 2u);
  EXPECT_FALSE(ExitLossNoted({dir.path()}, 7)) << "taken";
}

TEST(ExitLossNote, NoFolderTakesItWhenNoneCanBeWritten) {
  ScratchDir dir("loss-note");
  EXPECT_EQ(WriteExitLossNote({dir.File("a"), dir.File("b"), ""}, {SaveFault::kDiskFull, false, ""}), "");
}

TEST(ExitLossNote, LinesThatAreNotNotesAreSkipped) {
  ScratchDir dir("loss-note");
  {
    // Binary mode keeps the line ends exactly as given; the first line ends in CR LF and the last
    // has no line end, and both must still count.
    std::ofstream f(dir.File(kExitLossNoteName), std::ios::binary);
    f << "lost disk-full 0 /films/one.velmo\r\n"
         "lost disk-full 2 /films/bad-flag.velmo\n"
         "lost melted 0 /films/bad-word.velmo\n"
         "kept disk-full 0 /films/bad-lead.velmo\n"
         "lost disk-full 1\n"
         "lost disk-full 01 /films/bad-gap.velmo\n"
         "lost@0123456789abcdef cut-off 0 /films/marked.velmo\n"
         "lost@0123456789abcde cut-off 0 /films/short-token.velmo\n"
         "lost@0000000000000000 cut-off 0 /films/zero-token.velmo\n"
         "lost#0123456789abcdef cut-off 0 /films/bad-at.velmo\n"
         "lostx disk-full 0 /films/bad-word-end.velmo\n"
         "\n"
         "lost no-folder 0 /films/two.velmo";
  }
  // Four of the thirteen lines count. A missing path reads as an empty one, "cut-off" becomes
  // kOther with the fourth field set, and a token needs "@" with sixteen hex digits that are not
  // all zero.
  const std::vector<ExitLossNote> want = {
      {SaveFault::kDiskFull, false, "/films/one.velmo"},
      {SaveFault::kDiskFull, true, ""},
      {SaveFault::kOther, false, "/films/marked.velmo", true, 0x0123456789abcdefULL},
      {SaveFault::kNoFolder, false, "/films/two.velmo"},
  };
  EXPECT_EQ(TakeExitLossNotes({dir.path()}), want);
}

TEST(ExitLossNote, APathWithALineEndIsNotedAsAFilmNeverSaved) {
  ScratchDir dir("loss-note");
  // Notes are kept one to a line, so this path would break its note in two. The write still
  // succeeds, and only the path is given up.
  ASSERT_EQ(WriteExitLossNote({dir.path()}, {SaveFault::kDiskFull, false, "/films/two\nlines.velmo"}), dir.path());
  const std::vector<ExitLossNote> want = {{SaveFault::kDiskFull, false, ""}};
  EXPECT_EQ(TakeExitLossNotes({dir.path()}), want);
}

}  // namespace
}  // namespace velmo
