#include "editor/export_frames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "io/ordered_pipeline.h"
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

// Whether two film frames are seen through the same camera (or both through none).
bool SameCamera(const Document& doc, std::int32_t a, std::int32_t b) {
  CameraKey ca, cb;
  const bool hasA = CameraAt(doc, a, ca), hasB = CameraAt(doc, b, cb);
  if (hasA != hasB) return false;
  return !hasA || (ca.x == cb.x && ca.y == cb.y && ca.w == cb.w && ca.h == cb.h);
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
  // Most of a frame is bare paper: four transparent pixels (16 zero bytes) at a time become it.
  std::uint8_t paper[16];
  for (int i = 0; i < 16; i += 4)
    paper[i] = kPaperRed, paper[i + 1] = kPaperGreen, paper[i + 2] = kPaperBlue, paper[i + 3] = 255;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4, p += 16) {
    std::uint64_t half[2];
    std::memcpy(half, p, 16);
    if ((half[0] | half[1]) == 0) {
      std::memcpy(p, paper, 16);
      continue;
    }
    for (std::uint8_t* q = p; q < p + 16; q += 4) {
      const std::size_t a = q[3];
      for (int c = 0; c < 3; ++c) q[c] = std::uint8_t(std::min(255, int(q[c]) + int(tables.add[c][a])));
      q[3] = 255;
    }
  }
  for (; i < n; ++i, p += 4) {
    const std::size_t a = p[3];
    for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::min(255, int(p[c]) + int(tables.add[c][a])));
    p[3] = 255;
  }
}

// The compositing of one film frame: render, the camera's rectangle scaled to the output, paper.
// A camera that frames the whole canvas at the output's size shows it one to one: the frame is
// rendered straight into the output, which is what the resampling would copy there.
Status ComposeFrame(const Document& doc, std::int32_t f, Image& canvas, Image& out) {
  CameraKey cam;
  float x = 0, y = 0, w = float(doc.width), h = float(doc.height);
  if (CameraAt(doc, f, cam)) {
    x = cam.x;
    y = cam.y;
    w = cam.w;
    h = cam.h;
  }
  if (x == 0.0f && y == 0.0f && w == float(out.width) && h == float(out.height) && out.width == doc.width &&
      out.height == doc.height) {
    if (const Status s = RenderFrameOnThisThread(doc, f, out); s != kOk) return s;
  } else {
    if (const Status s = RenderFrameOnThisThread(doc, f, canvas); s != kOk) return s;
    if (const Status s = ResampleRegion(canvas, x, y, w, h, out); s != kOk) return s;
  }
  FlattenOntoPaper(out);
  return kOk;
}

// One film frame in flight: frames are composited (and prepared by the exporter) side by side,
// so each has its own canvas and output.
struct FrameSlot {
  Image canvas, out;
  std::vector<std::uint8_t> prepared;
};

// Frames in flight at 1080p (two 8 MB images each) fit this on every core; a huge canvas gets
// fewer slots rather than gigabytes.
constexpr std::uint64_t kFrameSlotBudgetBytes = std::uint64_t(768) << 20;

std::int64_t NanosSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// Film frames through the ordered pipeline the project save uses: composited and prepared on
// every core, handed to the exporter strictly in frame order, with the save's progress and
// cancel (checked before each frame reaches the exporter).
Status ExportFilmFrames(const Document& doc, Exporter& exporter, const ExportRange& range, std::int32_t W,
                        std::int32_t H, JobProgress* progress, ExportStats& stats) {
  const std::uint64_t slotBytes =
      (std::uint64_t(W) * std::uint64_t(H) + std::uint64_t(doc.width) * std::uint64_t(doc.height)) * 4;
  const std::int32_t byMemory =
      std::int32_t(std::clamp<std::uint64_t>(kFrameSlotBudgetBytes / std::max<std::uint64_t>(slotBytes, 1), 2, 64));
  // A frame per core and two to spare, so no helper waits for the exporter to take a frame.
  const std::int32_t window = std::min(std::max(DefaultPipelineHelpers(), 1) + 2, byMemory);
  const std::int32_t helpers = std::min(DefaultPipelineHelpers(), window - 1);
  std::vector<FrameSlot> slots(static_cast<std::size_t>(window));
  // A frame showing what the one before it showed (a drawing held on twos, a still) is that
  // picture again: it is neither composited nor prepared, and the exporter is handed the earlier
  // frame, kept aside for as long as it repeats.
  std::vector<std::uint8_t> repeats(static_cast<std::size_t>(range.count), 0);
  for (std::int32_t i = 1; i < range.count; ++i)
    repeats[std::size_t(i)] = SameComposite(doc, range.first + i - 1, range.first + i) &&
                              SameCamera(doc, range.first + i - 1, range.first + i);
  FrameSlot held;
  std::atomic<std::int64_t> composeNanos{0}, prepareNanos{0};
  std::int64_t addNanos = 0;
  PipelineStep step;
  step.produce = [&](std::int32_t i) -> Status {
    if (repeats[std::size_t(i)]) return kOk;
    FrameSlot& slot = slots[std::size_t(i % window)];
    if (slot.out.width != W || slot.out.height != H) {
      if (const Status s = slot.out.Resize(W, H); s != kOk) return s;
      slot.out.ExpectFilled();  // the camera's view is resampled into every pixel
    }
    Clock::time_point t0 = Clock::now();
    const Status s = ComposeFrame(doc, range.first + i, slot.canvas, slot.out);
    composeNanos.fetch_add(NanosSince(t0));
    if (s != kOk) return s;
    t0 = Clock::now();
    const Status p = exporter.PrepareFrame(slot.out, slot.prepared);
    prepareNanos.fetch_add(NanosSince(t0));
    return p;
  };
  step.consume = [&](std::int32_t i, Status produced) -> Status {
    if (produced != kOk) return produced;
    const bool repeat = repeats[std::size_t(i)] != 0;
    FrameSlot& slot = repeat ? held : slots[std::size_t(i % window)];
    const Clock::time_point t0 = Clock::now();
    const Status s = exporter.AddPreparedFrame(slot.out, slot.prepared);
    addNanos += NanosSince(t0);
    if (s != kOk) return s;
    // The slot's next frame is produced only after this call: its picture can move aside unseen.
    if (!repeat && i + 1 < range.count && repeats[std::size_t(i + 1)]) {
      std::swap(slot.out, held.out);
      std::swap(slot.prepared, held.prepared);
    }
    ++stats.framesWritten;
    if (progress) progress->done.fetch_add(1);
    return kOk;
  };
  const Clock::time_point t0 = Clock::now();
  const Status status = RunOrderedPipeline(range.count, helpers, window, step, progress);
  // The exporter's thread is idle whenever it is not inside the exporter's in-order call.
  stats.encoderIdleSeconds += std::max(0.0, SecondsSince(t0) - double(addNanos) * 1e-9);
  stats.composeSeconds += double(composeNanos.load()) * 1e-9;
  stats.encodeSeconds += double(prepareNanos.load() + addNanos) * 1e-9;
  return status;
}

// The card is prepared once and handed to the exporter as often as it is shown.
Status AddCardFrames(Exporter& exporter, const Image& card, std::int32_t times, JobProgress* progress,
                     ExportStats& stats) {
  if (times <= 0) return kOk;
  Clock::time_point t0 = Clock::now();
  std::vector<std::uint8_t> prepared;
  Status s = exporter.PrepareFrame(card, prepared);
  stats.encodeSeconds += SecondsSince(t0);
  for (std::int32_t i = 0; i < times && s == kOk; ++i) {
    if (CancelRequested(progress)) return kStatusCancelled;
    t0 = Clock::now();
    s = exporter.AddPreparedFrame(card, prepared);
    stats.encodeSeconds += SecondsSince(t0);
    if (s != kOk) break;
    ++stats.framesWritten;
    if (progress) progress->done.fetch_add(1);
  }
  return s;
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
  if (status == kOk && range.count > 0) status = ExportFilmFrames(doc, exporter, range, W, H, progress, stats);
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
                        const std::string& wavPath, SaveFault* fault) {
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
  SaveFault why = SaveFault::kNone;
  if (SaveWavFile(wavPath, std::uint32_t(mix.rate), std::uint32_t(mix.channels), pcm, &why) == kOk) return true;
  if (fault) *fault = why == SaveFault::kNone ? SaveFault::kOther : why;
  return false;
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
