// One chrome pass, in order: theme and keymap upkeep, the cell-selection watch, shortcuts, the
// menu bar and the flip step, dock settings into the application, geometry, the columns, the
// toolbar, the timeline strip and the transport, the published rects, dim, the canvas
// scrollbars and their corner, then the dialogs.
#include "ui/chrome.h"

#include <imgui.h>

#include <algorithm>

#include "app/gui/escape_route.h"
#include "app/thumbnail_cache.h"
#include "editor/tool_order.h"

#include "ui/chrome_layout.h"
#include "ui/dialogs/dialogs.h"
#include "ui/import_pose_dialog.h"
#include "ui/dock.h"
#include "ui/dock_settings.h"
#include "ui/keymap.h"
#include "ui/menu_bar.h"
#include "ui/shortcut_dispatch.h"
#include "ui/shortcut_refusal.h"
#include "ui/start_screen.h"
#include "ui/strip_buttons.h"
#include "ui/theme.h"
#include "ui/timeline.h"
#include "ui/toolbar.h"
#include "ui/transport.h"
#include "ui/tutorial_overlay.h"
#include "ui/ui_rect_registry.h"
#include "ui/whats_new_dialog.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

constexpr ImGuiWindowFlags kBarFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

// The theme last applied, so that ApplyTheme runs on a change and not in each pass.
std::int32_t g_appliedTheme = -1;
// The cell selection as the last pass saw it; DrawChromePass compares it with the present one to
// notice a change, whoever made it.
SheetBlock g_watchedBlock;

bool SameBlock(const SheetBlock& a, const SheetBlock& b) {
  return a.layer0 == b.layer0 && a.layer1 == b.layer1 && a.frame0 == b.frame0 && a.frame1 == b.frame1;
}

void DrawCanvasScrollbars(AppState& app, const ChromeLayout& layout) {
  const FloatRect& hole = layout.rects[kRectHole];
  if (hole.width <= 0.0f || hole.height <= 0.0f) return;
  ViewState& v = app.requests.view;
  const CanvasView& view = v.canvasView;
  // The zoom is a divisor below, so a zero or tiny one is replaced by 1.
  const float z = view.zoom > 0.0001f ? view.zoom : 1.0f;
  const Document& doc = app.editor.document;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  // The bars lie on the background list, outside any window, so they must stand back when ImGui
  // has claimed the mouse for a window or popup.
  const bool enabled = !ImGui::GetIO().WantCaptureMouse;
  struct Axis {
    const char* id;
    float holeStart, holeExtent, origin, canvas;
    ImVec2 min, max;
    bool vertical;
  };
  const Axis axes[2] = {
      {"cvv", hole.y, hole.height, view.panY, float(doc.height), ImVec2(layout.scrollV.x, layout.scrollV.y),
       ImVec2(layout.scrollV.x + layout.scrollV.width, layout.scrollV.y + layout.scrollV.height), true},
      {"cvh", hole.x, hole.width, view.panX, float(doc.width), ImVec2(layout.scrollH.x, layout.scrollH.y),
       ImVec2(layout.scrollH.x + layout.scrollH.width, layout.scrollH.y + layout.scrollH.height), false},
  };
  for (const Axis& a : axes) {
    if (a.max.x - a.min.x < 1.0f || a.max.y - a.min.y < 1.0f) continue;
    // Turns the hole's screen span into canvas units. With the hole at 200, 800 px wide, zoom 2
    // and pan -50, start is 200 / 2 - 50 = 50 and end is 50 + 400 = 450.
    const float start = a.holeStart / z + a.origin, end = start + a.holeExtent / z;
    float moved = start;
    // The scroll range is the canvas widened to take in the present view, so the thumb stays
    // within its track when the view is panned past an edge.
    if (!DrawScrollbar(dl, a.id, a.min, a.max, a.vertical, std::min(0.0f, start), std::max(a.canvas, end), start, end,
                       moved, enabled))
      continue;
    // The pan is asked for, not set here. The moved axis is the start formula solved for the pan:
    // dragging the start from 50 to 150 in the example gives 150 - 100 = 50. The other axis keeps
    // its present pan.
    v.setPanRequested = true;
    v.setPanX = a.vertical ? view.panX : moved - a.holeStart / z;
    v.setPanY = a.vertical ? moved - a.holeStart / z : view.panY;
  }
  const FloatRect& c = layout.corner;
  if (c.width > 0.0f && c.height > 0.0f)
    dl->AddRectFilled(ImVec2(c.x, c.y), ImVec2(c.x + c.width, c.y + c.height), Theme().panel);
}

void RegisterStrip(const char* name, const FloatRect& r) {
  RegisterUiRect(name, UiPoint{r.x, r.y}, UiPoint{r.x + r.width, r.y + r.height});
}

}  // namespace

void DrawChrome(FrameContext& ctx) {
  // Handed over before the pass, because DrawTimeline is not given the thumbnails as an argument.
  SetTimelineThumbnails(ctx.thumbnails);
  DrawChromePass(*ctx.app, float(ctx.logicalWidth), float(ctx.logicalHeight));
}

void DrawChromePass(AppState& app, float width, float height) {
  ExportSettings& r = app.requests;
  const std::int32_t theme = app.prefs.themeLight ? kThemeLight : kThemeDark;
  if (theme != g_appliedTheme) {
    ApplyTheme(theme);
    g_appliedTheme = theme;
  }
  Keymap::EnsureLoaded();
  // The conditions are brought up to date before DispatchShortcuts, so a key pressed in this pass
  // is judged by the present state.
  Keymap::SetConditionEnabled(kConditionGenerate, r.inbetween.inbetweenAvailable);
  Keymap::SetConditionEnabled(kConditionLinework, r.tool.lineworkEnabled);
  // Set before the docks are drawn, since the Tools card chooses its visible slots by this flag.
  r.tool.activeLayerIsLinework = ActiveLayerIsLinework(app);

  if (!SameBlock(r.timeline.sheetBlock, g_watchedBlock)) {
    // Remembering the new block makes this fire once per change; otherwise the flag would be
    // cleared in each pass and a later canvas selection could not stay the newer one.
    g_watchedBlock = r.timeline.sheetBlock;
    r.select.canvasSelectionNewer = false;  // Cut and Copy act on the newer frames selection
  }

  static_cast<void>(RouteEscape(app));  // Esc goes to what is in front before anything is drawn
  DispatchShortcuts(app);
  DrawMenuBar(app);
  StepToNeighbourHold(app);

  // The stored settings must be loaded before they are copied out below. The copy runs in each
  // pass with the dock as its source, so a value written straight into these request fields lasts
  // only until the next pass.
  EnsureDockLoaded();
  DockSettings& dock = Dock();
  r.onion.framesBefore = dock.onionBehind;
  r.onion.framesAfter = dock.onionAhead;
  r.onion.weight = dock.onionStrength;
  r.onion.allLayers = dock.onionAllLayers;
  r.playback.scrubAudio = dock.scrubAudio;

  ChromeInputs in;
  in.width = width;
  in.height = height;
  in.menuHeight = ImGui::GetFrameHeight();
  in.leftDock = DockWidth(CountShownCards(kSideLeft), dock.collapsed[0]);
  in.rightDock = DockWidth(CountShownCards(kSideRight), dock.collapsed[1]);
  in.timelineStored = dock.timelineHeight;
  in.timelineFolded = dock.timelineFolded;
  const ChromeLayout layout = ComputeChromeLayout(in);
  // The layout's answer is stored back, so the next pass starts from the height it returned and
  // not from the one that was asked for.
  dock.timelineHeight = layout.timelineStored;

  // The strips draw at their laid-out size; below the minimum the window shows part of them.
  const FloatRect* rc = layout.strips;
  // A dock of zero width has no column to draw and is skipped; its rect is still published below.
  if (in.leftDock > 0.0f)
    DrawDockColumn(app, rc[kRectDockLeft].x, rc[kRectDockLeft].y, rc[kRectDockLeft].width, rc[kRectDockLeft].height, 0);
  if (in.rightDock > 0.0f)
    DrawDockColumn(app, rc[kRectDockRight].x, rc[kRectDockRight].y, rc[kRectDockRight].width,
                   rc[kRectDockRight].height, 1);
  DrawToolbar(app, rc[kRectToolbar].x, rc[kRectToolbar].y, rc[kRectToolbar].width);
  DrawTimeline(app, rc[kRectTimeline].x, rc[kRectTimeline].y, rc[kRectTimeline].width, rc[kRectTimeline].height);
  DrawTransport(app, rc[kRectTransport].x, rc[kRectTransport].y, rc[kRectTransport].width);

  const FloatRect* shown = layout.rects;
  // From here on the rects are the shown parts, not the laid-out strips used for drawing, so what
  // is published matches what can be seen in a window below the minimum size.
  SetChromeRects(layout.rects);
  RegisterStrip("strip.menu", shown[kRectMenu]);
  RegisterStrip("strip.toolbar", shown[kRectToolbar]);
  RegisterStrip("strip.dockLeft", shown[kRectDockLeft]);
  RegisterStrip("strip.dockRight", shown[kRectDockRight]);
  RegisterStrip("strip.timeline", shown[kRectTimeline]);
  RegisterStrip("strip.transport", shown[kRectTransport]);
  RegisterStrip("strip.hole", shown[kRectHole]);
  r.view.canvasRect = shown[kRectHole];
  r.view.cameraFrameShown = dock.cameraFrame;
  r.view.sheetFrameKind = dock.sheetFrameKind;
  r.view.sheetOverlayShown = dock.sheet;

  // Drawn on the background list, so it darkens what lies behind the ImGui windows and not the
  // panels. It comes before the scrollbars, which share that list and so stay bright on top of it.
  if (dock.dim && layout.dimArea.width > 0.0f && layout.dimArea.height > 0.0f) {
    const FloatRect& d = layout.dimArea;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(d.x, d.y), ImVec2(d.x + d.width, d.y + d.height),
                                                  IM_COL32(0, 0, 0, 128));
  }
  DrawCanvasScrollbars(app, layout);
  // The start screen, What's New and Import Pose under the other dialogs; the lesson card over them.
  DrawStartScreen(app);
  DrawWhatsNewDialog(app);
  DrawImportPoseDialog(app);
  DrawDialogs(app);
  DrawTutorialOverlay(app);
  DrawShortcutRefusal(app);
}

}  // namespace velmo
