#pragma once
// A linework cel's stroke list before and after; the raster is redrawn from the strokes.

#include <string>

#include "model/command.h"
#include "model/line_stroke.h"

namespace velmo {

class LineworkCommand : public Command {
 public:
  LineworkCommand(std::uint32_t celId, StrokeList before, StrokeList after, std::string label);

  Status Apply(Document& doc) override { return SetStrokes(doc, after_); }
  Status Revert(Document& doc) override { return SetStrokes(doc, before_); }
  const char* Label() const override { return label_.c_str(); }
  std::uint64_t Bytes() const override;
  void CollectCelIds(std::vector<std::uint32_t>& out) const override { out.push_back(celId_); }

 private:
  Status SetStrokes(Document& doc, const StrokeList& strokes) const;

  std::uint32_t celId_;
  StrokeList before_;
  StrokeList after_;
  std::string label_;
};

// What a stroke list weighs for the history budget: 32 per stroke, 12 per point.
std::uint64_t StrokeListBytes(const StrokeList& strokes);

}  // namespace velmo
