// The snapshot an exit writes to keep unsaved work: it waits while the write moves and gives it
// up only when it stands still or at the hard bound; given up, the last whole snapshot stays and
// says what it lacks; and the autosave after a large change comes soon.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "io/autosave.h"
#include "io/exit_write_watch.h"
#include "io/job_progress.h"
#include "io/ordered_pipeline.h"
#include "io/project_io.h"
#include "platform/path_ops.h"
#include "tests/io/read_back_cancel.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::ScratchDir;

// `cels` cels of noise (which no compressor shortens much), one per frame; the first cel's first
// byte is `mark`, so two films tell apart after a read-back.
void NoiseFilm(Document& doc, int cels, std::int32_t side, std::uint8_t mark) {
  ASSERT_EQ(doc.SetCanvasSize(side, side), kOk);
  doc.AddLayer("noise");
  Cut* cut = doc.AddCut("01", cels, 0);
  std::uint32_t seed = 12345u + mark;
  for (int i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("n" + std::to_string(i));
    ASSERT_EQ(cel->raster.Resize(side, side), kOk);
    for (std::size_t p = 0; p < cel->raster.pixels.size(); p += 4) {
      seed = seed * 1664525u + 1013904223u;
      cel->raster.pixels[p] = cel->raster.pixels[p + 1] = std::uint8_t(seed >> 24);
      cel->raster.pixels[p + 2] = std::uint8_t(seed >> 16);
      cel->raster.pixels[p + 3] = 255;
    }
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.cels[0]->raster.pixels[0] = mark;
  doc.RecountFrames();
}

// The watch over a write, fed one look a second: the second of the first look that gives up
// (-1 when none of the looks does).
TEST(ExitWriteWatch, WaitsWhileTheWriteMovesAndGivesUpWhenItStandsStill) {
  struct Case {
    const char* name;
    int movesUntil;  // the count of written cels grows every second until then
    int bytesUntil;  // the count of bytes written or read back grows every second until then
    int looks;
    int givesUpAt;
    int flushFrom = -1;  // inside the flush to the disk from then
    int flushUntil = -1;  // and until then
  } cases[] = {
      {"a long film that keeps moving past the old 20 s", 40, 40, 41, -1},
      {"a write that stands still after 5 s", 5, 5, 60, 15},
      {"a write that never moves", 0, 0, 60, 10},
      {"a write that moves for ever ends at the hard bound", 1000, 1000, 60, 45},
      {"a read-back that keeps reading long after the last cel", 5, 30, 60, 40},
      {"a read-back that stands still after the last cel", 5, 5, 60, 15},
      {"a read-back that reads for ever ends at the hard bound", 5, 1000, 60, 45},
      {"a flush to the disk that lasts past the stall bound", 5, 5, 60, 39, 5, 30},
      {"a flush to the disk that never ends ends at the hard bound", 5, 5, 60, 45, 5, 1000},
  };
  for (const Case& c : cases) {
    ExitWriteWatch watch(0.0, ExitWait{});
    int gaveUp = -1;
    JobProgress progress;
    for (int s = 0; s < c.looks && gaveUp < 0; ++s) {
      progress.done.store(std::min(s, c.movesUntil));
      progress.bytes.store(std::uint64_t(std::min(s, c.bytesUntil)) * 4096);
      progress.flushing.store(s >= c.flushFrom && s < c.flushUntil ? 1 : 0);
      if (watch.GiveUp(double(s), progress)) gaveUp = s;
    }
    EXPECT_EQ(gaveUp, c.givesUpAt) << c.name;
  }
}

// The snapshot an exit writes is quick to write and reads back as the film, cel for cel.
TEST(ExitSnapshot, ReadsBackAsTheFilm) {
  ScratchDir dir("exit-snapshot-read");
  Document film;
  NoiseFilm(film, 6, 96, 7);
  Autosaver saver(dir.path());
  ASSERT_EQ(saver.WriteBeforeExit(film, "film.velmo"), kOk);
  Document back;
  ASSERT_EQ(LoadProject(saver.ArchivePath(), back, nullptr), kOk);
  ASSERT_EQ(back.cels.size(), film.cels.size());
  for (std::size_t i = 0; i < film.cels.size(); ++i)
    EXPECT_EQ(back.cels[i]->raster.pixels, film.cels[i]->raster.pixels) << "cel " << i;
  EXPECT_EQ(saver.ReadRecoverPath(), "film.velmo");
}

// An exit whose write is given up keeps the last whole snapshot, and the next start's offer
// says that the changes after it were not kept.
TEST(ExitSnapshot, AWriteGivenUpKeepsTheLastSnapshotAndSaysWhatItLacks) {
  ScratchDir dir("exit-snapshot-given-up");
  Document earlier;
  NoiseFilm(earlier, 2, 32, 1);
  Autosaver saver(dir.path());
  ASSERT_EQ(saver.WriteBeforeExit(earlier, "p.velmo"), kOk);

  Document later;
  NoiseFilm(later, 120, 128, 2);
  SetPipelineThreads(1);  // one cel at a time: the cancel lands long before the last one
  const Status status = saver.WriteBeforeExit(later, "p.velmo", ExitWait{0.0, 0.0});
  SetPipelineThreads(0);
  ASSERT_EQ(status, kStatusCancelled);
  EXPECT_TRUE(saver.Dirty());
  Document kept;
  ASSERT_EQ(LoadProject(saver.ArchivePath(), kept, nullptr), kOk);
  ASSERT_EQ(kept.cels.size(), 2u);
  EXPECT_EQ(kept.cels[0]->raster.pixels[0], 1) << "not the earlier snapshot";

  saver.MarkKeptAtExit(false);
  ASSERT_TRUE(saver.SetAsidePendingRecovery());
  EXPECT_EQ(saver.PendingSnapshot().story, SnapshotStory::kExitUnfinished);
  EXPECT_FALSE(saver.PendingKeptAtExit());
}

// Every write that follows a job's progress reads its archive back through the checked writer; a
// cancel raised during that read-back (a watch giving up, a card's Cancel) ends the write as
// cancelled after one block, and the earlier file stays, whole.
TEST(ExitSnapshot, ACancelDuringTheReadBackIsACancelledWrite) {
  struct Wrote {
    Status status = kOk;
    std::string kept;  // where the earlier film must still be
  };
  const struct {
    const char* name;
    // Writes `earlier` (must succeed) and then `later`, the later one under the cancelling hook.
    std::function<Wrote(const Document& earlier, const Document& later, ScratchDir& dir)> write;
  } cases[] = {
      {"a save (Save and Save As: the file jobs' writer)",
       [](const Document& earlier, const Document& later, ScratchDir& dir) {
         const std::string path = dir.File("film.velmo");
         EXPECT_EQ(SaveProject(earlier, path, nullptr), kOk);
         JobProgress progress;
         SaveFault fault = SaveFault::kNone;
         const testing::ReadBackCancelScope cancel;
         const Status status = SaveProject(later, path, &progress, &fault);
         EXPECT_EQ(cancel.BlocksRead(), 1);
         EXPECT_EQ(fault, SaveFault::kNone) << "a cancel is no fault";
         return Wrote{status, path};
       }},
      {"an exit snapshot",
       [](const Document& earlier, const Document& later, ScratchDir& dir) {
         Autosaver saver(dir.path());
         EXPECT_EQ(saver.WriteBeforeExit(earlier, "p.velmo"), kOk);
         const testing::ReadBackCancelScope cancel;
         const Status status = saver.WriteBeforeExit(later, "p.velmo");
         EXPECT_EQ(cancel.BlocksRead(), 1);
         EXPECT_TRUE(saver.Dirty());
         return Wrote{status, saver.ArchivePath()};
       }},
      {"an exit snapshot begun at the session's first word",
       [](const Document& earlier, const Document& later, ScratchDir& dir) {
         Autosaver saver(dir.path());
         EXPECT_EQ(saver.WriteBeforeExit(earlier, "p.velmo"), kOk);
         const testing::ReadBackCancelScope cancel;
         EXPECT_TRUE(saver.StartExitWrite(later, "p.velmo", false));
         const Status status = saver.WriteBeforeExit(later, "p.velmo");
         EXPECT_EQ(cancel.BlocksRead(), 1);
         EXPECT_TRUE(saver.Dirty());
         return Wrote{status, saver.ArchivePath()};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("read-back-cancelled");
    Document earlier, later;
    NoiseFilm(earlier, 2, 32, 1);
    NoiseFilm(later, 4, 512, 2);  // cels of about a megabyte: a read-back of several blocks
    const Wrote wrote = c.write(earlier, later, dir);
    EXPECT_EQ(wrote.status, kStatusCancelled);
    Document kept;
    ASSERT_EQ(LoadProject(wrote.kept, kept, nullptr), kOk);
    ASSERT_EQ(kept.cels.size(), 2u);
    EXPECT_EQ(kept.cels[0]->raster.pixels[0], 1) << "not the earlier film";
    EXPECT_FALSE(testing::TemporaryLeftBeside(wrote.kept));
  }
}

// After an import lands or frames are pasted, the autosave comes a moment later, not after the
// cool time; an ordinary change waits for both, and a large change's write stood down by an
// edit stays due soon.
TEST(Autosaver, ALargeChangeIsWrittenSoonWithoutTheCoolTime) {
  ScratchDir dir("autosave-large");
  Document doc;
  NoiseFilm(doc, 2, 32, 3);
  Autosaver saver(dir.path());
  saver.Configure(true, 8.0, 30.0);
  saver.NoteChange(0.0);
  saver.Tick(8.0, doc, true, false, "");
  ASSERT_TRUE(saver.Writing());
  while (!saver.WriteFinished()) std::this_thread::yield();
  saver.Tick(8.0, doc, true, false, "");  // collected: the cool time runs from here
  ASSERT_FALSE(saver.Writing());

  saver.NoteChange(10.0);
  EXPECT_DOUBLE_EQ(saver.SecondsToNextWrite(10.0, true, false), 28.0) << "an ordinary change waits out the cool time";
  saver.NoteLargeChange(11.0);
  EXPECT_DOUBLE_EQ(saver.SecondsToNextWrite(11.0, true, false), Autosaver::kLargeChangeGraceSeconds);
  saver.Tick(11.5, doc, true, false, "");
  EXPECT_FALSE(saver.Writing());
  saver.Tick(11.0 + Autosaver::kLargeChangeGraceSeconds, doc, true, false, "");
  ASSERT_TRUE(saver.Writing());
  saver.StopWorker();  // an edit stands it down
  saver.NoteChange(13.0);
  EXPECT_DOUBLE_EQ(saver.SecondsToNextWrite(13.0, true, false), Autosaver::kLargeChangeGraceSeconds)
      << "the large change is still unwritten";
  saver.Tick(13.0 + Autosaver::kLargeChangeGraceSeconds, doc, true, false, "");
  ASSERT_TRUE(saver.Writing());
  while (!saver.WriteFinished()) std::this_thread::yield();
  saver.Tick(15.0, doc, true, false, "");
  saver.NoteChange(16.0);
  EXPECT_DOUBLE_EQ(saver.SecondsToNextWrite(16.0, true, false), 29.0) << "written: ordinary pace again";
}

}  // namespace
}  // namespace velmo
