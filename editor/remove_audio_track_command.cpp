#include "editor/remove_audio_track_command.h"

#include "model/document.h"
#include "model/reader_guard.h"
#include "model/switches.h"

namespace velmo {

Status RemoveAudioTrackCommand::Apply(Document& doc) {
  if (index_ < 0 || index_ >= std::int32_t(doc.audioTracks.size())) return kStatusNotFound;
  // The undo brings the sound back muted or not as it went.
  KeepSwitches(doc.audioTracks[std::size_t(index_)], track_);
  doc.RemoveAudioTrack(index_);
  return kOk;
}

Status RemoveAudioTrackCommand::Revert(Document& doc) {
  if (index_ < 0 || index_ > std::int32_t(doc.audioTracks.size())) return kStatusNotFound;
  GuardMutation("RemoveAudioTrackCommand::Revert");
  doc.audioTracks.insert(doc.audioTracks.begin() + index_, track_);
  return kOk;
}

}  // namespace velmo
