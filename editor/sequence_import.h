#pragma once
// The pictures of an image-sequence import, or the frames of an animated GIF, decoded and fitted
// to the canvas off the UI thread: a thread of the job's own spreads the pictures over the cel
// pipeline's helpers while the window stays live with a progress card and its Cancel. The job
// never touches the film; the import action lands every picture at once when the job is done
// (editor/import_actions.h), so the film changes only when every picture has been read, in one
// undo step, and a cancel leaves it as it was.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "editor/floating_pixels.h"
#include "io/gif_io.h"
#include "io/job_progress.h"
#include "model/image.h"
#include "model/status.h"

namespace velmo {

struct SequenceImportJob {
  SequenceImportJob() = default;
  ~SequenceImportJob();  // a worker still running is cancelled and joined
  SequenceImportJob(const SequenceImportJob&) = delete;
  SequenceImportJob& operator=(const SequenceImportJob&) = delete;

  std::thread thread;
  JobProgress progress;            // pictures read of all; the card's Cancel sets its byte
  std::vector<std::string> files;  // in natural order: picture i lands on frame + i
  // The cels' pixels, canvas-sized; empty for a file that could not be read or fitted. Each slot
  // is written by one helper and read by the UI thread only after done.
  std::vector<Image> rasters;
  std::int32_t width = 0;  // the canvas the pictures were fitted to
  std::int32_t height = 0;
  std::uint32_t cutId = 0;  // where picture 0 lands: named by ids, which outlive edits meanwhile
  std::uint32_t layerId = 0;
  std::int32_t frame = 0;   // within the cut
  bool fromPack = false;    // the pose-pack card asked
  std::string folder;       // for the log line: the first file's path
  // An animated GIF instead of numbered files: the worker decodes it whole (the frames build on
  // each other), then fits the frames on the helpers. The card counts frames fitted; while the
  // file is decoded its total is 0.
  std::string gifPath;
  float fps = 24.0f;                  // the film's: the GIF's delays become holds of its frames
  GifInfo gifInfo;                    // the reader's numbers, for its refusals
  Status gifStatus = kOk;             // the reader's
  std::vector<std::int32_t> delays;   // ms, one per frame
  std::string refusal;                // why the decoded GIF cannot land (past the import limits)
  // The copies that lifting picture 0's cel into the transform box takes, made on the worker once
  // every picture is fitted, so the frame that lands them has no canvas to copy.
  PreparedLift lift;
  Status status = kStatusCancelled;  // until the worker answers
  std::atomic<std::uint8_t> done{0};  // the worker's last act
};

// The picture fitted, centred and aspect kept, onto a new transparent width x height raster:
// exactly the pixels a new cel of that canvas gets (FitImage then DrawFitted over transparency),
// scaled straight into the raster's rows.
Status FitOntoBlank(const Image& picture, std::int32_t width, std::int32_t height, Image& raster);

// Decodes the picture at `path` (upright, as its EXIF orientation says) and fits it onto a
// transparent width x height raster with FitOntoBlank.
Status DecodeSequencePicture(const std::string& path, std::int32_t width, std::int32_t height, Image& raster);

// What the job runs for each picture: DecodeSequencePicture, unless a test has stood in one that
// holds a picture mid-way (so a Cancel lands there for certain). An empty function puts the real
// decoder back. Taken when a job starts.
using SequenceDecoder =
    std::function<Status(const std::string& path, std::int32_t width, std::int32_t height, Image& raster)>;
void SetSequenceDecoderStandIn(SequenceDecoder decoder);

// What the job runs to decode an animated GIF whole: LoadGifFrames, unless a test has stood in a
// reader that holds the read (so the frame that started the job certainly finds it running). An
// empty function puts LoadGifFrames back. Taken when a job starts.
using GifReader = std::function<Status(const std::string& path, GifInfo& info, std::vector<Image>& frames,
                                       std::vector<std::int32_t>& delays, std::int32_t maxFrames,
                                       const JobProgress* progress)>;
void SetGifReaderStandIn(GifReader reader);

// Starts the worker over the job's files, or its GIF (rasters are sized here). The worker counts
// progress, answers kStatusCancelled once the cancel byte is seen, stores the status and sets
// done last.
void StartSequenceJob(SequenceImportJob& job);

}  // namespace velmo
