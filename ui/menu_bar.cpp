// Menus, left to right: File, Edit, Select, View, Canvas, Layer, Cut, Effects, Animation,
// Playback, Window, Help; then the mode badge at the right end of the bar.
#include "ui/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/product.h"
#include "io/recent_projects.h"
#include "ui/dock_settings.h"
#include "ui/keymap.h"
#include "ui/menu_commands.h"
#include "ui/menu_titles.h"
#include "ui/shortcut_dispatch.h"
#include "ui/theme.h"
#include "ui/tutorial_overlay.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// Where the last item was drawn, as "menu." + name: a menu's title, or the id of a keyed command.
void PublishMenuItem(const char* name) {
  // Reads ImGui's last-item rectangle, so the call has to come straight after the item is
  // submitted; another item drawn in between would be registered under this name.
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  RegisterUiRect(std::string("menu.") + name, UiPoint{a.x, a.y}, UiPoint{b.x, b.y});
}

// Keeps the caller's pointer, not a copy, so a title opened on the bar has to outlive the frame;
// the ones used here are constants of ui/menu_titles.h.
const char* g_openMenu = "";  // the bar's menu open in the latest frame

// A menu or submenu, its title published whether it opens or not.
bool OpenMenu(const char* title, bool enabled = true) {
  // Read before BeginMenu: once a menu opens, the current window is its popup, which has no menu
  // bar flag. A submenu is begun from such a popup, so opening Import inside File leaves
  // g_openMenu at "File".
  const bool onBar = (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_MenuBar) != 0;
  const bool open = ImGui::BeginMenu(title, enabled);
  PublishMenuItem(title);
  if (open && onBar) g_openMenu = title;
  return open;
}

// Draws one item and, in the frame it is chosen, runs its action at once through ApplyMenuCommand.
// `command` indexes the keymap's table, or is negative for an item with no key. `value` is passed
// on for the actions that take a number. Returns true just in the frame of the choice.
bool Item(AppState& app, const char* label, std::int32_t command, MenuCommand action, bool enabled = true,
          bool ticked = false, float value = 0.0f) {
  const char* shortcut = command >= 0 ? KeyLabel(command) : nullptr;
  const bool chosen =
      ImGui::MenuItem(label, shortcut != nullptr && shortcut[0] != '\0' ? shortcut : nullptr, ticked, enabled);
  // A keyed command's place in the menus: Preferences > Keyboard heads it with the same menu.
  if (command >= 0) PublishMenuItem(Keymap::CommandTable()[std::size_t(command)].id);
  // Publishing comes before this return, so a keyed item's place is registered whether or not it
  // is chosen.
  if (!chosen) return false;
  ApplyMenuCommand(app, action, value);
  return true;
}

// Negative, so Item neither looks up a chord nor indexes the command table, and the item's place
// is not published.
constexpr std::int32_t kNoKey = -1;

bool HasSelection(const AppState& app) { return app.requests.select.hasSelection; }

}  // namespace

// \xC2\xB7 is the middle dot in UTF-8. The space after it also ends the hex escape, which would
// otherwise swallow a following letter from a to f.
const char* ModeBadgeText(const AppState& app) {
  return app.requests.inbetween.inbetweenAvailable ? "phase 5 \xC2\xB7 ai inbetweens" : "cel animation";
}

// Like the other menus here, it returns without EndMenu when the menu is closed, because ImGui
// wants EndMenu paired with a BeginMenu that returned true.
void DrawFileMenu(AppState& app) {
  if (!OpenMenu(kMenuFile)) return;
  Item(app, "New...", kCmdFileNew, MenuCommand::kNew);
  Item(app, "Open", kCmdFileOpen, MenuCommand::kOpen);
  if (OpenMenu("Open Recent", !app.recentProjects.empty())) {
    for (const std::string& path : app.recentProjects) {
      // The path serves as the ID because two projects in different folders can share a display
      // name, and equal labels would clash in ImGui.
      ImGui::PushID(path.c_str());
      if (ImGui::MenuItem(ProjectDisplayName(path).c_str())) app.requests.file.openPath = path;
      if (ImGui::IsItemHovered()) Tooltip("%s", path.c_str());
      ImGui::PopID();
    }
    ImGui::EndMenu();
  }
  Item(app, "Save", kCmdFileSave, MenuCommand::kSave);
  Item(app, "Save As...", kCmdFileSaveAs, MenuCommand::kSaveAs);
  ImGui::Separator();
  if (OpenMenu("Import")) {
    Item(app, "Audio...", kNoKey, MenuCommand::kImportAudio);
    Item(app, "Image into Cel...", kNoKey, MenuCommand::kImportImage);
    Item(app, "Image Sequence...", kNoKey, MenuCommand::kImportSequence);
    Item(app, "Animated GIF...", kNoKey, MenuCommand::kImportGif);
    Item(app, "Video...", kNoKey, MenuCommand::kImportVideo);
    Item(app, "Pose...", kNoKey, MenuCommand::kImportPose);
    Item(app, "Color Model...", kNoKey, MenuCommand::kImportColorModel);
    ImGui::EndMenu();
  }
  Item(app, "Export...", kNoKey, MenuCommand::kExport);
  Item(app, "Export X-Sheet (PDF)...", kNoKey, MenuCommand::kExportXsheet);
  Item(app, "Export Color Model...", kNoKey, MenuCommand::kExportColorModel);
  ImGui::Separator();
  Item(app, "Purge Unlinked Data...", kNoKey, MenuCommand::kPurge);
  ImGui::Separator();
  if (ImGui::MenuItem("Exit", "Alt+F4")) ApplyMenuCommand(app, MenuCommand::kExit);
  ImGui::EndMenu();
}

void DrawEditMenu(AppState& app) {
  if (!OpenMenu(kMenuEdit)) return;
  const History& h = app.editor.history;
  char label[160];
  // ImGui takes the ID from ### onward and does not show that part, so the item stays the same one
  // while its text goes from "Undo" to "Undo" plus a step's label. The buffer can be refilled for
  // the next item because Item draws at once.
  if (h.CanUndo()) std::snprintf(label, sizeof label, "Undo %s###undo", h.UndoLabel());
  else std::snprintf(label, sizeof label, "Undo###undo");
  Item(app, label, kCmdEditUndo, MenuCommand::kUndo, h.CanUndo());
  if (h.CanRedo()) std::snprintf(label, sizeof label, "Redo %s###redo", h.RedoLabel());
  else std::snprintf(label, sizeof label, "Redo###redo");
  Item(app, label, kCmdEditRedo, MenuCommand::kRedo, h.CanRedo());
  ImGui::Separator();
  const SheetBlock& b = app.requests.timeline.sheetBlock;
  // A block needs extent both ways: frames 4 to 5 on layers 2 to 3 enable the items, frames 4 to 4
  // do not.
  const bool block = b.frame1 > b.frame0 && b.layer1 > b.layer0;
  Item(app, "Cut Frames", kCmdEditCut, MenuCommand::kCutFrames, block);
  Item(app, "Copy Frames", kCmdEditCopy, MenuCommand::kCopyFrames, block);
  const std::int32_t held = app.editor.clipFrames;
  if (held > 0) std::snprintf(label, sizeof label, "Paste Frames (%d)###paste", int(held));
  else std::snprintf(label, sizeof label, "Paste Frames###paste");
  Item(app, label, kCmdEditPaste, MenuCommand::kPasteFrames, held > 0);
  ImGui::Separator();
  Item(app, "Preferences...", kCmdFilePrefs, MenuCommand::kPreferences);
  ImGui::EndMenu();
}

void DrawSelectMenu(AppState& app) {
  if (!OpenMenu(kMenuSelect)) return;
  const bool sel = HasSelection(app);
  Item(app, "All", kCmdSelAll, MenuCommand::kSelectAll);
  Item(app, "Deselect", kCmdSelNone, MenuCommand::kDeselect, sel);
  Item(app, "Invert", kCmdSelInvert, MenuCommand::kInvert);
  if (OpenMenu("Modify", sel)) {
    Item(app, "Expand...", kNoKey, MenuCommand::kExpand);
    Item(app, "Contract...", kNoKey, MenuCommand::kContract);
    Item(app, "Feather...", kNoKey, MenuCommand::kFeather);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  // These three use the same key commands as the frame items of the Edit menu, so they show the
  // same chords and publish their places under the same ids; the action differs.
  Item(app, "Cut Pixels", kCmdEditCut, MenuCommand::kCutPixels, sel);
  Item(app, "Copy Pixels", kCmdEditCopy, MenuCommand::kCopyPixels, sel);
  Item(app, "Paste Pixels", kCmdEditPaste, MenuCommand::kPastePixels, app.requests.clipboard.pixelClipReady);
  ImGui::Separator();
  Item(app, "Clear", kCmdSelClear, MenuCommand::kClear, sel);
  ImGui::EndMenu();
}

void DrawViewMenu(AppState& app) {
  if (!OpenMenu(kMenuView)) return;
  DockSettings& dock = Dock();
  const ViewState& v = app.requests.view;
  Item(app, "Fit Canvas", kCmdViewFit, MenuCommand::kFit);
  Item(app, "Zoom 100%", kCmdViewZoom100, MenuCommand::kZoom100);
  Item(app, "Rotate Left", kCmdViewRotL, MenuCommand::kRotateLeft);
  Item(app, "Rotate Right", kCmdViewRotR, MenuCommand::kRotateRight);
  // A rotation within 0.0005 of zero counts as level, so rounding residue does not keep the item
  // enabled: 0.0003 greys it, -0.01 does not.
  Item(app, "Level Canvas", kCmdViewLevel, MenuCommand::kLevel, std::fabs(v.shownRotation) > 0.0005f);
  Item(app, "Flip Horizontal", kCmdViewFlip, MenuCommand::kFlip, true, v.shownFlip);
  ImGui::Separator();
  Item(app, "Dim Canvas", kNoKey, MenuCommand::kDim, true, dock.dim);
  Item(app, "Sheet Overlay", kNoKey, MenuCommand::kSheetOverlay, true, dock.sheet);
  Item(app, "Camera Frame", kNoKey, MenuCommand::kCameraFrame, true, dock.cameraFrame);
  if (OpenMenu("Sheet Frame")) {
    static const char* const kKinds[] = {"16:9  HD", "3:2   layout", "4:3   TV", "Full field"};
    // The index is the stored kind and travels as the action's value. ApplyMenuCommand clamps it
    // to 0 to 3, so a fifth kind means changing the table, this bound and that clamp together.
    for (int k = 0; k < 4; ++k)
      Item(app, kKinds[k], kNoKey, MenuCommand::kSheetFrame, true, dock.sheetFrameKind == k, float(k));
    ImGui::Separator();
    ImGui::TextUnformatted("Color");
    ImGui::ColorEdit4("##sheetcolor", dock.sheetFrameColor.data(), ImGuiColorEditFlags_NoInputs);
    // The picker writes into the live setting while it is dragged; the file is written once, when
    // the edit ends.
    if (ImGui::IsItemDeactivatedAfterEdit()) static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
    ImGui::EndMenu();
  }
  ImGui::Separator();
  Item(app, "Fullscreen", kCmdViewFull, MenuCommand::kFullscreen, true, v.fullscreenShown);
  ImGui::EndMenu();
}

void DrawLayerMenu(AppState& app) {
  if (!OpenMenu(kMenuLayer)) return;
  const Document& doc = app.editor.document;
  const std::int32_t L = app.editor.activeLayer;
  const Layer* layer = doc.LayerAt(L);
  const Layer* below = doc.LayerAt(L - 1);
  Item(app, "New Layer", kCmdLayerNew, MenuCommand::kNewLayer);
  Item(app, "Delete Layer", kCmdLayerDelete, MenuCommand::kDeleteLayer, doc.LayerCount() > 1);
  Item(app, "Duplicate Layer", kCmdLayerDup, MenuCommand::kDuplicateLayer, layer != nullptr && !layer->locked);
  // Two layers take part, so a lock on either one, or no layer beneath, greys the item.
  Item(app, "Merge Down", kCmdLayerMerge, MenuCommand::kMergeDown,
       layer != nullptr && below != nullptr && !layer->locked && !below->locked);
  ImGui::Separator();
  Item(app, "Trace to New Layer...", kNoKey, MenuCommand::kTrace);
  ImGui::EndMenu();
}

void DrawCutMenu(AppState& app) {
  if (!OpenMenu(kMenuCut)) return;
  Item(app, "New Cut", kNoKey, MenuCommand::kNewCut);
  Item(app, "New Scene", kNoKey, MenuCommand::kNewScene);
  ImGui::EndMenu();
}

void DrawEffectsMenu(AppState& app) {
  if (!OpenMenu(kMenuEffects)) return;
  const std::vector<PluginMenuEntry>& effects = app.pluginMenus.effectEntries;
  if (effects.empty()) ImGui::MenuItem("(no effect plugins found)", nullptr, false, false);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    ImGui::PushID(int(i));  // two plug-ins may share a display name
    // The entry's index goes through the float value and back to an integer in ApplyMenuCommand; a
    // float holds whole numbers exactly up to 16,777,216.
    Item(app, effects[i].name.c_str(), kNoKey, MenuCommand::kEffect, true, false, float(i));
    ImGui::PopID();
  }
  ImGui::EndMenu();
}

void DrawAnimationMenu(AppState& app) {
  if (!OpenMenu(kMenuAnimation)) return;
  ExportSettings& r = app.requests;
  DockSettings& dock = Dock();
  Item(app, "New Cel", kCmdCelNew, MenuCommand::kNewCel);
  Item(app, "Duplicate Previous Cel", kCmdCelDup, MenuCommand::kDuplicateCel);
  Item(app, "Clear Cel", kNoKey, MenuCommand::kClearCel);
  Item(app, "Flip Cel Horizontal", kNoKey, MenuCommand::kFlipCel);
  Item(app, "Remove Key", kNoKey, MenuCommand::kRemoveKey);
  ImGui::Separator();
  if (OpenMenu("Expose On")) {
    Item(app, "Ones", kNoKey, MenuCommand::kExposeOn, true, false, 1.0f);
    Item(app, "Twos", kNoKey, MenuCommand::kExposeOn, true, false, 2.0f);
    Item(app, "Threes", kNoKey, MenuCommand::kExposeOn, true, false, 3.0f);
    ImGui::EndMenu();
  }
  Item(app, "Flip Back", kCmdCelFlipBack, MenuCommand::kFlipBack);
  Item(app, "Flip Forward", kCmdCelFlipFwd, MenuCommand::kFlipForward);
  ImGui::Separator();
  if (OpenMenu("Camera")) {
    const bool onKey = r.camera.cameraHasKey;
    Item(app, "Set Key Here", kNoKey, MenuCommand::kCameraSetKey, !onKey);
    Item(app, "Delete Key", kNoKey, MenuCommand::kCameraDeleteKey, onKey);
    ImGui::Separator();
    Item(app, "Reset Camera", kNoKey, MenuCommand::kCameraReset);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  // Left out, not greyed, while inbetweens are unavailable; the same flag picks the mode badge's
  // text.
  if (r.inbetween.inbetweenAvailable) Item(app, "Generate Inbetweens...", kCmdCelGenerate, MenuCommand::kGenerate);
  if (OpenMenu("Onion Skin")) {
    Item(app, "Show", kCmdCelOnion, MenuCommand::kOnionShow, true, r.onion.on);
    ImGui::Separator();
    ImGui::SetNextItemWidth(120);
    bool changed = SliderIntBeside("Behind", &dock.onionBehind, 0, 3, "%d");
    ImGui::SetNextItemWidth(120);
    // |= evaluates its right side even when `changed` is already true; a short-circuiting || would
    // skip drawing this slider in that frame.
    changed |= SliderIntBeside("Ahead", &dock.onionAhead, 0, 3, "%d");
    float percent = dock.onionStrength * 100.0f;
    ImGui::SetNextItemWidth(120);
    if (SliderFloatBeside("Strength", &percent, 5.0f, 100.0f, "%.0f%%")) {
      // Stored as a fraction, shown as a percentage. The limits are applied again here, so
      // whatever the slider returns, 3 is stored as 0.05, 42 as 0.42 and 250 as 1.
      dock.onionStrength = percent < 5.0f ? 0.05f : percent > 100.0f ? 1.0f : percent / 100.0f;
      changed = true;
    }
    Item(app, "All Layers", kNoKey, MenuCommand::kOnionAllLayers, true, dock.onionAllLayers);
    if (changed) static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
    ImGui::EndMenu();
  }
  ImGui::Separator();
  if (OpenMenu("Frame Rate")) {
    const float fps = app.editor.document.fps;
    for (float rate : kMenuFrameRates) {
      char label[32];
      if (rate == std::floor(rate)) std::snprintf(label, sizeof label, "%.0f fps", double(rate));
      else std::snprintf(label, sizeof label, "%.3f fps", double(rate));
      // The tolerance lets a rate that is not the very same float tick its entry: a document at
      // 24000/1001, about 23.97602, ticks 23.976, while 24 lies 0.024 away and does not.
      Item(app, label, kNoKey, MenuCommand::kFrameRate, true, std::fabs(rate - fps) < 0.001f, rate);
    }
    ImGui::EndMenu();
  }
  ImGui::EndMenu();
}

void DrawPlaybackMenu(AppState& app) {
  if (!OpenMenu(kMenuPlayback)) return;
  const PlaybackState& p = app.requests.playback;
  // -1 stands for an unset mark. One mark is enough, since GetLoopRange takes the film's start or
  // end for the other.
  const bool marked = p.loopStart >= 0 || p.loopEnd >= 0;
  Item(app, "Play / Stop", kCmdPlayToggle, MenuCommand::kPlayStop, true, p.playing);
  Item(app, "Loop", kNoKey, MenuCommand::kLoop, true, p.loopOn);
  Item(app, "Scrub Audio", kNoKey, MenuCommand::kScrubAudio, true, Dock().scrubAudio);
  ImGui::Separator();
  Item(app, "Loop Cut", kNoKey, MenuCommand::kLoopCut, true, p.loopMode == LoopMode::kCut);
  Item(app, "Loop Scene", kNoKey, MenuCommand::kLoopScene, true, p.loopMode == LoopMode::kScene);
  Item(app, "Loop Marked Range", kNoKey, MenuCommand::kLoopMarked, marked, p.loopMode == LoopMode::kCustom);
  ImGui::Separator();
  Item(app, "Mark Loop Start", kCmdLoopIn, MenuCommand::kMarkLoopStart);
  Item(app, "Mark Loop End", kCmdLoopOut, MenuCommand::kMarkLoopEnd);
  Item(app, "Clear Loop Marks", kNoKey, MenuCommand::kClearLoopMarks, marked);
  ImGui::EndMenu();
}

const char* OpenMenuTitle() { return g_openMenu; }

// Call order is the order on screen, left to right. Canvas, Window and Help are built inline; the
// other menus have functions of their own.
void DrawMenuBar(AppState& app) {
  // Cleared before the early return, so a bar that is not drawn reports no open menu.
  g_openMenu = "";
  if (!ImGui::BeginMainMenuBar()) return;
  ImGui::Dummy(ImVec2(4, 1));
  DrawFileMenu(app);
  DrawEditMenu(app);
  DrawSelectMenu(app);
  DrawViewMenu(app);
  if (OpenMenu(kMenuCanvas)) {
    Item(app, "Canvas Size...", kNoKey, MenuCommand::kCanvasSize);
    Item(app, "Crop to Selection", kNoKey, MenuCommand::kCrop, HasSelection(app));
    ImGui::EndMenu();
  }
  DrawLayerMenu(app);
  DrawCutMenu(app);
  DrawEffectsMenu(app);
  DrawAnimationMenu(app);
  DrawPlaybackMenu(app);
  if (OpenMenu(kMenuWindow)) {
    DockSettings& dock = Dock();
    for (std::int32_t c = 0; c < kDockCardCount; ++c)
      Item(app, CardTitle(c), kNoKey, MenuCommand::kToggleCard, true, IsCardShown(c), float(c));
    ImGui::Separator();
    const bool left = CountShownCards(kSideLeft) > 0, right = CountShownCards(kSideRight) > 0;
    // A column with no shown cards is greyed and unticked whatever its collapsed flag says; index
    // 0 is the left column, 1 the right.
    Item(app, "Left Column", kNoKey, MenuCommand::kLeftColumn, left, left && !dock.collapsed[0]);
    Item(app, "Right Column", kNoKey, MenuCommand::kRightColumn, right, right && !dock.collapsed[1]);
    ImGui::Separator();
    // The setting is the folded state, so the tick is its opposite.
    Item(app, "Dope Sheet", kNoKey, MenuCommand::kDopeSheet, true, !dock.timelineFolded);
    ImGui::EndMenu();
  }
  if (OpenMenu(kMenuHelp)) {
    Item(app, "Start Screen", kNoKey, MenuCommand::kStartScreen);
    DrawTutorialsMenu(app);
    ImGui::Separator();
    Item(app, "What's New...", kNoKey, MenuCommand::kWhatsNew);
    Item(app, "Check for Updates...", kNoKey, MenuCommand::kCheckUpdates);
    Item(app, "About Velmo...", kNoKey, MenuCommand::kAbout);
    Item(app, "Report a Bug...", kNoKey, MenuCommand::kReportBug);
    ImGui::MenuItem(BuildId().c_str(), nullptr, false, false);
    ImGui::EndMenu();
  }
  // The mode badge, right-aligned in the bar.
  const char* badge = ModeBadgeText(app);
  const ImVec2 ts = ImGui::CalcTextSize(badge);
  const ImVec2 wpos = ImGui::GetWindowPos(), wsize = ImGui::GetWindowSize();
  // Seven pixels stay free at the bar's end and on either side of the text. With the bar at x 0,
  // 1280 wide, and a text of 90, the box runs from 1169 to 1273 and the text starts at 1176.
  const float right = wpos.x + wsize.x - 7.0f, left = right - ts.x - 14.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The cursor stands after the last menu, so in a narrow window the badge is dropped instead of
  // covering the titles. It goes through the draw list and takes up no layout space.
  if (left > ImGui::GetCursorScreenPos().x) {
    DrawPanelRect(dl, ImVec2(left, wpos.y + 3), ImVec2(right, wpos.y + wsize.y - 3), Theme().sunken, true, 3.0f);
    dl->AddText(ImVec2(left + 7, wpos.y + (wsize.y - ts.y) / 2), Theme().dimText, badge);
  }
  ImGui::EndMainMenuBar();
}

}  // namespace velmo
