#include "editor/export_frames.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "io/wav_io.h"
#include "model/audio_mix.h"
#include "model/camera_key.h"
#include "paint/compositor.h"
#include "paint/image_transform.h"

namespace velmo {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The camera of a film frame, or false when its cut has none (or no cut holds the frame).
bool CameraAt(const Document& doc, std::int32_t filmFrame, CameraKey& out) {
  std::int32_t local = 0;
  const std::int32_t cut = doc.CutAtFrame(filmFrame, &local);
  const Cut* c = doc.CutAt(cut);
  if (!c) return false;
  out = EvaluateCamera(*c, local);
  return out.w > 0.0f;
}

// Paper under every pixel: c + (1 - a/255) x paper, rounded. Since c is whole and the added part
// never negative, the rounding of the sum is c plus the rounded paper share, one table per channel.
struct PaperTables {
  std::array<std::uint8_t, 256> add[3];
  PaperTables() {
    const double paper[3] = {kPaperRed, kPaperGreen, kPaperBlue};
    for (int a = 0; a < 256; ++a)
      for (int c = 0; c < 3; ++c) add[c][std::size_t(a)] = std::uint8_t((1.0 - a / 255.0) * paper[c] + 0.5);
  }
};

void FlattenOntoPaper(Image& image) {
  static const PaperTables tables;
  std::uint8_t* p = image.pixels.data();
  const std::size_t n = image.PixelCount();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const std::size_t a = p[3];
    for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::min(255, int(p[c]) + int(tables.add[c][a])));
    p[3] = 255;
  }
}

// Composites film frames on a thread of its own, a few frames ahead of the exporter, so the
// encoder never sits idle while the next frame is drawn. Frames come out strictly in order.
class RenderAhead {
 public:
  static constexpr std::size_t kSlots = 3;

  RenderAhead(const Document& doc, ExportRange range, std::int32_t width, std::int32_t height)
      : doc_(doc), range_(range) {
    for (Image& s : slots_) s = Image(width, height);
    thread_ = std::thread([this] { Run(); });
  }
  ~RenderAhead() { Stop(); }
  RenderAhead(const RenderAhead&) = delete;
  RenderAhead& operator=(const RenderAhead&) = delete;

  // Stops the render thread and joins it; afterwards ComposeSeconds may be read.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the next frame in order; kOk with the image, or the render's failing status.
  Status Next(const Image*& image, double& waitedSeconds) {
    const Clock::time_point t0 = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return produced_ > consumed_ || failure_ != kOk; });
    waitedSeconds += SecondsSince(t0);
    if (produced_ > consumed_) {
      image = &slots_[consumed_ % kSlots];
      return kOk;
    }
    return failure_;
  }
  // The exporter is done with the frame Next gave.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++consumed_;
    }
    wake_.notify_all();
  }
  double ComposeSeconds() const { return composeSeconds_; }  // read after the thread ended

 private:
  void Run() {
    Image canvas;
    for (std::int32_t i = 0; i < range_.count; ++i) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || std::size_t(i) - consumed_ < kSlots; });
        if (stop_) return;
      }
      const Clock::time_point t0 = Clock::now();
      Image& out = slots_[std::size_t(i) % kSlots];
      const Status s = Compose(range_.first + i, canvas, out);
      composeSeconds_ += SecondsSince(t0);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (s != kOk) failure_ = s;
        else ++produced_;
      }
      wake_.notify_all();
      if (s != kOk) return;
    }
  }

  Status Compose(std::int32_t f, Image& canvas, Image& out) {
    if (const Status s = RenderFrame(doc_, f, canvas); s != kOk) return s;
    CameraKey cam;
    float x = 0, y = 0, w = float(doc_.width), h = float(doc_.height);
    if (CameraAt(doc_, f, cam)) {
      x = cam.x;
      y = cam.y;
      w = cam.w;
      h = cam.h;
    }
    if (const Status s = ResampleRegion(canvas, x, y, w, h, out); s != kOk) return s;
    FlattenOntoPaper(out);
    return kOk;
  }

  const Document& doc_;
  const ExportRange range_;
  std::array<Image, kSlots> slots_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::size_t produced_ = 0;  // guarded by mutex_
  std::size_t consumed_ = 0;
  Status failure_ = kOk;
  bool stop_ = false;
  double composeSeconds_ = 0.0;  // the render thread's own
  std::thread thread_;  // last: started once everything above exists
};

Status AddCardFrames(Exporter& exporter, const Image& card, std::int32_t times, JobProgress* progress,
                     ExportStats& stats) {
  for (std::int32_t i = 0; i < times; ++i) {
    if (CancelRequested(progress)) return kStatusCancelled;
    const Clock::time_point t0 = Clock::now();
    const Status s = exporter.AddFrame(card);
    stats.encodeSeconds += SecondsSince(t0);
    if (s != kOk) return s;
    ++stats.framesWritten;
    if (progress) progress->done.fetch_add(1);
  }
  return kOk;
}

Status DriveExport(const Document& doc, Exporter& exporter, const std::string& path, const TitleCardSettings& card,
                   JobProgress* progress, std::int32_t scale, const ExportRange& range, ExportStats& stats) {
  const double fps = double(doc.fps);
  std::int32_t W = 0, H = 0;
  ExportOutputSize(doc, scale, W, H);
  if (const Status s = exporter.Begin(path, W, H, fps); s != kOk) return s;  // nothing to abort

  const std::int32_t before = TitleCardFramesBefore(card, fps);
  const std::int32_t after = TitleCardFramesAfter(card, fps);
  if (progress) {
    progress->done.store(0);
    progress->total.store(before + after + range.count);  // known before the first frame
  }
  Status status = kOk;
  Image cardImage;
  if (before != 0 || after != 0) status = RenderTitleCard(W, H, cardImage);
  if (status == kOk) status = AddCardFrames(exporter, cardImage, before, progress, stats);
  if (status == kOk && range.count > 0) {
    RenderAhead ahead(doc, range, W, H);
    for (std::int32_t i = 0; i < range.count && status == kOk; ++i) {
      const Image* frame = nullptr;
      status = ahead.Next(frame, stats.encoderIdleSeconds);
      if (status != kOk) break;
      if (CancelRequested(progress)) {
        status = kStatusCancelled;
        break;
      }
      const Clock::time_point t0 = Clock::now();
      status = exporter.AddFrame(*frame);
      stats.encodeSeconds += SecondsSince(t0);
      ahead.Release();
      if (status != kOk) break;
      ++stats.framesWritten;
      if (progress) progress->done.fetch_add(1);
    }
    ahead.Stop();
    stats.composeSeconds += ahead.ComposeSeconds();
  }
  if (status == kOk) status = AddCardFrames(exporter, cardImage, after, progress, stats);
  if (status != kOk) {
    exporter.Abort();
    return status;
  }
  const Clock::time_point t0 = Clock::now();
  status = exporter.Finish();
  stats.encodeSeconds += SecondsSince(t0);
  return status;
}

}  // namespace

ExportRange ClampExportRange(std::int32_t frames, std::int32_t first, std::int32_t last) {
  ExportRange r;
  r.first = std::max(first, 0);
  r.last = (last < 0 || last >= frames) ? frames - 1 : last;
  if (r.first >= frames) r.first = frames < 1 ? 0 : frames - 1;
  r.count = r.last < r.first ? 0 : r.last - r.first + 1;
  return r;
}

Status ExportFrames(const Document& doc, Exporter& exporter, const std::string& path, const TitleCardSettings& card,
                    JobProgress* progress, std::int32_t scale, std::int32_t first, std::int32_t last,
                    ExportStats* stats) {
  // The film is read without a lock: structural edits abort while this count is above 0.
  Document::ReadScope reading;
  const ExportRange range = ClampExportRange(doc.FilmFrameCount(), first, last);
  ExportStats local;
  const Status s = DriveExport(doc, exporter, path, card, progress, scale, range, stats ? *stats : local);
  return s;
}

bool WriteExportMixdown(const Document& doc, const TitleCardSettings& card, std::int32_t first, std::int32_t count,
                        const std::string& wavPath) {
  if (count < 1) return false;
  const double fps = doc.fps > 0.0f ? double(doc.fps) : 24.0;
  const std::vector<AudioTrack> tracks = doc.audioTracks;
  const PcmBuffer mix = MixAudio(tracks, fps, double(first) / fps, 0.0);
  if (mix.Empty() || mix.rate < 1 || mix.channels < 1) return false;
  const std::int32_t before = TitleCardFramesBefore(card, fps);
  const std::int32_t after = TitleCardFramesAfter(card, fps);
  const std::int64_t lead = std::max<std::int64_t>(std::llround(before / fps * mix.rate), 0);
  const std::int64_t total = std::max<std::int64_t>(std::llround((before + after + count) / fps * mix.rate), 0);
  if (total < 1) return false;
  std::vector<std::int16_t> pcm(std::size_t(total) * std::size_t(mix.channels), 0);
  const std::int64_t mixFrames = std::int64_t(mix.samples.size()) / mix.channels;
  const std::int64_t copyFrames = std::max<std::int64_t>(std::min(mixFrames, total - lead), 0);
  std::copy_n(mix.samples.begin(), std::size_t(copyFrames * mix.channels),
              pcm.begin() + std::ptrdiff_t(lead * mix.channels));
  return SaveWavFile(wavPath, std::uint32_t(mix.rate), std::uint32_t(mix.channels), pcm) == kOk;
}

void ExportOutputSize(const Document& doc, std::int32_t scale, std::int32_t& W, std::int32_t& H) {
  W = doc.width;
  H = doc.height;
  CameraKey cam;
  if (CameraAt(doc, 0, cam) && cam.h > 0.0f) {
    W = std::int32_t(cam.w + 0.5f);
    H = std::int32_t(cam.h + 0.5f);
  }
  // Even sizes: video encoders want them, and every exporter gets the same frames.
  W = std::max(W & ~1, 2);
  H = std::max(H & ~1, 2);
  if (scale >= 1 && scale <= 99) {
    W = std::max(std::int32_t(std::int64_t(W) * scale / 100) & ~1, 2);
    H = std::max(std::int32_t(std::int64_t(H) * scale / 100) & ~1, 2);
  }
}

}  // namespace velmo
