#include "ui/timeline_header_layout.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr float kRightGap = 8.0f;  // kept free left of the animatic toggle

// The animatic toggle and the zoom buttons placed with the legend (its left edge at `legendX`)
// or, without it, flush before the second fold toggle.
void PlaceRight(const HeaderInputs& in, bool legend, HeaderLayout& out) {
  out.legendShown = legend && !in.folded;
  out.legendX = in.x + in.w - 31.0f - in.legendWidth;
  if (legend) {
    out.animaticX = out.legendX - 112.0f;
  } else {
    // The zoom pair ends 44 px after the animatic's right edge; folded, the toggle stands alone.
    const float span = in.folded ? 24.0f : 68.0f;
    out.animaticX = out.fold2X - kRightGap - span;
  }
  out.zoomOutX = out.animaticX + 30.0f;
  out.zoomInX = out.animaticX + 50.0f;
}

// What the left side needs besides the title.
float LeftRest(const HeaderInputs& in, float progress, float picker) {
  float rest = 0.0f;
  if (in.generate) rest += kHeaderItemGap + kHeaderGenerateWidth + (progress > 0.0f ? 8.0f + progress : 0.0f);
  if (picker > 0.0f) rest += kHeaderItemGap + picker;
  return rest;
}

}  // namespace

HeaderLayout LayOutTimelineHeader(const HeaderInputs& in) {
  HeaderLayout out;
  out.foldX = in.x + 4.0f;
  out.fold2X = in.x + in.w - 22.0f;
  out.titleX = in.x + 26.0f;
  float progress = in.generate ? in.progressWidth : 0.0f;
  float picker = in.pickerWidth;
  PlaceRight(in, true, out);
  float room = out.animaticX - kRightGap - out.titleX - LeftRest(in, progress, picker);
  if (room < std::min(in.titleWidth, kHeaderTitleMin)) {
    PlaceRight(in, false, out);
    room = out.animaticX - kRightGap - out.titleX - LeftRest(in, progress, picker);
  }
  // Still short with no title at all: the progress text, then the picker, give up their room.
  if (room < 0.0f && progress > 0.0f) {
    progress = std::max(0.0f, progress + room);
    if (progress < kHeaderProgressMin) progress = 0.0f;
    room = out.animaticX - kRightGap - out.titleX - LeftRest(in, progress, picker);
  }
  if (room < 0.0f && picker > 0.0f) {
    picker = std::max(0.0f, picker + room);
    if (picker < kHeaderPickerMin) picker = 0.0f;
    room = out.animaticX - kRightGap - out.titleX - LeftRest(in, progress, picker);
  }
  out.titleWidth = std::clamp(room, 0.0f, in.titleWidth);
  float next = out.titleX + out.titleWidth;
  if (in.generate) {
    out.generateX = next + kHeaderItemGap;
    next = out.generateX + kHeaderGenerateWidth;
    if (progress > 0.0f) {
      out.progressX = next + 8.0f;
      out.progressWidth = progress;
      next = out.progressX + progress;
    }
  }
  if (picker > 0.0f) {
    out.pickerX = next + kHeaderItemGap;
    out.pickerWidth = picker;
  }
  return out;
}

}  // namespace velmo
