// Where a save's bytes go and what stands at the path afterwards, in the world around the file:
// a second writer of the same path (with and without a last look at the file before the move), a
// link, a name as long as the system allows, a disk that fills up, a temporary that cannot be made.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/project_io.h"
#include "io/replace_file.h"
#include "io/zip_reader.h"
#include "platform/file_identity.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/io/link_chains.h"
#include "tests/io/project_fixture.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo {
namespace {

using testing::BuildSampleFilm;
using testing::ReadWhole;
using testing::ScratchDir;
using testing::TemporaryFaultScope;
using testing::TemporaryLeftBeside;
using testing::WriteWhole;

// A film of noisy cels, slow enough to write that two writers overlap.
void BuildNoisyFilm(Document& doc, std::int32_t side, std::int32_t cels) {
  ASSERT_EQ(doc.SetCanvasSize(side, side), kOk);
  doc.AddLayer("noise");
  Cut* cut = doc.AddCut("01", cels, 0);
  std::uint32_t state = 12345;
  for (std::int32_t i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("n" + std::to_string(i));
    for (std::size_t p = 0; p < cel->raster.pixels.size(); ++p) {
      state = state * 1664525u + 1013904223u;
      cel->raster.pixels[p] = std::uint8_t(state >> 24);
    }
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}

// The project at `path` as a folder of its entries.
void UnpackTo(const std::string& archive, const std::string& folder) {
  ZipReader zip;
  ASSERT_EQ(zip.Open(archive), kOk);
  ASSERT_TRUE(MakeFolder(folder));
  for (const std::string& name : zip.EntryNames()) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(zip.ReadStored(name, bytes));
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      ASSERT_TRUE(MakeFolder(folder + "/" + name.substr(0, slash)));
    }
    ASSERT_TRUE(WriteWhole(folder + "/" + name, std::string(bytes.begin(), bytes.end())));
  }
}

TEST(SaveInPlace, TwoSavesOfOnePathAtOnceLeaveOneWholeFilm) {
  ScratchDir dir("twosaves");
  Document small, big;
  BuildSampleFilm(small);
  BuildNoisyFilm(big, 160, 12);
  const std::string path = dir.File("T.velmo");
  // What each film reads back as alone (a save leaves out the slot of a drawing deleted before).
  std::size_t bigCels = 0, smallCels = 0;
  for (auto [film, count] : {std::pair{&big, &bigCels}, std::pair{&small, &smallCels}}) {
    ASSERT_EQ(SaveProject(*film, path, nullptr), kOk);
    Document alone;
    ASSERT_EQ(LoadProject(path, alone, nullptr), kOk);
    *count = alone.cels.size();
  }
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Status bigSaid = kStatusInvalid, smallSaid = kStatusInvalid;
    std::thread first([&] { bigSaid = SaveProject(big, path, nullptr); });
    std::thread second([&] { smallSaid = SaveProject(small, path, nullptr); });
    first.join();
    second.join();
    EXPECT_FALSE(TemporaryLeftBeside(path));
    // Both moves are whole files: the path holds the film of whichever came last, and a writer
    // that said it saved did put its film there (the other may have replaced it since).
    EXPECT_EQ(bigSaid, kOk);
    EXPECT_EQ(smallSaid, kOk);
    Document loaded;
    ASSERT_EQ(LoadProject(path, loaded, nullptr), kOk);
    EXPECT_TRUE(loaded.width == big.width || loaded.width == small.width) << loaded.width;
    EXPECT_EQ(loaded.cels.size(), loaded.width == big.width ? bigCels : smallCels);
  }
}

// The file a save looks at: an unpacked project by its "project.json", as the editor stamps it.
FileIdentity Look(const std::string& path) {
  FileIdentity id;
  const std::string file = QueryPath(path) == PathKind::kFolder ? path + "/project.json" : path;
  EXPECT_EQ(QueryFileIdentity(file, id), FileLook::kFound) << file;
  return id;
}

// A writer that looked at the file when it began and writes only over that one; what it notes of
// the file it put there.
struct LookingWriter {
  FileIdentity looked;
  FileIdentity placed;
  bool wasPlaced = false;
  SaveCheck Check(const std::string& path) {
    SaveCheck check;
    check.mayReplace = [this, path] { return Look(path) == looked; };
    check.placed = [this, path] {
      placed = Look(path);
      wasPlaced = true;
    };
    return check;
  }
};

// Two writers looked at one file; the second saved. The first's save is refused at its move: the
// second's film stays whole at the path, the first's archive is gone, and nothing is noted as
// placed. So for an archive and for an unpacked project folder (which stays where it is).
TEST(SaveInPlace, AWriterWhoseFileWasReplacedSinceItLookedDoesNotLand) {
  Document first, second;
  BuildSampleFilm(first);
  BuildNoisyFilm(second, 80, 3);
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "unpacked project folder" : "archive");
    ScratchDir dir("lookedat");
    const std::string path = dir.File("film.velmo");
    ASSERT_EQ(SaveProject(first, dir.File("seed.velmo"), nullptr), kOk);
    if (folder) {
      UnpackTo(dir.File("seed.velmo"), path);
    } else {
      ASSERT_TRUE(RenamePath(dir.File("seed.velmo"), path));
    }
    LookingWriter a, b;
    a.looked = b.looked = Look(path);
    const SaveCheck bCheck = b.Check(path);
    ASSERT_EQ(SaveProject(second, path, nullptr, nullptr, &bCheck), kOk);
    ASSERT_TRUE(b.wasPlaced);
    EXPECT_EQ(b.placed, Look(path)) << "the note is of another file than the one the save put there";
    const std::string secondsBytes = ReadWhole(path);

    const SaveCheck aCheck = a.Check(path);
    SaveFault fault = SaveFault::kNone;
    EXPECT_EQ(SaveProject(first, path, nullptr, &fault, &aCheck), kStatusUnavailable);
    EXPECT_EQ(fault, SaveFault::kChangedOnDisk);
    EXPECT_FALSE(a.wasPlaced);
    EXPECT_EQ(ReadWhole(path), secondsBytes);
    EXPECT_FALSE(TemporaryLeftBeside(path));
    EXPECT_EQ(QueryPath(path + ".folder"), folder ? PathKind::kFolder : PathKind::kMissing);
    // Without a check (Overwrite) the first writer's film goes in.
    ASSERT_EQ(SaveProject(first, path, nullptr), kOk);
    Document loaded;
    ASSERT_EQ(LoadProject(path, loaded, nullptr), kOk);
    EXPECT_EQ(loaded.width, first.width);
  }
}

// Two writers looked at one file and finish at once. Their last looks and moves are one step
// each: the first holds its look while the second reaches its own, and only the first lands. The
// second is refused, its archive gone; the first's note is of its own file.
TEST(SaveInPlace, TwoWritersWhoLookedAtOneFileLandOneAtATime) {
  ScratchDir dir("lookrace");
  const std::string path = dir.File("film.velmo");
  Document first, second;
  BuildSampleFilm(first);
  BuildNoisyFilm(second, 80, 3);
  ASSERT_EQ(SaveProject(second, path, nullptr), kOk);
  LookingWriter a, b;
  a.looked = b.looked = Look(path);

  std::mutex lock;
  std::condition_variable told;
  bool secondWaits = false, secondDone = false;
  SetPlacementWaitNoticeForTests([&] {
    const std::lock_guard<std::mutex> hold(lock);
    secondWaits = true;
    told.notify_all();
  });
  Status secondSaid = kStatusInvalid;
  SaveFault secondFault = SaveFault::kNone;
  std::thread secondWriter;
  SaveCheck aCheck = a.Check(path);
  // The first writer, its look taken and found good, lets the second run to its own last look
  // before it moves: the second must wait for it there, or it lands first and is then replaced.
  aCheck.mayReplace = [&, look = aCheck.mayReplace] {
    const bool good = look();
    secondWriter = std::thread([&] {
      const SaveCheck bCheck = b.Check(path);
      secondSaid = SaveProject(second, path, nullptr, &secondFault, &bCheck);
      const std::lock_guard<std::mutex> hold(lock);
      secondDone = true;
      told.notify_all();
    });
    std::unique_lock<std::mutex> hold(lock);
    EXPECT_TRUE(told.wait_for(hold, std::chrono::seconds(60), [&] { return secondWaits || secondDone; }))
        << "the second writer neither waited nor finished";
    return good;
  };
  SaveFault firstFault = SaveFault::kNone;
  const Status firstSaid = SaveProject(first, path, nullptr, &firstFault, &aCheck);
  if (secondWriter.joinable()) secondWriter.join();
  SetPlacementWaitNoticeForTests(nullptr);

  EXPECT_EQ(firstSaid, kOk);
  EXPECT_EQ(secondSaid, kStatusUnavailable) << "both writers said they saved; one film is on no disk";
  EXPECT_EQ(secondFault, SaveFault::kChangedOnDisk);
  EXPECT_FALSE(b.wasPlaced);
  ASSERT_TRUE(a.wasPlaced);
  EXPECT_EQ(a.placed, Look(path));
  EXPECT_FALSE(TemporaryLeftBeside(path));
  Document loaded;
  ASSERT_EQ(LoadProject(path, loaded, nullptr), kOk);
  EXPECT_EQ(loaded.width, first.width);
  EXPECT_EQ(loaded.height, first.height);
}

// A temporary named "<name>.<token>.saving" would pass the 255-byte limit of a name: the temporary's
// name is cut short instead, so any name the system takes can be saved.
TEST(SaveInPlace, NamesAsLongAsTheSystemAllowsSaveAndOpen) {
  std::string kana;
  for (int i = 0; i < 83; ++i) kana += "\xE3\x81\x82";  // 249 bytes, cut at 120 between characters
  const std::string names[] = {std::string(244, 'a') + ".velmo", std::string(249, 'b') + ".velmo", kana + ".velmo",
                               "x.velmo"};
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    ScratchDir dir("longname");
    const std::string path = dir.File(name);
    if (!WriteWhole(path, "probe")) GTEST_SKIP() << "this file system takes no name of " << name.size() << " bytes";
    Document film;
    BuildSampleFilm(film);
    ASSERT_EQ(SaveProject(film, path, nullptr), kOk);
    Document loaded;
    EXPECT_EQ(LoadProject(path, loaded, nullptr), kOk);
    EXPECT_EQ(loaded.width, film.width);
    EXPECT_FALSE(TemporaryLeftBeside(path));
    EXPECT_EQ(ReplaceFileContents(path, "replaced"), ReplaceResult::kOk);
    EXPECT_EQ(ReadWhole(path), "replaced");
  }
}

#if !defined(_WIN32)
// A save through a link replaces the file the link leads to, link after link, and the link
// stays; the temporary is made in the folder of that file.
TEST(SaveInPlace, ThroughALinkTheFileItLeadsToIsReplacedAndTheLinkStays) {
  Document film;
  BuildSampleFilm(film);
  for (const testing::LinkChain& c : testing::LinkChains(".velmo")) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("link");
    ASSERT_NO_FATAL_FAILURE(testing::MakeLinkChain(dir, c, "the old project"));
    const std::string real = dir.File(c.real);
    const std::string saved = dir.File(c.links[0].at);
    ASSERT_EQ(SaveProject(film, saved, nullptr), kOk);
    for (const testing::LinkStep& l : c.links) EXPECT_EQ(QueryPath(dir.File(l.at)), PathKind::kLink) << l.at;
    Document loaded;
    ASSERT_EQ(LoadProject(real, loaded, nullptr), kOk);
    EXPECT_EQ(loaded.width, film.width);
    EXPECT_FALSE(TemporaryLeftBeside(real));
    EXPECT_FALSE(TemporaryLeftBeside(saved));
    // The shared file writer (preferences, palettes, sound) writes through the link too.
    ASSERT_EQ(ReplaceFileContents(saved, "through"), ReplaceResult::kOk);
    EXPECT_EQ(QueryPath(saved), PathKind::kLink);
    EXPECT_EQ(ReadWhole(real), "through");
  }

  // A circle of links leads nowhere: the save fails and both links stay as they were.
  ScratchDir dir("link");
  ASSERT_NO_FATAL_FAILURE(testing::MakeLinkCircle(dir, ".velmo"));
  SaveFault fault = SaveFault::kNone;
  EXPECT_NE(SaveProject(film, dir.File("one.velmo"), nullptr, &fault), kOk);
  EXPECT_EQ(fault, SaveFault::kLinkCircle);  // the notice says the links lead round in a circle
  EXPECT_EQ(QueryPath(dir.File("one.velmo")), PathKind::kLink);
  EXPECT_EQ(QueryPath(dir.File("two.velmo")), PathKind::kLink);
  EXPECT_NE(ReplaceFileContents(dir.File("one.velmo"), "x"), ReplaceResult::kOk);
  EXPECT_EQ(QueryPath(dir.File("one.velmo")), PathKind::kLink);
}
#endif

// A folder project is moved aside only once its archive is whole: a save that fails on the way
// leaves the folder at its path, as the notice promises.
TEST(SaveInPlace, AFailedSaveLeavesAFolderProjectAtItsPath) {
  struct Case {
    const char* name;
    TemporaryFault fault;
    bool cancel;
    Status status;
    SaveFault says;
  };
  const Case cases[] = {
      {"cancelled while the cels are written", TemporaryFault::kNone, true, kStatusCancelled, SaveFault::kNone},
      {"the temporary cannot be made", TemporaryFault::kCannotCreate, false, kStatusNotFound,
       SaveFault::kNoPermission},
      {"the disk fills up", TemporaryFault::kDiskFull, false, kStatusWriteFailed, SaveFault::kDiskFull},
  };
  Document film, noisy;
  BuildSampleFilm(film);
  BuildNoisyFilm(noisy, 160, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("folderproj");
    const std::string path = dir.File("film.velmo");
    ASSERT_EQ(SaveProject(film, dir.File("a.velmo"), nullptr), kOk);
    UnpackTo(dir.File("a.velmo"), path);
    const std::string json = ReadWhole(path + "/project.json");
    {
      const TemporaryFaultScope injected(c.fault);
      if (!injected.ok()) continue;  // a fault this system cannot make
      JobProgress progress;
      std::atomic<bool> stop{false};
      // The cancel lands once the first cel is in the archive: after the folder would have moved.
      std::thread watcher([&] {
        if (!c.cancel) return;
        while (!stop.load() && progress.done.load() < 1) std::this_thread::yield();
        progress.cancel.store(1);
      });
      SaveFault fault = SaveFault::kOther;
      const Status s = SaveProject(noisy, path, &progress, &fault);
      stop.store(true);
      watcher.join();
      if (c.cancel && s == kOk) continue;  // the save outran the watcher: nothing to see
      EXPECT_EQ(s, c.status);
      EXPECT_EQ(fault, c.says);
    }
    EXPECT_EQ(QueryPath(path), PathKind::kFolder);
    EXPECT_EQ(ReadWhole(path + "/project.json"), json);
    EXPECT_EQ(QueryPath(path + ".folder"), PathKind::kMissing);
    EXPECT_FALSE(TemporaryLeftBeside(path));
    // Once a save can go through, the folder moves aside for the archive.
    ASSERT_EQ(SaveProject(film, path, nullptr), kOk);
    EXPECT_EQ(QueryPath(path), PathKind::kFile);
    EXPECT_EQ(ReadWhole(path + ".folder/project.json"), json);
  }
}

// The same on a real file system that fills up: a small memory disk of its own.
TEST(SaveInPlace, AFolderProjectOnAFullSmallDiskStaysAtItsPath) {
  ScratchDir dir("smalldisk");
  Document small, big;
  BuildSampleFilm(small);
  BuildNoisyFilm(big, 256, 8);  // 2 MiB of noise: far past the disk
  ASSERT_EQ(SaveProject(small, dir.File("a.velmo"), nullptr), kOk);
  const std::string mount = dir.File("disk");
  ASSERT_TRUE(MakeFolder(mount));
  const testing::SmallDisk disk(mount, 256);
  if (!disk.ok()) GTEST_SKIP() << "no small disk can be mounted here";
  const std::string path = mount + "/film.velmo";
  UnpackTo(dir.File("a.velmo"), path);
  const std::string json = ReadWhole(path + "/project.json");
  SaveFault fault = SaveFault::kNone;
  EXPECT_EQ(SaveProject(big, path, nullptr, &fault), kStatusWriteFailed);
  EXPECT_EQ(fault, SaveFault::kDiskFull);
  EXPECT_EQ(QueryPath(path), PathKind::kFolder);
  EXPECT_EQ(ReadWhole(path + "/project.json"), json);
  EXPECT_EQ(QueryPath(path + ".folder"), PathKind::kMissing);
  EXPECT_FALSE(TemporaryLeftBeside(path));
  // A plain project file on the full disk keeps its old bytes too.
  const std::string file = mount + "/old.velmo";
  ASSERT_TRUE(WriteWhole(file, "the old project"));
  EXPECT_EQ(SaveProject(big, file, nullptr, &fault), kStatusWriteFailed);
  EXPECT_EQ(ReadWhole(file), "the old project");
  EXPECT_FALSE(TemporaryLeftBeside(file));
}

}  // namespace
}  // namespace velmo
