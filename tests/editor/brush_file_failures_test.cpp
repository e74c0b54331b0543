// The brush library's files that cannot be removed, renamed or given a folder: the card shows
// what the next start will read, and the user is told which file, why, and what was kept. And
// the brush-pack import's scratch folder, of its own for each import.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "editor/app_state.h"
#include "editor/brush_card_edits.h"
#include "editor/editor_requests.h"
#include "editor/write_failure.h"
#include "io/png_io.h"
#include "io/staged_file.h"
#include "platform/file_dialogs.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo {
namespace {

constexpr const char* kReadOnlyWords =
    "the folder can't be written: Velmo has no permission to write there (the folder or file is protected, or the "
    "disk or folder is read-only)";

// A library of the stock brushes in `root`, loaded into the app, the pen on the first.
void BrushesAt(AppState& app, const std::string& root) {
  ASSERT_EQ(BrushLibrary::InstallDefaults(root, false), kOk);
  ASSERT_EQ(app.brushes.Load(root), kOk);
  ASSERT_EQ(app.brushes.GetPreset(0, app.pen), kOk);
  app.requests.brushes.penPresetIndex = 0;
}

std::vector<std::string> PresetNames(const BrushLibrary& lib) {
  std::vector<std::string> names;
  for (const BrushPreset& p : lib.presets) names.push_back(p.name);
  return names;
}

std::vector<std::string> NamesAtNextStart(const std::string& root) {
  BrushLibrary next;
  EXPECT_EQ(next.Load(root), kOk);
  return PresetNames(next);
}

// Delete and Reorder on a read-only brushes folder: the card keeps what the folder keeps, and the
// notice names the file and the cause, once on the console too.
TEST(BrushFileFailures, ARemoveOrMoveThatTheFolderRefusesKeepsTheCardAsTheNextStartReadsIt) {
  struct Case {
    const char* what;
    void (*ask)(BrushRequests&);
    const char* doing;
    const char* kept;
  };
  const Case cases[] = {
      {"delete", [](BrushRequests& r) { r.deletePresetRequested = 1; }, "Couldn't delete the brush file ",
       "The brush stays in the library."},
      {"reorder",
       [](BrushRequests& r) {
         r.presetMoveFrom = 0;
         r.presetMoveTo = 2;
       },
       "Couldn't move the brush file ", "The brushes keep their earlier order."},
  };
  for (const Case& c : cases) {
    testing::ScratchDir dir("brush_ro");
    AppState app;
    BrushesAt(app, dir.File("brushes"));
    const std::vector<std::string> before = PresetNames(app.brushes);
    // The deleted preset's file; for the move, the file that is first to take a new number.
    const std::string fileName = FileNameOf(app.brushes.PresetPath(1));
    testing::ReadOnlyFolder readOnly(dir.File("brushes") + "/presets");
    if (!readOnly.ok()) GTEST_SKIP() << "no folder can be made read-only here";
    TellPostedWriteFailures(app);
    app.requests.imports = ImportRequests{};

    ::testing::internal::CaptureStdout();
    c.ask(app.requests.brushes);
    ServeBrushCardRequests(app);
    const std::string log = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(PresetNames(app.brushes), before) << c.what;
    EXPECT_EQ(NamesAtNextStart(dir.File("brushes")), before) << c.what;
    EXPECT_TRUE(app.requests.imports.importNoticeOpen) << c.what;
    EXPECT_EQ(app.requests.imports.importNotice,
              std::string(c.doing) + fileName + ": " + kReadOnlyWords + ". " + c.kept)
        << c.what;
    EXPECT_EQ(log, "[app] " + app.requests.imports.importNotice + "\n") << c.what << ": told once";
  }
}

// Add, and a tip or paper import, into a library whose folder cannot be made: told, nothing added.
TEST(BrushFileFailures, AFolderThatCannotBeMadeIsToldAndAddsNothing) {
  struct Case {
    const char* what;
    const char* blocked;  // the library's folder a file stands in place of
    const char* notice;
  };
  const Case cases[] = {
      {"add", "presets",
       "Couldn't make the brushes folder presets: a file stands where a folder is needed on the way to it. No brush "
       "was added."},
      {"tip", "tips",
       "Couldn't make the brushes folder tips: a file stands where a folder is needed on the way to it. No brush tip "
       "was added."},
      {"paper", "textures",
       "Couldn't make the brushes folder textures: a file stands where a folder is needed on the way to it. No paper "
       "texture was added."},
  };
  for (const Case& c : cases) {
    testing::ScratchDir dir("brush_nofolder");
    AppState app;
    const std::string root = dir.File("brushes");
    BrushesAt(app, root);
    ASSERT_TRUE(RemoveTree(root + "/" + c.blocked));
    ASSERT_TRUE(WriteWholeFile(root + "/" + c.blocked, "not a folder").ok());
    Image dot(8, 8);
    dot.Fill(0xFF000000u);
    ASSERT_EQ(SavePng(dir.File("dot.png"), dot), kOk);
    SetDialogStandIn([&](const DialogRequest&) { return std::vector<std::string>{dir.File("dot.png")}; });
    const std::int32_t count = app.brushes.Count();
    const std::string tip = app.pen.tip;

    if (c.what == std::string("add")) {
      app.requests.brushes.addPresetRequested = true;
      ServeBrushCardRequests(app);
    } else {
      (c.what == std::string("tip") ? app.requests.brushes.importTipRequested
                                    : app.requests.brushes.importPaperRequested) = true;
      HandleBrushFileRequests(app, nullptr);
    }
    SetDialogStandIn({});
    EXPECT_EQ(app.brushes.Count(), count) << c.what;
    EXPECT_EQ(app.pen.tip, tip) << c.what;
    EXPECT_EQ(app.requests.imports.importNotice, c.notice) << c.what;
    EXPECT_EQ(FileSize(root + "/" + c.blocked), 12) << c.what << ": the file in the way is kept";
  }
}

// A pack import's scratch folder is its own: another import's files under the name every import
// once shared stay untouched, a folder or link made there in advance changes nothing, the import
// goes through, and its own folder is gone afterwards.
TEST(BrushFileFailures, APackImportUnpacksInAFolderOfItsOwn) {
  testing::ScratchDir dir("brush_scratch");
  AppState source;
  BrushesAt(source, dir.File("source"));
  ASSERT_EQ(source.brushes.ExportPack(0, dir.File("pen.vbrush")), kOk);

  const std::string scratch = dir.File("scratch");
  ASSERT_TRUE(MakeFolder(scratch));
  // Another import, under way: its files under the old shared name.
  const std::string shared = scratch + "/velmo_vbrush_import";
  ASSERT_TRUE(MakeFolder(shared));
  ASSERT_TRUE(WriteWholeFile(shared + "/brush.ini", "[brush]\nname=Theirs\n").ok());
  const std::string victim = dir.File("victim");
  ASSERT_TRUE(MakeFolder(victim));
#if !defined(_WIN32)
  ASSERT_EQ(symlink(victim.c_str(), (scratch + "/velmo-vbrush-import-").c_str()), 0);
#endif

  AppState app;
  BrushesAt(app, dir.File("brushes"));
  app.brushes.scratchParent = scratch;
  const std::int32_t count = app.brushes.Count();
  SetDialogStandIn([&](const DialogRequest&) { return std::vector<std::string>{dir.File("pen.vbrush")}; });
  app.requests.brushes.importPackRequested = true;
  HandleBrushFileRequests(app, nullptr);
  SetDialogStandIn({});

  EXPECT_EQ(app.brushes.Count(), count + 1) << app.requests.imports.importNotice;
  EXPECT_EQ(FileSize(shared + "/brush.ini"), 20) << "the other import's file is untouched";
  std::vector<std::string> left, inVictim;
  ASSERT_TRUE(ListFolder(scratch, left));
  std::sort(left.begin(), left.end());
#if !defined(_WIN32)
  EXPECT_EQ(left, (std::vector<std::string>{"velmo-vbrush-import-", "velmo_vbrush_import"})) << "nothing of its own left";
#endif
  ASSERT_TRUE(ListFolder(victim, inVictim));
  EXPECT_TRUE(inVictim.empty()) << "nothing written through the link";
}

// Two imports at once, each into its own library, share the scratch parent and never each
// other's files: every import of both goes through.
TEST(BrushFileFailures, TwoPackImportsAtOnceBothGoThrough) {
  testing::ScratchDir dir("brush_two");
  AppState source;
  BrushesAt(source, dir.File("source"));
  ASSERT_EQ(source.brushes.ExportPack(0, dir.File("pen.vbrush")), kOk);
  constexpr int kImports = 12;
  int imported[2] = {0, 0};
  auto run = [&](int which) {
    BrushLibrary lib;
    if (lib.Load(dir.File("lib" + std::to_string(which))) != kOk) return;
    lib.scratchParent = dir.File("scratch");
    for (int i = 0; i < kImports; ++i) imported[which] += lib.ImportPack(dir.File("pen.vbrush")) >= 0;
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  EXPECT_EQ(imported[0], kImports);
  EXPECT_EQ(imported[1], kImports);
  std::vector<std::string> left;
  ASSERT_TRUE(ListFolder(dir.File("scratch"), left));
  EXPECT_TRUE(left.empty()) << left.size() << " scratch folders left";
}

}  // namespace
}  // namespace velmo
