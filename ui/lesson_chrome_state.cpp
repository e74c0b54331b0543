#include "ui/lesson_chrome_state.h"

#include <cstdio>
#include <iterator>

#include "ui/cards/cards.h"
#include "ui/start_screen.h"
#include "ui/tutorial_overlay.h"
#include "ui/ui_rect_registry.h"

namespace velmo {

std::string StartAndLessonStateJson() {
  constexpr int kCameraRects = int(std::size(kCameraPublishedRects));
  std::string names[3 + kStartPublishedRows + 5 + kPalettePublishedSwatches + 10 + kCameraRects] = {
      kStartNewRect, kStartOpenRect, kStartSwitchRect};
  int n = 3;
  for (int i = 0; i < kStartPublishedRows; ++i) names[n++] = "start.row" + std::to_string(i);
  names[n++] = kTutorialBackRect;
  names[n++] = kTutorialNextRect;
  names[n++] = kTutorialDoneRect;
  names[n++] = kTutorialPointerRect;
  names[n++] = kTutorialHintRect;
  for (int i = 0; i < kPalettePublishedSwatches; ++i) names[n++] = "palette.swatch" + std::to_string(i);
  names[n++] = kPaletteRecolorItemRect;
  for (const char* name : kCameraPublishedRects) names[n++] = name;
  names[n++] = "sheet.tween";                // the dope sheet's cell menu item
  names[n++] = "dialog.import-notice.OK";    // the notice dialog, open
  for (const char* answer : {"Restore", "Discard", "Not Now"}) names[n++] = std::string("dialog.recover-dialog.") + answer;
  names[n++] = "dialog.import-progress.Cancel";  // a sequence import's card, while it reads
  names[n++] = "dialog.quit-dialog.Save";    // Unsaved Changes, open
  names[n++] = "dialog.quit-dialog.Don't Save";
  names[n++] = "dialog.quit-dialog.Cancel";
  std::string out = std::string("\"startScreen\": ") + (StartScreenShowing() ? "true" : "false") + ", \"controls\": {";
  bool first = true;
  for (const std::string& name : names) {
    UiPoint a, b;
    if (!LookUpUiRect(name, a, b)) continue;
    char entry[160];
    std::snprintf(entry, sizeof entry, "%s\"%s\": [%.0f, %.0f, %.0f, %.0f]", first ? " " : ", ", name.c_str(),
                  double(a.x), double(a.y), double(b.x - a.x), double(b.y - a.y));
    out += entry;
    first = false;
  }
  out += first ? "}" : " }";
  return out;
}

}  // namespace velmo
