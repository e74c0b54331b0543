#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "editor/autosave_hook.h"
#include "editor/camera_audio_edits.h"
#include "editor/editor.h"
#include "editor/scene_edits.h"
#include "io/autosave.h"
#include "model/commands/batch_command.h"
#include "model/reader_guard.h"
#include "paint/bucket_fill.h"
#include "paint/free_transform.h"
#include "tests/editor/editor_film.h"
#include "tests/io/scratch_dir.h"

namespace velmo::test {
namespace {

// Stands in for the autosaver: a background reader walks the film until it is stood down.
struct FakeWriter {
  std::optional<BackgroundReadScope> reading;
  int standDowns = 0;
  void Start() { reading.emplace(); }
  void Stop() {
    if (reading) ++standDowns;
    reading.reset();
  }
};

TEST(WriterStandDown, NoEditorOperationReshapesTheFilmUnderARunningWriter) {
  struct Op {
    const char* name;
    std::function<void(Editor&)> run;
  };
  BrushPreset brush;
  const Op ops[] = {
      {"stroke on an empty frame", [](Editor& ed) { ed.playhead = 6; DabAt(ed, 2, 2); }},
      {"stroke on a shared cel", [](Editor& ed) { ed.playhead = 4; DabAt(ed, 2, 2); }},
      {"clear", [](Editor& ed) { ed.playhead = 7; ed.ClearCel(); }},
      {"flip", [](Editor& ed) { ed.playhead = 4; ed.FlipCel(); }},
      {"fill", [&](Editor& ed) { ed.playhead = 6; ed.Fill(3, 3, FillOptions{}, brush, nullptr, -1, nullptr); }},
      {"cut frames", [](Editor& ed) { ed.CutFrames({0, 1, 0, 2}, true); }},
      {"paste past the track", [](Editor& ed) {
         ed.CutFrames({0, 1, 0, 2}, false);
         ed.playhead = 10;
         ed.PasteFrames(nullptr);
       }},
      {"duplicate layer", [](Editor& ed) { ed.DuplicateLayer(0); }},
      {"expose on fours", [](Editor& ed) { ed.ExposeOn(4); }},
      {"new cel", [](Editor& ed) { ed.playhead = 9; ed.NewCel(false); }},
      {"remove key", [](Editor& ed) { ed.RemoveKey(); }},
      {"transform", [](Editor& ed) {
         BatchCommand batch("Transform");
         ed.Transform({0, 1, 0, 2}, FreeTransform{}, nullptr, -1, batch);
       }},
      {"tween", [](Editor& ed) {
         ed.document.LayerAt(1)->kind = kLayerLinework;
         ed.document.CelAt(ed.document.CutAt(0)->Track(1)->At(0))->strokes.resize(1);
         ed.document.CelAt(ed.document.CutAt(0)->Track(1)->At(0))->strokes[0].points = {{1, 1, 1}};
         ed.document.CelAt(ed.document.CutAt(0)->Track(1)->At(5))->strokes.resize(1);
         ed.document.CelAt(ed.document.CutAt(0)->Track(1)->At(5))->strokes[0].points = {{9, 9, 1}};
         ed.activeLayer = 1;
         EXPECT_EQ(ed.Tween(2), nullptr);
       }},
      {"adopt", [](Editor& ed) { ed.AdoptDoc(Document(8, 8)); }},
      {"move a sound", [](Editor& ed) {
         ed.document.audioTracks.emplace_back();
         EXPECT_TRUE(SetAudioStart(ed, 0, 3));
       }},
      {"fold a scene", [](Editor& ed) { EXPECT_TRUE(ToggleSceneFolded(ed, 0)); }},
      {"mute a sound", [](Editor& ed) {
         ed.document.audioTracks.emplace_back();
         EXPECT_TRUE(ToggleAudioMute(ed, 0));
       }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    Editor ed;
    BuildFilm(ed, {"a", "b"}, {12});
    ed.document.AddScene("A");  // the cut's scene
    PutCel(ed, 0, 0, {0, 1, 4, 5});  // shared: two runs
    PutCel(ed, 0, 1, {0});
    PutCel(ed, 0, 1, {5});
    FakeWriter writer;
    ed.autosaver = [&writer] { writer.Stop(); };
    writer.Start();
    op.run(ed);  // a guarded mutation under the reader would end the process here
    EXPECT_EQ(writer.standDowns, 1);
    writer.Stop();
  }
}

TEST(WriterStandDown, ARunningAutosaveIsStoodDownBeforeAStroke) {
  const testing::ScratchDir folder("autosave-hook");
  {
    Editor ed;
    BuildFilm(ed, {"a"}, {8});
    PutCel(ed, 0, 0, {0, 1, 4, 5});
    Autosaver autosaver(folder.path());
    autosaver.Configure(true, 0.5, 0.5);
    AttachAutosaver(ed, autosaver);
    autosaver.NoteChange(0.0);
    autosaver.Tick(100.0, ed.document, true, false, "");
    ASSERT_TRUE(autosaver.Writing());
    ed.playhead = 4;
    DabAt(ed, 3, 3);  // forks the shared cel: a structural change
    EXPECT_FALSE(autosaver.Writing());
    EXPECT_TRUE(autosaver.Dirty());
    EXPECT_EQ(ed.history.Count(), 1);
    DetachAutosaver(ed);
  }
}

// Paste Frames puts many frames into the film at once: its autosave comes a moment after it,
// not after the cool time since the last write; a timing edit waits for both.
TEST(WriterStandDown, PastedFramesAreAutosavedSoon) {
  const testing::ScratchDir folder("autosave-paste");
  struct Case {
    const char* name;
    std::function<void(Editor&)> edit;
    double due;
  } cases[] = {
      {"Paste Frames", [](Editor& ed) {
         ed.CutFrames({0, 1, 0, 2}, false);
         ed.playhead = 10;
         ed.PasteFrames(nullptr);
       }, Autosaver::kLargeChangeGraceSeconds},
      {"expose on fours", [](Editor& ed) {
         ed.ExposeOn(4);
         ed.MarkChanged();
       }, 30.0},
  };
  for (const Case& c : cases) {
    Editor ed;
    BuildFilm(ed, {"a"}, {8});
    Autosaver autosaver(folder.path());
    autosaver.Configure(true, 8.0, 30.0);
    ChangesSeen seen{ed.changeCount, ed.largeChangeCount};
    autosaver.NoteChange(0.0);
    autosaver.Tick(8.0, ed.document, true, false, "");
    ASSERT_TRUE(autosaver.Writing()) << c.name;
    while (!autosaver.WriteFinished()) std::this_thread::yield();
    autosaver.Tick(10.0, ed.document, true, false, "");  // collected: the cool time runs from here
    c.edit(ed);
    NoteEditorChanges(ed, autosaver, seen, 10.0);
    EXPECT_DOUBLE_EQ(autosaver.SecondsToNextWrite(10.0, true, false), c.due) << c.name;
  }
}

// A sheet or card edit records a change without any stroke: the autosave must still hear of it,
// or work that never touched a pen would never reach the recovery file.
TEST(WriterStandDown, AnEditWithoutAStrokeStartsTheAutosaveGrace) {
  const testing::ScratchDir folder("autosave-notes");
  {
    Editor ed;
    BuildFilm(ed, {"a"}, {8});
    Autosaver autosaver(folder.path());
    autosaver.Configure(true, 1.0, 0.5);
    ChangesSeen seen{ed.changeCount, ed.largeChangeCount};
    NoteEditorChanges(ed, autosaver, seen, 10.0);
    autosaver.Tick(50.0, ed.document, true, false, "");
    EXPECT_FALSE(autosaver.Writing()) << "nothing changed: nothing to write";
    ed.ExposeOn(2);  // a timing edit, as the dope sheet makes
    ed.MarkChanged();
    NoteEditorChanges(ed, autosaver, seen, 60.0);
    EXPECT_EQ(seen.all, ed.changeCount);
    autosaver.Tick(60.5, ed.document, true, false, "");
    EXPECT_FALSE(autosaver.Writing()) << "the grace time has not passed";
    autosaver.Tick(61.5, ed.document, true, false, "");
    EXPECT_TRUE(autosaver.Writing());
    autosaver.StopWorker();
  }
}

}  // namespace
}  // namespace velmo::test
