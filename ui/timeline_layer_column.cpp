// The layer column: group header rows and layer rows with their eye and lock toggles, the click
// that makes a layer active, inline rename, the layer and group popups, and restacking by drag
// with its drop slot. Every change here marks the film changed; structure, names, opacity and
// blend mode change as undo steps, the flags (eye, lock, alpha lock, clip, group eye and fold) as
// switches. A right-click makes its layer the active one first, so the popup's requests act
// on that layer. Nothing reshapes the film while a save reads it or a stroke is under way.
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/gui/fresh_text_field.h"
#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/layer_grouping.h"
#include "editor/layer_look_edits.h"
#include "ui/ellipsize_text.h"
#include "ui/inline_rename.h"
#include "ui/keymap.h"
#include "ui/theme.h"
#include "ui/timeline_parts.h"
#include "ui/timeline_restack.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// Stripe colours by group index modulo 6.
constexpr std::uint32_t kGroupStripes[6] = {0xFF3D9AD6u, 0xFF4EC07Cu, 0xFFB0C93Du,
                                            0xFFD66FB0u, 0xFF7A5CD6u, 0xFFD68F5Cu};
// Pixels the mouse must travel with the button down before a press on a row becomes a restack.
constexpr float kDragStart = 4.0f;

// The restacking drag, from the press on a row button to the release.
struct RestackDrag {
  std::int32_t pressedLayer = -1;  // a layer row is held
  std::int32_t pressedGroup = -1;  // a group header is held
  bool dragging = false;           // moved past 4 px: a restack, not a click
};
// Row buttons fill this on a left press and set the unused index to -1, so a layer and a group are
// not held together. A plain click is cleared by the row itself; once dragging is set,
// DrawLayerDropTarget is what finishes or drops it.
RestackDrag g_restack;

// The opacity slider's gesture: live while held, one step when it is let go (or its popup goes).
LayerOpacityDrag g_opacity;
// Cleared before the rows are drawn and raised by the slider in LayerPopup. Still false after the
// last row, it ends the gesture, which also covers a popup that closed while the slider was held.
bool g_opacityHeld = false;  // the slider was held this frame

// The group name field edits the name live; its first keystroke's state is the undo step's "before".
GroupingState g_nameBefore;
bool g_nameEditing = false;

// The stricter of two gates. Renames, restacking, opacity, blend and grouping wait for this one;
// the eye, lock and other flags test FilmBusy alone and so can still be switched during a stroke.
bool Busy(const AppState& app) { return FilmBusy(app) || app.requests.stroke.strokeActive; }

// The last item's rect, under a name an outside driver can find.
void RegisterItemRect(const std::string& name) {
  // ImGui reports the rect of the last submitted item, so the call must directly follow the widget
  // it names.
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  RegisterUiRect(name, UiPoint{a.x, a.y}, UiPoint{b.x, b.y});
}

// An edit outside the history still marks the film changed and redraws.
void Touched(AppState& app) {
  app.editor.MarkChanged();
  app.editor.MarkRedraw();
}

// A layer flag's check box; the film is written only when it changes.
void Flag(AppState& app, const char* label, bool& flag) {
  // The box edits a copy, so a click refused below leaves the flag as it was and the next frame
  // shows the old state again.
  bool value = flag;
  // A save or an export reads the flags on its own thread: the switch waits for it.
  if (!ImGui::Checkbox(label, &value) || FilmBusy(app)) return;
  // Comes before the write wherever this code changes a layer or group field directly; keep that
  // order in new edits.
  app.editor.StandDownWriter();
  flag = value;
  Touched(app);
}

// Reports the press and changes no state; the caller flips the flag. The 15 px button is drawn as
// an outline from 1 to 14 with a filled square from 4 to 11 while on. A null tooltip shows none.
bool Toggle(const char* id, float x, float y, bool on, const char* tooltip) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  const bool pressed = ImGui::InvisibleButton(id, ImVec2(15, 15));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::uint32_t c = ImGui::IsItemHovered() ? Theme().text : Theme().dimText;
  dl->AddRect(ImVec2(x + 1, y + 1), ImVec2(x + 14, y + 14), c, 3.0f);
  if (on) dl->AddRectFilled(ImVec2(x + 4, y + 4), ImVec2(x + 11, y + 11), c, 2.0f);
  if (ImGui::IsItemHovered() && tooltip) Tooltip("%s", tooltip);
  return pressed;
}

// Layers refer to their group by id, while the group calls here take a list index. -1 means no
// group has that id, which GroupItems treats as an ungrouped layer.
std::int32_t GroupIndexOf(const Document& doc, std::uint32_t groupId) {
  for (std::int32_t g = 0; g < doc.LayerGroupCount(); ++g)
    if (doc.LayerGroupAt(g)->id == groupId) return g;
  return -1;
}

// Walks the whole layer list, so it is called just for a folded header, whose label then reads
// like "Hair (3)".
std::int32_t MemberCount(const Document& doc, std::uint32_t groupId) {
  std::int32_t n = 0;
  for (const auto& l : doc.layers) n += l->group == groupId ? 1 : 0;
  return n;
}

// The group's name field: renamed with every keystroke, one "Rename Group" step when it is left.
void GroupNameField(AppState& app, const char* id, std::int32_t groupIndex) {
  LayerGroup* g = app.editor.document.LayerGroupAt(groupIndex);
  if (g == nullptr) return;
  char name[64];
  // The buffer is refilled from the group each frame and holds 63 bytes plus the terminator.
  std::snprintf(name, sizeof name, "%s", g->name.c_str());
  ImGui::SetNextItemWidth(150);
  if (ImGui::IsWindowAppearing()) ForgetIdleTextEdit();  // the popup that holds it has just opened
  const bool edited = ImGui::InputText(id, name, sizeof name) && !Busy(app);
  // The snapshot has to be taken above the write to g->name, or an edit arriving in the same frame
  // would already be in the "before" state.
  if (ImGui::IsItemActivated()) {
    g_nameBefore = CaptureGrouping(app.editor.document);
    g_nameEditing = true;
  }
  // An emptied field is not stored. Erasing "Hair" to type "Eyes" passes through "H", then
  // nothing, then "E": the group stays "H" while the field is empty, and keeps that name if the
  // field is left so.
  if (edited && name[0] != '\0') {
    app.editor.StandDownWriter();
    g->name = name;
    Touched(app);
  }
  // Still asks about the InputText above, so no other widget may be submitted in between. The flag
  // ties the undo step to a snapshot taken by this editing session.
  if (ImGui::IsItemDeactivated() && g_nameEditing) {
    g_nameEditing = false;
    static_cast<void>(PushGroupingChange(app.editor, "Rename Group", g_nameBefore));
  }
}

// Sets `chosen` but does not clear it, so callers start it at false. An empty key label is passed
// as null, which leaves the shortcut text out.
void MenuItemFor(const char* label, std::int32_t command, bool enabled, bool& chosen) {
  const char* keys = KeyLabel(command);
  if (ImGui::MenuItem(label, keys && keys[0] ? keys : nullptr, false, enabled)) chosen = true;
}

// The layer at `index` must exist: it is read without a check, LayerPopup having returned early
// for a missing one. An ungrouped layer gets the entries that create or join a group, a grouped
// one those that rename, hide, leave or dissolve it.
void GroupItems(AppState& app, std::int32_t index) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  const Layer* l = doc.LayerAt(index);
  const std::int32_t g = GroupIndexOf(doc, l->group);
  const bool busy = Busy(app);
  ImGui::Separator();
  if (g < 0) {
    const SheetBlock& sel = app.requests.timeline.sheetBlock;
    // The block's ends are exclusive: layer0 2 and layer1 5 cover layers 2, 3 and 4.
    // NewGroupFromLayers takes the same kind of range, hence index, index + 1 for a single layer.
    // A right-click outside the block ignores the selection.
    const bool inSelection = sel.layer1 > sel.layer0 && sel.frame1 > sel.frame0 && index >= sel.layer0 &&
                             index < sel.layer1;
    if (inSelection) {
      if (ImGui::MenuItem("Group Selected Layers", nullptr, false, !busy))
        static_cast<void>(NewGroupFromLayers(ed, sel.layer0, sel.layer1));
    } else if (ImGui::MenuItem("New Group from Layer", nullptr, false, !busy)) {
      static_cast<void>(NewGroupFromLayers(ed, index, index + 1));
    }
    if (ImGui::BeginMenu("Add to Group", doc.LayerGroupCount() > 0 && !busy)) {
      for (std::int32_t i = 0; i < doc.LayerGroupCount(); ++i) {
        // Two groups may share a name; the pushed index keeps their menu items apart, as ImGui
        // derives an item's id from its label.
        ImGui::PushID(i);
        if (ImGui::MenuItem(doc.LayerGroupAt(i)->name.c_str())) static_cast<void>(AddLayerToGroup(ed, index, i));
        ImGui::PopID();
      }
      ImGui::EndMenu();
    }
    return;
  }
  GroupNameField(app, "##gname", g);
  bool visible = doc.LayerGroupAt(g)->visible;
  if (ImGui::Checkbox("Group visible", &visible) && !FilmBusy(app))
    static_cast<void>(SetLayerGroupVisible(ed, g, visible));
  if (ImGui::MenuItem("Remove from Group", nullptr, false, !busy)) static_cast<void>(RemoveLayerFromGroup(ed, index));
  if (ImGui::MenuItem("Dissolve Group", nullptr, false, !busy)) static_cast<void>(DissolveLayerGroup(ed, g));
}

// Runs for each drawn layer row in every frame and shows something only after DrawLayerRow has
// opened this id. The "##lprop" text and the surrounding PushID must match there, since ImGui
// hashes both into the popup's id.
void LayerPopup(AppState& app, std::int32_t index) {
  char id[32];
  std::snprintf(id, sizeof id, "##lprop%d", index);
  // Window padding is read when the popup begins, so it is pushed first. Both ways out of the
  // function must pop it once, whether the popup is open or not.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  if (ImGui::BeginPopup(id)) {
    Document& doc = app.editor.document;
    Layer* l = doc.LayerAt(index);
    if (l == nullptr) {
      ImGui::EndPopup();
      ImGui::PopStyleVar();
      return;
    }
    // Stored as 0 to 1 and shown in percent: 0.35 becomes 35 here and is divided by 100 again on
    // the way back.
    float opacity = l->opacity * 100.0f;
    ImGui::SetNextItemWidth(160);
    const bool slid = SliderFloatBeside("##lop", &opacity, 0.0f, 100.0f, "Opacity  %.0f%%");
    RegisterItemRect("layer.opacity");
    // The gesture begins before the first live value is set, and DrawLayerColumn ends it. These
    // item queries refer to the slider, so they must stay directly behind it.
    if (ImGui::IsItemActivated()) BeginLayerOpacityDrag(app.editor, g_opacity, index);
    if (ImGui::IsItemActive()) g_opacityHeld = true;
    if (slid && !Busy(app)) static_cast<void>(SetLayerOpacityLive(app.editor, g_opacity, opacity / 100.0f));
    const char* blends[] = {"Normal", "Multiply", "Screen", "Add", "Overlay", "Color"};
    ImGui::SetNextItemWidth(160);
    // A blend value outside 0 to 5 is previewed as "Normal" without being changed, and then no
    // list entry is marked.
    const bool listOpen = ImGui::BeginCombo("##lbl", blends[l->blend >= 0 && l->blend < 6 ? l->blend : 0]);
    RegisterItemRect("layer.blend");
    if (listOpen) {
      for (int b = 0; b < 6; ++b) {
        const bool chosen = ImGui::Selectable(blends[b], b == l->blend);
        RegisterItemRect("layer.blend." + std::to_string(b));
        if (chosen && !Busy(app)) static_cast<void>(SetLayerBlend(app.editor, index, b));
      }
      ImGui::EndCombo();
    }
    Flag(app, "Lock", l->locked);
    Flag(app, "Visible", l->visible);
    Flag(app, "Alpha lock", l->alphaLock);
    Flag(app, "Clip to layer below", l->clip);
    // Starts the rename only; DrawLayerRow draws the field in place of the row's name button.
    if (ImGui::MenuItem("Rename...")) BeginInlineRename(kRenameLayer, index, l->name.c_str());
    ImGui::Separator();
    LayerRequests& r = app.requests.layers;
    const std::int32_t count = doc.LayerCount();
    bool up = false, down = false, add = false, remove = false, duplicate = false, merge = false;
    // Up means a higher index. With three layers, layer 2 cannot move up (3 < 3 fails) and layer 0
    // cannot move down.
    MenuItemFor("Move up", kCmdLayerMoveUp, index + 1 < count, up);
    MenuItemFor("Move down", kCmdLayerMoveDown, index > 0, down);
    MenuItemFor("Add Layer", kCmdLayerNew, true, add);
    if (app.requests.tool.lineworkEnabled && ImGui::MenuItem("Add Linework Layer")) r.newLineworkLayerRequested = true;
    // Greyed out on the last remaining layer, so this menu cannot ask for a film without layers.
    MenuItemFor("Remove Layer", kCmdLayerDelete, count >= 2, remove);
    MenuItemFor("Duplicate Layer", kCmdLayerDup, !l->locked, duplicate);
    // For the bottom layer this asks for index -1 and relies on getting null, which greys out
    // Merge Down.
    const Layer* below = doc.LayerAt(index - 1);
    MenuItemFor("Merge Down", kCmdLayerMerge, below != nullptr && !below->locked && !l->locked, merge);
    if (up || down) {
      r.moveLayerFrom = index;
      r.moveLayerTo = up ? index + 1 : index - 1;
    }
    // This runs in every frame the popup is open, so the flags are or-ed in: plain assignment
    // would wipe a request raised elsewhere. Unlike the move above they carry no layer index,
    // which is why the right-click sets the active layer first.
    r.newLayerRequested |= add;
    r.deleteLayerRequested |= remove;
    r.duplicateLayerRequested |= duplicate;
    r.mergeDownRequested |= merge;
    GroupItems(app, index);
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
}

// The group is looked up inside the open popup, not before it, so that EndPopup and PopStyleVar
// are reached on one shared path even when the group is missing.
void GroupPopup(AppState& app, std::int32_t groupIndex) {
  char id[32];
  std::snprintf(id, sizeof id, "##ghmenu%d", groupIndex);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  if (ImGui::BeginPopup(id)) {
    Editor& ed = app.editor;
    if (ed.document.LayerGroupAt(groupIndex) != nullptr) {
      GroupNameField(app, "##ghname", groupIndex);
      bool visible = ed.document.LayerGroupAt(groupIndex)->visible;
      if (ImGui::Checkbox("Group visible", &visible) && !FilmBusy(app))
        static_cast<void>(SetLayerGroupVisible(ed, groupIndex, visible));
      if (ImGui::MenuItem("Dissolve Group", nullptr, false, !Busy(app)))
        static_cast<void>(DissolveLayerGroup(ed, groupIndex));
    }
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
}

// The eye takes x + 8 to x + 23 and the header button starts at x + 28, so the two do not compete
// for a click. The press is stored in g_restack; whether it ends as a fold or a restack depends on
// the distance moved before release.
void DrawGroupHeader(AppState& app, const TimelineLayout& layout, const TimelineRow& row, float y) {
  Editor& ed = app.editor;
  LayerGroup* g = ed.document.LayerGroupAt(row.group);
  if (g == nullptr) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const float x = layout.x, w = kTlLayerColumnWidth;
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + kTlRowHeight), t.raised);
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 3, y + kTlRowHeight), kGroupStripes[row.group % 6]);
  char id[24];
  std::snprintf(id, sizeof id, "##geye%d", row.group);
  // Toggle must stay first in the condition: it submits and draws the eye, which would vanish
  // while the film is busy if FilmBusy were tested before it.
  if (Toggle(id, x + 8, y + 7, g->visible,
             g->visible ? "Hide every layer in this group" : "Group hidden \xC2\xB7 click to show") &&
      !FilmBusy(app))
    static_cast<void>(SetLayerGroupVisible(ed, row.group, !g->visible));
  std::snprintf(id, sizeof id, "##ghdr%d", row.group);
  ImGui::SetCursorScreenPos(ImVec2(x + 28, y));
  ImGui::InvisibleButton(id, ImVec2(w - 28, kTlRowHeight),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const bool hovered = ImGui::IsItemHovered();
  // The button also activates on a right press; the left-click test keeps that from starting a
  // restack or, on release, a fold.
  if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) g_restack = {-1, row.group, false};
  if (ImGui::IsItemActive() && g_restack.pressedGroup == row.group && !Busy(app) &&
      ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDragStart))
    g_restack.dragging = true;
  // A click that did not become a drag folds or unfolds the group.
  if (ImGui::IsItemDeactivated() && g_restack.pressedGroup == row.group && !g_restack.dragging) {
    g_restack = {};
    if (SetLayerGroupFolded(ed, row.group, !g->folded)) ed.MarkRedraw();
  }
  if (hovered && !g_restack.dragging)
    Tooltip(g->folded ? "Unfold \xC2\xB7 drag: restack \xC2\xB7 right-click: rename \xC2\xB7 dissolve"
                      : "Fold \xC2\xB7 drag: restack \xC2\xB7 right-click: rename \xC2\xB7 dissolve");
  if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    // Must spell the same id as GroupPopup, which is called below within the same PushID.
    std::snprintf(id, sizeof id, "##ghmenu%d", row.group);
    ImGui::OpenPopup(id);
  }
  // A small triangle: pointing down while the group is open, right while folded.
  const float cx = x + 33.0f, cy = y + kTlRowHeight * 0.5f;
  if (g->folded)
    dl->AddTriangleFilled(ImVec2(cx - 2, cy - 4), ImVec2(cx + 3, cy), ImVec2(cx - 2, cy + 4), t.dimText);
  else
    dl->AddTriangleFilled(ImVec2(cx - 4, cy - 2), ImVec2(cx + 4, cy - 2), ImVec2(cx, cy + 3), t.dimText);
  char label[96];
  if (g->folded) std::snprintf(label, sizeof label, "%s (%d)", g->name.c_str(), MemberCount(ed.document, g->id));
  else std::snprintf(label, sizeof label, "%s", g->name.c_str());
  // The text starts at x + 40, so a width of w - 60 leaves 20 px free at the right end.
  const std::string shown = EllipsizeText(label, w - 60.0f);
  dl->AddText(ImVec2(x + 40, y + (kTlRowHeight - ImGui::GetFontSize()) * 0.5f), t.text, shown.c_str());
  dl->AddLine(ImVec2(x, y + kTlRowHeight - 0.5f), ImVec2(x + w, y + kTlRowHeight - 0.5f), 0x40000000u);
  GroupPopup(app, row.group);
}

// Same press and drag scheme as the group header, but the click's work, making the layer active,
// is done on the press. Nothing remains for the release except clearing g_restack.
void DrawLayerRow(AppState& app, const TimelineLayout& layout, const TimelineRow& row, float y) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  Layer* l = doc.LayerAt(row.layer);
  if (l == nullptr) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const float x = layout.x, w = kTlLayerColumnWidth;
  const float indent = row.group >= 0 ? 8.0f : 0.0f;
  if (row.layer == ed.activeLayer)
    dl->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + w, y + kTlRowHeight), 0xFF684D2Fu, 0xFF684D2Fu,
                                0xFF564028u, 0xFF564028u);
  else
    dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + kTlRowHeight), t.panel);
  if (row.group >= 0) dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 3, y + kTlRowHeight), kGroupStripes[row.group % 6]);
  char id[24];
  std::snprintf(id, sizeof id, "##eye%d", row.layer);
  if (Toggle(id, x + 6 + indent, y + 7, l->visible, l->visible ? "Hide this layer" : "Show this layer") &&
      !FilmBusy(app)) {
    app.editor.StandDownWriter();
    l->visible = !l->visible;
    Touched(app);
  }
  std::snprintf(id, sizeof id, "##lock%d", row.layer);
  if (Toggle(id, x + 24 + indent, y + 7, l->locked,
             l->locked ? "Locked \xC2\xB7 click to unlock" : "Click to lock this layer") &&
      !FilmBusy(app)) {
    app.editor.StandDownWriter();
    l->locked = !l->locked;
    Touched(app);
  }
  // Eye and lock are 15 px wide at x + 6 and x + 24, the name follows at x + 44. In a group these
  // become 14, 32 and 52, and the name gives up the 8 px so the row still ends at x + w.
  const float nameX = x + 44 + indent, nameW = w - 44 - indent;
  // While the name is edited the row button is not submitted, so the row can be neither dragged
  // nor right-clicked. A name that is confirmed while the film is busy or a stroke is active is
  // not applied.
  if (InlineRenameActive(kRenameLayer, row.layer)) {
    if (DrawInlineRename("##rnlayer", nameX, y + 4, nameW - 4) && !Busy(app))
      static_cast<void>(RenameLayer(ed, row.layer, InlineRenameText()));
  } else {
    std::snprintf(id, sizeof id, "##lrow%d", row.layer);
    ImGui::SetCursorScreenPos(ImVec2(nameX, y));
    ImGui::InvisibleButton(id, ImVec2(nameW, kTlRowHeight),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
      g_restack = {row.layer, -1, false};
      ed.activeLayer = row.layer;
    }
    if (ImGui::IsItemActive() && g_restack.pressedLayer == row.layer && !Busy(app) &&
        ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDragStart))
      g_restack.dragging = true;
    // A drag skips this reset, so the held layer is still known when DrawLayerDropTarget sees the
    // release.
    if (ImGui::IsItemDeactivated() && g_restack.pressedLayer == row.layer && !g_restack.dragging) g_restack = {};
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
      BeginInlineRename(kRenameLayer, row.layer, l->name.c_str());
    const bool openMenu = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    if (openMenu) {
      ed.activeLayer = row.layer;  // the popup acts on the layer that was right-clicked
      std::snprintf(id, sizeof id, "##lprop%d", row.layer);
      ImGui::OpenPopup(id);
    }
    const std::uint32_t nameColour = doc.IsLayerVisible(row.layer) ? t.text : t.dimText;  // a hidden group dims it too
    const std::string shown = EllipsizeText(l->name.c_str(), nameW - 6.0f);
    dl->AddText(ImVec2(nameX + 2, y + (kTlRowHeight - ImGui::GetFontSize()) * 0.5f), nameColour, shown.c_str());
  }
  dl->AddLine(ImVec2(x, y + kTlRowHeight - 0.5f), ImVec2(x + w, y + kTlRowHeight - 0.5f), 0x40000000u);
  LayerPopup(app, row.layer);
}

// Window y of the row of list index `row`, or a negative number when it is not drawn.
float ListRowY(const TimelineLayout& layout, std::int32_t row) {
  // With firstRow 3 and 10 rows drawn, row 5 is slot 2, while rows 2 and 13 give slots -1 and 10
  // and so -1.
  const std::int32_t p = row - layout.firstRow;
  return p >= 0 && p < layout.listRowsDrawn ? RowY(layout, p) : -1.0f;
}

}  // namespace

void DrawLayerColumn(AppState& app, const TimelineLayout& layout) {
  g_opacityHeld = false;
  for (std::int32_t p = 0; p < layout.listRowsDrawn; ++p) {
    const TimelineRow& row = layout.rows[std::size_t(p + layout.firstRow)];
    // The id comes from the list index, not the slot on screen, so a held button or open popup
    // stays with its row when the column scrolls.
    ImGui::PushID(p + layout.firstRow);
    if (row.layer < 0) DrawGroupHeader(app, layout, row, RowY(layout, p));
    else DrawLayerRow(app, layout, row, RowY(layout, p));
    ImGui::PopID();
  }
  // Has to follow the loop, since the popup of any drawn row may be the one holding the slider. It
  // also ends the gesture when that row is no longer drawn.
  if (g_opacity.layerId != kNoId && !g_opacityHeld) static_cast<void>(EndLayerOpacityDrag(app.editor, g_opacity));
}

// Call it after DrawLayerColumn in the same window, or the rows are painted over the drop line. It
// repeats each frame of a drag: recompute the target under the mouse, mark it, and apply it on
// release.
void DrawLayerDropTarget(AppState& app, const TimelineLayout& layout) {
  if (!g_restack.dragging) return;
  Editor& ed = app.editor;
  const Document& doc = ed.document;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float x = layout.x, w = kTlLayerColumnWidth;
  const float mouseY = ImGui::GetIO().MousePos.y;
  // Read from the mouse, not from the row's button, because the pressed row may have scrolled out
  // of the list by then.
  const bool released = !ImGui::IsMouseDown(ImGuiMouseButton_Left);
  ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  // Tested before the release, so letting go while the film is busy drops the drag and changes
  // nothing.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) || Busy(app)) {  // a right-click drops the drag
    g_restack = {};
    return;
  }
  if (g_restack.pressedLayer >= 0) {
    const std::int32_t from = g_restack.pressedLayer;
    // The drag holds a list index across frames, so the layer is checked again before it is used.
    if (doc.LayerAt(from) == nullptr) {
      g_restack = {};
      return;
    }
    const LayerRestackTarget t = LayerRestackTargetAt(doc, layout, from, mouseY);
    // The row is tinted when the drop would put the layer in a group; otherwise the line alone
    // shows the place.
    if (t.group >= 0 && t.row >= 0) {
      const float ry = ListRowY(layout, t.row);
      if (ry >= 0.0f) dl->AddRectFilled(ImVec2(x, ry), ImVec2(x + w, ry + kTlRowHeight), kRestackRowFill);
    }
    dl->AddRectFilled(ImVec2(x, t.lineY - 1.0f), ImVec2(x + w, t.lineY + 1.0f), kRestackLineColour);
    if (released) {
      // `from` and `t` are local copies, so the drag can be cleared before the film is changed.
      g_restack = {};
      static_cast<void>(RestackLayer(ed, from, t.index, t.group));
    }
    return;
  }
  const std::int32_t group = g_restack.pressedGroup;
  if (doc.LayerGroupAt(group) == nullptr) {
    g_restack = {};
    return;
  }
  const GroupRestackTarget t = GroupRestackTargetAt(doc, layout, group, mouseY);
  // Header and member rows carry the same group index, so the whole held group is tinted, as far
  // as it is on screen.
  for (std::int32_t p = 0; p < layout.listRowsDrawn; ++p)
    if (layout.rows[std::size_t(p + layout.firstRow)].group == group)
      dl->AddRectFilled(ImVec2(x, RowY(layout, p)), ImVec2(x + w, RowY(layout, p) + kTlRowHeight), kRestackGroupFill);
  dl->AddRectFilled(ImVec2(x, t.lineY - 1.0f), ImVec2(x + w, t.lineY + 1.0f), kRestackLineColour);
  if (released) {
    g_restack = {};
    // A layer is restacked on the spot, but a group's move is left as a request. It names the
    // group by id, whereas the drag held its list index.
    LayerRequests& r = app.requests.layers;
    r.groupMoveGroup = std::int32_t(doc.LayerGroupAt(group)->id);
    r.groupMoveTarget = t.target;
  }
}

}  // namespace velmo
