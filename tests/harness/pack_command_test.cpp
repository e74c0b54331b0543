// `velmo --pack` as users run it, and the crash safety of saving onto an existing project: the
// packer is killed outright at many points while it writes, and the target must then hold the
// old project or the new one, complete, every time.

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "harness/project_files.h"
#include "io/project_io.h"
#include "model/document.h"
#include "platform/path_ops.h"
#include "platform/process.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using velmo::testing::ReadWhole;
using velmo::testing::ScratchDir;
using velmo::testing::WriteWhole;

// A film whose cels are noisy enough that writing it takes a while.
void BuildFilm(Document& doc, std::int32_t side, std::int32_t cels, std::uint32_t seed) {
  EXPECT_EQ(doc.SetCanvasSize(side, side), kOk);
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", cels, 0);
  std::uint32_t state = seed;
  for (std::int32_t i = 0; i < cels; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    for (std::size_t p = 0; p < cel->raster.pixels.size(); p += 4) {
      state = state * 1664525u + 1013904223u;
      const std::uint8_t a = std::uint8_t(state >> 24);
      cel->raster.pixels[p] = std::uint8_t((state >> 8) % (a + 1u));
      cel->raster.pixels[p + 3] = a;
    }
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}

bool SameCels(const Document& a, const Document& b) {
  if (a.width != b.width || a.height != b.height || a.cels.size() != b.cels.size()) return false;
  for (std::size_t i = 0; i < a.cels.size(); ++i)
    if (!a.cels[i] || !b.cels[i] || a.cels[i]->name != b.cels[i]->name ||
        a.cels[i]->raster.pixels != b.cels[i]->raster.pixels)
      return false;
  return true;
}

// The program's exit status, or -2 when it never started. Under wine a process start can fail
// outright while the machine is busy, before the program runs at all: such a start is tried again.
int RunVelmo(const std::vector<std::string>& args) {
  std::vector<std::string> full = {VELMO_EXE};
  full.insert(full.end(), args.begin(), args.end());
  for (int attempt = 0; attempt < 3; ++attempt)
    if (auto child = StartProcess(full, ProcessOptions{false, true})) return child->Wait();
  return -2;
}

TEST(PackCommand, PacksAFolderAndRefusesWhatIsNoProject) {
  ScratchDir dir("pack");
  Document film;
  BuildFilm(film, 40, 3, 7);
  ASSERT_EQ(SaveProject(film, dir.File("a.velmo"), nullptr), kOk);
  ASSERT_TRUE(harness::UnpackArchive(dir.File("a.velmo"), dir.File("film")));

  EXPECT_EQ(RunVelmo({"--pack", dir.File("film") + "/"}), 0);  // output: the folder plus ".velmo"
  Document packed;
  ASSERT_EQ(LoadProject(dir.File("film.velmo"), packed, nullptr), kOk);
  EXPECT_TRUE(SameCels(film, packed));

  EXPECT_EQ(RunVelmo({"--pack", dir.File("film"), dir.File("other.velmo")}), 0);
  EXPECT_EQ(QueryPath(dir.File("other.velmo")), PathKind::kFile);

  ASSERT_TRUE(MakeFolder(dir.File("empty")));
  EXPECT_EQ(RunVelmo({"--pack", dir.File("empty")}), 1);
  EXPECT_EQ(QueryPath(dir.File("empty.velmo")), PathKind::kMissing);
  EXPECT_EQ(RunVelmo({"--pack"}), 1);
}

// Two packers writing one path at once: each has a temporary of its own, so the path ends up
// holding one whole film, the one whose move came last, and each packer's word is true.
TEST(PackCommand, TwoPackersOfOnePathLeaveOneWholeFilm) {
  ScratchDir dir("twopack");
  Document big, small;
  BuildFilm(big, 192, 20, 3);
  BuildFilm(small, 96, 6, 4);
  for (const auto& [film, name] : {std::pair<const Document*, const char*>{&big, "big"}, {&small, "small"}}) {
    ASSERT_EQ(SaveProject(*film, dir.File(std::string(name) + ".velmo"), nullptr), kOk);
    ASSERT_TRUE(harness::UnpackArchive(dir.File(std::string(name) + ".velmo"), dir.File(name)));
  }
  const std::string target = dir.File("T.velmo");
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(RemoveFile(target));
    auto first = StartProcess({VELMO_EXE, "--pack", dir.File("big"), target}, ProcessOptions{false, true});
    auto second = StartProcess({VELMO_EXE, "--pack", dir.File("small"), target}, ProcessOptions{false, true});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const bool bigSaid = first->Wait() == 0;
    const bool smallSaid = second->Wait() == 0;
    EXPECT_FALSE(testing::TemporaryLeftBeside(target));
    if (!bigSaid && !smallSaid) {
      EXPECT_EQ(QueryPath(target), PathKind::kMissing);
      continue;
    }
    Document loaded;
    ASSERT_EQ(LoadProject(target, loaded, nullptr), kOk) << "the file on disk is not one whole film";
    const bool isBig = SameCels(big, loaded), isSmall = SameCels(small, loaded);
    EXPECT_TRUE((isBig && bigSaid) || (isSmall && smallSaid))
        << "big said " << bigSaid << ", small said " << smallSaid << "; on disk big " << isBig << ", small " << isSmall;
  }
}

TEST(PackCommand, KilledSavesLeaveTheOldOrTheNewProjectWhole) {
  ScratchDir dir("crash");
  Document oldFilm, newFilm;
  BuildFilm(oldFilm, 24, 3, 1);
  BuildFilm(newFilm, 192, 20, 2);
  const std::string target = dir.File("film.velmo");
  ASSERT_EQ(SaveProject(oldFilm, target, nullptr), kOk);
  const std::string oldBytes = ReadWhole(target);
  ASSERT_EQ(SaveProject(newFilm, dir.File("new.velmo"), nullptr), kOk);
  ASSERT_TRUE(harness::UnpackArchive(dir.File("new.velmo"), dir.File("src")));
  const std::vector<std::string> pack = {"--pack", dir.File("src"), target};

  // One undisturbed run tells how long the whole pack takes on this machine.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunVelmo(pack), 0);
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Kills spread over the run's length, at least kKills of them and more until one has landed
  // while the archive was being written: on a loaded machine the run's pace differs from the
  // timed one, so one pass may miss the write.
  const int kKills = 20, kMaxKills = 200;
  int sawOld = 0, sawNew = 0, midSave = 0, kills = 0;
  for (int k = 0; k < kMaxKills && (k < kKills || midSave == 0); ++k, ++kills) {
    ASSERT_TRUE(WriteWhole(target, oldBytes));
    for (const std::string& left : TemporariesBeside(target)) ASSERT_TRUE(RemoveFile(left));
    std::vector<std::string> args = {VELMO_EXE};
    args.insert(args.end(), pack.begin(), pack.end());
    auto child = StartProcess(args, ProcessOptions{false, true});
    ASSERT_NE(child, nullptr);
    std::this_thread::sleep_for(std::chrono::duration<double>(whole * 1.5 * (k % kKills) / kKills));
    child->Kill();
    child->Wait();
    if (testing::TemporaryLeftBeside(target)) ++midSave;

    Document loaded;
    ASSERT_EQ(LoadProject(target, loaded, nullptr), kOk) << "kill " << k;
    const bool isOld = SameCels(oldFilm, loaded);
    const bool isNew = SameCels(newFilm, loaded);
    EXPECT_TRUE(isOld || isNew) << "kill " << k;
    sawOld += isOld;
    sawNew += isNew;
  }
  std::printf("  %d kills: %d old, %d new, %d during the write (whole run %.0f ms)\n", kills, sawOld, sawNew,
              midSave, whole * 1000.0);
  EXPECT_GT(midSave, 0);  // the kills did land while the archive was being written
}

}  // namespace
}  // namespace velmo
