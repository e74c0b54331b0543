// The palette card: swatch cells by group, picking, dragging to reorder, the swatch and group
// menus, the colour edit popup and group renaming. Every film change goes through palette_edits.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/gui/fresh_text_field.h"
#include "editor/file_jobs.h"
#include "editor/palette_edits.h"
#include "io/palette_ini.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/cards/palette_layout.h"
#include "ui/dock_settings.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// Lays the palette out afresh each frame and notes where the cells and headers landed, so that a
// drag can find its nearest target among them. Presses are recorded while the box is drawn, the
// drag target is found once all cells are placed, and the release is handled after the box closes;
// menus and popups come last. What must outlive a frame, such as the pressed index or the colour
// being edited, sits in PaletteCard(). While the film is busy the card still draws and picks, but
// holds back its palette edits.
struct DrawnCell {
  std::int32_t swatch, group;
  float x, y;  // screen
};
// Recorded when the palette has at least two groups; a single group is drawn without a header and
// cannot be dragged.
struct DrawnHeader {
  std::int32_t group;
  float x, y;
};

// Both lists are refilled whenever the scroll box opens. Drag targets are indices into them and
// start each frame at -1, so entries from an earlier frame are not used for a drop.
std::vector<DrawnCell> g_cells;
std::vector<DrawnHeader> g_headers;


// A press becomes a drag once it is more than 12 px from its start, compared as squares: a move of
// (8, 8) gives 128 and is still a click, (9, 8) gives 145 and drags.
bool Dragged(float x0, float y0) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  return (m.x - x0) * (m.x - x0) + (m.y - y0) * (m.y - y0) > 144.0f;
}

// Remembers the swatch by id, not index, so the edit stays with it if the order changes.
// `editStart` serves both Cancel and the final commit. The popup is merely requested here, because
// this runs inside the swatch menu, and opening it there would tie its id to that menu.
void StartColourEdit(AppState& app, std::int32_t index) {
  PaletteCardState& st = PaletteCard();
  const Swatch& s = app.editor.document.palette.swatches[std::size_t(index)];
  PickSwatch(app, index);
  st.editedSwatch = std::int32_t(s.id);
  st.editStart = s.rgba;
  // Red is the lowest byte, then green, then blue; the picker wants floats from 0 to 1.
  st.editWorking[0] = float(s.rgba & 0xFF) / 255.0f;
  st.editWorking[1] = float((s.rgba >> 8) & 0xFF) / 255.0f;
  st.editWorking[2] = float((s.rgba >> 16) & 0xFF) / 255.0f;
  st.openEdit = true;
}

// Copies the three channels and leaves the rest of the brush colour as it was.
void BrushFollows(AppState& app, std::uint32_t rgba) {
  BrushColor& c = ActiveBrush(app).color;
  const BrushColor from = BrushColorFromRgba(rgba);
  c.r = from.r;
  c.g = from.g;
  c.b = from.b;
}

}  // namespace

PaletteCardState& PaletteCard() {
  static PaletteCardState state;
  return state;
}

void DrawPaletteCard(AppState& app) {
  PaletteCardState& st = PaletteCard();
  Editor& ed = app.editor;
  Palette& pal = ed.document.palette;
  const bool busy = FilmBusy(app);
  // Runs before anything is measured, so the content height and the cells below already count the
  // seeded swatches.
  if (!busy) static_cast<void>(SeedEmptyPalette(ed, StartupPaletteColours()));

  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImGuiIO& io = ImGui::GetIO();
  const float w = ImGui::GetContentRegionAvail().x;
  const float rowH = ImGui::GetFontSize() + 3.0f;
  const bool headers = pal.GroupCount() >= 2;
  // Cells are 15 px with a 1 px gap, and the last needs no gap, hence the + 1. The 6 is the box
  // padding on both sides and the 17 its scrollbar: a width of 200 gives 178 / 16, so 11 columns.
  const std::int32_t outerColumns = std::max(1, std::int32_t(std::floor((w - 6 - 17 + 1) / 16)));
  const float content = PaletteContentHeight(pal, outerColumns, rowH);
  DockSettings& dock = Dock();
  const float boxH = PaletteBoxHeight(dock.palBox, content, rowH);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  DrawPanelRect(dl, top, ImVec2(top.x + w, top.y + boxH), Theme().sunken, true, 3.0f);

  bool openSwatchMenu = false, openGroupMenu = false, openNewGroupMenu = false;
  std::int32_t dragTargetCell = -1, dragTargetHeader = -1;
  if (BeginScrollBox("##palbox", boxH, ImVec2(3, 3))) {
    ImDrawList* bl = ImGui::GetWindowDrawList();
    const float inner = ImGui::GetContentRegionAvail().x;
    // Should agree with `outerColumns`, since the box height was worked out from that: 177 px
    // inside gives 178 / 16, again 11.
    const std::int32_t columns = std::max(1, std::int32_t(std::floor((inner + 1) / 16)));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    g_cells.clear();
    g_headers.clear();
    float y = 0.0f;
    char id[32];
    for (std::int32_t g = 0; g < pal.GroupCount(); ++g) {
      if (headers) {
        const ImVec2 hp(origin.x, origin.y + y);
        std::snprintf(id, sizeof id, "##palgrp%d", int(g));
        ImGui::SetCursorScreenPos(hp);
        ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, inner), rowH),
                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        // The button also answers the right mouse button, so the second test keeps a right press
        // from starting a drag.
        if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(0)) {
          st.pressedGroup = g;
          st.groupDrag = false;
          st.groupPressX = io.MousePos.x;
          st.groupPressY = io.MousePos.y;
        }
        if (ImGui::IsItemClicked(1)) {
          st.groupMenuTarget = g;
          openGroupMenu = true;
        }
        if (!st.groupDrag && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal))
          Tooltip("drag to reorder \xC2\xB7 right-click: rename \xC2\xB7 export \xC2\xB7 remove");
        const bool dragged = st.groupDrag && st.pressedGroup == g;
        bl->AddText(ImVec2(hp.x + 1, hp.y + 1), dragged ? Theme().muted : Theme().dimText,
                    pal.groups[std::size_t(g)].name.c_str());
        g_headers.push_back({g, hp.x, hp.y});
        y += rowH;
      }
      std::int32_t k = 0;
      // Walks the whole list for each group, so a group's swatches need not lie next to each
      // other. `i` is the index in the palette, `k` the place within the group.
      for (std::int32_t i = 0; i < pal.SwatchCount(); ++i) {
        const Swatch& s = pal.swatches[std::size_t(i)];
        if (s.group != g) continue;
        // With 11 columns, k = 13 falls in column 2 of row 1: 32 px right and 16 px down.
        const ImVec2 p(origin.x + float(k % columns) * 16, origin.y + y + float(k / columns) * 16);
        ++k;
        std::snprintf(id, sizeof id, "##pal%d", int(i));
        ImGui::SetCursorScreenPos(p);
        ImGui::InvisibleButton(id, ImVec2(15, 15), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        if (i < kPalettePublishedSwatches)
          RegisterClippedUiRect("palette.swatch" + std::to_string(i), {p.x, p.y}, {p.x + 15, p.y + 15});
        if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(0)) {
          st.pressedSwatch = i;
          st.swatchDrag = false;
          st.pressX = io.MousePos.x;
          st.pressY = io.MousePos.y;
        }
        if (ImGui::IsItemClicked(1)) {
          st.swatchMenuTarget = i;
          openSwatchMenu = true;
        }
        if (!st.swatchDrag && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal))
          Tooltip("pick \xC2\xB7 drag to reorder \xC2\xB7 right-click or hold to edit");
        const bool dragged = st.swatchDrag && st.pressedSwatch == i;
        bl->AddRectFilled(p, ImVec2(p.x + 15, p.y + 15), WithAlpha(s.rgba, dragged ? 0x60 : 0xFF), 3.0f);
        bl->AddRect(p, ImVec2(p.x + 15, p.y + 15),
                    std::int32_t(s.id) == app.requests.tool.selectedSwatch ? Theme().text : Theme().outline, 3.0f, 0,
                    1.0f);
        g_cells.push_back({i, g, p.x, p.y});
      }
      // The add cell.
      const ImVec2 p(origin.x + float(k % columns) * 16, origin.y + y + float(k / columns) * 16);
      std::snprintf(id, sizeof id, "##paladd%d", int(g));
      ImGui::SetCursorScreenPos(p);
      // The loop over the swatches has ended by now, so adding one cannot upset a reference into
      // the list.
      if (ImGui::InvisibleButton(id, ImVec2(15, 15)) && !busy) static_cast<void>(AddSwatch(ed, g, ActiveBrush(app).color));
      if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) Tooltip("Add current color");
      bl->AddRect(p, ImVec2(p.x + 15, p.y + 15), Theme().dimText, 3.0f, 0, 1.0f);
      const ImVec2 ps = ImGui::CalcTextSize("+");
      bl->AddText(ImVec2(p.x + (15 - ps.x) / 2, p.y + (15 - ps.y) / 2), Theme().dimText, "+");
      // Counts the rows including the add cell: with 11 columns, 10 swatches still fit one row (21
      // / 11), while 11 swatches need a second (22 / 11).
      y += float((k + columns) / columns) * 16.0f;
    }
    // "+ group"
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + y));
    if (ImGui::InvisibleButton("##palnewgrp", ImVec2(std::max(1.0f, inner), rowH),
                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight)) {
      // The button fires for either mouse button; a left release adds a group, and the right
      // button is left to the import menu.
      if (!busy && io.MouseReleased[0]) {
        const std::int32_t g = AddSwatchGroup(ed);
        // A negative index means no group was added, so there is nothing to rename.
        if (g >= 0) {
          st.renameGroup = g;
          std::snprintf(st.renameBuffer, sizeof st.renameBuffer, "%s", pal.groups[std::size_t(g)].name.c_str());
          st.openRename = true;
        }
      }
    }
    if (ImGui::IsItemClicked(1)) openNewGroupMenu = true;
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal))
      Tooltip("new swatch group \xC2\xB7 right-click to import a .vpal as one");
    bl->AddText(ImVec2(origin.x + 1, origin.y + y + 1), Theme().dimText, "+ group");
    y += rowH;
    ImGui::SetCursorScreenPos(origin);
    // Moving the cursor does not by itself count as content; this item gives the region its full
    // height to scroll.
    ImGui::Dummy(ImVec2(std::max(1.0f, inner), y));

    // Drags: the nearest cell or header under the mouse, drawn on top.
    if (st.pressedSwatch >= pal.SwatchCount()) st.pressedSwatch = -1;
    // Once set, the flag stays until release, so bringing the pointer back to the start does not
    // turn the drag into a pick.
    if (st.pressedSwatch >= 0 && io.MouseDown[0] && !st.swatchDrag && Dragged(st.pressX, st.pressY)) st.swatchDrag = true;
    // The palette may have shrunk while the button was held; a stale index is dropped before it is
    // used to look up a name.
    if (st.pressedGroup >= pal.GroupCount()) st.pressedGroup = -1;
    if (st.pressedGroup >= 0 && io.MouseDown[0] && !st.groupDrag && Dragged(st.groupPressX, st.groupPressY))
      st.groupDrag = true;
    if (st.swatchDrag && st.pressedSwatch >= 0) {
      float best = 0.0f;
      // Compares squared distances to the cell centres, since just the order matters. There is no
      // distance limit, so a drop far from the cells goes to the nearest one. Add cells are not
      // recorded and cannot be targets.
      for (std::size_t c = 0; c < g_cells.size(); ++c) {
        const float dx = io.MousePos.x - (g_cells[c].x + 7.5f), dy = io.MousePos.y - (g_cells[c].y + 7.5f);
        const float d = dx * dx + dy * dy;
        if (dragTargetCell < 0 || d < best) {
          best = d;
          dragTargetCell = std::int32_t(c);
        }
      }
      if (dragTargetCell >= 0) {
        const DrawnCell& t = g_cells[std::size_t(dragTargetCell)];
        bl->AddRect(ImVec2(t.x, t.y), ImVec2(t.x + 15, t.y + 15), Theme().accent, 3.0f, 0, 2.0f);
      }
      // The foreground list is not clipped to the scroll box, so the dragged swatch stays visible
      // outside it.
      ImDrawList* fg = ImGui::GetForegroundDrawList();
      const ImVec2 m = io.MousePos;
      fg->AddRectFilled(ImVec2(m.x - 7.5f, m.y - 7.5f), ImVec2(m.x + 7.5f, m.y + 7.5f),
                        WithAlpha(pal.swatches[std::size_t(st.pressedSwatch)].rgba, 0xFF), 3.0f);
      fg->AddRect(ImVec2(m.x - 7.5f, m.y - 7.5f), ImVec2(m.x + 7.5f, m.y + 7.5f), Theme().accent, 3.0f, 0, 1.5f);
    }
    if (st.groupDrag && st.pressedGroup >= 0) {
      float best = 0.0f;
      for (std::size_t h = 0; h < g_headers.size(); ++h) {
        // Headers span the box width, so the vertical distance alone decides.
        const float d = std::fabs(io.MousePos.y - (g_headers[h].y + rowH / 2));
        if (dragTargetHeader < 0 || d < best) {
          best = d;
          dragTargetHeader = std::int32_t(h);
        }
      }
      if (dragTargetHeader >= 0) {
        const DrawnHeader& t = g_headers[std::size_t(dragTargetHeader)];
        bl->AddRect(ImVec2(t.x, t.y), ImVec2(t.x + inner, t.y + rowH), Theme().accent, 0, 0, 2.0f);
      }
      ImGui::GetForegroundDrawList()->AddText(ImVec2(io.MousePos.x + 8, io.MousePos.y - rowH / 2), Theme().text,
                                              pal.groups[std::size_t(st.pressedGroup)].name.c_str());
    }
    EndScrollBox();
  }

  // Releases: a pick, or a drop.
  if (io.MouseReleased[0]) {
    // Checked again because the box may not have opened this frame, which would have skipped the
    // range check inside it.
    if (st.pressedSwatch >= 0 && st.pressedSwatch < pal.SwatchCount()) {
      if (!st.swatchDrag) {
        PickSwatch(app, st.pressedSwatch);
      } else if (dragTargetCell >= 0 && !busy) {
        const DrawnCell& t = g_cells[std::size_t(dragTargetCell)];
        // The target's group goes along with its index, as the cell may belong to another group. A
        // drop on the swatch itself changes nothing.
        if (t.swatch != st.pressedSwatch) static_cast<void>(ReorderSwatch(ed, st.pressedSwatch, t.swatch, t.group));
      }
    }
    if (st.pressedGroup >= 0 && st.groupDrag && dragTargetHeader >= 0 && !busy) {
      const std::int32_t to = g_headers[std::size_t(dragTargetHeader)].group;
      if (to != st.pressedGroup) static_cast<void>(ReorderSwatchGroup(ed, st.pressedGroup, to));
    }
    // Cleared on any left release, wherever the pointer is, so no press carries over into the next
    // one.
    st.pressedSwatch = -1;
    st.swatchDrag = false;
    st.pressedGroup = -1;
    st.groupDrag = false;
  }

  // The seam grip under the box.
  const float boxBottom = top.y + boxH;
  const bool held = DrawSeamGrip("##palboxseam", top.x, boxBottom, w, 6.0f, true);
  DrawBadge(dl, top.x + w / 2, boxBottom + 2.0f, held);
  // The height follows the pointer but stays between 21 px and the content: with 120 px of content
  // and the pointer 300 px down, it stops at 120, unless kPaletteBoxMin is larger. `boxH` is
  // already fixed for this frame, so the new height shows in the next.
  if (held) dock.palBox = std::min(std::max(io.MousePos.y - top.y, 21.0f), std::max(content, kPaletteBoxMin));
  // Saves in the frame the grip is let go, not on each frame of the drag.
  if (st.gripHeld && !held) static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
  st.gripHeld = held;
  ImGui::SetCursorScreenPos(ImVec2(top.x, boxBottom + 8.0f));
  ImGui::Dummy(ImVec2(w, 1.0f));

  // Menus and popups, opened in this window's scope.
  if (openSwatchMenu) ImGui::OpenPopup("##palmenu");
  if (openGroupMenu) ImGui::OpenPopup("##palgrpmenu");
  if (openNewGroupMenu) ImGui::OpenPopup("##palnewgrpmenu");
  // Removal waits until the menu has ended, so the list keeps its indices while the menu is still
  // reading them.
  std::int32_t removeIndex = -1;
  if (ImGui::BeginPopup("##palmenu")) {
    const std::int32_t i = st.swatchMenuTarget;
    if (i >= 0 && i < pal.SwatchCount()) {
      // A copy, because the items below may change the list while `s.id` and `s.group` are still
      // needed.
      const Swatch s = pal.swatches[std::size_t(i)];
      if (ImGui::MenuItem("Pick color")) PickSwatch(app, i);
      if (ImGui::MenuItem("Edit color...")) StartColourEdit(app, i);
      const bool recolor = ImGui::MenuItem("Set to current color");
      // Must follow its menu item directly, as the rect asked for is that of the last item.
      RegisterUiRect(kPaletteRecolorItemRect, {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                     {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y});
      if (recolor && !busy) {
        static_cast<void>(RecolourSwatch(ed, s.id, ActiveBrush(app).color));
        app.requests.tool.selectedSwatch = std::int32_t(s.id);
      }
      if (pal.GroupCount() >= 2 && ImGui::BeginMenu("Move to")) {
        for (std::int32_t g = 0; g < pal.GroupCount(); ++g) {
          if (g == s.group) continue;
          char label[96];
          // The part after ## is not shown, but keeps the ids apart when two groups have the same
          // name.
          std::snprintf(label, sizeof label, "%s##mv%d", pal.groups[std::size_t(g)].name.c_str(), int(g));
          if (ImGui::MenuItem(label) && !busy) static_cast<void>(MoveSwatchToGroup(ed, i, g));
        }
        ImGui::EndMenu();
      }
      ImGui::Separator();
      if (ImGui::MenuItem("Remove")) removeIndex = i;
    }
    ImGui::EndPopup();
  }
  if (removeIndex >= 0 && !busy) static_cast<void>(RemoveSwatch(ed, removeIndex));
  if (ImGui::BeginPopup("##palgrpmenu")) {
    const std::int32_t g = st.groupMenuTarget;
    if (g >= 0 && g < pal.GroupCount()) {
      if (ImGui::MenuItem("Rename...")) {
        st.renameGroup = g;
        std::snprintf(st.renameBuffer, sizeof st.renameBuffer, "%s", pal.groups[std::size_t(g)].name.c_str());
        st.openRename = true;
      }
      // Just notes the group in the app's requests; nothing is exported here.
      if (ImGui::MenuItem("Export group...")) app.requests.colorModel.exportGroupIndex = g;
      // The last remaining group cannot be removed from this menu.
      if (pal.GroupCount() >= 2) {
        ImGui::Separator();
        if (ImGui::MenuItem("Remove group") && !busy) static_cast<void>(RemoveSwatchGroup(ed, g));
      }
    }
    ImGui::EndPopup();
  }
  if (ImGui::BeginPopup("##palnewgrpmenu")) {
    if (ImGui::MenuItem("Import group (.vpal)...")) app.requests.colorModel.importGroupRequested = true;
    ImGui::EndPopup();
  }

  // Group rename.
  if (st.openRename) {
    st.openRename = false;
    ForgetIdleTextEdit();
    ImGui::OpenPopup("##palgrprename");
  }
  ImGui::SetNextWindowPos(ImVec2(top.x, boxBottom + 4.0f), ImGuiCond_Appearing);
  if (ImGui::BeginPopup("##palgrprename")) {
    if (st.renameGroup >= 0 && st.renameGroup < pal.GroupCount()) {
      ImGui::TextUnformatted("Group name");
      ImGui::SetNextItemWidth(160.0f);
      // Gives the field the keyboard whenever nothing else is active, but not in the frame of a
      // click, where it would take the press away from Done or Cancel.
      if (!ImGui::IsAnyItemActive() && !ImGui::IsMouseClicked(0)) ImGui::SetKeyboardFocusHere();
      // With this flag the field answers true on Enter, not on each keystroke, so typing alone
      // does not commit.
      bool commit = ImGui::InputText("##grpname", st.renameBuffer, sizeof st.renameBuffer,
                                     ImGuiInputTextFlags_EnterReturnsTrue);
      if (ImGui::Button("Done")) commit = true;
      ImGui::SameLine();
      if (ImGui::Button("Cancel")) {
        st.renameGroup = -1;
        ImGui::CloseCurrentPopup();
      }
      if (commit) {
        // While the film is busy the typed name is dropped, yet the popup still closes.
        if (!busy) static_cast<void>(RenameSwatchGroup(ed, st.renameGroup, st.renameBuffer));
        st.renameGroup = -1;
        ImGui::CloseCurrentPopup();
      }
    }
    ImGui::EndPopup();
  }

  // Colour edit: live changes, one step when the popup closes.
  if (st.openEdit) {
    st.openEdit = false;
    ImGui::OpenPopup("##paledit");
  }
  ImGui::SetNextWindowPos(ImVec2(top.x, boxBottom + 4.0f), ImGuiCond_Appearing);
  if (ImGui::BeginPopup("##paledit")) {
    // Lets the first frame without the popup notice that it has closed, whether by Done, Cancel or
    // a click outside.
    st.editWasOpen = true;
    ImGui::TextUnformatted("Edit swatch color");
    ImGui::SetNextItemWidth(180.0f);
    if (ImGui::ColorPicker3("##editpick", st.editWorking,
                            ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoSmallPreview)) {
      // Starts from full alpha and puts red in the lowest byte. Adding 0.5 rounds to the nearest
      // step: 0.5 becomes 128.
      std::uint32_t rgba = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const float v = std::clamp(st.editWorking[c], 0.0f, 1.0f);
        rgba |= std::uint32_t(v * 255.0f + 0.5f) << (8 * c);
      }
      if (!busy && st.editedSwatch >= 0) {
        static_cast<void>(SetSwatchColourLive(ed, std::uint32_t(st.editedSwatch), rgba));
        // The brush follows the edit as long as this swatch is the selected one.
        if (app.requests.tool.selectedSwatch == st.editedSwatch) BrushFollows(app, rgba);
      }
    }
    if (ImGui::Button("Done")) ImGui::CloseCurrentPopup();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
      if (!busy && st.editedSwatch >= 0) {
        // Puts the starting colour back; the commit on closing still runs afterwards, with that
        // same colour as its start.
        static_cast<void>(SetSwatchColourLive(ed, std::uint32_t(st.editedSwatch), st.editStart));
        if (app.requests.tool.selectedSwatch == st.editedSwatch) BrushFollows(app, st.editStart);
      }
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  } else if (st.editWasOpen) {
    st.editWasOpen = false;
    if (st.editedSwatch >= 0 && !busy)
      static_cast<void>(CommitSwatchRecolour(ed, std::uint32_t(st.editedSwatch), st.editStart));
    // Forgets the swatch, so nothing more is applied to it until StartColourEdit names one again.
    st.editedSwatch = -1;
  }
}

}  // namespace velmo
