#pragma once
// Where a modal dialog may stand in the window: every dialog keeps its whole frame, title bar and
// buttons inside the window's work area (below the menu bar) at any size the window can take,
// and what does not fit scrolls inside it. Plain geometry in the interface's logical pixels, so
// it is checked without a window.

namespace velmo {

// Between a dialog's frame and the edges of the area it stands in.
inline constexpr float kDialogMargin = 8.0f;

struct DialogRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// The width a dialog that asks for `width` gets, and the most height one that asks for at most
// `maxHeight` (0: as tall as its content) may take, in an area of the given size: both cut to
// the area less the margins, never below one pixel.
float FitDialogWidth(float width, float areaWidth);
float FitDialogMaxHeight(float maxHeight, float areaHeight);

// A frame moved as little as it takes to lie inside the area, the margins kept where there is
// room for them; its size is left as it is. A frame larger than the area keeps its top-left
// corner in (the title bar stays reachable).
DialogRect KeepDialogInside(DialogRect frame, const DialogRect& area);

// The room the body of a dialog has, below its title bar and above its footer: the most height
// less what the rest of the frame took in the frame before, never less than one line.
float DialogBodyMaxHeight(float maxHeight, float restOfFrame, float lineHeight);

}  // namespace velmo
