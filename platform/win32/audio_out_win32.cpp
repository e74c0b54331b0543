// Sound output on Windows: waveOut with one prepared header per queued buffer and no callback.
// Every header and the samples under it stay untouched until waveOutReset has taken them back.

#include "platform/audio_out.h"

#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/audio_play_range.h"

namespace velmo {
namespace {

// A WAVEHDR counts bytes in 32 bits: long mixes go in pieces of whole frames.
constexpr std::size_t kMaxHeaderBytes = std::size_t(1) << 28;

struct QueuedBuffer {
  WAVEHDR header{};
  std::vector<std::int16_t> samples;  // what header.lpData points at; never resized once queued
};

}  // namespace

struct AudioOut::Device {
  HWAVEOUT out = nullptr;
  std::int32_t rate = 0;
  std::int32_t channels = 0;
  std::vector<std::unique_ptr<QueuedBuffer>> queued;  // in play order, done ones kept until Stop
  bool session = false;  // a Play queued something and no Stop came since: Append may add
  MMRESULT lastError = MMSYSERR_NOERROR;  // the open failure last printed
  std::int32_t opens = 0;
  mutable std::vector<std::int16_t> played;  // Played(), gathered from the queued buffers on demand
  bool record = false;

  Status Open(std::int32_t newRate, std::int32_t newChannels) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(newChannels);
    format.nSamplesPerSec = DWORD(newRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(newChannels * 2);
    format.nAvgBytesPerSec = DWORD(newRate) * DWORD(newChannels) * 2;
    format.cbSize = 0;
    HWAVEOUT handle = nullptr;
    const MMRESULT r = newChannels > 0xFFFF / 2 ? MMRESULT(WAVERR_BADFORMAT)
                                                : waveOutOpen(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (r != MMSYSERR_NOERROR) {
      // A machine without sound says so once, not on every play.
      if (r != lastError) {
        lastError = r;
        std::fprintf(stderr, "[audio_out] waveOutOpen failed (%u)\n", unsigned(r));
      }
      return kStatusBadFormat;
    }
    lastError = MMSYSERR_NOERROR;
    out = handle;
    rate = newRate;
    channels = newChannels;
    ++opens;
    return kOk;
  }

  bool Queue(const std::int16_t* samples, std::size_t count) {
    const std::size_t frameValues = std::size_t(channels);
    const std::size_t piece = kMaxHeaderBytes / sizeof(std::int16_t) / frameValues * frameValues;
    while (count > 0) {
      const std::size_t n = count < piece ? count : piece;
      auto buffer = std::make_unique<QueuedBuffer>();
      buffer->samples.assign(samples, samples + n);
      buffer->header.lpData = reinterpret_cast<LPSTR>(buffer->samples.data());
      buffer->header.dwBufferLength = DWORD(n * sizeof(std::int16_t));
      MMRESULT r = waveOutPrepareHeader(out, &buffer->header, sizeof(WAVEHDR));
      if (r == MMSYSERR_NOERROR) {
        r = waveOutWrite(out, &buffer->header, sizeof(WAVEHDR));
        if (r != MMSYSERR_NOERROR) waveOutUnprepareHeader(out, &buffer->header, sizeof(WAVEHDR));
      }
      if (r != MMSYSERR_NOERROR) {
        std::fprintf(stderr, "[audio_out] waveOutWrite failed (%u)\n", unsigned(r));
        return false;
      }
      queued.push_back(std::move(buffer));
      samples += n;
      count -= n;
    }
    return true;
  }

  void Stop() {
    if (out) {
      // Takes every header back from the device, so the buffers may be freed after it.
      waveOutReset(out);
      for (auto& buffer : queued) waveOutUnprepareHeader(out, &buffer->header, sizeof(WAVEHDR));
    }
    queued.clear();
    session = false;
    played.clear();
    played.shrink_to_fit();
  }

  void Close() {
    Stop();
    if (out) waveOutClose(out);
    out = nullptr;
    rate = 0;
    channels = 0;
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

  if (d.out && (d.rate != rate || d.channels != channels)) d.Close();
  if (!d.out) {
    const Status opened = d.Open(rate, channels);
    if (opened != kOk) return opened;
  }
  if (!d.Queue(samples + range.offset, range.values)) {
    d.Stop();
    return kStatusBadFormat;
  }
  d.session = true;
  return kOk;
}

Status AudioOut::Append(const std::int16_t* samples, std::size_t count) {
  Device& d = *device_;
  if (!d.session || !d.out || samples == nullptr || count == 0 || count % std::size_t(d.channels) != 0)
    return kStatusInvalid;
  if (!d.Queue(samples, count)) return kStatusBadFormat;
  return kOk;
}

void AudioOut::Stop() { device_->Stop(); }

void AudioOut::Close() { device_->Close(); }

bool AudioOut::Playing() const {
  const Device& d = *device_;
  if (!d.session) return false;
  for (const auto& buffer : d.queued)
    if (!(buffer->header.dwFlags & WHDR_DONE)) return true;
  return false;
}

const std::vector<std::int16_t>& AudioOut::Played() const {
  const Device& d = *device_;
  d.played.clear();
  if (!d.record) return d.played;
  for (const auto& buffer : d.queued) d.played.insert(d.played.end(), buffer->samples.begin(), buffer->samples.end());
  return d.played;
}

void AudioOut::RecordPlayed(bool on) { device_->record = on; }

std::int32_t AudioOut::DeviceOpens() const { return device_->opens; }

}  // namespace velmo
