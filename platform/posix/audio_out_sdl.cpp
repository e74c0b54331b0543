// Sound output on Linux: one SDL audio device fed by SDL_QueueAudio, so a play is one prepared
// buffer and no callback of ours ever runs on SDL's audio thread.

#include "platform/audio_out.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_play_range.h"

namespace velmo {
namespace {

// Frames per device period: about 43 ms at 48 kHz, short enough for scrubbing to feel direct.
constexpr Uint16 kDevicePeriodFrames = 2048;
// SDL_QueueAudio takes a 32-bit byte count: long mixes go in pieces of whole frames.
constexpr std::size_t kMaxQueueBytes = std::size_t(1) << 28;

}  // namespace

struct AudioOut::Device {
  bool subsystem = false;  // our reference on SDL's audio subsystem
  SDL_AudioDeviceID id = 0;
  std::int32_t rate = 0;
  std::int32_t channels = 0;
  bool session = false;  // a Play queued something and no Stop came since: Append may add
  std::vector<std::int16_t> played;
  bool record = false;
  std::string lastError;  // the open failure last printed; empty after a successful open
  std::int32_t opens = 0;

  // Prints a device failure unless it is the one printed last, so a machine without sound
  // says so once rather than on every play.
  void Report(const char* what) {
    const std::string error = std::string(what) + " (" + SDL_GetError() + ")";
    if (error == lastError) return;
    lastError = error;
    std::fprintf(stderr, "[audio_out] %s failed\n", error.c_str());
  }

  Status Open(std::int32_t newRate, std::int32_t newChannels) {
    if (!subsystem) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Report("SDL audio init");
        return kStatusBadFormat;
      }
      subsystem = true;
    }
    if (newChannels > 255) {
      SDL_SetError("%d channels", int(newChannels));
      Report("SDL_OpenAudioDevice");
      return kStatusBadFormat;
    }
    SDL_AudioSpec want{};
    want.freq = newRate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(newChannels);
    want.samples = kDevicePeriodFrames;
    // No allowed changes: SDL converts to whatever the hardware wants.
    id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
      Report("SDL_OpenAudioDevice");
      return kStatusBadFormat;
    }
    lastError.clear();
    rate = newRate;
    channels = newChannels;
    ++opens;
    return kOk;
  }

  bool Queue(const std::int16_t* samples, std::size_t count) {
    const std::size_t frameBytes = std::size_t(channels) * sizeof(std::int16_t);
    const std::size_t piece = kMaxQueueBytes / frameBytes * frameBytes;
    const auto* bytes = reinterpret_cast<const Uint8*>(samples);
    std::size_t left = count * sizeof(std::int16_t);
    while (left > 0) {
      const std::size_t n = left < piece ? left : piece;
      if (SDL_QueueAudio(id, bytes, Uint32(n)) != 0) {
        std::fprintf(stderr, "[audio_out] SDL_QueueAudio failed (%s)\n", SDL_GetError());
        return false;
      }
      bytes += n;
      left -= n;
    }
    if (record) played.insert(played.end(), samples, samples + count);
    return true;
  }

  void Stop() {
    if (id != 0) {
      SDL_PauseAudioDevice(id, 1);
      SDL_ClearQueuedAudio(id);
    }
    session = false;
    played.clear();
    played.shrink_to_fit();
  }

  void Close() {
    Stop();
    if (id != 0) SDL_CloseAudioDevice(id);
    id = 0;
    rate = 0;
    channels = 0;
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem = false;
  }
};

AudioOut::AudioOut() : device_(std::make_unique<Device>()) {}

AudioOut::~AudioOut() { Close(); }

Status AudioOut::Play(const std::int16_t* samples, std::size_t count, std::int32_t rate, std::int32_t channels,
                      double startSeconds) {
  Device& d = *device_;
  d.Stop();
  PlayRange range;
  if (const Status s = PlayRangeFor(samples, count, rate, channels, startSeconds, range); s != kOk) return s;
  if (range.values == 0) return kOk;

  if (d.id != 0 && (d.rate != rate || d.channels != channels)) {
    SDL_CloseAudioDevice(d.id);
    d.id = 0;
  }
  if (d.id == 0) {
    const Status opened = d.Open(rate, channels);
    if (opened != kOk) return opened;
  }
  if (!d.Queue(samples + range.offset, range.values)) {
    d.Stop();
    return kStatusBadFormat;
  }
  d.session = true;
  SDL_PauseAudioDevice(d.id, 0);
  return kOk;
}

Status AudioOut::Append(const std::int16_t* samples, std::size_t count) {
  Device& d = *device_;
  if (!d.session || d.id == 0 || samples == nullptr || count == 0 || count % std::size_t(d.channels) != 0)
    return kStatusInvalid;
  if (!d.Queue(samples, count)) return kStatusBadFormat;
  return kOk;
}

void AudioOut::Stop() { device_->Stop(); }

void AudioOut::Close() { device_->Close(); }

bool AudioOut::Playing() const {
  const Device& d = *device_;
  return d.session && d.id != 0 && SDL_GetQueuedAudioSize(d.id) > 0;
}

const std::vector<std::int16_t>& AudioOut::Played() const { return device_->played; }

void AudioOut::RecordPlayed(bool on) { device_->record = on; }

std::int32_t AudioOut::DeviceOpens() const { return device_->opens; }

}  // namespace velmo
