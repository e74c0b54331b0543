#include "ui/lesson_chrome_state.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ui/cards/cards.h"
#include "ui/dock.h"
#include "ui/shortcut_refusal.h"
#include "ui/start_screen.h"
#include "ui/tutorial_overlay.h"
#include "ui/ui_rect_registry.h"

namespace velmo {

std::string StartAndLessonStateJson() {
  std::vector<std::string> names = {kStartNewRect, kStartOpenRect, kStartSwitchRect};
  for (int i = 0; i < kStartPublishedRows; ++i) names.push_back("start.row" + std::to_string(i));
  names.push_back(kTutorialBackRect);
  names.push_back(kTutorialNextRect);
  names.push_back(kTutorialDoneRect);
  names.push_back(kTutorialPointerRect);
  names.push_back(kTutorialHintRect);
  names.push_back(kTutorialFrameRect);
  names.push_back(kTutorialCardRect);
  names.push_back(kTutorialFoldedRect);
  names.push_back(kTutorialStepHintRect);
  names.push_back(kShortcutRefusalRect);  // why a shortcut did nothing under a dialog
  for (int i = 0; i < kPalettePublishedSwatches; ++i) names.push_back("palette.swatch" + std::to_string(i));
  names.push_back(kPaletteRecolorItemRect);
  for (const char* name : kCameraPublishedRects) names.push_back(name);
  names.push_back("sheet.tween");                // the dope sheet's cell menu item
  names.push_back("dialog.import-notice.OK");    // the notice dialog, open
  for (const char* answer : {"Restore", "Discard", "Not Now"}) names.push_back(std::string("dialog.recover-dialog.") + answer);
  names.push_back("dialog.import-progress.Cancel");  // a sequence import's card, while it reads
  names.push_back("dialog.quit-dialog.Save");    // Unsaved Changes, open
  names.push_back("dialog.quit-dialog.Don't Save");
  names.push_back("dialog.quit-dialog.Cancel");
  // The toolbar's and the timeline header's items, so a walk can check they keep apart.
  for (const char* item : {"undo", "redo", "copy", "paste", "shift", "ctrl", "zoomout", "zoom", "zoomin", "fit", "dim",
                           "rotl", "angle", "level", "rotr", "flip", "stab", "more"})
    names.push_back(std::string("toolbar.") + item);
  for (const char* item : {"fold", "title", "generate", "progress", "foldlayer", "animatic", "zoomout", "zoomin",
                           "legend", "fold2"})
    names.push_back(std::string("timeline.") + item);
  // The columns' fold and open buttons: the right one's stands beside the toolbar's end.
  for (const char* name : {kDockFoldLeftRect, kDockFoldRightRect, kDockOpenLeftRect, kDockOpenRightRect})
    names.push_back(name);
  // Save over a file another program changed, open.
  for (const char* answer : {"Overwrite", "Save As...", "Cancel"}) names.push_back(std::string("dialog.changed-on-disk.") + answer);
  names.push_back("dialog.file-dialog.Cancel");  // a file dialog program up beside the window
  // The export dialog, open: its path field and the button that starts the export.
  for (const char* item : {"path", "Export", "Overwrite", "Close", "Format"})
    names.push_back(std::string("dialog.export-dialog.") + item);
  // The entries of its open format list, by place (0 the PNG sequence, 1 the GIF, then the plug-ins').
  for (int k = 0; k < 8; ++k) names.push_back("dialog.export-dialog.Format." + std::to_string(k));
  // A layer's menu, open: its Opacity slider, its Blend mode box and that box's open list.
  for (const char* item : {"opacity", "blend", "blend.0", "blend.1", "blend.2", "blend.3", "blend.4", "blend.5"})
    names.push_back(std::string("layer.") + item);
  // Preferences' answers, which must stay inside its frame at the window's smallest.
  for (const char* answer : {"Save", "Cancel"}) names.push_back(std::string("dialog.prefs-dialog.") + answer);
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
