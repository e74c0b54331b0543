// The colour-model file actions through a stand-in file dialog: export and import round trips,
// groups imported and exported, each import one undo step, and hostile .vpal files that must
// leave the palette and the history as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "editor/color_model_actions.h"
#include "io/palette_io.h"
#include "platform/path_ops.h"
#include "tests/io/disk_full.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/unwritable_place.h"

namespace velmo {
namespace {

// Runs the file actions without a real dialog: a test sets the answer and a request, calls Serve,
// then reads the palette, the history and the logged dialog requests. The starting palette has two
// groups, with ink (id 0) in group 0 and skin and blush (ids 1 and 2) in "faces", group 1.
class ColorModelActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogStandIn([this](const DialogRequest& r) {
      asked.push_back(r);
      return answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer};
    });
    Palette& p = app.editor.document.palette;
    p.name = "Palette";
    p.Add("ink", 0xFF101010u, 0);
    p.Add("skin", 0xFFAFC8EBu, p.AddGroup("faces"));
    p.Add("blush", 0xFF8080FFu, 1);
    app.displayName = "Short Film";
  }
  void TearDown() override { SetDialogStandIn(nullptr); }
  void Serve() { HandleColorModelRequests(app, nullptr); }
  // Binary mode and an explicit size write the text byte for byte, including a NUL, with no
  // newline translation. The fatal assertion needs a function returning void.
  void WriteFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  testing::ScratchDir dir{"colormodel"};
  std::vector<DialogRequest> asked;
  std::string answer;
  AppState app;
};

TEST_F(ColorModelActionsTest, ExportThenImportRoundTripsAsOneUndoStep) {
  answer = dir.File("film.vpal");
  app.requests.colorModel.exportColorModelRequested = true;
  Serve();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultName, "Short Film.vpal") << "a palette still named Palette proposes the film's name";
  EXPECT_EQ(asked[0].title, "Export Color Model");
  // A copy, because p below refers to the live palette, which is cleared before the import.
  const Palette exported = app.editor.document.palette;

  Palette& p = app.editor.document.palette;
  p.Clear();
  p.name = "Other";
  app.requests.colorModel.importColorModelRequested = true;
  app.requests.imports.importPath = answer;  // taken without a dialog
  Serve();
  // Still the one request from the export: a path already in importPath is used directly and then
  // emptied, so it cannot serve a later import.
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(app.requests.imports.importPath.empty());
  ASSERT_EQ(p.SwatchCount(), exported.SwatchCount());
  for (int i = 0; i < p.SwatchCount(); ++i) {
    // Ids must survive the round trip because the index planes of cels name swatches by id.
    EXPECT_EQ(p.swatches[std::size_t(i)].id, exported.swatches[std::size_t(i)].id);
    EXPECT_EQ(p.swatches[std::size_t(i)].group, exported.swatches[std::size_t(i)].group);
  }
  EXPECT_EQ(p.groups, exported.groups);
  ASSERT_EQ(app.editor.history.Count(), 1);
  EXPECT_STREQ(app.editor.history.UndoLabel(), "Import Color Model");
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
  // Undo returns to the state just before the import, the cleared palette named Other, not to the
  // palette that was exported.
  EXPECT_EQ(p.name, "Other");
  EXPECT_EQ(p.SwatchCount(), 0);
}

TEST_F(ColorModelActionsTest, ImportGroupAddsNewIdsAndUndoRedoKeepsThem) {
  Palette model;  // named "Palette": the group is called "Imported"
  // The model's own ids start at 0 and would clash with ids 0 to 2 in the film. The import
  // therefore hands out 3 and 4 and puts both swatches in the new group 2.
  model.Add("sky", 0xFFFFC080u, 0);
  model.Add("sea", 0xFFC08040u, 0);
  answer = dir.File("model.vpal");
  ASSERT_EQ(SavePaletteFile(model, answer), kOk);
  app.requests.colorModel.importGroupRequested = true;
  Serve();
  Palette& p = app.editor.document.palette;
  ASSERT_EQ(p.GroupCount(), 3);
  EXPECT_EQ(p.groups[2].name, "Imported");
  ASSERT_EQ(p.SwatchCount(), 5);
  EXPECT_EQ(p.swatches[3].id, 3u) << "a new id, not the file's";
  EXPECT_EQ(p.swatches[4].group, 2);
  const Palette after = p;
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
  EXPECT_EQ(p.GroupCount(), 2);
  ASSERT_EQ(app.editor.history.Redo(app.editor.document), kOk);
  ASSERT_EQ(p.SwatchCount(), 5);
  // Redo must give back the same ids as the first import, or pixels indexed to them in the
  // meantime would lose their swatch.
  EXPECT_EQ(p.swatches[4].id, after.swatches[4].id);
}

TEST_F(ColorModelActionsTest, ExportGroupKeepsIdsInTheFirstGroup) {
  answer = dir.File("faces.vpal");
  // The index doubles as the request: -1 means none, and serving it sets it back to -1.
  app.requests.colorModel.exportGroupIndex = 1;
  Serve();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultName, "faces.vpal");
  EXPECT_EQ(app.requests.colorModel.exportGroupIndex, -1);
  Palette read;
  ASSERT_EQ(OpenPaletteFile(answer, read), kOk);
  EXPECT_EQ(read.name, "faces");
  ASSERT_EQ(read.SwatchCount(), 2);
  EXPECT_EQ(read.swatches[0].id, 1u);
  EXPECT_EQ(read.swatches[1].id, 2u);
  // The group's place changes but not the ids: group 1 of the film is group 0 in the file, while
  // the swatches stay 1 and 2.
  EXPECT_EQ(read.swatches[1].group, 0);
  // A group without a name cannot name its file, so the proposal falls back to "group".
  app.editor.document.palette.RenameGroup(1, "");
  app.requests.colorModel.exportGroupIndex = 1;
  Serve();
  EXPECT_EQ(asked.back().defaultName, "group.vpal");
  asked.clear();
  app.requests.colorModel.exportGroupIndex = 9;  // past the last group
  Serve();
  // A group index out of range is dropped before any dialog opens.
  EXPECT_TRUE(asked.empty());
}

TEST_F(ColorModelActionsTest, HostileFilesAreRefusedOrLandAsOneSaneStep) {
  // Opening brackets that are never closed: a parser that recurses once per level, with no depth
  // limit, would go 200000 calls deep and could exhaust the stack.
  const std::string deep(200000, '[');
  struct Case {
    const char* what;
    std::string text;
    // False means the file is still read, with bad values replaced or repaired, and lands as one
    // undo step.
    bool refused;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"not json", "velmo palette, honest", true},
      {"truncated", "{ \"velmo_palette\": 1, \"name\": \"x\", \"swatches\": [ {\"index\": 0, ", true},
      {"no marker", "{ \"name\": \"not a model\", \"swatches\": [] }", true},
      {"deep nesting", "{ \"velmo_palette\": 1, \"swatches\": " + deep + " }", true},
      {"NUL inside", std::string("{ \"velmo_palette\": 1,\0 \"name\": \"x\" }", 34), true},
      {"a list", "[1, 2, 3]", true},
      {"wrong types", "{ \"velmo_palette\": \"yes\", \"name\": 7, \"swatches\": {} }", false},
      {"ids out of range and repeated",
       "{ \"velmo_palette\": 1, \"groups\": [\"a\"], \"swatches\": [ {\"index\": 70000, \"name\": \"big\", \"rgba\": [1,2,3,4]},"
       " {\"index\": -5, \"name\": \"neg\"}, {\"index\": 2, \"name\": \"x\", \"rgba\": \"red\", \"group\": 99},"
       " {\"index\": 2, \"name\": \"again\", \"rgba\": [9,9,9,9]} ] }",
       false},
  };
  const Palette before = app.editor.document.palette;
  for (const Case& c : cases) {
    answer = dir.File("hostile.vpal");
    WriteFile(answer, c.text);
    // Every file goes through both ways in, as a whole palette and as a group, and both must treat
    // it alike.
    for (bool group : {false, true}) {
      (group ? app.requests.colorModel.importGroupRequested : app.requests.colorModel.importColorModelRequested) = true;
      Serve();
      const Palette& p = app.editor.document.palette;
      if (c.refused) {
        EXPECT_EQ(app.editor.history.Count(), 0) << c.what;
        EXPECT_TRUE(app.requests.imports.importNoticeOpen) << c.what;
        EXPECT_EQ(app.requests.imports.importNotice, "Couldn't read hostile.vpal as a Velmo color model.") << c.what;
        // Lowered by hand, so the next refusal has to raise the notice itself.
        app.requests.imports.importNoticeOpen = false;
      } else {
        ASSERT_EQ(app.editor.history.Count(), 1) << c.what;
        EXPECT_GE(p.GroupCount(), 1) << c.what;
        std::vector<bool> seen(kNoSwatch, false);
        for (const Swatch& s : p.swatches) {
          // This has to be a fatal check ahead of the lookup: seen has kNoSwatch entries, so an id
          // at or above that would index past its end. The file with ids 70000, -5 and a repeated
          // 2 is the one that puts it to the test.
          ASSERT_LT(s.id, kNoSwatch) << c.what;
          EXPECT_FALSE(seen[s.id]) << c.what << ": id " << s.id << " twice";
          seen[s.id] = true;
          // The file asks for group 99, which must end up as a group that exists.
          EXPECT_TRUE(s.group >= 0 && s.group < p.GroupCount()) << c.what;
        }
        ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
        // Drops what is left of the undone step, so the next pass counts from zero.
        app.editor.history.Clear();
      }
      // Holds on both paths: a refused file never touched the palette, and an accepted one has
      // just been undone.
      EXPECT_EQ(p.SwatchCount(), before.SwatchCount()) << c.what;
      EXPECT_EQ(p.name, before.name) << c.what;
      EXPECT_EQ(p.groups, before.groups) << c.what;
    }
  }
  answer = dir.File("missing.vpal");
  app.requests.colorModel.importColorModelRequested = true;
  Serve();
  EXPECT_EQ(app.editor.history.Count(), 0);
}

// A model that cannot be written says so in the notice, titled for an export, for the whole
// palette and for one group alike.
TEST_F(ColorModelActionsTest, AnExportThatCannotBeWrittenSaysWhy) {
  answer = dir.File("no-such-folder/film.vpal");
  for (bool group : {false, true}) {
    app.requests.imports.importNoticeOpen = false;
    if (group)
      app.requests.colorModel.exportGroupIndex = 1;
    else
      app.requests.colorModel.exportColorModelRequested = true;
    Serve();
    EXPECT_TRUE(app.requests.imports.importNoticeOpen) << group;
    EXPECT_EQ(app.requests.imports.importNoticeTitle, "Export");
    EXPECT_EQ(app.requests.imports.importNotice, "Couldn't write film.vpal: the folder it goes into isn't there any more.");
  }
}

// Wherever the model cannot be written, the notice names the cause in the words of every other
// export, for the whole palette and for one group alike.
class ColorModelExportFailure : public ColorModelActionsTest,
                                public ::testing::WithParamInterface<testing::UnwritableCase> {};

TEST_P(ColorModelExportFailure, TheNoticeNamesTheCause) {
  const testing::UnwritableCase& c = GetParam();
  // Sets up one cause of failure and gives a target in it whose file name is film.vpal, the name
  // the notice quotes.
  testing::UnwritablePlace place(c.why, "film.vpal");
  // Some causes cannot be set up on every machine; the case is then skipped with its reason
  // instead of passing unchecked.
  if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
  answer = place.Target();
  for (bool group : {false, true}) {
    // Emptied before each pass, so the group export cannot pass on the text left by the palette
    // export.
    app.requests.imports.importNotice.clear();
    if (group)
      app.requests.colorModel.exportGroupIndex = 1;
    else
      app.requests.colorModel.exportColorModelRequested = true;
    ::testing::internal::CaptureStdout();
    // Standard output is captured around this call alone, so the comparison below can demand the
    // exact console line and nothing more.
    Serve();
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.requests.imports.importNotice, std::string("Couldn't write film.vpal: ") + c.words + ".") << group;
    // The console line says what the notice says, after the form scripts look for.
    EXPECT_EQ(console, std::string("[app] export ") + (group ? "group" : "color model") + " FAILED -> " + answer + ": " +
                           c.words + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ColorModelExportFailure, ::testing::ValuesIn(testing::UnwritableCases()),
                         testing::UnwritableName);

#if !defined(_WIN32)
// Over an earlier model on a disk that fills up: the earlier file is byte for byte what it was,
// nothing else is left in its folder, and the notice says the earlier file is kept.
TEST_F(ColorModelActionsTest, AFailedExportOverAnEarlierModelKeepsItAndSaysSo) {
  answer = dir.File("film.vpal");
  const std::string earlier = "{ \"velmo_palette\": 1 }";
  WriteFile(answer, earlier);
  for (bool group : {false, true}) {
    app.requests.imports.importNoticeOpen = false;
    if (group)
      app.requests.colorModel.exportGroupIndex = 1;
    else
      app.requests.colorModel.exportColorModelRequested = true;
    {
      // The inner block confines the full disk to the export; it is over before the checks read
      // the folder.
      testing::DiskFullAt full(16);
      Serve();
    }
    EXPECT_EQ(testing::ReadWhole(answer), earlier) << group;
    std::vector<std::string> names;
    ASSERT_TRUE(ListFolder(dir.path(), names));
    // The listing must match exactly, so a temporary file left behind by the failed export would
    // show up here.
    EXPECT_EQ(names, std::vector<std::string>{"film.vpal"}) << group;
    EXPECT_EQ(app.requests.imports.importNotice,
              "Couldn't write film.vpal: the disk is full. The earlier film.vpal is kept as it was.")
        << group;
  }
}
#endif

TEST_F(ColorModelActionsTest, ACancelledDialogDoesNothing) {
  answer.clear();
  // Three requests pending at once are all served by one call, and each opens its own dialog,
  // hence the three logged requests.
  app.requests.colorModel.importColorModelRequested = true;
  app.requests.colorModel.exportColorModelRequested = true;
  app.requests.colorModel.importGroupRequested = true;
  Serve();
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(app.editor.history.Count(), 0);
  // A cancelled request is used up as well; if it stayed set, the next call would open the dialog
  // again.
  EXPECT_FALSE(app.requests.colorModel.importColorModelRequested);
}

}  // namespace
}  // namespace velmo
