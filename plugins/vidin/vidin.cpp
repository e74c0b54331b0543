// vidin: the video-import plug-in. It decodes nothing itself: each import starts ffmpeg on the
// file with the start time, frame rate and canvas size the host asks for, and reads decoded raw
// RGBA frames from ffmpeg's standard output straight into the host's frame buffers. Footage of
// another aspect is letterboxed on transparent pixels. It reaches the program only through the
// host table given to VelmoPluginInit and links against nothing of it.

#include <atomic>
#include <cstdint>
#include <new>

#include "decoder_process.h"
#include "option_text.h"
#include "plugin_api.h"

namespace {

using velmo::ImporterTable;
using velmo::PluginFrame;
using velmo::PluginHostTable;
using velmo::PluginInfo;
using velmo::PluginOptionDesc;
using velmo::PluginOptionValue;

constexpr std::size_t kPathBytes = 260;
constexpr int kFinishTimeoutMs = 60000;
// Status the host reads as the end of the footage.
constexpr std::int32_t kEndOfFootage = 4;

// Module-wide: the latest failure's text (kept across later successes) and the host table. The
// import thread writes the text while the UI thread may read it, so both are atomic.
std::atomic<const char*> g_lastError{""};
std::atomic<const PluginHostTable*> g_host{nullptr};

std::int32_t Fail(const char* text, std::int32_t status) {
  g_lastError.store(text);
  return status;
}

struct VidinSession {
  plugcommon::ChildProcess* process = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t frames = 0;  // read so far
};

const PluginInfo kInfo = {sizeof(PluginInfo), velmo::kPluginApiVersion, velmo::kPluginImporter, 0,
                          "zav.vidin", "Video import (ffmpeg)", "1.0"};

const PluginOptionDesc kOptions[] = {
    {"start", "Start (seconds)", velmo::kOptionReal, 0, 0.0, 86400.0, 0.0, nullptr, nullptr},
    {"host.ffmpeg", "ffmpeg path", velmo::kOptionText, 0, 0.0, 0.0, 0.0, nullptr, "ffmpeg"},
};

const char* VidinExtensions() { return "mp4;mov;mkv;avi;webm;m4v;mpg;mpeg;wmv;flv;gif"; }
std::int32_t VidinOptionCount() { return std::int32_t(sizeof kOptions / sizeof kOptions[0]); }
const PluginOptionDesc* VidinOptions() { return kOptions; }

std::int32_t VidinOpen(const char* path, std::int32_t width, std::int32_t height, float fps,
                       const PluginOptionValue* values, std::int32_t count, void** out) {
  if (!out) return Fail("bad arguments", 2);
  *out = nullptr;
  if (!path || path[0] == '\0' || width < 1 || height < 1 || width > 16384 || height > 16384 || !(fps > 0.0f) ||
      !(fps <= 1000.0f))
    return Fail("bad arguments", 2);
  char program[kPathBytes] = "ffmpeg";
  double start = 0.0;
  if (values && count >= 1 && values[0].realValue > 0.0 && values[0].realValue < 1e7) start = values[0].realValue;
  if (values && count >= 2 && values[1].text[0] != '\0') plugcommon::CopyOptionText(program, values[1]);
  const vidin::DecoderCommand command{program, path, start, width, height, double(fps)};
  auto* session = new (std::nothrow) VidinSession;
  if (!session) return Fail("out of memory", 1);
  session->width = width;
  session->height = height;
  const char* why = "bad arguments";
  const int started = vidin::StartDecoder(command, &session->process, &why);
  if (started != plugcommon::kChildStarted) {
    delete session;
    return Fail(plugcommon::FfmpegStartFailure(started, plugcommon::ChildPipe::kOutput, why), started);
  }
  const PluginHostTable* host = g_host.load();
  if (host && host->log) host->log("zav.vidin", "ffmpeg started");
  *out = session;
  return 0;
}

std::int32_t VidinReadFrame(void* handle, PluginFrame* frame) {
  auto* s = static_cast<VidinSession*>(handle);
  if (!s || !s->process) return Fail("bad session", 2);
  if (!frame || !frame->pixels) return Fail("bad frame", 2);
  if (frame->width != s->width || frame->height != s->height) return Fail("frame size differs from the open", 7);
  const std::size_t rowBytes = std::size_t(s->width) * 4;
  if (frame->stride < 0 || std::size_t(frame->stride) < rowBytes) return Fail("bad frame", 2);
  std::int64_t got = 0;
  const std::size_t frameBytes = rowBytes * std::size_t(s->height);
  if (std::size_t(frame->stride) == rowBytes) {
    got = plugcommon::ReadFromChild(s->process, frame->pixels, frameBytes);
  } else {
    for (std::int32_t y = 0; y < s->height; ++y) {
      const std::int64_t n =
          plugcommon::ReadFromChild(s->process, frame->pixels + std::size_t(y) * std::size_t(frame->stride), rowBytes);
      if (n < 0) {
        got = n;
        break;
      }
      got += n;
      if (std::size_t(n) < rowBytes) break;
    }
  }
  if (got == plugcommon::kChildReadStopped) return velmo::kPluginCancelledByHost;
  if (got < 0) return Fail("reading from ffmpeg failed", 6);
  if (std::size_t(got) == frameBytes) {
    ++s->frames;
    return 0;
  }
  // The output ended: a clean exit is the end of the footage; anything else is ffmpeg's refusal.
  // Its output ended, but a decoder that then never exits is not waited for without end.
  const int code = plugcommon::FinishChild(s->process, kFinishTimeoutMs);
  s->process = nullptr;
  if (code == plugcommon::kChildStopped) return velmo::kPluginCancelledByHost;
  if (code != 0) return Fail("ffmpeg could not decode the file - is it a video?", 5);
  if (got > 0) return Fail("ffmpeg's output ended inside a frame", 5);
  return kEndOfFootage;
}

void VidinClose(void* handle) {
  auto* s = static_cast<VidinSession*>(handle);
  if (!s) return;
  if (s->process) plugcommon::KillChild(s->process);
  delete s;
}

void VidinWatch(void* handle, velmo::PluginStopAsked stopAsked, void* context) {
  auto* s = static_cast<VidinSession*>(handle);
  if (s && s->process) plugcommon::WatchChild(s->process, {stopAsked, context});
}

const ImporterTable kTable = {sizeof(ImporterTable), 0, VidinExtensions, VidinOptionCount, VidinOptions,
                              VidinOpen, VidinReadFrame, VidinClose, VidinWatch};

}  // namespace

VELMO_PLUGIN_EXPORT const PluginInfo* VelmoPluginGetInfo() { return &kInfo; }

VELMO_PLUGIN_EXPORT std::int32_t VelmoPluginInit(const PluginHostTable* host) {
  if (!host || host->size < velmo::kPluginHostTableBaseSize) return Fail("bad host api", 2);
  g_host.store(host);
  return 0;
}

VELMO_PLUGIN_EXPORT void VelmoPluginShutdown() {
  plugcommon::ReapLeftChildren();
  g_host.store(nullptr);
}

VELMO_PLUGIN_EXPORT const char* VelmoPluginLastError() { return g_lastError.load(); }

VELMO_PLUGIN_EXPORT const void* VelmoPluginGetTable(std::uint32_t category) {
  return category == velmo::kPluginImporter ? &kTable : nullptr;
}
