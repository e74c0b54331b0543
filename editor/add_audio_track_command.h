#pragma once
// A sound track added at the end of the film's list (an audio import); undo takes it out again.

#include <cstdint>
#include <utility>

#include "model/audio_track.h"
#include "model/command.h"

namespace velmo {

class AddAudioTrackCommand : public Command {
 public:
  // `index` is where the track lands: the list's length before it was added.
  AddAudioTrackCommand(std::int32_t index, AudioTrack track) : index_(index), track_(std::move(track)) {}

  // kStatusUnavailable unless the list is as long as it was before the track was added.
  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Import Audio"; }
  std::uint64_t Bytes() const override { return 64 + track_.samples.size() * 2 + track_.levels.size(); }

 private:
  std::int32_t index_;
  AudioTrack track_;
};

}  // namespace velmo
