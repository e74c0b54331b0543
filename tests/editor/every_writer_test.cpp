// Every writer of the program against every bad place: a full disk, a circle of links, a path
// through a file and a read-only disk. Each fails, names the cause in the words the notices use,
// and leaves nothing of its own behind. A second table checks that each keeps an earlier file
// byte for byte when the disk fills under it, and that none but the project's own save replaces
// the open project.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/brush_ini.h"
#include "assets/brush_library.h"
#include "editor/doctor_file.h"
#include "editor/file_jobs.h"
#include "editor/write_failure.h"
#include "io/exposure_sheet_pdf.h"
#include "io/file_moves.h"
#include "io/gif_exporter.h"
#include "io/palette_io.h"
#include "io/png_io.h"
#include "io/png_sequence_exporter.h"
#include "io/prefs.h"
#include "io/project_io.h"
#include "io/read_file.h"
#include "io/recent_projects.h"
#include "io/replace_file.h"
#include "io/staged_file.h"
#include "io/wav_io.h"
#include "io/zip_writer.h"
#include "model/document.h"
#include "model/palette.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/protected_file.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"
#include "tests/io/unwritable_place.h"

namespace velmo {
namespace {

struct DoorResult {
  Status status = kOk;
  SaveFault fault = SaveFault::kNone;
};

struct DoorWriter {
  const char* name;
  std::function<DoorResult(const std::string& target)> write;
  bool folder = false;  // writes a folder of files at the target (a PNG sequence)
};

// A scratch folder of the test's own: a parameterised test's name holds a '/', so ScratchDir's
// name from it would not do.
class DoorScratch {
 public:
  DoorScratch() {
    static int count = 0;
    path_ = TempFolder() + PathSeparator() + "velmo-writers-" + testing::RunToken() + "-" + std::to_string(count++);
    static_cast<void>(RemoveTree(path_));
    static_cast<void>(MakeFolders(path_));
  }
  ~DoorScratch() { static_cast<void>(RemoveTree(path_)); }
  DoorScratch(const DoorScratch&) = delete;
  DoorScratch& operator=(const DoorScratch&) = delete;
  std::string File(const std::string& name) const { return path_ + PathSeparator() + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string DoorParent(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

Document DoorFilm() {
  Document doc(16, 8);
  doc.AddLayer("line");
  return doc;
}

std::vector<DoorWriter> DoorWriters() {
  return {
      {"whole_file",
       [](const std::string& t) {
         const WriteOutcome o = WriteWholeFile(t, "bytes");
         return DoorResult{o.status, o.fault};
       }},
      {"replace_file",
       [](const std::string& t) {
         DoorResult w;
         w.status = ReplaceFileContents(t, "text\n", true, &w.fault) == ReplaceResult::kOk ? kOk : kStatusWriteFailed;
         return w;
       }},
      {"project",
       [](const std::string& t) {
         DoorResult w;
         w.status = SaveProject(DoorFilm(), t, nullptr, &w.fault);
         return w;
       }},
      {"preferences",
       [](const std::string& t) {
         DoorResult w;
         w.status = SavePrefsFile(Prefs{}, t, &w.fault);
         return w;
       }},
      {"colour_model",
       [](const std::string& t) {
         Palette p("Cast");
         p.Add("ink", 0xFF101010u, 0);
         DoorResult w;
         w.status = SavePaletteFile(p, t, &w.fault);
         return w;
       }},
      {"brush_preset",
       [](const std::string& t) {
         DoorResult w;
         w.status = WriteBrushIni(t, BrushPreset{}, &w.fault);
         return w;
       }},
      {"sound",
       [](const std::string& t) {
         DoorResult w;
         w.status = SaveWavFile(t, 8000, 1, std::vector<std::int16_t>(64, 0), &w.fault);
         return w;
       }},
      {"picture",
       [](const std::string& t) {
         std::vector<std::uint8_t> png;
         DoorResult w;
         w.status = EncodePng(Image(4, 4), png);
         if (w.status == kOk) w.status = WritePngFile(t, png, &w.fault);
         return w;
       }},
      {"archive",
       [](const std::string& t) {
         ZipWriter zip;
         DoorResult w;
         w.status = zip.Open(t);
         if (w.status == kOk) w.status = zip.AddEntry("a.txt", "a", 1);
         if (w.status == kOk) w.status = zip.Finish();
         w.fault = zip.Fault();
         zip.Close();
         return w;
       }},
      {"gif",
       [](const std::string& t) {
         GifExporter gif;
         DoorResult w;
         w.status = gif.Begin(t, 4, 4, 12.0);
         if (w.status == kOk) w.status = gif.AddFrame(Image(4, 4));
         if (w.status == kOk) w.status = gif.Finish();
         w.fault = gif.Fault();
         if (w.status != kOk) gif.Abort();
         return w;
       }},
      {"exposure_sheet",
       [](const std::string& t) {
         DoorResult w;
         w.status = ExportExposureSheetPdf(DoorFilm(), "Film", SheetOptions{}, t, &w.fault);
         return w;
       }},
      {"png_sequence",
       [](const std::string& t) {
         PngSequenceExporter seq;
         DoorResult w;
         w.status = seq.Begin(t, 4, 4, 12.0);
         if (w.status == kOk) w.status = seq.AddFrame(Image(4, 4));
         w.fault = seq.Fault();
         if (w.status == kOk) w.status = seq.Finish();
         else seq.Abort();
         return w;
       },
       true},
      {"brush_pack",
       [](const std::string& t) {
         // A library of one preset, its file written as a fixture (not through the writer, so a
         // fault made for the writer leaves it be).
         static const DoorScratch root;
         const std::string ini = root.File("Ink.ini");
         std::ofstream(ini) << "[brush]\nname=Ink\n";
         BrushLibrary lib;
         lib.root = root.path();
         lib.presets.push_back(BrushPreset{});
         lib.paths.push_back(ini);
         DoorResult w;
         w.status = lib.ExportPack(0, t, &w.fault);
         return w;
       }},
      {"recent_list",
       [](const std::string& t) {
         std::vector<std::string> list;
         DoorResult w;
         w.status = AddRecentProject(list, "/films/walk.velmo", t);
         return w;
       }},
      {"doctor_report",
       [](const std::string& t) {
         DoorResult w;
         w.status = WriteDoctorReport("report\n", t, &w.fault) ? kOk : kStatusWriteFailed;
         return w;
       }},
  };
}

// The recent list says no cause (it is rewritten at the next open); every other writer does.
bool DoorNamesCause(const std::string& writer) { return writer != "recent_list"; }

struct DoorRow {
  DoorWriter writer;
  testing::UnwritableCase place;
};

std::vector<DoorRow> DoorRows() {
  std::vector<DoorRow> rows;
  for (const DoorWriter& w : DoorWriters())
    for (const testing::UnwritableCase& c : testing::UnwritableCases()) rows.push_back({w, c});
  return rows;
}

class EveryWriter : public ::testing::TestWithParam<DoorRow> {};

TEST_P(EveryWriter, FailsInABadPlaceNamingTheCauseAndLeavingNothing) {
  const DoorRow& row = GetParam();
  const std::string name = row.writer.folder ? "frames" : "out.bin";
  testing::UnwritablePlace place(row.place.why, name);
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  std::vector<std::string> before;
  static_cast<void>(ListFolder(DoorParent(place.Target()), before));

  const DoorResult w = row.writer.write(place.Target());
  EXPECT_NE(w.status, kOk);
  if (DoorNamesCause(row.writer.name)) {
    EXPECT_EQ(SaveFaultText(w.fault), row.place.words);
  }
  std::vector<std::string> after;
  static_cast<void>(ListFolder(DoorParent(place.Target()), after));
  EXPECT_EQ(after, before) << "the writer left something of its own beside the target";
}

std::string DoorRowName(const ::testing::TestParamInfo<DoorRow>& info) {
  return std::string(info.param.writer.name) + "_" + info.param.place.name;
}

INSTANTIATE_TEST_SUITE_P(Places, EveryWriter, ::testing::ValuesIn(DoorRows()), DoorRowName);

// Removing, renaming and making folders, behind the same door, against the same bad places: each
// answers with the cause in the same words, or goes through where the place is no obstacle to it
// (a full disk takes a remove and a new folder, which need no room; a link is removed or replaced,
// never followed), and leaves nothing of its own behind. A rename onto another disk (the full and
// the read-only one are disks of their own) cannot be one step and fails as such; a rename never
// replaces what stands at its name, even a link that leads nowhere.
constexpr const char* kGoesThrough = nullptr;
constexpr const char* kCannotMoveThere = "";  // the words of a failure with no cause the user can act on

struct MoveRow {
  const char* op;
  testing::UnwritableCase place;
  const char* words;  // kGoesThrough, or the cause as the notices say it
};

WriteOutcome DoorMove(const std::string& op, const std::string& target, const std::string& own) {
  if (op == "make_folders") return MakeFoldersOutcome(target);
  if (op == "rename_into") return RenameOutcome(own, target);
  if (op == "replace_into") return ReplaceOutcome(own, target);
  if (op == "remove_file") return RemoveFileOutcome(target + "/gone.bin");
  return RemoveTreeOutcome(target + "/gone");
}

std::vector<MoveRow> MoveRows() {
  // Which places stop which move: by place, in UnwritableCases() order (full disk, link circle,
  // through a file, read-only).
  const auto& places = testing::UnwritableCases();
  const char* circle = places[1].words;
  const char* throughAFile = places[2].words;
  const char* readOnly = places[3].words;
  const struct {
    const char* op;
    const char* words[4];
  } table[] = {
      {"make_folders", {kGoesThrough, circle, throughAFile, readOnly}},
      {"rename_into", {kCannotMoveThere, kCannotMoveThere, throughAFile, kCannotMoveThere}},
      {"replace_into", {kCannotMoveThere, kGoesThrough, throughAFile, kCannotMoveThere}},
      {"remove_file", {kGoesThrough, circle, throughAFile, kGoesThrough}},
      {"remove_tree", {kGoesThrough, circle, throughAFile, kGoesThrough}},
  };
  std::vector<MoveRow> rows;
  for (const auto& t : table)
    for (std::size_t i = 0; i < places.size(); ++i) rows.push_back({t.op, places[i], t.words[i]});
  return rows;
}

class EveryMove : public ::testing::TestWithParam<MoveRow> {};

TEST_P(EveryMove, FailsInABadPlaceNamingTheCauseOrGoesThrough) {
  const MoveRow& row = GetParam();
  testing::UnwritablePlace place(row.place.why, "moved");
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  const DoorScratch own;
  ASSERT_TRUE(WriteWholeFile(own.File("own.bin"), "mine").ok());
  std::vector<std::string> before;
  static_cast<void>(ListFolder(DoorParent(place.Target()), before));  // a listing to compare: none is none

  const WriteOutcome o = DoorMove(row.op, place.Target(), own.File("own.bin"));
  std::vector<std::string> after;
  static_cast<void>(ListFolder(DoorParent(place.Target()), after));  // a listing to compare: none is none
  if (row.words == kGoesThrough) {
    EXPECT_TRUE(o.ok()) << SaveFaultText(o.fault);
    return;
  }
  EXPECT_FALSE(o.ok());
  EXPECT_EQ(SaveFaultText(o.fault), row.words);
  EXPECT_EQ(after, before) << "the move left something beside the target";
  EXPECT_EQ(FileSize(own.File("own.bin")), 4) << "the file to move stays where it was";
}

std::string MoveRowName(const ::testing::TestParamInfo<MoveRow>& info) {
  return std::string(info.param.op) + "_" + info.param.place.name;
}

INSTANTIATE_TEST_SUITE_P(Places, EveryMove, ::testing::ValuesIn(MoveRows()), MoveRowName);

std::vector<std::uint8_t> DoorBytes(const std::string& path) {
  std::vector<std::uint8_t> b;
  static_cast<void>(ReadWholeFile(path, 1u << 20, b));
  return b;
}

class EveryFileWriter : public ::testing::TestWithParam<DoorWriter> {};

// A disk that refuses the bytes (as a full one does): the earlier file is kept byte for byte.
TEST_P(EveryFileWriter, KeepsTheEarlierFileWhenTheDiskFills) {
  const DoorWriter& writer = GetParam();
  if (writer.folder) GTEST_SKIP() << "a sequence writes new files in its folder";
  const DoorScratch dir;
  const std::string target = dir.File("out.bin");
  ASSERT_TRUE(WriteWholeFile(target, "the earlier file").ok());
  const std::vector<std::uint8_t> earlier = DoorBytes(target);
  {
    testing::TemporaryFaultScope full(TemporaryFault::kDiskFull);
    if (!full.ok()) GTEST_SKIP() << "this system cannot make a full disk";
    const DoorResult w = writer.write(target);
    EXPECT_NE(w.status, kOk);
    if (DoorNamesCause(writer.name)) {
      EXPECT_EQ(w.fault, SaveFault::kDiskFull);
    }
  }
  EXPECT_EQ(DoorBytes(target), earlier);
  EXPECT_FALSE(testing::TemporaryLeftBeside(target));
}

// The open project is replaced by its own save alone: every other writer refuses it, through a
// link too, and says it is the open project.
TEST_P(EveryFileWriter, RefusesTheOpenProject) {
  const DoorWriter& writer = GetParam();
  const DoorScratch dir;
  const std::string project = dir.File("T.velmo");
  ASSERT_EQ(SaveProject(DoorFilm(), project, nullptr), kOk);
  const std::vector<std::uint8_t> saved = DoorBytes(project);
  SetOpenProjectPath(project);
  const DoorResult w = writer.write(writer.folder ? project + "-frames" : project);
  SetOpenProjectPath({});
  if (std::string(writer.name) == "project") {
    EXPECT_EQ(w.status, kOk) << "the project's own save replaces it";
    return;
  }
  if (writer.folder) return;  // a new folder beside it is no harm
  EXPECT_NE(w.status, kOk);
  if (DoorNamesCause(writer.name)) {
    EXPECT_EQ(w.fault, SaveFault::kOpenProject);
  }
  EXPECT_EQ(DoorBytes(project), saved) << "the open project was replaced";
}

// `writer` over a file that `Guard` marks while it writes, in a folder that takes new files: the
// writer refuses it before writing, keeps it byte for byte, leaves nothing beside it, and says the
// cause is the file's own (`words`), not that its folder can't be written.
template <class Guard>
void ExpectTheMarkedFileRefusedAndKept(const DoorWriter& writer, const std::string& words) {
  const DoorScratch dir;
  const std::string target = dir.File("out.bin");
  ASSERT_TRUE(WriteWholeFile(target, "the earlier file").ok());
  const std::vector<std::uint8_t> earlier = DoorBytes(target);
  {
    const Guard mark(target);
    if (!mark.ok()) GTEST_SKIP() << "no file can be marked so here";
    const DoorResult w = writer.write(target);
    EXPECT_NE(w.status, kOk);
    if (DoorNamesCause(writer.name)) {
      EXPECT_EQ(SaveFaultText(w.fault), words);
    }
  }
  EXPECT_EQ(DoorBytes(target), earlier);
  EXPECT_FALSE(testing::TemporaryLeftBeside(target));
}

// A file the user protected: marked unchangeable (even root cannot replace it), or read-only on
// Windows.
TEST_P(EveryFileWriter, RefusesAProtectedFileNamingTheFile) {
  if (GetParam().folder) GTEST_SKIP() << "a sequence writes new files in its folder";
  ExpectTheMarkedFileRefusedAndKept<testing::ProtectedFile>(GetParam(), VELMO_PROTECTED_FILE_WORDS);
}

// A file its owner made read-only (no write permission for anyone; the attribute on Windows),
// refused to root's run too.
TEST_P(EveryFileWriter, RefusesAReadOnlyFileSayingSo) {
  if (GetParam().folder) GTEST_SKIP() << "a sequence writes new files in its folder";
  ExpectTheMarkedFileRefusedAndKept<testing::ReadOnlyFile>(GetParam(), "the file is read-only");
}

// A move over a file decides by the file's own refusal as a write does: a read-only file stays,
// and the file to move stays where it was.
TEST(EveryMoveOverAFile, RefusesAReadOnlyFileSayingSo) {
  const DoorScratch dir;
  ASSERT_TRUE(WriteWholeFile(dir.File("own.bin"), "mine").ok());
  ASSERT_TRUE(WriteWholeFile(dir.File("kept.bin"), "kept").ok());
  const testing::ReadOnlyFile readOnly(dir.File("kept.bin"));
  ASSERT_TRUE(readOnly.ok());
  const WriteOutcome o = ReplaceOutcome(dir.File("own.bin"), dir.File("kept.bin"));
  EXPECT_FALSE(o.ok());
  EXPECT_EQ(SaveFaultText(o.fault), "the file is read-only");
  EXPECT_EQ(DoorBytes(dir.File("kept.bin")), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
  EXPECT_EQ(FileSize(dir.File("own.bin")), 4);
}

std::string DoorWriterName(const ::testing::TestParamInfo<DoorWriter>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(DoorWriters, EveryFileWriter, ::testing::ValuesIn(DoorWriters()), DoorWriterName);

#if !defined(_WIN32)
// Through a link to the open project, and inside the folder of a folder project.
TEST(OpenProject, IsKnownThroughALinkAndInsideAFolderProject) {
  testing::ScratchDir dir("open-link");
  const std::string project = dir.File("T.velmo");
  ASSERT_EQ(SaveProject(DoorFilm(), project, nullptr), kOk);
  ASSERT_EQ(symlink(project.c_str(), dir.File("link.velmo").c_str()), 0);
  SetOpenProjectPath(project);
  EXPECT_TRUE(IsOpenProject(dir.File("link.velmo")));
  EXPECT_FALSE(IsOpenProject(dir.File("other.velmo")));
  const WriteOutcome o = WriteWholeFile(dir.File("link.velmo"), "gif");
  EXPECT_EQ(o.fault, SaveFault::kOpenProject);

  const std::string folder = dir.File("Folder Film");
  ASSERT_TRUE(MakeFolders(folder));
  ASSERT_TRUE(WriteWholeFile(folder + "/project.json", "{}").ok());
  SetOpenProjectPath(folder);
  EXPECT_TRUE(IsOpenProject(folder + "/project.json"));
  EXPECT_TRUE(IsOpenProject(folder + "/cels/new.png"));
  EXPECT_FALSE(IsOpenProject(dir.File("beside.png")));
  SetOpenProjectPath({});
  EXPECT_FALSE(IsOpenProject(project));
}
#endif

// The one way a failed write is told: the file, the cause and what was kept, in one sentence.
TEST(WriteFailureText, NamesTheFileTheCauseAndWhatWasKept) {
  EXPECT_EQ(WriteFailureText("export the brush to", "/d/Ink.vbrush", SaveFault::kDiskFull,
                             KeptAfterFailedWrite("/d/Ink.vbrush", true)),
            "Couldn't export the brush to Ink.vbrush: the disk is full. The earlier Ink.vbrush is kept as it was.");
  EXPECT_EQ(WriteFailureText("export", "/d/T.velmo", SaveFault::kOpenProject, KeptAfterFailedWrite("/d/T.velmo", false)),
            "Couldn't export T.velmo: it is the project open in Velmo, which only File > Save replaces (pick another "
            "name). Nothing was written.");
  EXPECT_EQ(WriteFailureText("write", "/d/x", SaveFault::kOther, ""), "Couldn't write x: the file could not be written.");
}

}  // namespace
}  // namespace velmo
