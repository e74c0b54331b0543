// The dope sheet's drags through a private interface context: each raises the drag flag the
// film requests wait on and drops it however it ends (released over the sheet or outside the
// window); the cut-end handles take their press from the ruler and record one step even when
// dragged out of view; and while a job reads the film no drag, drop or click writes it, the
// camera-key and sound rows' included.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/file_jobs.h"
#include "model/document.h"
#include "tests/ui/timeline_test_steps.h"
#include "tests/ui/ui_test_support.h"
#include "ui/timeline.h"

namespace velmo {
namespace {

constexpr float kTop = test::kSheetTop;
constexpr float kBandY = kTop + 24 + 7;
constexpr float kRulerY = kTop + 24 + 14 + 8;
constexpr float kCell = 26.0f;
// Under the default film's three layer rows: the camera-key row, then the one sound row.
constexpr float kCameraRowY = test::kSheetRow0 + 3 * 30 + 15;
constexpr float kSoundRowY = test::kSheetRow0 + 4 * 30 + 15;
using test::kSheetCells;
using test::kSheetRow0;
using test::PutHold;
using test::SheetStep;

void ShortCut(AppState& app) {
  app.editor.document.CutAt(0)->length = 10;
  app.editor.document.RecountFrames();
}

// A second camera key at frame 10 of the cut (the default film keys frame 0).
void SecondCameraKey(AppState& app) {
  CameraKeyList& keys = app.editor.document.CutAt(0)->cameraKeys;
  CameraKey key = keys.front();
  key.frame = 10;
  SetCameraKey(keys, key);
}

// A second of sound starting at frame 0.
void SoundTrack(AppState& app) {
  AudioTrack track;
  ASSERT_EQ(track.SetPcm("tone", 8000, 1, std::vector<std::int16_t>(8000, 3000)), kOk);
  app.editor.document.audioTracks.push_back(std::move(track));
}

// Selects the top row's first cell, so a press there starts a block drag.
void SelectFirstCell(AppState& app) {
  SheetStep(app, kSheetCells + 13, kSheetRow0 + 15);
  SheetStep(app, kSheetCells + 13, kSheetRow0 + 15, 0, true);
  SheetStep(app, kSheetCells + 13, kSheetRow0 + 15, 0, false);
  SheetStep(app, kSheetCells + 13, kSheetRow0 + 15);
}

struct DragCase {
  const char* name;
  std::function<void(AppState&)> setup;
  float x, y;    // the press
  float dx, dy;  // the pointer's travel while held
};

TEST(TimelineDragGuard, EveryDragRaisesTheFlagAndDropsItHoweverItEnds) {
  const DragCase cases[] = {
      {"key", [](AppState& a) { PutHold(a, 2, 0, 3); }, kSheetCells + 13, kSheetRow0 + 15, kCell * 4, 0},
      {"key off its row", [](AppState& a) { PutHold(a, 2, 0, 3); }, kSheetCells + 13, kSheetRow0 + 15, kCell, 30},
      {"hold end", [](AppState& a) { PutHold(a, 2, 0, 3); }, kSheetCells + kCell * 3 - 3, kSheetRow0 + 15, kCell * 3, 0},
      {"block",
       [](AppState& a) {
         PutHold(a, 2, 0, 1);
         SelectFirstCell(a);
       },
       kSheetCells + 13, kSheetRow0 + 15, kCell * 3, 0},
      {"cut end", ShortCut, kSheetCells + kCell * 10, kRulerY, kCell * 2, 0},
      {"cut in the band", ShortCut, kSheetCells + 40, kBandY, 10, 0},
      {"camera key", SecondCameraKey, kSheetCells + kCell * 10 + 13, kCameraRowY, kCell * 3, 0},
      {"sound start", SoundTrack, kSheetCells + kCell * 2 + 5, kSoundRowY, kCell * 3, 0},
  };
  for (const bool outside : {false, true}) {
    for (const DragCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (outside ? ", let go outside the window" : ""));
      test::ImGuiScope scope;
      auto app = test::FilmApp();
      c.setup(*app);
      SheetStep(*app, c.x, c.y);
      EXPECT_FALSE(app->requests.timeline.sheetDragActive);
      SheetStep(*app, c.x, c.y, 0, true);
      SheetStep(*app, c.x + c.dx, c.y + c.dy);
      SheetStep(*app, c.x + c.dx, c.y + c.dy);
      EXPECT_TRUE(app->requests.timeline.sheetDragActive);
      if (outside) {
        SheetStep(*app, 700, 100);  // above the strip
        SheetStep(*app, 700, 100, 0, false);
      } else {
        SheetStep(*app, c.x + c.dx, c.y + c.dy, 0, false);
      }
      SheetStep(*app, 700, 100);
      EXPECT_FALSE(app->requests.timeline.sheetDragActive);
      EXPECT_LE(app->editor.history.PushCount(), 1u);
    }
  }
}

TEST(TimelineDragGuard, FoldingTheSheetEndsALiveDrag) {
  test::ImGuiScope scope;
  auto app = test::FilmApp();
  PutHold(*app, 2, 0, 3);
  const float x = kSheetCells + 13, y = kSheetRow0 + 15;
  SheetStep(*app, x, y);
  SheetStep(*app, x, y, 0, true);
  SheetStep(*app, x + kCell * 4, y);
  ASSERT_TRUE(app->requests.timeline.sheetDragActive);
  test::Frame([&] { DrawTimeline(*app, 0, kTop, 0, 0); });  // no room: the sheet is not drawn
  EXPECT_FALSE(app->requests.timeline.sheetDragActive);
  EXPECT_EQ(app->editor.history.PushCount(), 1u) << "the live retime is recorded";
  SheetStep(*app, x + kCell * 4, y, 0, false);
}

struct CutEndCase {
  const char* name;
  std::int32_t length;  // of the only cut
  float dx;             // the handle's travel
  std::int32_t want;
};

TEST(TimelineDragGuard, CutEndDragIsOneLengthStepEvenOutOfView) {
  const CutEndCase cases[] = {
      {"inside the view", 10, kCell * 2, 13},  // the length reaches the cell under the pointer
      {"past the right edge", 24, 20, 25},
  };
  for (const CutEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ImGuiScope scope;
    auto app = test::FilmApp();
    app->editor.document.CutAt(0)->length = c.length;
    app->editor.document.RecountFrames();
    app->editor.playhead = 0;
    const float hx = kSheetCells + kCell * float(c.length);
    SheetStep(*app, hx, kRulerY);
    SheetStep(*app, hx, kRulerY, 0, true);
    SheetStep(*app, hx + c.dx, kRulerY);
    SheetStep(*app, hx + c.dx, kRulerY);
    SheetStep(*app, hx + c.dx, kRulerY);
    SheetStep(*app, hx + c.dx, kRulerY, 0, false);
    SheetStep(*app, hx + c.dx, kRulerY);
    EXPECT_EQ(app->editor.playhead, 0) << "the ruler took the press";
    EXPECT_EQ(app->editor.document.CutAt(0)->length, c.want);
    EXPECT_EQ(app->editor.history.PushCount(), 1u);
    EXPECT_STREQ(app->editor.history.UndoLabel(), "Cut Length");
    EXPECT_FALSE(app->requests.timeline.sheetDragActive);
  }
}

// What the sheet's rows can change: the top layer's cells, the camera keys, the sounds.
struct RowsState {
  std::vector<std::uint32_t> cells;
  std::vector<std::int32_t> keyFrames;
  std::vector<std::int32_t> soundStarts;
  std::vector<bool> soundMutes;
  bool operator==(const RowsState&) const = default;
};

RowsState RowsOf(const AppState& app) {
  RowsState r;
  const Cut& cut = *app.editor.document.CutAt(0);
  r.cells = cut.Track(2)->cels;
  for (const CameraKey& k : cut.cameraKeys) r.keyFrames.push_back(k.frame);
  for (const AudioTrack& t : app.editor.document.audioTracks) {
    r.soundStarts.push_back(t.offset);
    r.soundMutes.push_back(t.mute);
  }
  return r;
}

TEST(TimelineDragGuard, NoDragWritesTheFilmWhileAJobReadsIt) {
  enum When { kBeforePress, kMidDrag };
  struct BusyCase {
    const char* name;
    std::function<void(AppState&)> setup;
    float x, y;
    int button;  // 0 drags, 1 right-clicks
    float dx;    // the pointer's travel while held
    When when;
  };
  const auto hold = [](AppState& a) { PutHold(a, 2, 0, 3); };
  const auto block = [](AppState& a) {
    PutHold(a, 2, 0, 1);
    SelectFirstCell(a);
  };
  const float holdEnd = kSheetCells + kCell * 3 - 3, cameraKey = kSheetCells + kCell * 10 + 13;
  const float soundCells = kSheetCells + kCell * 2 + 5, soundMute = 14, soundDelete = kSheetCells - 11;
  const BusyCase cases[] = {
      {"hold end pressed during a save", hold, holdEnd, kSheetRow0 + 15, 0, kCell * 4, kBeforePress},
      {"hold end dragged on after a save began", hold, holdEnd, kSheetRow0 + 15, 0, kCell * 4, kMidDrag},
      {"block pressed during a save", block, kSheetCells + 13, kSheetRow0 + 15, 0, kCell * 4, kBeforePress},
      {"block dropped after a save began", block, kSheetCells + 13, kSheetRow0 + 15, 0, kCell * 4, kMidDrag},
      {"camera key pressed during a save", SecondCameraKey, cameraKey, kCameraRowY, 0, kCell * 4, kBeforePress},
      {"camera key let go after a save began", SecondCameraKey, cameraKey, kCameraRowY, 0, kCell * 4, kMidDrag},
      {"camera key right-clicked during a save", SecondCameraKey, cameraKey, kCameraRowY, 1, 0, kBeforePress},
      {"sound pressed during a save", SoundTrack, soundCells, kSoundRowY, 0, kCell * 4, kBeforePress},
      {"sound muted during a save", SoundTrack, soundMute, kSoundRowY, 0, 0, kBeforePress},
      {"sound deleted during a save", SoundTrack, soundDelete, kSoundRowY, 0, 0, kBeforePress},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ImGuiScope scope;
    auto app = test::FilmApp();
    c.setup(*app);
    const auto busy = [&] {
      app->saveJob = std::make_unique<SaveJob>();
      Document::BeginBackgroundRead();  // a write from here on ends the process
    };
    if (c.when == kBeforePress) busy();
    SheetStep(*app, c.x, c.y);
    SheetStep(*app, c.x, c.y, c.button, true);
    if (c.when == kMidDrag) busy();
    const RowsState rows = RowsOf(*app);
    SheetStep(*app, c.x + c.dx, c.y);
    SheetStep(*app, c.x + c.dx, c.y);
    SheetStep(*app, c.x + c.dx, c.y, c.button, false);
    SheetStep(*app, c.x + c.dx, c.y);
    Document::EndBackgroundRead();
    EXPECT_TRUE(RowsOf(*app) == rows) << "the film changed under the save";
    EXPECT_EQ(app->editor.history.PushCount(), 0u);
    EXPECT_FALSE(app->requests.timeline.sheetDragActive);
    app->saveJob.reset();
  }
}

}  // namespace
}  // namespace velmo
