// The dope sheet's cells: holds and keys per layer row, the marquee, block drags, key and hold
// drags (in the row and onto other layers), the cell menu and the drop ghosts. The edits
// themselves are editor operations; this file turns the pointer into their arguments.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/key_drag.h"
#include "editor/timeline_edits.h"
#include "ui/theme.h"
#include "ui/timeline_hits.h"
#include "ui/timeline_parts.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

enum class Gesture : std::int32_t { kNone, kMarquee, kBlock, kKey };

struct CellsGesture {
  Gesture kind = Gesture::kNone;
  std::int32_t anchorLayer = 0, anchorFrame = 0;  // marquee anchor, block grab cell
  SheetBlock source;
  std::int32_t dLayers = 0, dFrames = 0;
  KeyDrag key;
  std::int32_t grabOffset = 0;
  bool offRow = false;  // the key left its row: a move or copy to another layer
  std::int32_t keyCut = -1, keyLayer = -1, keyFrame = 0, keySegment = -1;
};
CellsGesture g_cells;

bool BlockHolds(const SheetBlock& b, std::int32_t layer, std::int32_t frame) {
  return layer >= b.layer0 && layer < b.layer1 && frame >= b.frame0 && frame < b.frame1;
}

void Refresh(AppState& app) { app.editor.MarkRedraw(); }

// The window y of a layer's row, or a negative number when it is not drawn.
float LayerRowY(const TimelineLayout& layout, std::int32_t layer) {
  for (std::int32_t p = 0; p < layout.listRowsDrawn; ++p)
    if (layout.rows[std::size_t(p + layout.firstRow)].layer == layer) return RowY(layout, p);
  return -1.0f;
}

void DrawGhost(const TimelineLayout& layout, const SheetBlock& target, DropVerdict verdict) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::uint32_t fill =
      verdict == DropVerdict::kClean ? kTlGreenFill : verdict == DropVerdict::kShove ? kTlBlueFill : kTlRedFill;
  const std::uint32_t line =
      verdict == DropVerdict::kClean ? kTlGreenLine : verdict == DropVerdict::kShove ? kTlBlueLine : kTlRedLine;
  for (std::int32_t l = target.layer0; l < target.layer1; ++l) {
    const float y = LayerRowY(layout, l);
    if (y < 0.0f) continue;
    const ImVec2 a(ColumnX(layout, target.frame0), y + 1), b(ColumnX(layout, target.frame1), y + kTlRowHeight - 1);
    dl->AddRectFilled(a, b, fill);
    dl->AddRect(a, b, line);
  }
}

// Distinct cel ids of a layer numbered from 1 in the order they first appear over the film.
std::unordered_map<std::uint32_t, std::int32_t> CelNumbers(const Document& doc, const TimelineLayout& layout,
                                                           std::int32_t layer) {
  std::unordered_map<std::uint32_t, std::int32_t> out;
  for (const SheetSegment& s : layout.segments) {
    const ExposureTrack* track = doc.CutAt(s.cutIndex)->Track(layer);
    for (std::int32_t f = 0; track && f < std::min(s.length, track->Length()); ++f) {
      const std::int32_t c = track->At(f);
      if (c >= 0 && !out.count(std::uint32_t(c))) out.emplace(std::uint32_t(c), std::int32_t(out.size()) + 1);
    }
  }
  return out;
}

// The numbering walks the whole film, so it is kept between frames and worked out again only
// when the film may have changed: a step pushed, undone or redone, another film, another frame
// count or layer count, or while a drag edits the tracks live.
struct CelNumberCache {
  std::uint64_t key[8] = {};
  std::vector<std::unordered_map<std::uint32_t, std::int32_t>> layers;
  std::vector<std::uint8_t> valid;
};
CelNumberCache g_numbers;

const std::unordered_map<std::uint32_t, std::int32_t>& CachedCelNumbers(const Editor& ed, const TimelineLayout& layout,
                                                                        std::int32_t layer) {
  const Document& doc = ed.document;
  const std::uint64_t key[8] = {std::uint64_t(reinterpret_cast<std::uintptr_t>(&doc)), ed.history.PushCount(),
                                std::uint64_t(ed.history.Cursor()), std::uint64_t(ed.history.Count()),
                                std::uint64_t(layout.totalFrames), std::uint64_t(doc.LayerCount()),
                                std::uint64_t(doc.CelSlotCount()), std::uint64_t(doc.CutCount())};
  const bool live = g_cells.kind != Gesture::kNone;
  if (live || !std::equal(std::begin(key), std::end(key), std::begin(g_numbers.key))) {
    std::copy(std::begin(key), std::end(key), std::begin(g_numbers.key));
    g_numbers.layers.assign(std::size_t(doc.LayerCount()), {});
    g_numbers.valid.assign(std::size_t(doc.LayerCount()), 0);
  }
  const auto i = std::size_t(layer);
  if (!g_numbers.valid[i]) {
    g_numbers.layers[i] = CelNumbers(doc, layout, layer);
    g_numbers.valid[i] = 1;
  }
  return g_numbers.layers[i];
}

// Frames of this layer waiting for an in-between job: an outline whose alpha pulses.
void DrawPendingInbetweens(const AppState& app, const TimelineLayout& layout, std::int32_t layer, float y) {
  const InbetweenState& s = app.requests.inbetween;
  if (!s.inbetweenAvailable || s.pendingInbetweenFrames.empty()) return;
  app.frameWishes.Within(kPulseStepSeconds);
  const float pulse = float(std::sin(ImGui::GetTime() * 4.0) * 0.35 + 0.55);
  const auto alpha = std::uint32_t(std::clamp(pulse, 0.0f, 1.0f) * 255.0f);
  const std::uint32_t colour = (alpha << 24) | (214u << 16) | (143u << 8) | 61u;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (const PendingInbetweenFrame& p : s.pendingInbetweenFrames) {
    if (p.layerIndex != layer) continue;
    const float x0 = ColumnX(layout, p.filmFrame);
    if (x0 + layout.cellWidth < layout.cellsLeft || x0 > layout.cellsRight) continue;
    dl->AddRect(ImVec2(x0, y + 1), ImVec2(x0 + layout.cellWidth, y + kTlRowHeight - 1), colour);
  }
}

void DrawRowCells(AppState& app, const TimelineLayout& layout, std::int32_t layer, float y, const SheetHit& hover) {
  const Document& doc = app.editor.document;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const auto& numbers = CachedCelNumbers(app.editor, layout, layer);
  const float mid = y + kTlRowHeight * 0.5f;
  for (std::int32_t si = 0; si < std::int32_t(layout.segments.size()); ++si) {
    const SheetSegment& s = layout.segments[std::size_t(si)];
    const float sx0 = ColumnX(layout, s.start), sx1 = ColumnX(layout, s.start + s.length);
    if (sx1 < layout.cellsLeft || sx0 > layout.cellsRight) continue;
    const ExposureTrack* track = doc.CutAt(s.cutIndex)->Track(layer);
    if (track == nullptr) continue;
    // Only the visible columns are walked, from the start of the run the first one belongs to.
    std::int32_t f = std::max(0, std::int32_t((layout.scroll / layout.cellWidth)) - s.start);
    while (f > 0 && track->At(f - 1) >= 0 && track->At(f - 1) == track->At(f)) --f;
    while (f < s.length) {
      const std::int32_t cel = track->At(f);
      std::int32_t end = f + 1;
      while (end < s.length && track->At(end) == cel) ++end;
      const float x0 = ColumnX(layout, s.start + f), x1 = ColumnX(layout, s.start + end);
      if (x0 > layout.cellsRight) break;
      if (cel >= 0) {
        dl->AddRectFilled(ImVec2(x0 + 1, y + 4), ImVec2(x1 - 1, y + kTlRowHeight - 4), t.raised, 2.0f);
        dl->AddLine(ImVec2(x0 + 2, mid), ImVec2(x1 - 2, mid), 0x18FFFFFFu);
        const bool isKey = f == 0 || track->At(f - 1) != cel;
        if (isKey) {
          const bool hot = (hover.part == SheetPart::kKey && hover.layer == layer && hover.cutIndex == s.cutIndex &&
                            hover.cutFrame == f) ||
                           (g_cells.kind == Gesture::kKey && g_cells.keyLayer == layer && g_cells.keyCut == s.cutIndex &&
                            g_cells.keyFrame == f);
          const Cel* drawn = doc.CelAt(cel);
          const bool aiMade = drawn != nullptr && drawn->generated &&
                              (app.requests.inbetween.inbetweenAvailable || app.requests.tool.lineworkEnabled);
          const std::uint32_t fill = hot ? 0xFFF8F4EEu : aiMade ? 0xFF805F1Cu : 0xFF225C7Au;
          DrawDiamond(dl, x0 + layout.cellWidth * 0.5f, mid, 5.5f, fill, aiMade ? t.accent : t.outline);
        }
        const auto it = numbers.find(std::uint32_t(cel));
        if (it != numbers.end()) {
          char n[16];
          std::snprintf(n, sizeof n, "%d", it->second);
          const ImVec2 sz = ImGui::CalcTextSize(n);
          // Right-aligned before the end handle, and only where it clears the key's diamond.
          const float nx = x1 - 7 - sz.x;
          if (!isKey || nx > x0 + layout.cellWidth * 0.5f + 7.0f) dl->AddText(ImVec2(nx, mid - sz.y * 0.5f), t.dimText, n);
        }
        dl->AddRectFilled(ImVec2(x1 - 4, mid - 5), ImVec2(x1 - 2, mid + 5), 0x30FFFFFFu);  // the hold's end handle
      }
      f = end;
    }
  }
  DrawPendingInbetweens(app, layout, layer, y);
}

void StartPress(AppState& app, TimelineLayout& layout, const SheetHit& hit) {
  Editor& ed = app.editor;
  SheetBlock& sel = app.requests.timeline.sheetBlock;
  const bool shift = ImGui::GetIO().KeyShift;
  // While a job reads the film no drag starts that would write it; a press only selects.
  const bool busy = FilmBusy(app);
  // A transform box up is recorded as its own step before a drag reads the tracks: lifting it
  // may have put a copy of a shared drawing on the frames under it, a copy that goes again when
  // an unmoved box is put down, and the drag would otherwise take that in as a change of its own.
  const bool drags = (hit.part == SheetPart::kKey && !shift) || hit.part == SheetPart::kHoldEnd ||
                     BlockHolds(sel, hit.layer, hit.filmFrame);
  if (drags && !busy) CommitFloatBeforeFilmChange(app);
  ed.playhead = hit.filmFrame;
  ed.activeLayer = hit.layer;
  if (hit.part == SheetPart::kKey && !shift && !busy) {
    if (BeginRetime(ed.document, g_cells.key, hit.cutIndex, hit.layer, hit.cutFrame)) {
      g_cells.kind = Gesture::kKey;
      g_cells.keyCut = hit.cutIndex;
      g_cells.keyLayer = hit.layer;
      g_cells.keyFrame = hit.cutFrame;
      g_cells.keySegment = hit.segment;
      g_cells.grabOffset = g_cells.key.position - (hit.filmFrame - layout.segments[std::size_t(hit.segment)].start);
      g_cells.offRow = false;
      return;
    }
  }
  if (hit.part == SheetPart::kHoldEnd && !busy) {
    if (BeginHoldResize(ed.document, g_cells.key, hit.cutIndex, hit.layer, hit.cutFrame)) {
      g_cells.kind = Gesture::kKey;
      g_cells.keyCut = hit.cutIndex;
      g_cells.keyLayer = hit.layer;
      g_cells.keyFrame = hit.cutFrame;
      g_cells.keySegment = hit.segment;
      g_cells.grabOffset = g_cells.key.position - (hit.filmFrame - layout.segments[std::size_t(hit.segment)].start + 1);
      g_cells.offRow = false;
      return;
    }
  }
  g_cells.anchorLayer = hit.layer;
  g_cells.anchorFrame = hit.filmFrame;
  if (BlockHolds(sel, hit.layer, hit.filmFrame) && !busy) {
    g_cells.kind = Gesture::kBlock;
    g_cells.source = sel;
    g_cells.dLayers = g_cells.dFrames = 0;
  } else {
    g_cells.kind = Gesture::kMarquee;
    sel = {hit.layer, hit.layer + 1, hit.filmFrame, hit.filmFrame + 1};
  }
}

// Layer under a window y (the nearest layer row), for drags that move between rows.
std::int32_t LayerAtY(const TimelineLayout& layout, float y) {
  std::int32_t layer = 0, frame = 0;
  return HitTestSheetCell(layout, layout.cellsLeft, y, layer, frame) ? layer : -1;
}

void RunKeyDrag(AppState& app, TimelineLayout& layout, const ImVec2& m) {
  Editor& ed = app.editor;
  const bool busy = FilmBusy(app);
  const bool released = !ImGui::IsMouseDown(ImGuiMouseButton_Left);
  const std::int32_t si = g_cells.keySegment;
  if (si < 0 || si >= std::int32_t(layout.segments.size()) ||
      layout.segments[std::size_t(si)].cutIndex != g_cells.keyCut) {
    // The cut left the sheet under the drag: put the live cells back where that can be done.
    if (!busy && !g_cells.offRow) CancelKeyDrag(ed, g_cells.key);
    g_cells.key = KeyDrag{};
    g_cells.kind = Gesture::kNone;
    return;
  }
  const SheetSegment& seg = layout.segments[std::size_t(si)];
  const std::int32_t overLayer = LayerAtY(layout, m.y);
  const bool ctrl = ImGui::GetIO().KeyCtrl;
  if (!busy && !g_cells.offRow && g_cells.key.mode == KeyDragMode::kRetime &&
      (ImGui::GetIO().KeyShift || (overLayer >= 0 && overLayer != g_cells.keyLayer))) {
    g_cells.keyFrame = g_cells.key.key;
    CancelKeyDrag(ed, g_cells.key);  // the in-row preview is undone; the key now travels whole
    g_cells.offRow = true;
  }
  if (g_cells.offRow) {
    const std::int32_t film = FrameAtX(layout, m.x);
    const std::int32_t ts = SegmentAtFrame(layout.segments, film);
    std::int32_t end = 0;
    if (ts < 0 || overLayer < 0 || !KeyHold(ed.document, g_cells.keyCut, g_cells.keyLayer, g_cells.keyFrame, end)) {
      if (released) g_cells.kind = Gesture::kNone;  // let go off the sheet: the key stays
      return;
    }
    const SheetSegment& t = layout.segments[std::size_t(ts)];
    const KeyDrop drop = JudgeKeyDrop(ed.document, g_cells.keyCut, g_cells.keyLayer, g_cells.keyFrame, t.cutIndex,
                                      overLayer, film - t.start, ctrl);
    ImGui::SetMouseCursor(drop.allowed ? ImGuiMouseCursor_Hand : ImGuiMouseCursor_NotAllowed);
    const SheetBlock ghost{overLayer, overLayer + 1, film, film + (end - g_cells.keyFrame)};
    DrawGhost(layout, ghost,
              !drop.allowed ? DropVerdict::kRefused : drop.occupied ? DropVerdict::kShove : DropVerdict::kClean);
    if (released) {
      if (drop.allowed && !busy &&
          DropKey(ed, g_cells.keyCut, g_cells.keyLayer, g_cells.keyFrame, t.cutIndex, overLayer, film - t.start, ctrl)) {
        ed.activeLayer = overLayer;
        app.requests.timeline.sheetBlock = ghost;
      }
      g_cells.kind = Gesture::kNone;
    }
    return;
  }
  const std::int32_t under = std::int32_t(std::floor((m.x - layout.cellsLeft + layout.scroll) / layout.cellWidth)) -
                             seg.start + (g_cells.key.mode == KeyDragMode::kResizeHold ? 1 : 0);
  // While a job reads the film the live cells stay as they are; the release still records them
  // (recording writes no cell).
  if (!busy) UpdateKeyDrag(ed, g_cells.key, under + g_cells.grabOffset);
  if (g_cells.key.mode == KeyDragMode::kRetime) g_cells.keyFrame = g_cells.key.position;
  if (released) {
    static_cast<void>(CommitKeyDrag(ed, g_cells.key));
    g_cells.kind = Gesture::kNone;
  }
}

void CellMenu(AppState& app, const TimelineLayout& layout) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  if (ImGui::BeginPopup("##cellmenu")) {
    Editor& ed = app.editor;
    TimelineView& view = TimelineViewState();
    SheetBlock& sel = app.requests.timeline.sheetBlock;
    const std::int32_t layer = view.activeSheetLayer, frame = view.clickedFrame;
    const std::int32_t s = SegmentAtFrame(layout.segments, frame);
    const bool valid = s >= 0 && ed.document.LayerAt(layer) != nullptr;
    const bool locked = valid && ed.document.LayerAt(layer)->locked;
    const bool busy = FilmBusy(app);  // a job reads the film: no edit from here
    // Each edit here records a transform box that is up as its own step first.
    const auto boxDown = [&app] {
      CommitFloatBeforeFilmChange(app);
      return true;
    };
    const bool inSelection = BlockHolds(sel, layer, frame) &&
                             std::int64_t(sel.layer1 - sel.layer0) * (sel.frame1 - sel.frame0) > 1;
    const SheetBlock one{layer, layer + 1, frame, frame + 1};
    if (ImGui::MenuItem("Insert Frame", nullptr, false, valid && !locked && !busy) && boxDown()) {
      static_cast<void>(InsertFrameAt(ed, layer, frame));
      sel = one;
    }
    if (inSelection) {
      if (ImGui::MenuItem("Delete Selected Frames", nullptr, false, valid && !busy) && boxDown())
        static_cast<void>(DeleteFrames(ed, sel));
    } else if (ImGui::MenuItem("Delete Frame", nullptr, false, valid && !locked && !busy) && boxDown()) {
      static_cast<void>(DeleteFrameAt(ed, layer, frame));
      sel = one;
    }
    const Layer* layerRecord = ed.document.LayerAt(layer);
    if (app.requests.tool.lineworkEnabled && valid && layerRecord->kind == kLayerLinework) {
      ImGui::Separator();
      const SheetSegment& g = layout.segments[std::size_t(s)];
      const char* reason = TweenMenuReason(ed.document, g.cutIndex, layer, frame - g.start);
      const bool tween = ImGui::MenuItem("Tween to Next Key", nullptr, false, reason == nullptr && !locked && !busy);
      RegisterUiRect("sheet.tween", {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                     {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y});
      if (tween) app.requests.cels.tweenFrameRequested = frame;
      if (reason != nullptr && !locked) ImGui::TextDisabled("%s", reason);
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Select Row", nullptr, false, valid)) {
      const SheetSegment& g = layout.segments[std::size_t(s)];
      sel = {layer, layer + 1, g.start, g.start + g.length};
    }
    if (ImGui::MenuItem("Select Cut", nullptr, false, valid)) {
      const SheetSegment& g = layout.segments[std::size_t(s)];
      sel = {0, ed.document.LayerCount(), g.start, g.start + g.length};
    }
    ImGui::Separator();
    const SheetBlock column{0, ed.document.LayerCount(), frame, frame + 1};
    if (ImGui::MenuItem("Insert Column Left", nullptr, false, valid && !busy) && boxDown()) {
      static_cast<void>(InsertColumn(ed, frame, false));
      sel = column;
    }
    if (ImGui::MenuItem("Insert Column Right", nullptr, false, valid && !busy) && boxDown()) {
      static_cast<void>(InsertColumn(ed, frame, true));
      sel = {0, ed.document.LayerCount(), frame + 1, frame + 2};
    }
    if (ImGui::MenuItem("Delete Column", nullptr, false, valid && !busy) && boxDown()) {
      static_cast<void>(DeleteColumn(ed, frame));
      sel = column;
    }
    if (locked) {
      ImGui::Separator();
      ImGui::TextDisabled("layer locked");
    }
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
}

}  // namespace

void DrawDiamond(ImDrawList* dl, float x, float y, float half, std::uint32_t fill, std::uint32_t outline) {
  const ImVec2 p[4] = {ImVec2(x, y - half), ImVec2(x + half, y), ImVec2(x, y + half), ImVec2(x - half, y)};
  dl->AddConvexPolyFilled(p, 4, fill);
  dl->AddPolyline(p, 4, outline, ImDrawFlags_Closed, 1.0f);
}

void DrawKeyMarker(ImDrawList* dl, float x, float y, std::uint32_t colour) {
  dl->AddCircle(ImVec2(x, y), 3.5f, colour, 10, 1.2f);
  dl->AddCircleFilled(ImVec2(x, y), 1.4f, colour);
}

void DrawSheetCells(AppState& app, TimelineLayout& layout) {
  Editor& ed = app.editor;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 m = ImGui::GetIO().MousePos;
  const float listBottom = RowY(layout, layout.listRowsDrawn);
  SheetHit hover = HitTestSheet(ed.document, layout, m.x, m.y);

  // The press area: the list rows of the cells, under the key and hold drawings.
  if (layout.listRowsDrawn > 0 && layout.cellsWidth > 0.0f) {
    ImGui::SetCursorScreenPos(ImVec2(layout.cellsLeft, layout.rowsTop));
    ImGui::InvisibleButton("##sheetcells", ImVec2(layout.cellsWidth, std::max(1.0f, listBottom - layout.rowsTop)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && hover.part != SheetPart::kNone &&
        g_cells.kind == Gesture::kNone)
      StartPress(app, layout, hover);
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
      if (g_cells.kind == Gesture::kKey) {
        // Putting the cells back writes the film: while a job reads it the drag goes on.
        if (!FilmBusy(app)) {
          if (!g_cells.offRow) CancelKeyDrag(ed, g_cells.key);
          g_cells.kind = Gesture::kNone;
        }
      } else if (g_cells.kind != Gesture::kNone) {
        g_cells.kind = Gesture::kNone;  // a right-click ends a marquee or block drag without change
      } else {
        std::int32_t layer = 0, frame = 0;
        if (HitTestSheetCell(layout, m.x, m.y, layer, frame)) {
          TimelineView& view = TimelineViewState();
          view.activeSheetLayer = layer;
          view.clickedFrame = frame;
          ed.activeLayer = layer;
          ImGui::OpenPopup("##cellmenu");
        }
      }
    }
    if (hovered && g_cells.kind == Gesture::kNone) {
      if (hover.part == SheetPart::kKey)
        Tooltip("Key \xC2\xB7 drag to retime, Shift or off the row to move it (Ctrl copies); dropping on another "
                "drawing shoves it later");
      else if (hover.part == SheetPart::kHoldEnd)
        Tooltip("Hold \xC2\xB7 drag to extend");
      else if (hover.part == SheetPart::kCell && BlockHolds(app.requests.timeline.sheetBlock, hover.layer, hover.filmFrame))
        Tooltip("Block \xC2\xB7 drag onto another layer to move it (Ctrl copies)");
      if (hover.part == SheetPart::kKey || hover.part == SheetPart::kHoldEnd)
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    }
  }
  CellMenu(app, layout);

  // The selection under the rows' drawings.
  const SheetBlock& sel = app.requests.timeline.sheetBlock;
  for (std::int32_t p = 0; p < layout.listRowsDrawn; ++p) {
    const TimelineRow& row = layout.rows[std::size_t(p + layout.firstRow)];
    const float y = RowY(layout, p);
    if (row.layer < 0) {
      dl->AddRectFilled(ImVec2(layout.cellsLeft, y), ImVec2(layout.cellsRight, y + kTlRowHeight), 0x10FFFFFFu);
      continue;
    }
    if (row.layer >= sel.layer0 && row.layer < sel.layer1 && sel.frame1 > sel.frame0)
      dl->AddRectFilled(ImVec2(ColumnX(layout, sel.frame0), y), ImVec2(ColumnX(layout, sel.frame1), y + kTlRowHeight),
                        0x30D68F3Du);
    DrawRowCells(app, layout, row.layer, y, hover);
    dl->AddLine(ImVec2(layout.cellsLeft, y + kTlRowHeight - 0.5f), ImVec2(layout.cellsRight, y + kTlRowHeight - 0.5f),
                0x40000000u);
  }

  // Running gestures.
  if (g_cells.kind == Gesture::kNone) return;
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    TimelineView& view = TimelineViewState();
    if (m.x < layout.cellsLeft) view.scroll -= (layout.cellsLeft - m.x) * 0.15f;
    if (m.x > layout.cellsRight) view.scroll += (m.x - layout.cellsRight) * 0.15f;
  }
  if (g_cells.kind == Gesture::kKey) {
    if (!g_cells.key.Active() && !g_cells.offRow) {
      g_cells.kind = Gesture::kNone;
      return;
    }
    RunKeyDrag(app, layout, m);
    return;
  }
  std::int32_t layer = 0, frame = 0;
  static_cast<void>(HitTestSheetCell(layout, m.x, m.y, layer, frame));
  SheetBlock& block = app.requests.timeline.sheetBlock;
  if (g_cells.kind == Gesture::kMarquee) {
    block = {std::min(layer, g_cells.anchorLayer), std::max(layer, g_cells.anchorLayer) + 1,
             std::min(frame, g_cells.anchorFrame), std::max(frame, g_cells.anchorFrame) + 1};
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) g_cells.kind = Gesture::kNone;
    return;
  }
  const BlockDrop drop{g_cells.source, layer - g_cells.anchorLayer, frame - g_cells.anchorFrame, ImGui::GetIO().KeyCtrl};
  const DropVerdict verdict = JudgeBlockDrop(ed.document, drop);
  if (drop.layers != 0 || drop.frames != 0) {
    DrawGhost(layout, DropTarget(drop), verdict);
    ImGui::SetMouseCursor(verdict == DropVerdict::kRefused ? ImGuiMouseCursor_NotAllowed : ImGuiMouseCursor_Hand);
  }
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    if (!FilmBusy(app) && DropBlock(ed, drop)) {
      block = DropTarget(drop);
      ed.activeLayer = g_cells.anchorLayer + drop.layers;
      Refresh(app);
    }
    g_cells.kind = Gesture::kNone;
  }
}

bool SheetCellsDragLive() { return g_cells.kind == Gesture::kKey || g_cells.kind == Gesture::kBlock; }

void EndSheetCellsDrag(AppState& app) {
  // Recording what the drag already shows writes no cell, so this is safe while a job reads the film.
  if (g_cells.kind == Gesture::kKey && !g_cells.offRow) static_cast<void>(CommitKeyDrag(app.editor, g_cells.key));
  g_cells.key = KeyDrag{};
  g_cells.kind = Gesture::kNone;
}

}  // namespace velmo
