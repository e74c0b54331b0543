#include "ui/dialogs/dialog_fit.h"

#include <algorithm>

namespace velmo {

float FitDialogWidth(float width, float areaWidth) {
  const float room = areaWidth - 2.0f * kDialogMargin;
  return std::max(1.0f, std::min(width, room));
}

float FitDialogMaxHeight(float maxHeight, float areaHeight) {
  const float room = std::max(1.0f, areaHeight - 2.0f * kDialogMargin);
  return maxHeight > 0.0f ? std::max(1.0f, std::min(maxHeight, room)) : room;
}

DialogRect KeepDialogInside(DialogRect frame, const DialogRect& area) {
  // The far edges first, then the near ones: a frame too large for the area keeps its title bar
  // and left edge in. Where the margins do not fit, the frame is centred in what there is.
  const float margin = kDialogMargin;
  frame.x = std::min(frame.x, area.x + area.width - margin - frame.width);
  frame.y = std::min(frame.y, area.y + area.height - margin - frame.height);
  frame.x = std::max(frame.x, area.x + std::min(margin, std::max(0.0f, (area.width - frame.width) * 0.5f)));
  frame.y = std::max(frame.y, area.y + std::min(margin, std::max(0.0f, (area.height - frame.height) * 0.5f)));
  return frame;
}

float DialogBodyMaxHeight(float maxHeight, float restOfFrame, float lineHeight) {
  return std::max(lineHeight, maxHeight - restOfFrame);
}

}  // namespace velmo
