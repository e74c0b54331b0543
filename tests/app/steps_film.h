#pragma once
// The small film the undo-step tables share, and the drags they drive as the interface does.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "editor/app_state.h"
#include "editor/camera_key_edits.h"
#include "editor/layer_look_edits.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {

// Layers "a", "b" and "c" (bottom up), "c" in the group "g"; cuts "01" (6 frames) and "02"
// (4 frames, with camera keys on its frames 0 and 3) in "SCENE 1", and "SCENE 2" with cut "03";
// a cel on each layer on frames 0 to 2 of "01"; the sound "tone"; a palette of two swatches in
// two groups. The film reads saved.
inline std::unique_ptr<AppState> StepsFilm() {
  auto app = std::make_unique<AppState>();
  Editor& ed = app->editor;
  BuildFilm(ed, {"a", "b", "c"}, {6, 4, 3});
  for (std::int32_t l = 0; l < 3; ++l) PutCel(ed, 0, l, {0, 1, 2});
  Document& doc = ed.document;
  doc.LayerAt(2)->group = doc.AddLayerGroup("g")->id;
  doc.AddScene("SCENE 2");
  doc.CutAt(2)->scene = 1;
  SetCameraKey(doc.CutAt(1)->cameraKeys, {0, 0, 0, 16, 12, kEaseLinear, 1.0f});
  SetCameraKey(doc.CutAt(1)->cameraKeys, {3, 4, 2, 16, 12, kEaseLinear, 1.0f});
  AudioTrack tone;
  EXPECT_EQ(tone.SetPcm("tone", 8000, 1, std::vector<std::int16_t>(800, 1000)), kOk);
  EXPECT_GE(doc.AddAudioTrack(std::move(tone)), 0);
  doc.palette.AddGroup("skin");
  doc.palette.Add("ink", 0xFF281E1Eu, 0);
  doc.palette.Add("paper", 0xFFDCECF0u, 1);
  doc.RecountFrames();
  ed.changed = &app->requests.document.unsavedChanges;
  app->requests.document.unsavedChanges = 0;
  return app;
}

// The layer menu's Opacity slider, pressed, moved through `values` and let go.
inline void DragOpacity(Editor& ed, std::int32_t layer, std::initializer_list<float> values) {
  LayerOpacityDrag drag;
  BeginLayerOpacityDrag(ed, drag, layer);
  for (float v : values) static_cast<void>(SetLayerOpacityLive(ed, drag, v));
  static_cast<void>(EndLayerOpacityDrag(ed, drag));
}

// The camera card's width field dragged through `widths` on cut "02", between its keys.
inline void DragCameraWidth(AppState& app, std::initializer_list<float> widths) {
  app.editor.playhead = 8;
  ServeCameraCard(app);
  CameraPanel& p = app.requests.camera;
  for (float w : widths) {
    p.cameraRect.width = w;
    p.cameraRectEdit = CameraEdit::kLive;
    ServeCameraCard(app);
  }
  p.cameraRectEdit = CameraEdit::kCommit;
  ServeCameraCard(app);
}

}  // namespace velmo::test
