// moviq: the video-export plug-in. It encodes nothing itself: each export starts ffmpeg with the
// frame size, rate and option values, and streams every frame into ffmpeg's standard input,
// converted here to the YUV 4:2:0 planes the encoder takes (an odd size goes as raw RGBA rows for
// ffmpeg to crop and convert); ffmpeg writes the MP4 or MKV. It reaches the program only through
// the host table given to VelmoPluginInit and links against nothing of it.

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "encoder_process.h"
#include "option_text.h"
#include "plugin_api.h"
#include "yuv420_frame.h"

namespace {

using velmo::ExporterTable;
using velmo::PluginFrame;
using velmo::PluginHostTable;
using velmo::PluginInfo;
using velmo::PluginOptionDesc;
using velmo::PluginOptionValue;

constexpr int kFinishTimeoutMs = 60000;
constexpr std::size_t kPathBytes = 260;

// Module-wide: the latest failure's text (kept across later successes) and the host table. The
// export thread writes the text while the UI thread may read it, so both are atomic.
std::atomic<const char*> g_lastError{""};
std::atomic<const PluginHostTable*> g_host{nullptr};

int Fail(const char* text, int status) {
  g_lastError.store(text);
  return status;
}

struct MoviqSession {
  plugcommon::ChildProcess* process = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool yuv = false;                 // frames go converted (an even size)
  std::vector<std::uint8_t> planes;  // one frame's, reused
};

const PluginInfo kInfo = {sizeof(PluginInfo), velmo::kPluginApiVersion, velmo::kPluginExporter, 0,
                          "zav.moviq", "Video (ffmpeg)", "1.1"};

const PluginOptionDesc kOptions[] = {
    {"codec", "Codec", velmo::kOptionChoice, 0, 0.0, 1.0, 0.0, "H.264 (libx264);H.265 (libx265)", nullptr},
    {"crf", "Quality (CRF)", velmo::kOptionInteger, 0, 0.0, 51.0, 18.0, nullptr, nullptr},
    {"host.ffmpeg", "ffmpeg path", velmo::kOptionText, 0, 0.0, 0.0, 0.0, nullptr, "ffmpeg"},
    {"host.audio", "Audio (wav)", velmo::kOptionText, 0, 0.0, 0.0, 0.0, nullptr, ""},
};

const char* MoviqExtensions() { return "mp4;mkv"; }
std::int32_t MoviqOptionCount() { return std::int32_t(sizeof kOptions / sizeof kOptions[0]); }
const PluginOptionDesc* MoviqOptions() { return kOptions; }

std::int32_t MoviqBegin(const char* path, std::int32_t width, std::int32_t height, float fps,
                        const PluginOptionValue* values, std::int32_t count, void** out) {
  if (!path || width < 1 || height < 1 || !(fps > 0.0f) || !out) return Fail("bad arguments", 2);
  *out = nullptr;
  char program[kPathBytes] = "ffmpeg";
  char wav[kPathBytes] = "";
  const char* codec = "libx264";
  std::int32_t crf = 18;
  if (count >= 1 && values) {
    // By position, not by key: the order of the descriptors above.
    if (values[0].intValue == 1) codec = "libx265";
    if (count >= 2) crf = values[1].intValue < 0 ? 0 : values[1].intValue > 51 ? 51 : values[1].intValue;
    if (count >= 3 && values[2].text[0] != '\0') plugcommon::CopyOptionText(program, values[2]);
    if (count >= 4 && values[3].text[0] != '\0') plugcommon::CopyOptionText(wav, values[3]);
  }
  const bool yuv = width % 2 == 0 && height % 2 == 0;
  const moviq::EncoderCommand command{program, width, height, double(fps), wav, codec, crf, path, yuv};
  auto* session = new (std::nothrow) MoviqSession;
  if (!session) return Fail("out of memory", 1);
  session->width = width;
  session->height = height;
  session->yuv = yuv;
  const char* why = "bad arguments";
  const int started = moviq::StartEncoder(command, &session->process, &why);
  if (started != plugcommon::kChildStarted) {
    delete session;
    return Fail(plugcommon::FfmpegStartFailure(started, plugcommon::ChildPipe::kInput, why), started);
  }
  const PluginHostTable* host = g_host.load();
  if (host && host->log) host->log("zav.moviq", "ffmpeg started");
  *out = session;
  return 0;
}

// A write's end as the table answers it.
std::int32_t Written(plugcommon::ChildWrite written) {
  switch (written) {
    case plugcommon::ChildWrite::kWritten: return 0;
    case plugcommon::ChildWrite::kStopped: return velmo::kPluginCancelledByHost;
    case plugcommon::ChildWrite::kBroken: break;
  }
  return Fail("pipe to ffmpeg broke - it likely rejected the settings", 6);
}

std::int32_t MoviqWriteFrame(void* handle, const PluginFrame* frame) {
  auto* s = static_cast<MoviqSession*>(handle);
  if (!s || !frame || !frame->pixels) return Fail("bad session or frame", 2);
  if (frame->width != s->width || frame->height != s->height) return Fail("frame size changed mid-export", 7);
  const std::size_t rowBytes = std::size_t(frame->width) * 4;
  // A stride shorter than a row would send overlapping rows and read past the last one.
  if (frame->stride < 0 || std::size_t(frame->stride) < rowBytes) return Fail("bad session or frame", 2);
  if (s->yuv) {
    try {
      if (!moviq::RgbaToYuv420Bt709(frame->pixels, frame->width, frame->height, frame->stride, s->planes))
        return Fail("bad session or frame", 2);
    } catch (const std::bad_alloc&) {
      return Fail("out of memory", 1);
    }
    return Written(plugcommon::WriteToChild(s->process, s->planes.data(), s->planes.size()));
  }
  for (std::int32_t y = 0; y < frame->height; ++y) {
    const std::uint8_t* row = frame->pixels + std::size_t(y) * std::size_t(frame->stride);
    if (const std::int32_t status = Written(plugcommon::WriteToChild(s->process, row, rowBytes)); status != 0)
      return status;
  }
  return 0;
}

std::int32_t MoviqFinish(void* handle) {
  auto* s = static_cast<MoviqSession*>(handle);
  if (!s) return 2;
  const int code = plugcommon::FinishChild(s->process, kFinishTimeoutMs);
  delete s;
  if (code == plugcommon::kChildStopped) return velmo::kPluginCancelledByHost;
  if (code != 0) return Fail("ffmpeg exited with an error", 6);
  return 0;
}

void MoviqWatch(void* handle, velmo::PluginStopAsked stopAsked, void* context) {
  if (auto* s = static_cast<MoviqSession*>(handle)) plugcommon::WatchChild(s->process, {stopAsked, context});
}

void MoviqAbort(void* handle) {
  auto* s = static_cast<MoviqSession*>(handle);
  if (!s) return;
  plugcommon::KillChild(s->process);
  delete s;
}

const ExporterTable kTable = {sizeof(ExporterTable), 0, MoviqExtensions, MoviqOptionCount, MoviqOptions,
                              MoviqBegin, MoviqWriteFrame, MoviqFinish, MoviqAbort, MoviqWatch};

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
  return category == velmo::kPluginExporter ? &kTable : nullptr;
}
