#pragma once
// A sound track taken out of the film; undo puts it back at its place in the list.

#include <cstdint>
#include <utility>

#include "model/audio_track.h"
#include "model/command.h"

namespace velmo {

class RemoveAudioTrackCommand : public Command {
 public:
  RemoveAudioTrackCommand(std::int32_t index, AudioTrack track) : index_(index), track_(std::move(track)) {}

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return "Delete Audio Track"; }
  std::uint64_t Bytes() const override { return 64 + track_.samples.size() * 2 + track_.levels.size(); }

 private:
  std::int32_t index_;
  AudioTrack track_;
};

}  // namespace velmo
