#include "io/project_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "io/cel_payloads.h"
#include "io/checked_archive_writer.h"
#include "io/json.h"
#include "io/png_io.h"
#include "io/scratch_pool.h"
#include "io/zip_reader.h"
#include "io/zip_writer.h"
#include "platform/path_ops.h"
#include "tests/io/project_fixture.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::BuildSampleFilm;
using testing::ExpectSameFilm;
using testing::ReadWhole;
using testing::ScratchDir;
using testing::WriteWhole;

// Every entry of an archive written as a file under `folder`.
void Unpack(const std::string& archive, const std::string& folder) {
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

bool HaveTool(const char* probe) { return std::system(probe) == 0; }

TEST(ProjectIo, RoundTripKeepsTheWholeFilm) {
  ScratchDir dir("proj");
  Document saved(320, 200);
  BuildSampleFilm(saved);
  const std::string path = dir.File("film.velmo");
  JobProgress progress;
  ASSERT_EQ(SaveProject(saved, path, &progress), kOk);
  EXPECT_EQ(progress.total.load(), 4);  // cel slots, the tombstoned one included
  EXPECT_EQ(progress.done.load(), 4);
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));

  ZipReader zip;
  ASSERT_EQ(zip.Open(path), kOk);
  const std::vector<std::string> want = {"project.json",   "cels/0000.png",  "cels/0000.idx", "cels/0002.png",
                                         "cels/0002.lin",  "cels/0003.png",  "audio/0000.wav", "audio/0001.wav"};
  EXPECT_EQ(zip.EntryNames(), want);
  // Cels encoded on every core come out byte for byte as a one-at-a-time encode makes them.
  std::vector<std::uint8_t> entry, serial;
  ASSERT_TRUE(zip.ReadStored("cels/0000.png", entry));
  ASSERT_EQ(EncodePng(saved.cels[0]->raster, serial), kOk);
  EXPECT_TRUE(entry == serial);

  Document loaded;
  JobProgress loadProgress;
  ASSERT_EQ(LoadProject(path, loaded, &loadProgress), kOk);
  EXPECT_EQ(loadProgress.total.load(), 3);  // cel objects
  EXPECT_EQ(loadProgress.done.load(), 3);
  EXPECT_EQ(saved.DropEmptyLayerGroups(), 1);  // the load drops groups no layer joined
  ExpectSameFilm(saved, loaded);
}

// The scratch rows each core encoded or decoded with are kept from cel to cel, but not after the
// film: an editor idling with a film open holds none of them.
TEST(ProjectIo, ASaveOrAnOpenKeepsNoScratchRowsOnceTheFilmIsDone) {
  ScratchDir dir("proj");
  Document saved(320, 200);
  BuildSampleFilm(saved);
  const std::string path = dir.File("film.velmo");
  ASSERT_EQ(SaveProject(saved, path, nullptr), kOk);
  EXPECT_EQ(PooledScratchBytes(), 0u) << "after the save";
  Document loaded;
  ASSERT_EQ(LoadProject(path, loaded, nullptr), kOk);
  EXPECT_EQ(PooledScratchBytes(), 0u) << "after the open";
}

TEST(ProjectIo, ProjectsWrittenByTheEarlierCelEncoderOpenUnchanged) {
  // The sample film as the build before libdeflate saved it: its cels were deflated by another
  // compressor with other row filters, and must read back pixel for pixel.
  Document expected;
  BuildSampleFilm(expected);
  Document loaded;
  ASSERT_EQ(LoadProject(std::string(VELMO_TEST_DATA) + "/sample_film_earlier_writer.velmo", loaded, nullptr), kOk);
  EXPECT_EQ(expected.DropEmptyLayerGroups(), 1);
  ExpectSameFilm(expected, loaded);
}

TEST(ProjectIo, ArchivesPassUnzipAndUnpackedFoldersOpenTheSame) {
  ScratchDir dir("proj");
  Document saved;
  BuildSampleFilm(saved);
  saved.DropEmptyLayerGroups();
  const std::string path = dir.File("film.velmo");
  ASSERT_EQ(SaveProject(saved, path, nullptr), kOk);

  Document fromOurUnpack;
  Unpack(path, dir.File("ours"));
  ASSERT_EQ(LoadProject(dir.File("ours"), fromOurUnpack, nullptr), kOk);
  ExpectSameFilm(saved, fromOurUnpack);
  Document fromJson;  // an unpacked project opened through its "project.json"
  ASSERT_EQ(LoadProject(dir.File("ours") + "/project.json", fromJson, nullptr), kOk);
  ExpectSameFilm(saved, fromJson);

  if (!HaveTool("unzip -v >/dev/null 2>&1")) GTEST_SKIP() << "unzip not installed";
  EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system(("unzip -q '" + path + "' -d '" + dir.File("theirs") + "'").c_str()), 0);
  Document fromUnzip;
  ASSERT_EQ(LoadProject(dir.File("theirs"), fromUnzip, nullptr), kOk);
  ExpectSameFilm(saved, fromUnzip);
}

TEST(ProjectIo, SoundWrittenByFfmpegRoundTrips) {
  if (!HaveTool("ffmpeg -version >/dev/null 2>&1")) GTEST_SKIP() << "ffmpeg not installed";
  ScratchDir dir("proj");
  const std::string wav = dir.File("tone.wav");
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.3 -ac 2 "
                         "-c:a pcm_s16le '" + wav + "'").c_str()),
            0);
  // A project folder whose sound entry is ffmpeg's file (with its LIST chunk and all).
  Document film(32, 32);
  film.AddLayer("line");
  film.NewCel("c");
  ASSERT_EQ(SaveProject(film, dir.File("base.velmo"), nullptr), kOk);
  Unpack(dir.File("base.velmo"), dir.File("folder"));
  JsonValue root;
  ASSERT_TRUE(JsonValue::Parse(ReadWhole(dir.File("folder/project.json")), root, nullptr));
  JsonValue track = JsonValue::MakeObject();
  track.Set("file", "audio/ffmpeg.wav");
  track.Set("name", "tone");
  root.Set("audio", std::move(track));  // a single object counts as one track
  ASSERT_TRUE(MakeFolder(dir.File("folder/audio")));
  ASSERT_TRUE(WriteWhole(dir.File("folder/audio/ffmpeg.wav"), ReadWhole(wav)));
  ASSERT_TRUE(WriteWhole(dir.File("folder/project.json"), root.Dump()));

  Document loaded;
  ASSERT_EQ(LoadProject(dir.File("folder"), loaded, nullptr), kOk);
  ASSERT_EQ(loaded.audioTracks.size(), 1u);
  EXPECT_EQ(loaded.audioTracks[0].rate, 22050);
  EXPECT_EQ(loaded.audioTracks[0].channels, 2);
  EXPECT_EQ(loaded.audioTracks[0].samples.size(), std::size_t(22050 * 0.3) * 2);
  ASSERT_EQ(SaveProject(loaded, dir.File("again.velmo"), nullptr), kOk);
  Document again;
  ASSERT_EQ(LoadProject(dir.File("again.velmo"), again, nullptr), kOk);
  ASSERT_EQ(again.audioTracks.size(), 1u);
  EXPECT_TRUE(again.audioTracks[0].samples == loaded.audioTracks[0].samples);
}

// The sound entry is a plain WAV, which names no speakers: a track's layout is kept beside it, so
// a 5.1 sound with side surrounds still folds by its own layout after a save and an open (and
// its waveform is drawn as before), while a mono or a usual layout writes no layout at all.
TEST(ProjectIo, ASoundsSpeakerLayoutIsKept) {
  ScratchDir dir("speakers");
  Document film(32, 32);
  film.AddLayer("line");
  std::vector<std::int16_t> pcm(6 * 400, 0);
  for (std::size_t f = 0; f < 400; ++f) pcm[f * 6 + 4] = std::int16_t(f % 2 ? -9000 : 9000);  // the left side speaker
  AudioTrack surround, mono;
  ASSERT_EQ(surround.SetPcm("surround", 8000, 6, pcm, 0x60F), kOk);
  ASSERT_EQ(mono.SetPcm("mono", 8000, 1, std::vector<std::int16_t>(400, 100)), kOk);
  ASSERT_GE(film.AddAudioTrack(surround), 0);
  ASSERT_GE(film.AddAudioTrack(mono), 0);
  ASSERT_EQ(SaveProject(film, dir.File("film.velmo"), nullptr), kOk);
  Document loaded;
  ASSERT_EQ(LoadProject(dir.File("film.velmo"), loaded, nullptr), kOk);
  ASSERT_EQ(loaded.audioTracks.size(), 2u);
  EXPECT_EQ(loaded.audioTracks[0].channelMask, 0x60Fu);
  EXPECT_EQ(loaded.audioTracks[0].levels, surround.levels);
  EXPECT_EQ(loaded.audioTracks[1].channelMask, 0u);
  Unpack(dir.File("film.velmo"), dir.File("folder"));
  JsonValue root;
  ASSERT_TRUE(JsonValue::Parse(ReadWhole(dir.File("folder/project.json")), root, nullptr));
  EXPECT_FALSE(root.Get("audio").At(1).Has("channelMask"));
}

// A project folder made from the sample film with "project.json" replaced by `json`, loaded.
struct HostileCase {
  const char* what;
  std::string json;     // empty: keep the saved one
  Status status;
  void (*check)(const Document&);
};

TEST(ProjectIo, HostileProjectsAreRefusedOrTamed) {
  ScratchDir dir("proj");
  Document saved;
  BuildSampleFilm(saved);
  ASSERT_EQ(SaveProject(saved, dir.File("film.velmo"), nullptr), kOk);
  Unpack(dir.File("film.velmo"), dir.File("base"));
  JsonValue base;
  ASSERT_TRUE(JsonValue::Parse(ReadWhole(dir.File("base/project.json")), base, nullptr));
  // A PNG of the wrong size and a file outside the project that no name may reach.
  std::vector<std::uint8_t> small;
  ASSERT_EQ(EncodePng(Image(8, 8), small), kOk);
  ASSERT_TRUE(WriteWhole(dir.File("base/cels/small.png"), std::string(small.begin(), small.end())));
  ASSERT_TRUE(WriteWhole(dir.File("outside.png"), ReadWhole(dir.File("base/cels/0000.png"))));

  auto with = [&](auto edit) {
    JsonValue j = base;
    edit(j);
    return j.Dump();
  };
  auto celFile = [](const char* name) {
    return [name](JsonValue& j) {
      for (auto& m : j.members)
        if (m.first == "cels") m.second.items[0].Set("file", name);
    };
  };
  std::string manyCels = "{\"app\": \"velmo\", \"cels\": [";
  for (int i = 0; i < 70000; ++i) manyCels += i ? ",{}" : "{}";
  manyCels += "]}";
  std::string manyCuts = "{\"app\": \"velmo\", \"layers\": [{}], \"cuts\": [";
  for (int i = 0; i < 10001; ++i) manyCuts += i ? ",{}" : "{}";
  manyCuts += "]}";
  std::string hugeCanvas = R"({"app": "velmo", "canvas": {"w": 16384, "h": 16384}, "cels": [{})";
  for (int i = 0; i < 999; ++i) hugeCanvas += ",{}";
  hugeCanvas += "]}";

  const HostileCase cases[] = {
      {"another program's file", R"({"app": "other"})", kStatusBadFormat, nullptr},
      {"no app at all", R"({"canvas": {"w": 10, "h": 10}})", kStatusBadFormat, nullptr},
      {"canvas below 1", R"({"app": "velmo", "canvas": {"w": 0, "h": 10}})", kStatusInvalid, nullptr},
      {"canvas past the largest image", R"({"app": "velmo", "canvas": {"w": 20000, "h": 10}})", kStatusBadFormat,
       nullptr},
      {"more cels than any machine holds", hugeCanvas, kStatusBadFormat, nullptr},
      {"more cels than an archive names", manyCels, kStatusBadFormat, nullptr},
      {"more cuts than a film holds", manyCuts, kStatusBadFormat, nullptr},
      {"a cel raster of another size", with(celFile("cels/small.png")), kStatusBadFormat, nullptr},
      {"a name climbing out of the folder", with(celFile("../outside.png")), kStatusNotFound, nullptr},
      {"an absolute name", with(celFile((dir.File("outside.png")).c_str())), kStatusNotFound, nullptr},
      {"a drive name", with(celFile("C:outside.png")), kStatusNotFound, nullptr},
      {"a cel without a file", with(celFile("")), kStatusNotFound, nullptr},
      {"a missing index plane", with([](JsonValue& j) {
         for (auto& m : j.members)
           if (m.first == "cels") m.second.items[0].Set("idx", "cels/none.idx");
       }),
       kStatusNotFound, nullptr},
      {"a linework entry that is a PNG", with([](JsonValue& j) {
         for (auto& m : j.members)
           if (m.first == "cels") m.second.items[1].Set("lin", "cels/0000.png");
       }),
       kStatusBadFormat, nullptr},
      {"an index plane that is a PNG", with([](JsonValue& j) {
         for (auto& m : j.members)
           if (m.first == "cels") m.second.items[0].Set("idx", "cels/0000.png");
       }),
       kStatusBadFormat, nullptr},
      {"nonsense numbers", R"({"app": "velmo", "fps": -3, "layers": [{"opacity": 7, "blend": "lighten",
          "kind": "vector", "group": 0}, {"opacity": -1, "kind": "cel", "blend": 3}],
          "cuts": [{"frames": 2000000000, "scene": 99, "tracks": [[5, -1, "x"], [0]],
          "camera": [{"frame": 9, "ease": 7, "easeStrength": 0.5}, {"frame": 2, "x": 1e300}]}],
          "audio": [{"file": "audio/0000.wav", "gain": -2}, {"file": "audio/0000.wav", "gain": "loud"},
                    {"file": "audio/0000.wav"}, {"file": "audio/0000.wav", "gain": 1e30, "mute": 1},
                    {"file": ""}, {"name": "no file"}, {"file": "audio/none.wav"}],
          "palette": {"name": "", "groups": ["A"], "swatches": [{"index": 70000}, {"index": 4, "group": 3},
                      {"index": 4}, {"rgba": [300, -1, 0]}]}})",
       kOk,
       [](const Document& d) {
         EXPECT_EQ(d.fps, 24.0f);
         ASSERT_EQ(d.layers.size(), 2u);
         EXPECT_EQ(d.layers[0]->opacity, 1.0f);
         EXPECT_EQ(d.layers[0]->blend, kBlendNormal);
         EXPECT_EQ(d.layers[0]->kind, kLayerPainterly);
         EXPECT_EQ(d.layers[0]->group, kNoGroup);
         EXPECT_EQ(d.layers[1]->opacity, 0.0f);
         EXPECT_EQ(d.layers[1]->kind, kLayerCel);
         EXPECT_EQ(d.layers[1]->blend, kBlendNormal);  // a number is not a blend word
         ASSERT_EQ(d.cuts.size(), 1u);
         EXPECT_LT(d.cuts[0]->length, 100000);
         EXPECT_EQ(d.cuts[0]->scene, 0);
         EXPECT_EQ(d.cuts[0]->Track(0)->At(0), -1);  // no cel 5 in the file
         ASSERT_EQ(d.cuts[0]->cameraKeys.size(), 2u);
         EXPECT_EQ(d.cuts[0]->cameraKeys[0].frame, 2);  // kept in frame order
         EXPECT_LE(d.cuts[0]->cameraKeys[0].x, 1e9f);  // finite and bounded
         EXPECT_EQ(d.cuts[0]->cameraKeys[1].ease, kEaseLinear);
         // The track whose file is missing stays, silent, for the next save to keep.
         ASSERT_EQ(d.audioTracks.size(), 5u);
         EXPECT_TRUE(d.audioTracks[4].unreadable);
         EXPECT_TRUE(d.audioTracks[4].samples.empty());
         EXPECT_FALSE(d.audioTracks[3].unreadable);
         EXPECT_EQ(d.audioTracks[0].gain, 0.0f);
         EXPECT_EQ(d.audioTracks[1].gain, 0.0f);
         EXPECT_EQ(d.audioTracks[2].gain, 1.0f);
         EXPECT_LE(d.audioTracks[3].gain, 16.0f);
         EXPECT_FALSE(d.audioTracks[3].mute);  // a number is not a bool
         EXPECT_EQ(d.palette.name, "Palette");
         ASSERT_EQ(d.palette.swatches.size(), 2u);
         EXPECT_EQ(d.palette.swatches[0].id, 4u);
         EXPECT_EQ(d.palette.swatches[0].group, 0);
         EXPECT_EQ(d.palette.swatches[1].id, 3u);
         EXPECT_EQ(d.palette.swatches[1].rgba, 0xFF00FF2Cu);
       }},
      {"the older layout keeps cuts in scenes",
       R"({"app": "velmo", "layers": [{"name": "l"}], "scenes": [{"name": "a", "frames": 3, "scene": 5},
          {"name": "b", "frames": 2}]})",
       kOk,
       [](const Document& d) {
         ASSERT_EQ(d.cuts.size(), 2u);
         EXPECT_EQ(d.scenes.size(), 1u);
         EXPECT_EQ(d.cuts[0]->scene, 0);
         EXPECT_EQ(d.FilmFrameCount(), 5);
       }},
      {"cut short", base.Dump().substr(0, 200), kStatusBadFormat, nullptr},
      {"huge nesting", std::string(100000, '['), kStatusBadFormat, nullptr},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteWhole(dir.File("base/project.json"), c.json));
    Document doc;
    EXPECT_EQ(LoadProject(dir.File("base"), doc, nullptr), c.status);
    if (c.check) c.check(doc);
  }
}

TEST(ProjectIo, LinksInsideAProjectFolderAreNotFollowed) {
  ScratchDir dir("proj");
  Document film(16, 16);
  film.AddLayer("l");
  film.NewCel("c");
  ASSERT_EQ(SaveProject(film, dir.File("film.velmo"), nullptr), kOk);
  Unpack(dir.File("film.velmo"), dir.File("outside"));
  Unpack(dir.File("film.velmo"), dir.File("project"));
  ASSERT_TRUE(RemoveTree(dir.File("project/cels")));
  std::error_code error;
  std::filesystem::create_directory_symlink(dir.File("outside/cels"), dir.File("project/cels"), error);
  if (error) GTEST_SKIP() << "links cannot be made here: " << error.message();
  Document loaded;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadProject(dir.File("project"), loaded, nullptr), kStatusNotFound);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("[project_io] refused cel image cels/0000.png: a link"), std::string::npos) << said;
}

TEST(ProjectIo, LoadFailuresNameTheirCause) {
  ScratchDir dir("proj");
  Document doc;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadProject(dir.File("nothing.velmo"), doc, nullptr), kStatusNotFound);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("neither a project folder nor an archive"),
            std::string::npos);

  ZipWriter zip;  // an archive without "project.json"
  ASSERT_EQ(zip.Open(dir.File("empty.velmo")), kOk);
  ASSERT_EQ(zip.AddEntry("readme.txt", "hi", 2), kOk);
  ASSERT_EQ(zip.Finish(), kOk);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadProject(dir.File("empty.velmo"), doc, nullptr), kStatusNotFound);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no project.json in"), std::string::npos);

  // A damaged cel entry (its CRC no longer matches) fails the load with the entry's name.
  Document film(16, 16);
  film.AddLayer("l");
  film.NewCel("c");
  ASSERT_EQ(SaveProject(film, dir.File("film.velmo"), nullptr), kOk);
  std::string bytes = ReadWhole(dir.File("film.velmo"));
  const std::size_t png = bytes.find("\x89PNG");
  ASSERT_NE(png, std::string::npos);
  bytes[png + 40] = char(bytes[png + 40] ^ 0x55);
  ASSERT_TRUE(WriteWhole(dir.File("film.velmo"), bytes));
  Document damaged;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadProject(dir.File("film.velmo"), damaged, nullptr), kStatusNotFound);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("damaged cel image cels/0000.png"), std::string::npos) << said;
  EXPECT_EQ(said.find("missing"), std::string::npos) << said;
}

// Offset of the local header of entry `name`: the names also stand in "project.json" and in
// the central directory, so the header is found by its signature and the name after it.
std::size_t LocalHeaderOf(const std::string& archive, const std::string& name) {
  for (std::size_t at = archive.find("PK\x03\x04"); at != std::string::npos; at = archive.find("PK\x03\x04", at + 1))
    if (archive.compare(at + 30, name.size(), name) == 0) return at;
  return std::string::npos;
}

// Every way an entry can fail to arrive is told apart in the one line the load prints, while the
// status stays 3 for all of them.
struct EntryFaultCase {
  const char* what;
  std::string said;                     // the line must hold this
  void (*spoil)(std::string& archive);  // archive cases: bytes of the saved film changed in place
  const char* celKey;                   // folder cases: the member of cel object `cel` renamed
  std::int32_t cel;
  std::string name;
};

TEST(ProjectIo, UnreadableEntriesSayWhyTheyCannotBeRead) {
  ScratchDir dir("proj");
  Document film;
  BuildSampleFilm(film);
  ASSERT_EQ(SaveProject(film, dir.File("film.velmo"), nullptr), kOk);
  const std::string saved = ReadWhole(dir.File("film.velmo"));
  Unpack(dir.File("film.velmo"), dir.File("folder"));
  const std::string json = ReadWhole(dir.File("folder/project.json"));
  const std::string outside = dir.File("outside.png");
  ASSERT_TRUE(WriteWhole(outside, ReadWhole(dir.File("folder/cels/0000.png"))));

  const EntryFaultCase cases[] = {
      {"a cel image whose CRC fails", "damaged cel image cels/0000.png",
       [](std::string& a) {
         const std::size_t h = LocalHeaderOf(a, "cels/0000.png");
         ASSERT_NE(h, std::string::npos);
         a[h + 30 + 13 + 20] = char(a[h + 30 + 13 + 20] ^ 0x55);
       },
       nullptr, 0, ""},
      {"an index plane whose local header is gone", "damaged cel index plane cels/0000.idx",
       [](std::string& a) {
         const std::size_t h = LocalHeaderOf(a, "cels/0000.idx");
         ASSERT_NE(h, std::string::npos);
         a[h] = 'X';
       },
       nullptr, 0, ""},
      {"a stroke record whose CRC fails", "damaged cel stroke record cels/0002.lin",
       [](std::string& a) {
         const std::size_t h = LocalHeaderOf(a, "cels/0002.lin");
         ASSERT_NE(h, std::string::npos);
         a[h + 30 + 13 + 8] = char(a[h + 30 + 13 + 8] ^ 0x55);
       },
       nullptr, 0, ""},
      {"a project.json whose CRC fails", "damaged project.json in",
       [](std::string& a) {
         const std::size_t h = LocalHeaderOf(a, "project.json");
         ASSERT_EQ(h, 0u);
         a[30 + 12 + 3] = char(a[30 + 12 + 3] ^ 0x01);
       },
       nullptr, 0, ""},
      {"a cel image the folder lacks", "missing cel image cels/none.png", nullptr, "file", 0, "cels/none.png"},
      {"a cel image named out of the folder", "refused cel image ../outside.png: the name is unsafe", nullptr,
       "file", 0, "../outside.png"},
      {"a cel image named by its absolute path", "refused cel image " + outside + ": the name is unsafe", nullptr,
       "file", 0, outside},
      {"an index plane named on a drive", "refused cel index plane C:x.idx: the name is unsafe", nullptr, "idx", 0,
       "C:x.idx"},
      {"a stroke record named out of the folder", "refused cel stroke record cels/../../x.lin: the name is unsafe",
       nullptr, "lin", 1, "cels/../../x.lin"},
  };
  for (const EntryFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path;
    if (c.spoil) {
      std::string bytes = saved;
      c.spoil(bytes);
      path = dir.File("spoiled.velmo");
      ASSERT_TRUE(WriteWhole(path, bytes));
    } else {
      JsonValue root;
      ASSERT_TRUE(JsonValue::Parse(json, root, nullptr));
      for (auto& m : root.members)
        if (m.first == "cels") m.second.items[std::size_t(c.cel)].Set(c.celKey, c.name);
      path = dir.File("folder");
      ASSERT_TRUE(WriteWhole(path + "/project.json", root.Dump()));
    }
    Document doc;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadProject(path, doc, nullptr), kStatusNotFound);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[project_io] " + c.said), std::string::npos) << said;
  }
}

TEST(ProjectIo, CancelledAndFailedSavesLeaveTheTargetAlone) {
  ScratchDir dir("proj");
  Document film;
  BuildSampleFilm(film);
  const std::string path = dir.File("film.velmo");
  ASSERT_TRUE(WriteWhole(path, "the old project"));

  JobProgress cancelled;
  cancelled.cancel.store(1);
  EXPECT_EQ(SaveProject(film, path, &cancelled), kStatusCancelled);
  EXPECT_EQ(ReadWhole(path), "the old project");
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));

  // Cancelled while the archive is being written: the watcher cancels once a cel is done.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(WriteWhole(path, "the old project"));
    JobProgress progress;
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
      while (!stop.load() && progress.done.load() < 1) std::this_thread::yield();
      progress.cancel.store(1);
    });
    const Status s = SaveProject(film, path, &progress);
    stop.store(true);
    watcher.join();
    if (s == kOk) {  // the save outran the watcher: fine, but then it must be complete
      Document loaded;
      EXPECT_EQ(LoadProject(path, loaded, nullptr), kOk);
      continue;
    }
    EXPECT_EQ(s, kStatusCancelled);
    EXPECT_EQ(ReadWhole(path), "the old project");
    EXPECT_FALSE(testing::TemporaryLeftBeside(path));
  }

  // A target that cannot be replaced: 5, no temporary file left.
  const std::string folder = dir.File("plain-folder.velmo");
  ASSERT_TRUE(MakeFolder(folder));
  ASSERT_TRUE(WriteWhole(folder + "/letter.txt", "mine"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SaveProject(film, folder, nullptr), kStatusBadFormat);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("is a folder and won't move aside"), std::string::npos);
  EXPECT_EQ(ReadWhole(folder + "/letter.txt"), "mine");
  EXPECT_EQ(QueryPath(folder + ".folder"), PathKind::kMissing);
  EXPECT_FALSE(testing::TemporaryLeftBeside(folder));
}

// A cel that does not fit the canvas would make a project its own reader refuses: the save
// refuses first, says which cel and why, and leaves the old project where it was.
TEST(ProjectIo, CelsThatDoNotFitTheCanvasAreRefusedBeforeWriting) {
  struct Case {
    const char* name;
    void (*spoil)(Cel&);
    const char* says;
  };
  const Case cases[] = {
      {"a raster of another size", [](Cel& c) { c.raster = Image(32, 16); }, "is 32x16, not the canvas's 64x48"},
      {"an index plane wider than the canvas",
       [](Cel& c) { EXPECT_EQ(c.indexPlane.Allocate(65, 48), kOk); }, "index plane is 65x48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("proj");
    Document film;
    BuildSampleFilm(film);
    Cel* a1 = film.CelById(0);
    ASSERT_NE(a1, nullptr);
    c.spoil(*a1);
    const std::string path = dir.File("film.velmo");
    ASSERT_TRUE(WriteWhole(path, "the old project"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SaveProject(film, path, nullptr), kStatusSizeMismatch);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cel \"A1\""), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(ReadWhole(path), "the old project");
    EXPECT_FALSE(testing::TemporaryLeftBeside(path));
  }
}

TEST(ProjectIo, ProjectFoldersMoveAsideForTheArchive) {
  ScratchDir dir("proj");
  Document film;
  BuildSampleFilm(film);
  film.DropEmptyLayerGroups();
  const std::string path = dir.File("film.velmo");
  ASSERT_EQ(SaveProject(film, dir.File("a.velmo"), nullptr), kOk);
  Unpack(dir.File("a.velmo"), path);
  ASSERT_TRUE(MakeFolder(path + ".folder"));  // taken: the next free name is used
  ASSERT_EQ(SaveProject(film, path, nullptr), kOk);
  EXPECT_EQ(QueryPath(path), PathKind::kFile);
  EXPECT_EQ(QueryPath(path + ".folder-1/project.json"), PathKind::kFile);
  Document loaded;
  ASSERT_EQ(LoadProject(path, loaded, nullptr), kOk);
  ExpectSameFilm(film, loaded);
}

// A film of more than 65,535 entries (three per cel here) once failed before writing; its
// archive now takes the ZIP64 form, and the film opens again whole.
TEST(ProjectIo, FilmsPast65535EntriesSaveAndOpen) {
  ScratchDir dir("proj");
  Document film(1, 1);
  film.AddLayer("l");
  LineStroke s;
  s.points.push_back({0.0f, 0.0f, 1.0f});
  for (int i = 0; i < 22000; ++i) {
    Cel* c = film.NewCel();
    c->strokes.push_back(s);
    EXPECT_EQ(c->indexPlane.Allocate(1, 1), kOk);
  }
  const std::string path = dir.File("huge.velmo");
  ASSERT_TRUE(WriteWhole(path, "old"));
  ASSERT_EQ(SaveProject(film, path, nullptr), kOk);
  ZipReader zip;
  ASSERT_EQ(zip.Open(path), kOk);
  EXPECT_EQ(zip.EntryNames().size(), 1u + 3u * 22000u);
  Document back;
  ASSERT_EQ(LoadProject(path, back, nullptr), kOk);
  EXPECT_EQ(back.cels.size(), film.cels.size());
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));
}

// A film of `cels` flat cels, each its own shade.
void AddFlatCels(Document& film, int cels, int step) {
  film.AddLayer("l");
  for (int i = 0; i < cels; ++i) film.NewCel()->raster.Fill(0xFF000000u | std::uint32_t(i * step));
}

TEST(ProjectIo, ProgressOnlyMovesForward) {
  ScratchDir dir("proj");
  Document film(256, 256);
  AddFlatCels(film, 64, 3);
  JobProgress progress;
  std::atomic<bool> stop{false};
  bool forward = true;
  std::thread watcher([&] {
    std::int32_t last = 0;
    while (!stop.load()) {
      const std::int32_t now = progress.done.load();
      if (now < last) forward = false;
      last = now;
    }
  });
  ASSERT_EQ(SaveProject(film, dir.File("p.velmo"), &progress), kOk);
  stop.store(true);
  watcher.join();
  EXPECT_TRUE(forward);
  EXPECT_EQ(progress.done.load(), 64);
}

// The flush and the read-back of a film of gigabytes take seconds after the last cel is in the
// archive: meanwhile the progress must not read as every cel done of all there is (a full bar
// over a save still running), yet its count never goes back. Once the save is done it reads whole.
JobProgress* g_progressAtReadBack = nullptr;
std::int32_t g_doneAtReadBack = -1, g_totalAtReadBack = -1;

TEST(ProjectIo, ProgressIsNotFullWhileTheArchiveIsReadBack) {
  ScratchDir dir("proj");
  Document film(64, 64);
  AddFlatCels(film, 5, 7);
  JobProgress progress;
  g_progressAtReadBack = &progress;
  SetReadBackDamageForTests([](const std::string&) {
    g_doneAtReadBack = g_progressAtReadBack->done.load();
    g_totalAtReadBack = g_progressAtReadBack->total.load();
  });
  const Status saved = SaveProject(film, dir.File("p.velmo"), &progress);
  SetReadBackDamageForTests(nullptr);
  ASSERT_EQ(saved, kOk);
  EXPECT_EQ(g_doneAtReadBack, 5) << "the cels are all in the archive by then";
  EXPECT_LT(g_totalAtReadBack, 1) << "the card shows every cel written while the archive is still read back";
  EXPECT_EQ(progress.total.load(), 5);
  EXPECT_EQ(progress.done.load(), 5);
}

}  // namespace
}  // namespace velmo
