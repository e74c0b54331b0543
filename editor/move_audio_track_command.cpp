/*
 * Writes absolute offsets rather than adding a difference, so repeating Apply or Revert gives the
 * same result; the index is checked against the list on each call.
 */
#include "editor/move_audio_track_command.h"

#include "model/document.h"

namespace velmo {

Status MoveAudioTrackCommand::Apply(Document& doc) {
  if (index_ < 0 || index_ >= std::int32_t(doc.audioTracks.size())) return kStatusNotFound;
  doc.audioTracks[std::size_t(index_)].offset = to_;
  return kOk;
}

Status MoveAudioTrackCommand::Revert(Document& doc) {
  if (index_ < 0 || index_ >= std::int32_t(doc.audioTracks.size())) return kStatusNotFound;
  doc.audioTracks[std::size_t(index_)].offset = from_;
  return kOk;
}

}  // namespace velmo
