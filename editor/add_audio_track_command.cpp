#include "editor/add_audio_track_command.h"

#include "model/document.h"
#include "model/switches.h"

namespace velmo {

Status AddAudioTrackCommand::Apply(Document& doc) {
  if (std::int32_t(doc.audioTracks.size()) != index_) return kStatusUnavailable;
  static_cast<void>(doc.AddAudioTrack(track_));
  return kOk;
}

Status AddAudioTrackCommand::Revert(Document& doc) {
  if (index_ < 0 || index_ >= std::int32_t(doc.audioTracks.size())) return kStatusNotFound;
  // A redo brings the sound back muted or not as it went.
  KeepSwitches(doc.audioTracks[std::size_t(index_)], track_);
  doc.RemoveAudioTrack(index_);
  return kOk;
}

}  // namespace velmo
