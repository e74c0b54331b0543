/*
 * Collects the commands pressed in a frame, routes each by what covers the editor, and applies
 * those let through in one pass. Most effects are request flags in app.requests for later code to
 * carry out; the playhead, active tool, brush preset, layer switches and loop marks change at
 * once. Because of that the order inside ApplyShortcuts matters: later steps read the playhead and
 * tool that earlier ones set. A flip is only noted as pendingFlip, and StepToNeighbourHold turns
 * it into a playhead move when it is called.
 */
#include "ui/shortcut_dispatch.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/gui/escape_route.h"
#include "ui/dialogs/generate_popup.h"
#include "ui/shortcut_refusal.h"

namespace velmo {
namespace {

constexpr std::int32_t kNewDocNameChars = kNewDocNameBytes - 1;

struct ToolCommand {
  std::int32_t command;
  Tool tool;
};
constexpr ToolCommand kToolCommands[] = {
    {kCmdToolBrush, Tool::kBrush},   {kCmdToolEraser, Tool::kEraser},   {kCmdToolFill, Tool::kFill},
    {kCmdToolEyedrop, Tool::kEyedrop}, {kCmdToolLine, Tool::kLine},     {kCmdToolCamera, Tool::kCamera},
    {kCmdToolMarquee, Tool::kMarquee}, {kCmdToolLasso, Tool::kLasso},   {kCmdToolWand, Tool::kWand},
    {kCmdToolTransform, Tool::kTransform}, {kCmdToolHand, Tool::kPan}, {kCmdToolText, Tool::kText},
    {kCmdToolNode, Tool::kNode},
};

// Whether a chord of the command on a function key was pressed: no text field takes those.
bool FunctionKeyPressed(std::int32_t command) {
  // Modifiers are not compared here; the caller has already asked Keymap::IsPressed. The test
  // relies on F1 to F24 being consecutive ImGuiKey values.
  for (const std::int32_t slot : {kSlotPrimary, kSlotAlternate}) {
    const Chord chord = Keymap::GetChord(command, slot);
    if (chord.key >= ImGuiKey_F1 && chord.key <= ImGuiKey_F24 && ImGui::IsKeyPressed(ImGuiKey(chord.key), false))
      return true;
  }
  return false;
}

// Whether the command was pressed on Esc (keys.ini may bind it there): such a press is the
// command's only when nothing in front took it (app/gui/escape_route.h).
bool PressedOnEscape(std::int32_t command) {
  // Key repeat counts here, so a held Esc is still recognised as an Esc press on its repeats.
  if (!ImGui::IsKeyPressed(ImGuiKey_Escape, true)) return false;
  for (const std::int32_t slot : {kSlotPrimary, kSlotAlternate})
    if (Keymap::GetChord(command, slot).key == std::int32_t(ImGuiKey_Escape)) return true;
  return false;
}

std::int32_t LastFrame(const AppState& app) {
  const std::int32_t n = app.editor.document.FilmFrameCount();
  // An empty film gives 0, which keeps the upper bound of the playhead clamp from falling below
  // its lower bound.
  return n > 0 ? n - 1 : 0;
}

void ApplyLayerCommands(AppState& app, const PressedCommands& p) {
  ExportSettings& r = app.requests;
  Document& doc = app.editor.document;
  const std::int32_t L = app.editor.activeLayer, n = doc.LayerCount();
  Layer* layer = doc.LayerAt(L);
  const Layer* below = doc.LayerAt(L - 1);
  if (p[kCmdLayerNew]) r.layers.newLayerRequested = true;
  if (p[kCmdLayerDup] && layer != nullptr && !layer->locked) r.layers.duplicateLayerRequested = true;
  // The last remaining layer cannot be deleted.
  if (p[kCmdLayerDelete] && n > 1) r.layers.deleteLayerRequested = true;
  // Merging involves two layers, so a lock on either one blocks it.
  if (p[kCmdLayerMerge] && layer != nullptr && below != nullptr && !layer->locked && !below->locked)
    r.layers.mergeDownRequested = true;
  // The eye, the lock and a group's fold are switches, no undo steps; like every write of the
  // film they stand a running autosave write down first.
  if (p[kCmdLayerVisible] && layer != nullptr) {
    app.editor.StandDownWriter();
    layer->visible = !layer->visible;
    app.editor.MarkChanged();
    app.editor.MarkRedraw();
  }
  if (p[kCmdLayerLock] && layer != nullptr) {
    app.editor.StandDownWriter();
    layer->locked = !layer->locked;
    app.editor.MarkChanged();
  }
  // A higher index is further up. With three layers, layer 2 is the top one and cannot move up,
  // and layer 0 cannot move down.
  if (p[kCmdLayerMoveUp] && L >= 0 && L < n - 1) {
    r.layers.moveLayerFrom = L;
    r.layers.moveLayerTo = L + 1;
  }
  if (p[kCmdLayerMoveDown] && L > 0 && L < n) {
    r.layers.moveLayerFrom = L;
    r.layers.moveLayerTo = L - 1;
  }
  // Pressing both keys in one frame cancels out to no step.
  const std::int32_t step = std::int32_t(p[kCmdLayerSelUp]) - std::int32_t(p[kCmdLayerSelDown]);
  if (step != 0 && n > 0) {
    app.editor.activeLayer = std::clamp(L + step, 0, n - 1);
    const Layer* now = doc.LayerAt(app.editor.activeLayer);
    LayerGroup* group = now != nullptr ? doc.LayerGroupById(now->group) : nullptr;
    // Stepping onto a layer inside a folded group unfolds the group, so the active layer is not
    // left hidden in it. Folding is part of the document, hence the same stand-down and change
    // mark as for the eye and the lock.
    if (group != nullptr && group->folded) {
      app.editor.StandDownWriter();
      group->folded = false;
      app.editor.MarkChanged();
    }
  }
}

}  // namespace

std::int32_t SelectionKind(const AppState& app) {
  const SheetBlock& b = app.requests.timeline.sheetBlock;
  const bool canvas = app.requests.select.hasSelection;
  // The block's ends are exclusive, so equal ends on either axis mean no frames are selected. When
  // both kinds of selection exist, canvasSelectionNewer decides.
  if (b.frame1 > b.frame0 && b.layer1 > b.layer0) {
    return canvas && app.requests.select.canvasSelectionNewer ? kSelectionPixels : kSelectionFrames;
  }
  return canvas ? kSelectionPixels : kSelectionNothing;
}

void OpenNewProjectDialog(AppState& app) {
  NewProjectDialog& d = app.requests.newProject;
  const Document& doc = app.editor.document;
  // A size of zero or less leaves the dialog's own value in place, and so does an empty display
  // name below.
  if (doc.width > 0) d.newDocWidth = doc.width;
  if (doc.height > 0) d.newDocHeight = doc.height;
  if (!app.displayName.empty()) d.newDocName = app.displayName.substr(0, kNewDocNameChars);
  d.newDialogOpen = true;
}

void RequestCopy(AppState& app, bool cut) {
  ClipboardState& c = app.requests.clipboard;
  switch (SelectionKind(app)) {
    // Just one flag is raised per call, and none when nothing is selected.
    case kSelectionFrames: (cut ? c.cutFramesRequested : c.copyFramesRequested) = true; break;
    case kSelectionPixels: (cut ? c.cutPixelsRequested : c.copyPixelsRequested) = true; break;
    default: break;
  }
}

void RequestPaste(AppState& app) {
  ClipboardState& c = app.requests.clipboard;
  // Either counter being positive means there are frames to paste.
  const bool frames = app.editor.clipFrames > 0 || c.clipFrameCount > 0;
  if (!c.pixelClipReady) {
    if (frames) c.pasteFramesRequested = true;
  } else if (!frames || c.pixelClipLast) {
    c.pastePixelsRequested = true;
  } else {
    c.pasteFramesRequested = true;
  }
}

BrushPreset& CurrentPreset(AppState& app) {
  // Every tool other than the eraser shares the pen's preset, including tools that do not paint.
  return app.requests.tool.activeTool == Tool::kEraser ? app.eraser : app.pen;
}

void ApplyShortcuts(AppState& app, const PressedCommands& p) {
  ExportSettings& r = app.requests;
  if (p[kCmdFileNew]) OpenNewProjectDialog(app);
  if (p[kCmdFileSave]) r.file.saveRequested = true;
  if (p[kCmdFileSaveAs]) r.file.saveAsRequested = true;
  if (p[kCmdFileOpen]) r.file.openRequested = true;
  if (p[kCmdFilePrefs]) r.preferences.prefsDialogOpen = true;
  if (p[kCmdEditUndo]) r.film.undoRequested = true;
  if (p[kCmdEditRedo]) r.film.redoRequested = true;
  if (p[kCmdEditCut]) RequestCopy(app, true);
  if (p[kCmdEditCopy]) RequestCopy(app, false);
  if (p[kCmdEditPaste]) RequestPaste(app);
  if (p[kCmdSelAll]) r.select.selectAllRequested = true;
  if (p[kCmdSelNone]) r.select.deselectRequested = true;
  if (p[kCmdSelInvert]) r.select.invertRequested = true;
  if (p[kCmdSelClear] && r.select.hasSelection) r.select.clearSelectedRequested = true;
  if (p[kCmdPlayToggle]) r.playback.playing = !r.playback.playing;

  // A jump size below 1 counts as 1. The four keys add up before the clamp: with a jump of 12,
  // Next and Jump Back together give 1 - 12 = -11, which takes frame 5 to frame 0.
  const std::int32_t J = std::max(1, r.playback.jumpSize);
  const std::int32_t step = std::int32_t(p[kCmdPlayNext]) - std::int32_t(p[kCmdPlayPrev]) -
                            J * std::int32_t(p[kCmdPlayJumpBack]) + J * std::int32_t(p[kCmdPlayJumpFwd]);
  std::int32_t& playhead = app.editor.playhead;
  if (step != 0) playhead = std::clamp(playhead + step, 0, LastFrame(app));
  // First and Last override any step made above, and Last wins over First.
  if (p[kCmdPlayFirst]) playhead = 0;
  if (p[kCmdPlayLast]) playhead = LastFrame(app);

  // The loop does not stop at a match, so if several tool keys are pressed together the later
  // table row wins.
  for (const ToolCommand& t : kToolCommands) {
    if (!p[t.command]) continue;
    // The tool to return to is recorded only on entering the eyedropper. Pressing its key again
    // would otherwise store the eyedropper as its own previous tool.
    if (t.tool == Tool::kEyedrop && r.tool.activeTool != Tool::kEyedrop) r.tool.previousTool = r.tool.activeTool;
    r.tool.activeTool = t.tool;
  }

  if (p[kCmdCelGenerate]) {
    if (r.inbetween.generatePopupOpen) r.inbetween.generatePopupOpen = false;
    else OpenGeneratePopupAtCanvas(app);
  }
  if (p[kCmdCelOnion]) r.onion.on = !r.onion.on;
  if (p[kCmdCelNew]) r.cels.newCelRequested = true;
  if (p[kCmdCelDup]) r.cels.newCelCopyRequested = true;
  // Forward overwrites Back when both are pressed. The sign is the direction StepToNeighbourHold
  // reads.
  if (p[kCmdCelFlipBack]) r.cels.pendingFlip = -1;
  if (p[kCmdCelFlipFwd]) r.cels.pendingFlip = 1;

  ApplyLayerCommands(app, p);

  // Fetched after the tool loop, so a switch to or from the eraser in this same frame already
  // decides which preset the color and size commands change.
  BrushPreset& preset = CurrentPreset(app);
  if (p[kCmdPaintSwap]) {
    // Only red, green and blue trade places; each side keeps its own alpha, so a swap does not
    // alter the brush's opacity.
    const BrushColor brush = preset.color, second = r.tool.backgroundColor;
    preset.color = BrushColor{second.r, second.g, second.b, brush.a};
    r.tool.backgroundColor = BrushColor{brush.r, brush.g, brush.b, second.a};
  }
  // Sizes move by a ratio rather than a fixed amount: 10 grows to 11 and shrinks back to about 10.
  // The radius stops at 0.5 and 100.
  if (p[kCmdPaintSmaller]) preset.radius = std::max(0.5f, preset.radius / 1.1f);
  if (p[kCmdPaintBigger]) preset.radius = std::min(100.0f, preset.radius * 1.1f);

  if (p[kCmdViewFit]) r.view.viewRequest = ViewRequest::kFit;
  if (p[kCmdViewZoom100]) r.view.viewRequest = ViewRequest::kActualSize;
  if (p[kCmdViewFlip]) r.view.flipRequested = true;
  // Rotation accumulates instead of being set, so left and right in one frame cancel, and steps
  // still waiting are kept.
  if (p[kCmdViewRotL]) r.view.rotateSteps -= 1;
  if (p[kCmdViewRotR]) r.view.rotateSteps += 1;
  if (p[kCmdViewLevel]) r.view.resetRotationRequested = true;
  if (p[kCmdViewFull]) r.view.fullscreenRequested = true;
  // Here playhead is the reference taken earlier, so the mark lands on the frame reached after
  // this frame's own moves.
  if (p[kCmdLoopIn]) {
    r.playback.loopStart = playhead;
    r.playback.loopMode = LoopMode::kCustom;
  }
  if (p[kCmdLoopOut]) {
    r.playback.loopEnd = playhead;
    r.playback.loopMode = LoopMode::kCustom;
  }
}

KeyCover CurrentKeyCover(const AppState& app) {
  // A text field comes first, even inside a modal dialog, so typing there is not refused as a
  // shortcut.
  if (ImGui::GetIO().WantTextInput) return KeyCover::kTextField;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  bool popup = false;
  // The whole stack is searched because a menu or small popup may be open on top of a modal; a
  // modal at any depth counts as a dialog. Window is tested for null because ImGui fills it in
  // only once the popup has been begun.
  for (const ImGuiPopupData& open : g.OpenPopupStack) {
    if (open.Window != nullptr && (open.Window->Flags & ImGuiWindowFlags_Modal) != 0) return KeyCover::kDialog;
    popup = true;
  }
  // The start screen is itself a popup, so its flag alone is not enough: it must also have
  // something on the stack.
  if (popup && app.requests.startup.startScreenShown) return KeyCover::kStartScreen;
  return popup ? KeyCover::kPopup : KeyCover::kNone;
}

void DispatchShortcuts(AppState& app) {
  const KeyCover cover = CurrentKeyCover(app);
  // Presses are gathered first and applied together after the loop, so every command is routed
  // under the cover found at the start of the frame.
  PressedCommands pressed{};
  bool closePopups = false, acted = false, refused = false;
  for (std::int32_t c = 0; c < kCmdCount; ++c) {
    if (!Keymap::IsPressed(c)) continue;
    if (PressedOnEscape(c) && !EscapeGoesTo(app, EscapeTaker::kKeys, true)) continue;
    switch (RouteShortcut(c, cover, FunctionKeyPressed(c))) {
      case ShortcutRoute::kDispatchClosingPopups: closePopups = true; [[fallthrough]];
      case ShortcutRoute::kDispatch:
        pressed[std::size_t(c)] = true;
        acted = true;
        break;
      case ShortcutRoute::kRefuse:
        // When several commands are refused in one frame, the one with the highest command number
        // leaves its text showing.
        ShowShortcutRefusal(RefusedShortcutText(c), ImGui::GetTime());
        refused = true;
        break;
      case ShortcutRoute::kToTextField: break;
    }
  }
  // The line speaks of the last key pressed: once a later one has acted, it would name a key
  // the user has moved on from.
  if (acted && !refused) HideShortcutRefusal();
  // This happens before ApplyShortcuts so that the closing cannot catch a popup or dialog the
  // commands are about to open.
  if (closePopups) {
    // The dialog it opens would otherwise wait unseen behind the card or the menu.
    app.requests.startup.startScreenShown = false;
    ImGui::ClosePopupsExceptModals();
  }
  ApplyShortcuts(app, pressed);
}

void StepToNeighbourHold(AppState& app) {
  const std::int32_t d = app.requests.cels.pendingFlip;
  // Cleared before any early return, so a flip that cannot be carried out is dropped rather than
  // tried again next frame.
  app.requests.cels.pendingFlip = 0;
  if (d == 0) return;
  const Document& doc = app.editor.document;
  std::int32_t local = 0;
  // Gives the cut under the playhead and, through local, the frame counted from that cut's start.
  // The track is indexed by this local frame.
  const std::int32_t cutIndex = doc.CutAtFrame(app.editor.playhead, &local);
  const Cut* cut = doc.CutAt(cutIndex);
  if (cut == nullptr) return;
  const ExposureTrack* track = cut->Track(app.editor.activeLayer);
  if (track == nullptr || app.editor.activeLayer < 0 || app.editor.activeLayer >= doc.LayerCount()) return;
  const std::int32_t length = cut->length;
  if (length < 1) return;
  const std::int32_t c = track->At(local);
  // Widens s and e to the ends of the run of equal exposures around the playhead. For a track A A
  // B B B C with local 3, s becomes 2 and e becomes 4; back then lands on frame 0, the start of
  // the A run, and forward on frame 5.
  std::int32_t s = local, e = local;
  while (s > 0 && track->At(s - 1) == c) --s;
  while (e + 1 < length && track->At(e + 1) == c) ++e;
  const std::int32_t first = doc.CutStartFrame(cutIndex);
  if (d < 0) {
    // Flipping stays inside the cut: at its first or last run the playhead does not move.
    if (s == 0) return;
    std::int32_t p = s - 1;
    while (p > 0 && track->At(p - 1) == track->At(s - 1)) --p;
    app.editor.playhead = first + p;
  } else {
    if (e + 1 >= length) return;
    app.editor.playhead = first + e + 1;
  }
}

}  // namespace velmo
