#include "editor/sequence_import.h"

#include <algorithm>
#include <utility>

#include "editor/import_actions.h"
#include "io/ordered_pipeline.h"
#include "io/png_io.h"
#include "platform/main_loop_wake.h"

namespace velmo {
namespace {

SequenceDecoder& DecoderStandIn() {
  static SequenceDecoder decoder;
  return decoder;
}

}  // namespace

SequenceImportJob::~SequenceImportJob() {
  if (thread.joinable()) {
    progress.cancel.store(1);
    thread.join();
  }
}

Status DecodeSequencePicture(const std::string& path, std::int32_t width, std::int32_t height, Image& raster) {
  Image decoded;
  if (const Status s = LoadPng(path, decoded); s != kOk) return s;
  FittedImage fitted;
  if (const Status s = FitImage(decoded, width, height, fitted); s != kOk) return s;
  decoded = Image();
  // A picture of the canvas's own size is the cel as it is: drawn over transparency it would
  // come out the same, a copy of a whole frame later.
  if (fitted.x == 0 && fitted.y == 0 && fitted.pixels.width == width && fitted.pixels.height == height) {
    raster = std::move(fitted.pixels);
    return kOk;
  }
  Image canvas;
  if (const Status s = canvas.Resize(width, height); s != kOk) return s;
  DrawFitted(fitted, canvas);
  raster = std::move(canvas);
  return kOk;
}

void SetSequenceDecoderStandIn(SequenceDecoder decoder) { DecoderStandIn() = std::move(decoder); }

void StartSequenceJob(SequenceImportJob& job) {
  const std::int32_t count = std::int32_t(job.files.size());
  job.rasters.assign(job.files.size(), Image());
  job.progress.done.store(0);
  job.progress.total.store(count);
  SequenceDecoder decode = DecoderStandIn() ? DecoderStandIn() : SequenceDecoder(DecodeSequencePicture);
  SequenceImportJob* raw = &job;
  job.thread = std::thread([raw, count, decode = std::move(decode)] {
    PipelineStep step;
    // A picture that cannot be read leaves its slot empty: its frame stays as it was, and the
    // others still land.
    step.produce = [raw, &decode](std::int32_t i) {
      Image raster;
      if (decode(raw->files[std::size_t(i)], raw->width, raw->height, raster) == kOk)
        raw->rasters[std::size_t(i)] = std::move(raster);
      return kOk;
    };
    step.consume = [raw](std::int32_t, Status produced) {
      raw->progress.done.fetch_add(1);
      return produced;
    };
    const std::int32_t helpers = DefaultPipelineHelpers();
    // Every decoded picture is kept until the end anyway, so the window only paces the helpers.
    const Status status = RunOrderedPipeline(count, helpers, std::max<std::int32_t>(2 * (helpers + 1), 4), step,
                                             &raw->progress);
    raw->status = CancelRequested(&raw->progress) ? kStatusCancelled : status;
    raw->done.exchange(1);
    WakeMainLoop();
  });
}

}  // namespace velmo
