/*
 * Edits a cut's camera keys and the film's sound tracks by index or frame. Each edit first turns
 * down a missing target with false, then stands the writer down, changes the document and marks it
 * changed. Key changes, track deletion and track moves go through ApplyAndPush, and a failed
 * status returns before anything is marked; the mute flag is flipped in place.
 */
#include "editor/camera_audio_edits.h"

#include <memory>

#include "editor/editor.h"
#include "editor/move_audio_track_command.h"
#include "editor/remove_audio_track_command.h"
#include "model/commands/camera_key_command.h"
#include "model/document.h"

namespace velmo {

// Relies on the keys being in frame order. With keys at 4, 10 and 15, index 1 gives 5 to 14; in a
// cut of 24 frames index 2 gives 11 to 23. On false the two outputs are left unwritten.
bool CameraKeyBounds(const Cut& cut, std::int32_t keyIndex, std::int32_t& lowest, std::int32_t& highest) {
  const std::int32_t count = std::int32_t(cut.cameraKeys.size());
  if (keyIndex < 0 || keyIndex >= count) return false;
  lowest = keyIndex > 0 ? cut.cameraKeys[std::size_t(keyIndex - 1)].frame + 1 : 0;
  highest = keyIndex + 1 < count ? cut.cameraKeys[std::size_t(keyIndex + 1)].frame - 1 : cut.length - 1;
  return true;
}

namespace {

// Works on a copy of the list, so the cut still holds the old keys when the command takes both
// lists. toFrame is used as given, without the limits of CameraKeyBounds, and is ignored when
// removing.
bool ChangeKeys(Editor& ed, std::int32_t cutIndex, std::int32_t frame, std::int32_t toFrame, bool remove) {
  Cut* cut = ed.document.CutAt(cutIndex);
  if (cut == nullptr || !HasCameraKey(cut->cameraKeys, frame)) return false;
  CameraKeyList after = cut->cameraKeys;
  CameraKey moved;
  for (const CameraKey& k : after)
    if (k.frame == frame) moved = k;
  if (RemoveCameraKey(after, frame) != kOk) return false;
  if (!remove) {
    if (toFrame == frame) return false;
    // Only the frame changes, so the key's rectangle and ease travel with it.
    moved.frame = toFrame;
    SetCameraKey(after, moved);
  }
  ed.StandDownWriter();
  const Status st = ed.ApplyAndPush(std::make_unique<CameraKeyCommand>(cut->id, cut->cameraKeys, after, "Camera Key"));
  if (st != kOk) return false;
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

}  // namespace

bool MoveCameraKey(Editor& ed, std::int32_t cutIndex, std::int32_t fromFrame, std::int32_t toFrame) {
  return ChangeKeys(ed, cutIndex, fromFrame, toFrame, false);
}

bool RemoveCameraKeyAt(Editor& ed, std::int32_t cutIndex, std::int32_t frame) {
  return ChangeKeys(ed, cutIndex, frame, frame, true);
}

bool DeleteAudioTrack(Editor& ed, std::int32_t index) {
  if (index < 0 || index >= std::int32_t(ed.document.audioTracks.size())) return false;
  ed.StandDownWriter();
  const Status st =
      ed.ApplyAndPush(std::make_unique<RemoveAudioTrackCommand>(index, ed.document.audioTracks[std::size_t(index)]));
  if (st != kOk) return false;
  ed.MarkChanged();
  return true;
}

bool ToggleAudioMute(Editor& ed, std::int32_t index) {
  if (index < 0 || index >= std::int32_t(ed.document.audioTracks.size())) return false;
  ed.StandDownWriter();
  ed.document.audioTracks[std::size_t(index)].mute = !ed.document.audioTracks[std::size_t(index)].mute;
  ed.MarkChanged();
  return true;
}

bool SetAudioStart(Editor& ed, std::int32_t index, std::int32_t startFrame) {
  if (index < 0 || index >= std::int32_t(ed.document.audioTracks.size())) return false;
  // The old offset goes into the command beside the new one, giving undo a frame to return to.
  const std::int32_t from = ed.document.audioTracks[std::size_t(index)].offset;
  if (from == startFrame) return false;
  ed.StandDownWriter();
  if (ed.ApplyAndPush(std::make_unique<MoveAudioTrackCommand>(index, from, startFrame)) != kOk) return false;
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

}  // namespace velmo
