#pragma once
// audio_out: plays one prepared buffer of interleaved signed 16-bit PCM through the system's
// sound device. No streaming and no mixing here: each Play replaces what was playing, and the
// device stays open between plays of the same format.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/status.h"

namespace velmo {

class AudioOut {
 public:
  AudioOut();
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Plays `count` values (frames x channels) from `startSeconds` on (negative: from 0).
  // kStatusInvalid for missing samples, a count of 0, or a rate or channel count below 1; kOk
  // and silence when the start lies past the end; kStatusBadFormat when the device fails (the
  // failure is printed once, not on every play).
  Status Play(const std::int16_t* samples, std::size_t count, std::int32_t rate, std::int32_t channels,
              double startSeconds);
  // Queues more values after what the last Play started, so a long mix can start playing
  // from its first second while the rest is still being mixed. kStatusInvalid when no Play has
  // queued anything since the last Stop (a buffer that has merely played out still takes more,
  // late) or `count` is not a whole number of frames; kStatusBadFormat when the device refuses.
  Status Append(const std::int16_t* samples, std::size_t count);
  void Stop();
  void Close();
  bool Playing() const;
  // Every value handed to the device since the last Play, from its start offset on, kept only
  // while RecordPlayed is on (tests and checks: ten minutes of stereo is over 100 MB).
  const std::vector<std::int16_t>& Played() const;
  void RecordPlayed(bool on);
  // How many times a device has been opened: a play of the same format reuses the open device,
  // a change of rate or channel count opens it anew.
  std::int32_t DeviceOpens() const;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace velmo
