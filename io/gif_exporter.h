#pragma once
// GifExporter: the film as an animated GIF that loops forever. Every frame gets its own
// 256-colour table (median cut) and covers the whole screen; delays follow the frame rate in
// hundredths of a second, with the rounding spread so the total stays on time. The GIF is
// written beside its target under a name of its own and replaces the target only when Finish
// completes it: an abort or a failure leaves an earlier file at the target as it was.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/exporter.h"
#include "io/gif_lzw.h"
#include "io/gif_quantizer.h"
#include "io/staged_file.h"

namespace velmo {

class GifExporter final : public Exporter {
 public:
  GifExporter();
  ~GifExporter() override;  // an unfinished file is closed and deleted; the target stays as it was

  const char* Name() const override { return "Animated GIF"; }
  const char* Extension() const override { return "gif"; }
  // kStatusInvalid for an empty path or a side outside 1...65535; kStatusNotFound when the file cannot be
  // created beside the target; kStatusBadFormat when writing the header fails. An earlier unfinished
  // file is aborted first.
  Status Begin(const std::string& path, std::int32_t width, std::int32_t height, double fps) override;
  // kStatusInvalid when nothing is open or the frame has no colour; kStatusSizeMismatch for another size;
  // kStatusBadFormat on a write error.
  Status AddFrame(const Image& frame) override;
  // kStatusInvalid when nothing is open; kStatusWriteFailed when a write, the flush or the close failed;
  // kStatusBadFormat when the finished file cannot be put in place. Only kOk replaces the target.
  Status Finish() override;
  void Abort() override;
  SaveFault Fault() const override { return fault_; }

 private:
  // The failed write's cause, from the system's error number of the call that failed.
  Status WriteFailed(Status status);

  StagedFile staged_;  // holds a temporary exactly while an unfinished file is open
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  double fps_ = 0.0;
  std::int32_t framesWritten_ = 0;
  std::vector<std::uint8_t> indices_;
  std::uint8_t colourTable_[768] = {};
  int colourCount_ = 0;
  std::unique_ptr<GifQuantizer> quantizer_;
  std::unique_ptr<GifLzwEncoder> lzw_;
  std::vector<std::uint8_t> frameBytes_;
  SaveFault fault_ = SaveFault::kNone;
};

// Delay of frame `index` in hundredths of a second at `fps`: 2 to 65535; 4 when fps is not a
// finite number above 0.
std::int32_t GifFrameDelay(std::int32_t index, double fps);

}  // namespace velmo
