#pragma once
// Exporter: every way of writing the film's frames out. The export driver calls Begin once,
// AddFrame for each finished frame in order, then Finish, or Abort when the export is cancelled
// or a step fails. Implementations: PngSequenceExporter, GifExporter and the plug-in exporter.

#include <cstdint>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "model/image.h"
#include "model/status.h"

namespace velmo {

class Exporter {
 public:
  virtual ~Exporter() = default;
  // The display name.
  virtual const char* Name() const = 0;
  // The output file extension without a dot; "" when the output is a folder.
  virtual const char* Extension() const = 0;
  virtual Status Begin(const std::string& path, std::int32_t width, std::int32_t height, double fps) = 0;
  // `frame` is premultiplied RGBA of the size given to Begin.
  virtual Status AddFrame(const Image& frame) = 0;
  // The part of a frame's work that needs nothing from the frames before it (a PNG sequence's
  // encode): the driver may run it on any thread, several frames at once, then hands each
  // result to AddPreparedFrame in frame order. The default prepares nothing.
  virtual Status PrepareFrame(const Image& frame, std::vector<std::uint8_t>& prepared) const {
    (void)frame;
    prepared.clear();
    return kOk;
  }
  // Takes a frame with what PrepareFrame made of it; the default is AddFrame.
  virtual Status AddPreparedFrame(const Image& frame, const std::vector<std::uint8_t>& prepared) {
    (void)prepared;
    return AddFrame(frame);
  }
  virtual Status Finish() = 0;
  virtual void Abort() = 0;
  // Why the last step that failed did, when it was a write the system refused (a full disk, no
  // permission, a circle of links...); kNone when none failed or the cause is not known.
  virtual SaveFault Fault() const { return SaveFault::kNone; }
  // The exporter's own words for why the last step failed, when it has some beyond a write fault
  // (a plug-in's encoder that stopped); empty otherwise.
  virtual std::string Why() const { return {}; }
};

}  // namespace velmo
