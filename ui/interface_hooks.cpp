#include "ui/interface_hooks.h"

#include "app/bridge_commands.h"
#include "app/gui/escape_route.h"
#include "io/json.h"
#include "ui/chrome.h"
#include "ui/chrome_layout.h"
#include "ui/chrome_state_json.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dock_settings.h"
#include "ui/lesson_chrome_state.h"
#include "ui/menu_bar.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

// `"front": { "popups": n, "modal": b, "menu": "File" }`: what stands in front of the editor, so
// a script sees a menu or a right-click menu open and close.
std::string FrontPopupsJson() {
  const PopupsOpen open = PopupsOpenNow();
  return "\"front\": { \"popups\": " + std::to_string(open.count) +
         ", \"modal\": " + (open.modalInFront ? "true" : "false") + ", \"menu\": " + JsonQuoted(OpenMenuTitle()) +
         " }";
}

}  // namespace

void AttachInterface(RunAppOptions& options) {
  options.chrome = DrawChrome;
  options.chromeState = [] {
    UiState state;
    CaptureUiState(state);
    return ChromeStateJson(state) + ", " + StartAndLessonStateJson() + ", " +
           NoticeAndQuestionJson(LatestDialogWords()) + ", " + FrontPopupsJson();
  };
  options.findControl = [](const std::string& name, BridgeControl& out) {
    UiPoint a, b;
    if (!LookUpUiRect(name, a, b)) return false;
    out = BridgeControl{FloatRect{a.x, a.y, b.x - a.x, b.y - a.y}, UiRectCoveringDialog(name)};
    return true;
  };
  options.fieldGuide = [] {
    EnsureDockLoaded();
    return Dock().sheetFrameKind;
  };
  options.chromeRects = [](BridgeChromeRects& out) {
    FloatRect rects[kChromeRectCount];
    GetChromeRects(rects);
    if (!(rects[kRectMenu].width > 0.0f)) return false;  // not laid out yet
    // The bridge's order: the strips, the dope sheet ("layerNames"), the transport, the hole.
    const ChromeRectIndex order[BridgeChromeRects::kCount] = {kRectMenu,     kRectToolbar, kRectDockLeft,
                                                              kRectDockRight, kRectTimeline, kRectSheet,
                                                              kRectTransport, kRectHole};
    for (int i = 0; i < BridgeChromeRects::kCount; ++i) out.rects[i] = rects[order[i]];
    out.dialogId.clear();
    FloatRect& d = out.dialog;
    if (!FrontDialogFrame(out.dialogId, d.x, d.y, d.width, d.height)) out.dialogId.clear();
    return true;
  };
  options.setUiOption = [](const std::string& key, std::int32_t value) {
    // "dialog.<id>": opens (1) or closes (0) that dialog on the next frame.
    if (key.rfind("dialog.", 0) == 0) return QueueDialogOpen(key.substr(7), value != 0);
    return SetUiOption(key.c_str(), float(value));
  };
  options.isUiOption = [](const std::string& key) {
    if (key.rfind("dialog.", 0) == 0) return IsQueueableDialog(key.substr(7));
    return IsUiOption(key.c_str());
  };
}

}  // namespace velmo
