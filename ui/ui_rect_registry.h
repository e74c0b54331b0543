#pragma once
// Where the controls of interest were drawn: the eight chrome rects read by the touch code and
// the bridge, and a registry of named rects every control of interest writes to, so lessons can
// point at them. A name is found only when it was written in the current or the previous frame.

#include <cstdint>
#include <string>
#include <vector>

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
// Every name LookUpUiRect finds (drawn in this or the previous frame, and shown), sorted: the
// bridge lists them all, so a control is listed because it was drawn, never because a list
// named it.
std::vector<std::string> ShownUiRectNamesAt(std::int32_t currentFrame);
std::vector<std::string> ShownUiRectNames();
// The stable id of the modal dialog in front that keeps every click from the window the control
// was drawn in (a dialog behind it, the chrome, the lesson card): a press there does nothing.
// "" when the control takes a click now, or was drawn outside any window. Asked of the interface
// library as it stands, so it answers for the next click, not for when the control was drawn.
std::string UiRectCoveringDialog(const std::string& name);
// Forgets every rect: for a test whose private interface context ends, since the next context
// counts its frames afresh and would take this one's rects for its own.
void ForgetUiRects();

// A control inside a scrolled region (a dock card, a list) may lie partly or wholly outside the
// part of the region that shows. Cuts [min, max] to the clip rect; true when at least half of
// the control's width and of its height show, so a user can find and click it there.
bool ClipUiRect(UiPoint& min, UiPoint& max, UiPoint clipMin, UiPoint clipMax);
// Registers the part of a control that shows inside [clipMin, clipMax]; one mostly out of
// sight is registered as hidden: LookUpUiRect does not find it, FindUiRect says it is hidden.
// A name registered as shown in a frame keeps that rect over a hidden one of the same frame
// (a tool drawn both as a mark on screen and in a grid scrolled away).
void RegisterClippedUiRectAt(const std::string& name, UiPoint min, UiPoint max, UiPoint clipMin, UiPoint clipMax,
                             std::int32_t frame);
// The same at the current frame, clipped to the current window's visible area.
void RegisterClippedUiRect(const std::string& name, UiPoint min, UiPoint max);

enum class UiRectSight { kAbsent, kHidden, kShown };
// Whether the control was drawn in this or the previous frame, and whether it shows. For a shown
// one min and max are the part that shows; for a hidden one, where the whole control lies out
// of sight.
UiRectSight FindUiRectAt(const std::string& name, std::int32_t currentFrame, UiPoint& min, UiPoint& max);
UiRectSight FindUiRect(const std::string& name, UiPoint& min, UiPoint& max);
// The whole control, also the parts of it out of sight, and whether every part of it shows (a
// control registered unclipped always shows whole). kAbsent when it was not drawn.
UiRectSight FindWholeUiRectAt(const std::string& name, std::int32_t currentFrame, UiPoint& min, UiPoint& max,
                              bool& whole);
UiRectSight FindWholeUiRect(const std::string& name, UiPoint& min, UiPoint& max, bool& whole);

// Asks the scrolled region that holds a control hidden or partly cut off to bring it wholly
// into view once (a lesson pointing at a tool scrolled out of the dock). The region takes the
// request when it draws.
void RequestUiRectReveal(const std::string& name);
// Whether a reveal of the control is still waiting for its region.
bool UiRectRevealPending(const std::string& name);
// The pending request, if the control it names lies not wholly shown between `left` and `right`
// (the region's columns): true with the control's whole rect, and the request is dropped.
bool TakeUiRectReveal(float left, float right, UiPoint& min, UiPoint& max);
// How far to scroll a region showing [visibleTop, visibleBottom] so [top, bottom] shows with a
// margin: negative to scroll up, 0 when it shows already.
float RevealScrollDelta(float top, float bottom, float visibleTop, float visibleBottom);

void GetChromeRects(FloatRect (&out)[kChromeRectCount]);
// The first seven; the sheet rect stays as the timeline set it.
void SetChromeRects(const FloatRect (&rects)[kChromeRectCount]);
void SetSheetRect(const FloatRect& rect);

}  // namespace velmo
