#pragma once
// Where the timeline header's items go (the 24 px row above the cut band). Left: the fold
// toggle, the title, "Generate" with its progress text and, while the sheet is folded, the
// layer picker. Right: the animatic toggle, the sheet's zoom buttons (not while folded), the
// legend and the second fold toggle. When the left items do not fit before the right ones, the
// title is shortened first (down to kHeaderTitleMin), then the legend gives way and the right
// items move to the header's end, then the title shortens further, then the progress text and
// the layer picker. Window pixels, like the header's x.

namespace velmo {

inline constexpr float kHeaderTitleMin = 120.0f;  // the title is not shortened below this while the legend can go
inline constexpr float kHeaderItemGap = 10.0f;    // between two items of the left side
inline constexpr float kHeaderGenerateWidth = 88.0f;
inline constexpr float kHeaderPickerMin = 40.0f;  // a layer picker narrower than this is left out
inline constexpr float kHeaderProgressMin = 40.0f;

struct HeaderInputs {
  float x = 0.0f, w = 0.0f;     // the header strip
  float titleWidth = 0.0f;      // the whole title's width
  bool generate = false;        // the in-between "Generate" button shows
  float progressWidth = 0.0f;   // its progress text ("generating ..."), 0 for none
  float pickerWidth = 0.0f;     // the folded sheet's layer picker, 0 for none
  float legendWidth = 0.0f;
  bool folded = false;          // the sheet is folded: no zoom buttons, no legend drawn
};

struct HeaderLayout {
  float foldX = 0.0f, fold2X = 0.0f;  // 18 wide
  float titleX = 0.0f, titleWidth = 0.0f;  // the room the title is shortened to
  float generateX = 0.0f;                  // 88 wide, when the input has it
  float progressX = 0.0f, progressWidth = 0.0f;  // 0 wide: left out
  float pickerX = 0.0f, pickerWidth = 0.0f;      // 0 wide: left out
  float animaticX = 0.0f;                        // 24 wide
  float zoomOutX = 0.0f, zoomInX = 0.0f;         // 18 wide, not while folded
  bool legendShown = false;
  float legendX = 0.0f;  // the legend runs from here to 31 px before the header's right end
};

HeaderLayout LayOutTimelineHeader(const HeaderInputs& in);

}  // namespace velmo
