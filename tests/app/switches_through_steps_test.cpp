// A switch (a layer's eye, lock, alpha lock and clip, a cut's tick, a sound's mute) is no undo
// step: set after a step that puts back a whole record it kept, or between its undo and redo, it
// stays as set through that step's undo and redo, in the film and in the project saved from it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_actions.h"
#include "editor/add_audio_track_command.h"
#include "editor/app_state.h"
#include "editor/camera_audio_edits.h"
#include "editor/layer_actions.h"
#include "editor/scene_edits.h"
#include "io/project_io.h"
#include "model/cut.h"
#include "tests/app/steps_film.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// The steps film: layers "a", "b" and "c", cuts "01" to "03", the sound "tone".
std::unique_ptr<AppState> Film() { return test::StepsFilm(); }

const Layer* LayerNamed(const Document& doc, const std::string& name) {
  for (const auto& l : doc.layers)
    if (l->name == name) return l.get();
  return nullptr;
}

std::int32_t CutIndexNamed(const Document& doc, const std::string& name) {
  for (std::int32_t c = 0; c < doc.CutCount(); ++c)
    if (doc.CutAt(c)->name == name) return c;
  return -1;
}

std::int32_t SoundIndexNamed(const Document& doc, const std::string& name) {
  for (std::size_t i = 0; i < doc.audioTracks.size(); ++i)
    if (doc.audioTracks[i].name == name) return std::int32_t(i);
  return -1;
}

struct Switch {
  const char* name;
  // The switch on its record in the film; nothing while the record is out of the film.
  std::function<std::optional<bool>(const Document&)> read;
  std::function<void(AppState&, bool)> set;  // as the interface sets it
};

Switch LayerSwitch(const char* name, const char* layer, bool Layer::*field) {
  return {name,
          [layer, field](const Document& doc) -> std::optional<bool> {
            const Layer* l = LayerNamed(doc, layer);
            if (l == nullptr) return std::nullopt;
            return l->*field;
          },
          [layer, field](AppState& a, bool on) {
            // The layer column's eye, lock and menu check boxes write the flag and mark the film.
            Layer* l = const_cast<Layer*>(LayerNamed(a.editor.document, layer));
            ASSERT_NE(l, nullptr);
            a.editor.StandDownWriter();
            l->*field = on;
            a.editor.MarkChanged();
          }};
}

Switch CutTick(const char* cut) {
  return {"tick",
          [cut](const Document& doc) -> std::optional<bool> {
            const Cut* c = doc.CutAt(CutIndexNamed(doc, cut));
            if (c == nullptr) return std::nullopt;
            return c->inTimeline;
          },
          [cut](AppState& a, bool on) {
            ASSERT_TRUE(SetCutIncluded(a.editor, CutIndexNamed(a.editor.document, cut), on));
          }};
}

Switch SoundMute(const char* sound) {
  return {"mute",
          [sound](const Document& doc) -> std::optional<bool> {
            const std::int32_t i = SoundIndexNamed(doc, sound);
            if (i < 0) return std::nullopt;
            return doc.audioTracks[std::size_t(i)].mute;
          },
          [sound](AppState& a, bool on) {
            const std::int32_t i = SoundIndexNamed(a.editor.document, sound);
            ASSERT_GE(i, 0);
            if (a.editor.document.audioTracks[std::size_t(i)].mute != on) {
              ASSERT_TRUE(ToggleAudioMute(a.editor, i));
            }
          }};
}

struct Row {
  const char* step;
  std::function<void(AppState&)> take;  // the step, asked for as the interface asks
  Switch sw;
};

void MergeDown(AppState& a) {
  a.editor.activeLayer = 1;
  a.requests.layers.mergeDownRequested = true;
  ProcessLayerRequests(a);
}

void DeleteCut(AppState& a) {
  a.requests.film.pendingCutRemoval = CutIndexNamed(a.editor.document, "02");
  ServePendingFilmChanges(a);
}

void ImportSound(AppState& a) {
  // What the audio import pushes once the file is read.
  AudioTrack beep;
  ASSERT_EQ(beep.SetPcm("beep", 8000, 1, std::vector<std::int16_t>(400, 2000)), kOk);
  Document& doc = a.editor.document;
  ASSERT_EQ(a.editor.ApplyAndPush(std::make_unique<AddAudioTrackCommand>(std::int32_t(doc.audioTracks.size()),
                                                                         std::move(beep))),
            kOk);
}

void DeleteSound(AppState& a) { ASSERT_TRUE(DeleteAudioTrack(a.editor, 0)); }

std::vector<Row> Rows() {
  return {
      {"merge down", MergeDown, LayerSwitch("eye", "a", &Layer::visible)},
      {"merge down", MergeDown, LayerSwitch("lock", "a", &Layer::locked)},
      {"merge down", MergeDown, LayerSwitch("alpha lock", "a", &Layer::alphaLock)},
      {"merge down", MergeDown, LayerSwitch("clip", "a", &Layer::clip)},
      {"delete cut", DeleteCut, CutTick("02")},
      {"import sound", ImportSound, SoundMute("beep")},
      {"delete sound", DeleteSound, SoundMute("tone")},
  };
}

// The switch in the film and in the project saved from it and read back.
void ExpectSwitch(const Row& row, const Document& doc, bool want, const std::string& project, const char* when) {
  SCOPED_TRACE(when);
  const std::optional<bool> now = row.sw.read(doc);
  if (!now) return;  // the step took the record away
  EXPECT_EQ(*now, want) << "in the film";
  ASSERT_EQ(SaveProject(doc, project, nullptr), kOk);
  Document back;
  ASSERT_EQ(LoadProject(project, back, nullptr), kOk);
  const std::optional<bool> saved = row.sw.read(back);
  ASSERT_TRUE(saved.has_value()) << "the saved project lacks the record";
  EXPECT_EQ(*saved, want) << "in the saved project";
}

TEST(SwitchesThroughSteps, ASwitchSetAroundAStepStaysAsSetThroughItsUndoAndRedo) {
  testing::ScratchDir scratch("switches");
  for (const Row& row : Rows()) {
    SCOPED_TRACE(std::string(row.step) + ", " + row.sw.name);
    auto app = Film();
    Editor& ed = app->editor;
    row.take(*app);
    ASSERT_EQ(ed.history.Count(), 1) << "the step was not taken";
    const std::string project = scratch.File("film.velmo");
    // Flips the switch where its record is in the film; the value the film must keep from now.
    bool want = false;
    bool flipped = false;
    const auto flip = [&] {
      const std::optional<bool> now = row.sw.read(ed.document);
      if (!now) return;
      want = !*now;
      row.sw.set(*app, want);
      flipped = true;
      ASSERT_EQ(ed.history.Count(), 1) << "the switch recorded a step";
    };
    for (int round = 0; round < 2; ++round) {
      flip();
      ASSERT_EQ(ed.history.Undo(ed.document), kOk);
      if (flipped) ExpectSwitch(row, ed.document, want, project, "after the undo");
      flip();
      ASSERT_EQ(ed.history.Redo(ed.document), kOk);
      ExpectSwitch(row, ed.document, want, project, "after the redo");
    }
    EXPECT_TRUE(flipped);
  }
}

}  // namespace
}  // namespace velmo
