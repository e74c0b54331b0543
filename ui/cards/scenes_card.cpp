// The Scenes card: a toolbar of structure edits, each scene with a foldable header and a card per
// cut (included checkbox, colour tab, name, length box dragged or typed, drag to move). The edits
// are editor/scene_edits, shared with the Animation menu and the cut band.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/file_jobs.h"
#include "editor/scene_edits.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/ellipsize_text.h"
#include "ui/inline_rename.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// Kept between frames because a drag spans many of them. cardDrag is set by the press on a card
// and cleared when the mouse button is up, or when a length drag or a rename takes over;
// length.cutId is set to -1 to drop a length drag.
struct ScenesCardState {
  bool cardDrag = false;
  CutLengthDrag length;
};
ScenesCardState g_scenes;

void Plus(ImDrawList* dl, ImVec2 c, ImU32 col) {
  dl->AddLine(ImVec2(c.x - 5, c.y), ImVec2(c.x + 5, c.y), col, 1.5f);
  dl->AddLine(ImVec2(c.x, c.y - 5), ImVec2(c.x, c.y + 5), col, 1.5f);
}

// The head at the end the arrow points to: s is -1 up (screen y grows downward), +1 down.
void Arrow(ImDrawList* dl, ImVec2 c, bool up, ImU32 col) {
  const float s = up ? -1.0f : 1.0f;
  dl->AddLine(ImVec2(c.x, c.y - 5 * s), ImVec2(c.x, c.y + 4 * s), col, 1.5f);
  dl->AddTriangleFilled(ImVec2(c.x, c.y + 6 * s), ImVec2(c.x + 4, c.y + 2 * s), ImVec2(c.x - 4, c.y + 2 * s), col);
}

void Bin(ImDrawList* dl, ImVec2 c, ImU32 col) {
  dl->AddLine(ImVec2(c.x - 5, c.y - 4), ImVec2(c.x + 5, c.y - 4), col, 1.5f);
  dl->AddLine(ImVec2(c.x - 1.5f, c.y - 6), ImVec2(c.x + 1.5f, c.y - 6), col, 1.5f);
  dl->AddQuad(ImVec2(c.x - 4, c.y - 3), ImVec2(c.x + 4, c.y - 3), ImVec2(c.x + 3, c.y + 6), ImVec2(c.x - 3, c.y + 6),
              col, 1.5f);
}

// Each DrawIconButton call hands back in c the point its mark is drawn around, so a mark has to be
// drawn before the next button overwrites c. The button call stands first in each condition, so
// the button is still drawn when the edit behind it is held back.
void Toolbar(AppState& app, bool busy) {
  Editor& ed = app.editor;
  const float w = ImGui::GetContentRegionAvail().x;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawPanelRect(dl, p, ImVec2(p.x + w, p.y + 27), Theme().raised, false, 4.0f);
  const ImU32 col = Theme().dimText;
  const bool hasCut = ed.document.CutCount() > 0;
  ImVec2 c;
  if (DrawIconButton("##scnew", ImVec2(p.x + 4, p.y + 3), "New cut", c) && !busy) static_cast<void>(NewCutEdit(ed));
  Plus(dl, c, col);
  if (DrawIconButton("##scdup", ImVec2(p.x + 30, p.y + 3), "Duplicate cut (drawings shared, not copied)", c) &&
      hasCut && !busy)
    static_cast<void>(DuplicateCutEdit(ed));
  dl->AddRect(ImVec2(c.x - 6, c.y - 5), ImVec2(c.x + 2, c.y + 3), col, 0, 0, 1.5f);
  dl->AddRect(ImVec2(c.x - 2, c.y - 1), ImVec2(c.x + 6, c.y + 7), col, 0, 0, 1.5f);
  if (DrawIconButton("##scnewsc", ImVec2(p.x + 56, p.y + 3), "New scene (with its first cut)", c) && !busy)
    static_cast<void>(NewSceneEdit(ed));
  dl->AddTriangleFilled(ImVec2(c.x - 6, c.y - 5), ImVec2(c.x - 6, c.y + 5), ImVec2(c.x + 1, c.y), col);
  Plus(dl, ImVec2(c.x + 4, c.y - 3), col);
  // The move and delete buttons sit at the right end, but start no further left than 82 px, one 26
  // px step after the third button at 56. At w = 260 they start at 181; below w = 161 the 82 wins,
  // so they don't cover the left group.
  const float x2 = std::max(p.x + w - 4 - 69 - 6, p.x + 82);
  if (DrawIconButton("##scup", ImVec2(x2, p.y + 3), "Move cut up (or drag a card)", c) && hasCut && !busy)
    static_cast<void>(MoveActiveCutEdit(ed, -1));
  Arrow(dl, c, true, col);
  if (DrawIconButton("##scdown", ImVec2(x2 + 26, p.y + 3), "Move cut down (or drag a card)", c) && hasCut && !busy)
    static_cast<void>(MoveActiveCutEdit(ed, 1));
  Arrow(dl, c, false, col);
  // Needs two cuts, so the last one can't be asked away here. The cut is not removed on the spot:
  // its index is left in pendingCutRemoval, and the cards below are still drawn from an unchanged
  // list.
  if (DrawIconButton("##scdel", ImVec2(x2 + 52, p.y + 3), "Delete cut (undoable)", c) &&
      ed.document.CutCount() >= 2)
    app.requests.film.pendingCutRemoval = ed.activeCut;
  Bin(dl, c, col);
  // The buttons moved the cursor about, so it goes back to the start and one Dummy claims the
  // whole strip: 27 px of panel and 4 px of gap.
  ImGui::SetCursorScreenPos(p);
  ImGui::Dummy(ImVec2(w, 31));
}

// One cut card; answers the card's top and bottom for the card drag when it is the active cut.
void CutCard(AppState& app, std::int32_t i, bool busy, float& activeTop, float& activeBottom) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  Cut& cut = *doc.cuts[std::size_t(i)];
  const ImGuiIO& io = ImGui::GetIO();
  const float w = ImGui::GetContentRegionAvail().x;
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const ImVec2 card(row.x + 10, row.y);
  const float cw = w - 10;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const bool active = i == ed.activeCut;
  DrawPanelRect(dl, card, ImVec2(card.x + cw, card.y + 34), active ? Theme().raised : Theme().panel, active, 4.0f);
  char id[32];
  std::snprintf(id, sizeof id, "##scenechk%d", int(i));
  ImGui::SetCursorScreenPos(ImVec2(card.x + 6, card.y + 8));
  // The checkbox works on a copy, so the cut changes through SetCutIncluded and not behind its
  // back. While busy the click is dropped, and the next frame shows the cut's own value again.
  bool included = cut.inTimeline;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 2));
  if (ImGui::Checkbox(id, &included) && !busy) static_cast<void>(SetCutIncluded(ed, i, included));
  ImGui::PopStyleVar();
  static const ImU32 kTabs[3] = {IM_COL32(0xFB, 0xFB, 0xF9, 255), IM_COL32(0xCF, 0xE3, 0xEF, 255),
                                 IM_COL32(0xF0, 0xEA, 0xD8, 255)};
  // The colour goes by the cut's place in the document, not by the cut: places 0, 3 and 6 share
  // one, and a moved cut can change colour.
  dl->AddRectFilled(ImVec2(card.x + 30, card.y + 5), ImVec2(card.x + 54, card.y + 29), kTabs[i % 3]);
  dl->AddRect(ImVec2(card.x + 30, card.y + 5), ImVec2(card.x + 54, card.y + 29), Theme().outline, 0, 0, 1.0f);

  std::snprintf(id, sizeof id, "##scenecard%d", int(i));
  ImGui::SetCursorScreenPos(ImVec2(card.x + 28, card.y));
  // The length box is submitted later on top of this button; without the overlap flag the card
  // would keep the mouse from it.
  ImGui::SetNextItemAllowOverlap();
  // ImGui asserts on a button of zero width and reads a negative one as a distance from the right
  // edge, hence the floor of 1 px in a very narrow dock.
  if (ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, cw - 28), 34))) ed.activeCut = i;
  const bool cardHovered = ImGui::IsItemHovered();
  // The cut is selected at the press rather than at the release, because a drag moves ed.activeCut
  // and must have the pressed cut there from the start.
  if (ImGui::IsItemActivated()) {
    ed.activeCut = i;
    g_scenes.cardDrag = true;
  }
  // The second press of a double click has just set cardDrag above; it is cleared again so that
  // the card doesn't move while its name is being typed.
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) {
    BeginInlineRename(kRenameCut, i, cut.name.c_str());
    g_scenes.cardDrag = false;
  }

  const bool renamingName = InlineRenameActive(kRenameCut, i);
  const bool renamingLength = InlineRenameActive(kRenameCutLength, i);
  bool lengthHot = false;
  // Either rename field takes the place of the length box, so the box is not submitted while one
  // is open and can't catch the field's clicks.
  if (!renamingName && !renamingLength) {
    std::snprintf(id, sizeof id, "##sclen%d", int(i));
    ImGui::SetCursorScreenPos(ImVec2(card.x + 58, card.y + 16));
    ImGui::InvisibleButton(id, ImVec2(40, 16));
    // Stays lit while held, even when the mouse has left the 40 px box, since a length drag soon
    // runs past it.
    lengthHot = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (ImGui::IsItemActivated()) {
      // The length drag replaces a card drag, so one press can't both change the cut's length and
      // move it in the list.
      BeginCutLengthDrag(ed, g_scenes.length, i);
      g_scenes.cardDrag = false;
    } else if (ImGui::IsItemActive() && !busy) {
      static_cast<void>(MoveCutLengthDrag(ed, g_scenes.length, io.MouseDelta.x));
    }
    // Compared by cut id, not by index. The double click below sets cutId to -1, which matches no
    // cut being ended here, so a press that opens the typed field doesn't also finish as a drag.
    if (ImGui::IsItemDeactivated() && g_scenes.length.cutId == std::int64_t(cut.id) && !busy)
      static_cast<void>(EndCutLengthDrag(ed, g_scenes.length));
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", int(cut.length));
      BeginInlineRename(kRenameCutLength, i, text);
      g_scenes.length.cutId = -1;
    }
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal) && !ImGui::IsItemActive())
      Tooltip("Cut length \xC2\xB7 drag \xC2\xB7 double-click to type");
  }

  if (renamingName) {
    if (DrawInlineRename("##rncut", card.x + 58, card.y + 2, cw - 66) && !busy)
      static_cast<void>(RenameCutEdit(ed, i, InlineRenameText()));
  } else {
    // Text stops 6 px inside the card's right edge, ending in "..." (the tooltip has the name).
    const float textRight = card.x + cw - 6;
    // The shortened copy is also the test for the tooltip: it differs from cut.name just when
    // something was cut off. Over the length box the name's tooltip gives way to the box's own.
    const std::string name = EllipsizeText(cut.name.c_str(), textRight - (card.x + 60));
    dl->AddText(ImVec2(card.x + 60, card.y + 4), Theme().text, name.c_str());
    if (name != cut.name && cardHovered && !lengthHot) Tooltip("%s", cut.name.c_str());
    if (renamingLength) {
      if (DrawInlineRename("##rnsclen", card.x + 58, card.y + 15, 44) && !busy)
        static_cast<void>(CommitTypedCutLength(ed, i, InlineRenameText()));
    } else {
      char text[48];
      std::snprintf(text, sizeof text, "%d f", int(cut.length));
      const ImVec2 at(card.x + 60, card.y + 18);
      const std::string length = EllipsizeText(text, textRight - at.x);
      dl->AddText(at, lengthHot ? Theme().accent : Theme().dimText, length.c_str());
      const float after = at.x + ImGui::CalcTextSize(length.c_str()).x;
      // The count is the document's, so each card shows the same number.
      std::snprintf(text, sizeof text, " \xC2\xB7 %d layers", int(doc.LayerCount()));
      const std::string layers = EllipsizeText(text, textRight - after);
      // Measured again because the shortened text may still not fit: when it is wider than the
      // space left after the length, the layer count is dropped rather than drawn over the card's
      // edge.
      if (ImGui::CalcTextSize(layers.c_str()).x <= textRight - after)
        dl->AddText(ImVec2(after, at.y), Theme().dimText, layers.c_str());
    }
  }
  if (g_scenes.cardDrag && active) dl->AddRect(card, ImVec2(card.x + cw, card.y + 34), Theme().accent, 4.0f, 0, 1.5f);
  // Screen positions for DrawScenesCard, which compares them with the mouse once the cards are
  // drawn. They stay untouched for the other cards.
  if (active) {
    activeTop = card.y;
    activeBottom = card.y + 34;
  }
  ImGui::SetCursorScreenPos(row);
  ImGui::Dummy(ImVec2(w, 38));
}

}  // namespace

void DrawScenesCard(AppState& app) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  const bool busy = FilmBusy(app);
  // Brought into range before the toolbar and the cards use it, as an edit may have shortened the
  // list. With no cuts the upper bound would be -1, below the lower one, which std::clamp doesn't
  // allow, so 0 is set directly.
  ed.activeCut = doc.CutCount() > 0 ? std::clamp(ed.activeCut, 0, doc.CutCount() - 1) : 0;
  Toolbar(app, busy);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImGuiIO& io = ImGui::GetIO();
  // -1 means the active cut's card was not drawn this frame, for instance because its scene is
  // folded; a card drag then has nothing to measure against and moves nothing.
  float activeTop = -1.0f, activeBottom = -1.0f;
  bool stop = false;
  for (std::int32_t s = 0; s < doc.SceneCount() && !stop; ++s) {
    const float w = ImGui::GetContentRegionAvail().x;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const std::int32_t cuts = CutsInScene(doc, s);
    char id[32];
    // Only an empty scene gets a cross, and only beside another scene, so this can remove neither
    // cuts nor the last scene.
    if (cuts == 0 && doc.SceneCount() >= 2) {
      std::snprintf(id, sizeof id, "##scenedel%d", int(s));
      ImGui::SetCursorScreenPos(ImVec2(p.x + w - 16, p.y + 1));
      ImGui::SetNextItemAllowOverlap();
      const bool clicked = ImGui::InvisibleButton(id, ImVec2(14, 14));
      const ImU32 col = ImGui::IsItemHovered() ? Theme().text : Theme().dimText;
      const ImVec2 c(p.x + w - 9, p.y + 8);
      dl->AddLine(ImVec2(c.x - 3, c.y - 3), ImVec2(c.x + 3, c.y + 3), col, 1.5f);
      dl->AddLine(ImVec2(c.x + 3, c.y - 3), ImVec2(c.x - 3, c.y + 3), col, 1.5f);
      if (clicked && !busy) {
        // After the delete, s no longer stands for the scene being drawn and may lie past the end,
        // so the loop is left before doc.scenes is indexed. The remaining scenes are back in the
        // next frame.
        static_cast<void>(DeleteSceneEdit(ed, s));
        stop = true;
        break;
      }
    }
    Scene& scene = doc.scenes[std::size_t(s)];
    bool hovered = false;
    if (InlineRenameActive(kRenameScene, s)) {
      if (DrawInlineRename("##rnscene", p.x + 14, p.y - 1, w - 40) && !busy)
        static_cast<void>(RenameSceneEdit(ed, s, InlineRenameText()));
    } else {
      std::snprintf(id, sizeof id, "##scenehdr%d", int(s));
      ImGui::SetCursorScreenPos(p);
      // An empty scene's header is 18 px shorter, which keeps it clear of the delete cross at the
      // right end.
      if (ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, w - (cuts == 0 ? 18 : 0)), 17)) && !busy)
        static_cast<void>(ToggleSceneFolded(ed, s));
      hovered = ImGui::IsItemHovered();
      if (hovered && ImGui::IsMouseDoubleClicked(0)) {
        // Undoes the fold made by the first click of the pair: an open scene folds at the first
        // release and opens again at the second press. The rename field then replaces the header,
        // so the second release toggles nothing.
        static_cast<void>(ToggleSceneFolded(ed, s));
        BeginInlineRename(kRenameScene, s, scene.name.c_str());
      }
      char tail[32];
      std::snprintf(tail, sizeof tail, " \xC2\xB7 %d cut%s", int(cuts), cuts == 1 ? "" : "s");
      dl->AddText(ImVec2(p.x + 14, p.y + 1), Theme().text, scene.name.c_str());
      dl->AddText(ImVec2(p.x + 14 + ImGui::CalcTextSize(scene.name.c_str()).x, p.y + 1), Theme().dimText, tail);
    }
    const ImVec2 t(p.x + 5, p.y + 8.5f);
    const ImU32 tc = hovered ? Theme().text : Theme().dimText;
    if (scene.folded)
      dl->AddTriangleFilled(ImVec2(t.x - 2, t.y - 4), ImVec2(t.x - 2, t.y + 4), ImVec2(t.x + 3, t.y), tc);
    else
      dl->AddTriangleFilled(ImVec2(t.x - 4, t.y - 2), ImVec2(t.x + 4, t.y - 2), ImVec2(t.x, t.y + 3), tc);
    dl->AddLine(ImVec2(p.x, p.y + 17), ImVec2(p.x + w, p.y + 17), Theme().outline, 1.0f);
    ImGui::SetCursorScreenPos(p);
    ImGui::Dummy(ImVec2(w, 19));
    if (!scene.folded) {
      for (std::int32_t i = 0; i < doc.CutCount(); ++i) {
        // Cuts of all scenes share one list, so the scene's own are picked out in document order.
        // The card is given the index in the whole list, which the edits and the rename state use.
        if (doc.cuts[std::size_t(i)]->scene == s) CutCard(app, i, busy, activeTop, activeBottom);
      }
    }
  }
  // Card drag: past a neighbour's edge the active cut moves one place a frame.
  if (g_scenes.cardDrag) {
    // The moves wait until all cards are drawn, so the list keeps its order during the loop. With
    // the active card at 200 to 234, the mouse at 196 moves it up and at 238 down; from 197 to 237
    // it stays, and the 3 px margin steadies it at the edges.
    if (!io.MouseDown[0]) {
      g_scenes.cardDrag = false;
    } else if (activeTop >= 0.0f && !busy) {
      if (io.MousePos.y < activeTop - 3)
        static_cast<void>(MoveActiveCutEdit(ed, -1));
      else if (io.MousePos.y > activeBottom + 3)
        static_cast<void>(MoveActiveCutEdit(ed, 1));
    }
  }
  const float w = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(w, 3));
  const ImVec2 f = ImGui::GetCursorScreenPos();
  dl->AddLine(ImVec2(f.x, f.y), ImVec2(f.x + w, f.y), Theme().outline, 1.0f);
  dl->AddLine(ImVec2(f.x, f.y + 1), ImVec2(f.x + w, f.y + 1), Theme().highlight, 1.0f);
  ImGui::Dummy(ImVec2(w, 4));
}

}  // namespace velmo
