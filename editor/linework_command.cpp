#include "editor/linework_command.h"

#include <utility>

#include "model/document.h"
#include "paint/linework.h"

namespace velmo {

std::uint64_t StrokeListBytes(const StrokeList& strokes) {
  std::uint64_t bytes = 0;
  for (const LineStroke& s : strokes) bytes += 32 + 12 * std::uint64_t(s.points.size());
  return bytes;
}

LineworkCommand::LineworkCommand(std::uint32_t celId, StrokeList before, StrokeList after, std::string label)
    : celId_(celId), before_(std::move(before)), after_(std::move(after)), label_(std::move(label)) {}

Status LineworkCommand::SetStrokes(Document& doc, const StrokeList& strokes) const {
  Cel* cel = doc.CelById(celId_);
  if (cel == nullptr) return kStatusNotFound;
  cel->strokes = strokes;
  Linework::Rasterize(cel->strokes, cel->raster);
  return kOk;
}

std::uint64_t LineworkCommand::Bytes() const { return StrokeListBytes(before_) + StrokeListBytes(after_); }

}  // namespace velmo
