#pragma once
// Edits of the dope sheet's camera-key row and sound rows. Camera keys change through one
// "Camera Key" CameraKeyCommand; deleting a sound track is one undoable "Delete Audio Track"
// step (a click on a small cross must not lose a sound for good), and sliding one is one "Move
// Sound" step, as a key drag is. Muting a track marks the film changed without an undo entry,
// as a layer's eye does: a switch, not an edit of the film's content.

#include <cstdint>

namespace velmo {

struct Cut;
class Editor;

// The frames a cut's camera key may be dragged to: one past its neighbours, the whole cut for
// the only key. False when there is no such key.
bool CameraKeyBounds(const Cut& cut, std::int32_t keyIndex, std::int32_t& lowest, std::int32_t& highest);
bool MoveCameraKey(Editor& ed, std::int32_t cutIndex, std::int32_t fromFrame, std::int32_t toFrame);
bool RemoveCameraKeyAt(Editor& ed, std::int32_t cutIndex, std::int32_t frame);

bool DeleteAudioTrack(Editor& ed, std::int32_t index);
bool ToggleAudioMute(Editor& ed, std::int32_t index);
// One "Move Sound" step to the new start frame; false (and no step) when it is where it was or
// there is no such track.
bool SetAudioStart(Editor& ed, std::int32_t index, std::int32_t startFrame);

}  // namespace velmo
