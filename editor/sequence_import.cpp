#include "editor/sequence_import.h"

#include <algorithm>
#include <utility>

#include "editor/import_actions.h"
#include "io/ordered_pipeline.h"
#include "model/large_pages.h"
#include "paint/image_transform.h"
#include "platform/main_loop_wake.h"

namespace velmo {
namespace {

SequenceDecoder& DecoderStandIn() {
  static SequenceDecoder decoder;
  return decoder;
}

GifReader& GifReaderStandIn() {
  static GifReader reader;
  return reader;
}

}  // namespace

SequenceImportJob::~SequenceImportJob() {
  if (thread.joinable()) {
    progress.cancel.store(1);
    thread.join();
  }
}

Status FitOntoBlank(const Image& picture, std::int32_t width, std::int32_t height, Image& raster) {
  if (picture.width < 1 || picture.height < 1 || picture.Empty() || width < 1 || height < 1) return kStatusInvalid;
  // The box FitImage gives, so a picture lands where an image import would put it.
  const double scale = std::min(double(width) / picture.width, double(height) / picture.height);
  const std::int32_t w = std::clamp(std::int32_t(picture.width * scale + 0.5), 1, width);
  const std::int32_t h = std::clamp(std::int32_t(picture.height * scale + 0.5), 1, height);
  const std::int32_t x = (width - w) / 2, y = (height - h) / 2;
  Image canvas;
  if (const Status s = canvas.Resize(width, height); s != kOk) return s;
  // A picture over most of the canvas writes most of its pages: large ones cost fewer faults.
  if (std::int64_t(w) * h * 2 >= std::int64_t(width) * height) canvas.ExpectFilled();
  // The rows the picture covers are all written: made resident in one request, not a fault a page.
  PrepareWrite(canvas.Row(y), std::size_t(h) * std::size_t(width) * 4);
  if (const Status s = ResampleRegionInto(picture, 0.0f, 0.0f, float(picture.width), float(picture.height), canvas,
                                          PixelRect{x, y, x + w - 1, y + h - 1});
      s != kOk)
    return s;
  raster = std::move(canvas);
  return kOk;
}

Status DecodeSequencePicture(const std::string& path, std::int32_t width, std::int32_t height, Image& raster) {
  Image decoded;
  if (const Status s = LoadUprightPicture(path, decoded); s != kOk) return s;
  // A picture of the canvas's own size is the cel as it is.
  if (decoded.width == width && decoded.height == height) {
    raster = std::move(decoded);
    return kOk;
  }
  return FitOntoBlank(decoded, width, height, raster);
}

void SetSequenceDecoderStandIn(SequenceDecoder decoder) { DecoderStandIn() = std::move(decoder); }

void SetGifReaderStandIn(GifReader reader) { GifReaderStandIn() = std::move(reader); }

namespace {

// Every slot through `fit` on the pipeline's helpers, counting each as it is done; the status
// the pipeline answers (kStatusCancelled once the cancel byte is seen).
Status FitAll(SequenceImportJob& job, std::int32_t count, const std::function<void(std::int32_t)>& fit) {
  PipelineStep step;
  step.produce = [&fit](std::int32_t i) {
    fit(i);
    return kOk;
  };
  step.consume = [&job](std::int32_t, Status produced) {
    job.progress.done.fetch_add(1);
    return produced;
  };
  // The job's own thread and its helpers leave one core to the interface, which must keep
  // answering while they run.
  const std::int32_t helpers = std::max<std::int32_t>(DefaultPipelineHelpers() - 2, 0);
  // Every fitted picture is kept until the end anyway, so the window only paces the helpers.
  return RunOrderedPipeline(count, helpers, std::max<std::int32_t>(2 * (helpers + 1), 4), step, &job.progress);
}

// A picture that cannot be read leaves its slot empty: its frame stays as it was, and the others
// still land.
Status ReadFiles(SequenceImportJob& job, const SequenceDecoder& decode) {
  return FitAll(job, std::int32_t(job.files.size()), [&job, &decode](std::int32_t i) {
    Image raster;
    if (decode(job.files[std::size_t(i)], job.width, job.height, raster) == kOk)
      job.rasters[std::size_t(i)] = std::move(raster);
  });
}

// The whole GIF is decoded first: each frame is drawn over the one before it.
Status ReadGif(SequenceImportJob& job, const GifReader& read) {
  std::vector<Image> frames;
  job.gifStatus = read(job.gifPath, job.gifInfo, frames, job.delays, std::int32_t(kImportDrawingsMax), &job.progress);
  if (job.gifStatus != kOk) return job.gifStatus;
  if (frames.empty()) return job.gifStatus = kStatusBadFormat;
  const std::int32_t count = std::int32_t(frames.size());
  const GifTiming timing = RetimeGif(job.delays, count, job.fps);
  job.refusal = ImportPastLimits(job.width, job.height, count, timing.start.back());
  if (!job.refusal.empty()) return kStatusBadFormat;
  job.rasters.assign(frames.size(), Image());
  job.progress.total.store(count);
  return FitAll(job, count, [&job, &frames](std::int32_t i) {
    Image& frame = frames[std::size_t(i)];
    Image raster;
    // A GIF of the canvas's own size is its cels as they are (a fit at scale 1 copies every pixel).
    if (frame.width == job.width && frame.height == job.height)
      job.rasters[std::size_t(i)] = std::move(frame);
    else if (FitOntoBlank(frame, job.width, job.height, raster) == kOk)
      job.rasters[std::size_t(i)] = std::move(raster);
    frame = Image();  // the decoded frame is no longer needed
  });
}

}  // namespace

void StartSequenceJob(SequenceImportJob& job) {
  const bool gif = !job.gifPath.empty();
  job.rasters.assign(job.files.size(), Image());
  job.progress.done.store(0);
  job.progress.total.store(gif ? 0 : std::int32_t(job.files.size()));
  SequenceDecoder decode = DecoderStandIn() ? DecoderStandIn() : SequenceDecoder(DecodeSequencePicture);
  GifReader read = GifReaderStandIn() ? GifReaderStandIn() : GifReader(LoadGifFrames);
  SequenceImportJob* raw = &job;
  job.thread = std::thread([raw, gif, decode = std::move(decode), read = std::move(read)] {
    const Status status = gif ? ReadGif(*raw, read) : ReadFiles(*raw, decode);
    if (status == kOk && !CancelRequested(&raw->progress) && !raw->rasters.empty() && !raw->rasters.front().Empty())
      static_cast<void>(PrepareWholeLift(raw->rasters.front(), raw->lift));  // without it, the lift copies
    raw->status = CancelRequested(&raw->progress) ? kStatusCancelled : status;
    raw->done.exchange(1);
    WakeMainLoop();
  });
}

}  // namespace velmo
