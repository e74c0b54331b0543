#pragma once
// Where the controls of interest were drawn: the eight chrome rects read by the touch code and
// the bridge, and a registry of named rects every control of interest writes to, so lessons can
// point at them. A name is found only when it was written in the current or the previous frame.

#include <cstdint>
#include <string>

#include "editor/app_requests.h"
#include "ui/chrome_layout.h"

namespace velmo {

struct UiPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// With an explicit frame number, for tests and for callers outside an interface frame.
void RegisterUiRectAt(const std::string& name, UiPoint min, UiPoint max, std::int32_t frame);
bool LookUpUiRectAt(const std::string& name, std::int32_t currentFrame, UiPoint& min, UiPoint& max);
// The same at the interface's current frame count.
void RegisterUiRect(const std::string& name, UiPoint min, UiPoint max);
bool LookUpUiRect(const std::string& name, UiPoint& min, UiPoint& max);

void GetChromeRects(FloatRect (&out)[kChromeRectCount]);
// The first seven; the sheet rect stays as the timeline set it.
void SetChromeRects(const FloatRect (&rects)[kChromeRectCount]);
void SetSheetRect(const FloatRect& rect);

}  // namespace velmo
