/*
 * Streams frames into a looping GIF held in a staged file until it is complete. Begin opens that
 * file and writes the header, each AddFrame quantizes one image and appends it as a self-contained
 * block with its own colour table, and Finish adds the trailer and commits. An open staged file is
 * what marks an export as running, so AddFrame and Finish refuse without one.
 */
#include "io/gif_exporter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmo {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

bool WriteAll(std::FILE* f, const std::vector<std::uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::ferror(f) == 0;
}

}  // namespace

std::int32_t GifFrameDelay(std::int32_t index, double fps) {
  if (!(fps > 0.0) || !std::isfinite(fps)) return 4;
  const double i = double(index);
  // The difference of two rounded end times, so rounding errors do not add up: at 30 fps the
  // delays run 3, 4, 3, which is 10 hundredths for three frames.
  const double delay = std::floor((i + 1) * 100.0 / fps + 0.5) - std::floor(i * 100.0 / fps + 0.5);
  // Written as a negation so that a NaN delay also ends up here.
  if (!(delay >= 2.0)) return 2;
  if (delay >= 65535.0) return 65535;
  return std::int32_t(delay);
}

GifExporter::GifExporter()
    : quantizer_(std::make_unique<GifQuantizer>()), lzw_(std::make_unique<GifLzwEncoder>()) {}

GifExporter::~GifExporter() { Abort(); }

Status GifExporter::Begin(const std::string& path, std::int32_t width, std::int32_t height, double fps) {
  // Checked before Abort, so a call with bad arguments leaves a running export untouched.
  if (path.empty() || width < 1 || width > 65535 || height < 1 || height > 65535) return kStatusInvalid;
  Abort();
  fault_ = SaveFault::kNone;
  if (const Status s = staged_.Create(path, "gif"); s != kOk) {
    fault_ = staged_.fault();
    return s == kStatusInvalid ? s : kStatusNotFound;
  }
  width_ = width;
  height_ = height;
  fps_ = fps;
  framesWritten_ = 0;

  std::vector<std::uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(head, std::uint32_t(width));
  Put16(head, std::uint32_t(height));
  // Bit 7 of 0x70 is clear: there is no global table, since each frame brings its own.
  head.insert(head.end(), {0x70, 0x00, 0x00});
  head.insert(head.end(), {0x21, 0xFF, 0x0B});
  const char* app = "NETSCAPE2.0";
  head.insert(head.end(), app, app + 11);
  head.insert(head.end(), {0x03, 0x01, 0x00, 0x00, 0x00});  // loop forever
  errno = 0;
  return WriteAll(staged_.file(), head) ? kOk : WriteFailed(kStatusBadFormat);
}

Status GifExporter::AddFrame(const Image& frame) {
  if (staged_.file() == nullptr) return kStatusInvalid;
  if (frame.width != width_ || frame.height != height_) return kStatusSizeMismatch;
  colourCount_ = quantizer_->Quantize(frame, indices_, colourTable_);
  if (colourCount_ == 0) return kStatusInvalid;

  std::vector<std::uint8_t>& out = frameBytes_;
  out.clear();
  // The flags byte 0x04 means disposal 1, leave in place, with no transparent colour.
  out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});
  // framesWritten_ grows only after a complete write, so a refused frame does not shift later
  // delays.
  Put16(out, std::uint32_t(GifFrameDelay(framesWritten_, fps_)));
  out.insert(out.end(), {0x00, 0x00, 0x2C});
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, std::uint32_t(width_));
  Put16(out, std::uint32_t(height_));
  out.push_back(0x87);
  out.insert(out.end(), colourTable_, colourTable_ + 768);
  out.push_back(8);
  lzw_->Encode(indices_.data(), indices_.size(), out);
  out.push_back(0x00);
  errno = 0;
  if (!WriteAll(staged_.file(), out)) return WriteFailed(kStatusBadFormat);
  ++framesWritten_;
  return kOk;
}

Status GifExporter::Finish() {
  std::FILE* f = staged_.file();
  if (f == nullptr) return kStatusInvalid;
  errno = 0;
  if (std::fputc(0x3B, f) == EOF || std::ferror(f) != 0) {
    const Status failed = WriteFailed(kStatusWriteFailed);  // before the close can change errno
    staged_.Discard();
    return failed;
  }
  const Status s = staged_.Commit();
  if (s != kOk) fault_ = staged_.fault();
  return s;
}

Status GifExporter::WriteFailed(Status status) {
  // Relies on callers setting errno to 0 before the write and calling this before anything else
  // can change it.
  fault_ = SaveFaultOfSystemError(errno);
  return status;
}

void GifExporter::Abort() { staged_.Discard(); }

}  // namespace velmo
