// A recovery snapshot encodes only the cels changed since the last one: the rest are added from
// the bytes the last snapshot encoded, and the archive is entry for entry what encoding all of
// them gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "io/autosave.h"
#include "io/cel_entry_cache.h"
#include "io/project_io.h"
#include "io/zip_reader.h"
#include "platform/path_ops.h"
#include "tests/io/project_fixture.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using testing::BuildSampleFilm;
using testing::ExpectSameFilm;
using testing::ScratchDir;

// Every entry of an archive by name.
std::map<std::string, std::vector<std::uint8_t>> ArchiveEntries(const std::string& path) {
  std::map<std::string, std::vector<std::uint8_t>> out;
  ZipReader zip;
  EXPECT_EQ(zip.Open(path), kOk) << path;
  for (const std::string& name : zip.EntryNames()) EXPECT_TRUE(zip.ReadStored(name, out[name])) << name;
  return out;
}

// The snapshot on disk holds exactly the entries a write that encodes every cel gives, and reads
// back as the film.
void ExpectSnapshotIsTheFilm(const Autosaver& saver, const Document& film, const ScratchDir& dir) {
  const std::string fresh = dir.path() + "/fresh.velmo";
  ASSERT_EQ(SaveProject(film, fresh, nullptr, nullptr, nullptr, nullptr, DeflateEffort::kQuick), kOk);
  EXPECT_EQ(ArchiveEntries(saver.ArchivePath()), ArchiveEntries(fresh));
  Document back;
  ASSERT_EQ(LoadProject(saver.ArchivePath(), back, nullptr), kOk);
  ExpectSameFilm(film, back);
}

// The sample film as a read-back holds it: a load drops the groups no layer joined.
void BuildReusedFilm(Document& doc) {
  BuildSampleFilm(doc);
  EXPECT_EQ(doc.DropEmptyLayerGroups(), 1);
}

std::int32_t LiveCels(const Document& doc) {
  std::int32_t n = 0;
  for (const auto& cel : doc.cels) n += cel ? 1 : 0;
  return n;
}

// The sample film's cel 0 ("A1") has an index plane, cel 2 ("A2") strokes and the generated flag.
TEST(SnapshotReuse, OnlyTheChangedCelIsEncodedAgain) {
  struct Case {
    const char* name;
    std::function<void(Document&)> change;
    std::int32_t encoded;  // cels encoded by the repeat snapshot
  } cases[] = {
      {"nothing changed", [](Document&) {}, 0},
      {"a pixel", [](Document& d) { d.cels[3]->raster.SetPixel(5, 7, PackRgba(1, 2, 3, 255)); }, 1},
      {"the index plane", [](Document& d) { d.cels[0]->indexPlane.Set(60, 40, 3); }, 1},
      {"a stroke point", [](Document& d) { d.cels[2]->strokes[0].points[1].radius += 0.25f; }, 1},
      {"a stroke's colour", [](Document& d) { d.cels[2]->strokes[0].a = 255; }, 1},
      {"the name", [](Document& d) { d.cels[3]->name = "renamed"; }, 1},
      {"the generated flag", [](Document& d) { d.cels[2]->generated = false; }, 1},
      {"two cels", [](Document& d) {
         d.cels[0]->raster.SetPixel(0, 0, PackRgba(7, 7, 7, 255));
         d.cels[3]->raster.SetPixel(63, 47, PackRgba(9, 9, 9, 255));
       }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("snapshot-reuse");
    Document film;
    BuildReusedFilm(film);
    Autosaver saver(dir.path());
    ASSERT_EQ(saver.WriteBeforeExit(film, "film.velmo"), kOk);
    EXPECT_EQ(saver.EntryCache().Missed(), LiveCels(film));
    c.change(film);
    ASSERT_EQ(saver.WriteBeforeExit(film, "film.velmo"), kOk);
    EXPECT_EQ(saver.EntryCache().Missed(), c.encoded);
    EXPECT_EQ(saver.EntryCache().Reused(), LiveCels(film) - c.encoded);
    ExpectSnapshotIsTheFilm(saver, film, dir);
  }
}

// A cel large enough to live in its own pages, inked on a few rows: the pages never written are
// keyed without being read, and ink landing on one of them is a change.
TEST(SnapshotReuse, InkOnAPageNeverWrittenBeforeIsAChange) {
  ScratchDir dir("snapshot-reuse-pages");
  Document film;
  ASSERT_EQ(film.SetCanvasSize(1024, 768), kOk);
  film.AddLayer("ink");
  Cut* cut = film.AddCut("01", 2, 0);
  for (int i = 0; i < 2; ++i) {
    Cel* cel = film.NewCel("c" + std::to_string(i));
    ASSERT_EQ(cel->raster.Resize(1024, 768), kOk);
    for (int x = 0; x < 1024; ++x) cel->raster.SetPixel(x, 10, PackRgba(200, 0, 0, 255));
    cut->Track(0)->Expose(i, cel->id);
  }
  film.RecountFrames();
  Autosaver saver(dir.path());
  ASSERT_EQ(saver.WriteBeforeExit(film, ""), kOk);
  film.cels[1]->raster.SetPixel(700, 700, PackRgba(0, 0, 200, 255));
  ASSERT_EQ(saver.WriteBeforeExit(film, ""), kOk);
  EXPECT_EQ(saver.EntryCache().Missed(), 1);
  EXPECT_EQ(saver.EntryCache().Reused(), 1);
  ExpectSnapshotIsTheFilm(saver, film, dir);
}

// Whatever became of the last snapshot's file, the next one is the film; and whatever replaces
// the film or removes the snapshot makes the next write encode every cel.
TEST(SnapshotReuse, AReplacedOrDamagedSnapshotNeverLeaksIntoTheNextOne) {
  struct Case {
    const char* name;
    std::function<void(Autosaver&, const ScratchDir&)> meanwhile;
    bool reuses;
  } cases[] = {
      // The run lets its snapshot go first: while it holds it, Windows lets nobody else write it.
      {"the archive damaged on disk",
       [](Autosaver& s, const ScratchDir&) {
         s.MarkKeptAtExit();
         ASSERT_TRUE(testing::WriteWhole(s.ArchivePath(), "not an archive any more"));
       },
       true},
      {"the archive removed",
       [](Autosaver& s, const ScratchDir&) {
         s.MarkKeptAtExit();
         ASSERT_TRUE(RemoveFile(s.ArchivePath()));
       },
       true},
      {"the snapshot cleared", [](Autosaver& s, const ScratchDir&) { s.Clear(); }, false},
      {"another snapshot taken in as the film",
       [](Autosaver& s, const ScratchDir& dir) {
         Document other;
         BuildSampleFilm(other);
         const std::string archive = dir.path() + "/other.velmo";
         ASSERT_EQ(SaveProject(other, archive, nullptr), kOk);
         RecoverySnapshot snapshot;
         snapshot.archive = archive;
         s.AdoptSnapshot(snapshot);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("snapshot-reuse-replaced");
    Document film;
    BuildReusedFilm(film);
    Autosaver saver(dir.path());
    ASSERT_EQ(saver.WriteBeforeExit(film, "film.velmo"), kOk);
    c.meanwhile(saver, dir);
    film.cels[3]->raster.SetPixel(1, 1, PackRgba(4, 5, 6, 255));
    ASSERT_EQ(saver.WriteBeforeExit(film, "film.velmo"), kOk);
    EXPECT_EQ(saver.EntryCache().Missed(), c.reuses ? 1 : LiveCels(film));
    ExpectSnapshotIsTheFilm(saver, film, dir);
  }
}

// The entries kept are those of one effort: a write at another encodes every cel.
TEST(SnapshotReuse, EntriesOfAnotherEffortAreNotReused) {
  ScratchDir dir("snapshot-reuse-effort");
  Document film;
  BuildReusedFilm(film);
  CelEntryCache cache;
  const std::string path = dir.path() + "/film.velmo";
  ASSERT_EQ(SaveProject(film, path, nullptr, nullptr, nullptr, nullptr, DeflateEffort::kQuick, &cache), kOk);
  ASSERT_EQ(SaveProject(film, path, nullptr, nullptr, nullptr, nullptr, DeflateEffort::kSmallest, &cache), kOk);
  EXPECT_EQ(cache.Missed(), LiveCels(film));
  const std::string plain = dir.path() + "/plain.velmo";
  ASSERT_EQ(SaveProject(film, plain, nullptr), kOk);
  EXPECT_EQ(ArchiveEntries(path), ArchiveEntries(plain));
}

}  // namespace
}  // namespace velmo
