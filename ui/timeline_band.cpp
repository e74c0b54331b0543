// The cut band (boxes, names, press, reorder by drag), the ruler (frame numbers, scrub, loop
// marks and the ruler menu), the cut-end length handles and the boundary lines.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/thumbnail_cache.h"
#include "editor/app_state.h"
#include "editor/cut_band_edits.h"
#include "editor/file_jobs.h"
#include "editor/scene_edits.h"
#include "ui/inline_rename.h"
#include "ui/playback_clock.h"
#include "ui/theme.h"
#include "ui/timeline_parts.h"
#include "ui/timeline_ruler.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// State of a press on the scrub button that DrawRuler submits over band and ruler, kept from frame
// to frame. It holds a cut id and not a segment index, because a reorder changes the indices while
// the button is still held. A left press or a ruler right-click resets the whole record; a release
// clears only cutId.
struct BandPress {
  std::int32_t cutId = -1;  // pressed cut, -1 none
  bool inBand = false;
  bool moved = false;       // past 4 px
  float pressX = 0.0f;
  std::int32_t rulerFrame = 0;  // of the last right-click
};
BandPress g_band;

// The length handle being held. DrawCutEnds writes the new length into the document during the
// drag, so the length before the press has to be kept here for CommitCutLength.
struct CutEndDrag {
  std::int32_t cutId = -1;
  std::int32_t lengthAtPress = 0;
};
CutEndDrag g_cutEnd;
// The held end's "%d f" label, drawn after the ruler so its numbers never cover it.
struct CutEndLabel {
  bool shown = false;
  float x = 0.0f;  // the cut's end
  char text[24] = {};
};
CutEndLabel g_cutEndLabel;
std::int32_t g_loopHandle = -1;  // 0 left, 1 right, -1 none
// Borrowed: nothing here frees it, so the provider must stay alive until it is replaced or set to
// null.
ThumbnailProvider* g_thumbnails = nullptr;

// The index s must be a valid segment, and the layout must match the document as it is now, since
// callers use the returned cut without a null test.
const Cut* SegmentCut(const AppState& app, const TimelineLayout& layout, std::int32_t s) {
  return app.editor.document.CutAt(layout.segments[std::size_t(s)].cutIndex);
}

// Finds the segment again from the id, which still holds after a reorder. Gives -1 when the cut
// has no segment in this layout.
std::int32_t SegmentOfCut(const AppState& app, const TimelineLayout& layout, std::int32_t cutId) {
  for (std::int32_t s = 0; s < std::int32_t(layout.segments.size()); ++s)
    if (std::int32_t(SegmentCut(app, layout, s)->id) == cutId) return s;
  return -1;
}

}  // namespace

void SetTimelineThumbnails(ThumbnailProvider* provider) { g_thumbnails = provider; }

// Places one to three pictures of a cut in its box: the first frame, then the last, with the
// middle one added when three fit. Each is scaled to the band's height, or to the box's width when
// that is tighter.
static void DrawAnimaticThumbnails(const Document& doc, const TimelineLayout& layout, const SheetSegment& seg, float x0,
                            float x1, ThumbnailProvider& provider) {
  // A document without a height falls back to 4:3, which avoids a division by zero.
  const float a = doc.height > 0 ? float(doc.width) / float(doc.height) : 1.3333334f;
  const float boxW = x1 - x0;
  // Three pixels stay free above and below. With a band 60 high and a 16:9 film the picture is 54
  // by 96; in a box 70 wide it shrinks to 64 by 36.
  float th = layout.bandHeight - 6.0f, tw = th * a;
  if (tw > boxW - 6.0f && boxW - 6.0f > 2.0f) {
    tw = boxW - 6.0f;
    th = tw / a;
  }
  if (tw <= 2.0f || th <= 2.0f || seg.length < 1) return;
  // Each picture claims 1.4 times its width plus 3 px. At 96 px wide, a 400 px box gives 397 /
  // 137.4, so two pictures, and a 420 px box gives three. The clamp keeps one picture even where
  // the division gives zero.
  const auto n = std::clamp(std::int32_t(std::floor((boxW - 6.0f + 3.0f) / (tw * 1.4f + 3.0f))), 1, 3);
  const std::int32_t last = seg.length - 1;
  // For a cut of 25 frames last is 24, and three pictures show frames 0, 12 and 24. The middle
  // entry is read only when n is 3.
  const std::int32_t frames[3] = {0, n == 3 ? last / 2 : last, last};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float top = layout.bandTop + 3.0f;
  for (std::int32_t i = 0; i < n; ++i) {
    // Spreads the pictures so the last ends 3 px before the box does: at 96 px in a 420 px box
    // they start at 3, 162 and 321. A single picture is handled apart because n - 1 would be zero.
    const float x = n == 1 ? x0 + 3.0f : x0 + 3.0f + (boxW - 6.0f - tw) * float(i) / float(n - 1);
    // Pictures out of view are skipped before the provider is asked for them.
    if (x + tw < layout.cellsLeft || x > layout.cellsRight) continue;
    const std::int32_t frame = i == 0 ? 0 : i == n - 1 ? last : frames[1];
    const TextureHandle tex = provider.GetThumbnail(seg.cutIndex, frame, kThumbnailSmall);
    // A zero handle leaves just the outline, so the picture's place stays visible.
    if (tex != 0) dl->AddImage(ImTextureRef(ImTextureID(tex)), ImVec2(x, top), ImVec2(x + tw, top + th));
    dl->AddRect(ImVec2(x, top), ImVec2(x + tw, top + th), Theme().outline);
  }
}

// Draws the boxes and names but handles no press on a cut; that happens in DrawRuler, whose scrub
// button also covers the band. The rename field and the height grip are submitted here and have to
// come before that button to get the pointer.
void DrawCutBand(AppState& app, const TimelineLayout& layout) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  Editor& ed = app.editor;
  TimelineView& view = TimelineViewState();
  // Both the switch and a band taller than the plain height are needed; otherwise the names are
  // centred and there are no pictures and no height grip.
  const bool animatic = view.animatic && layout.bandHeight > kTlBandHeight;
  dl->PushClipRect(ImVec2(layout.cellsLeft, layout.bandTop), ImVec2(layout.cellsRight, layout.rulerTop), true);
  for (std::int32_t s = 0; s < std::int32_t(layout.segments.size()); ++s) {
    const CutBox b = CutBoxAt(layout, s);
    if (b.x1 < layout.cellsLeft || b.x0 > layout.cellsRight) continue;
    const bool current = s == layout.currentSegment;
    dl->AddRectFilled(ImVec2(b.x0, layout.bandTop), ImVec2(b.x1, layout.rulerTop), current ? 0x24D68F3Du : 0x08FFFFFFu);
    if (animatic && g_thumbnails != nullptr)
      DrawAnimaticThumbnails(ed.document, layout, layout.segments[std::size_t(s)], b.x0, b.x1, *g_thumbnails);
    const Cut* cut = SegmentCut(app, layout, s);
    char label[96];
    std::snprintf(label, sizeof label, "C %s", cut->name.c_str());
    const ImVec2 size = ImGui::CalcTextSize(label);
    const float ly = animatic ? layout.bandTop + 4.0f : layout.bandTop + (layout.bandHeight - size.y) * 0.5f;
    // The playhead's head (PlayheadHeadSpan) sits at the band's top: a label it would cover
    // steps to its right, or its left, where the box has room.
    float lx = b.x0 + 5.0f;
    // Leaves 5 px before the name and 3 px after it. A name is drawn whole or not at all: one 30
    // px wide needs a box wider than 38 px.
    const float room = b.x1 - b.x0 - 8.0f;
    float h0 = 0.0f, h1 = 0.0f;
    // For a box from 100 to 200, a name 40 wide and a head from 98 to 110, the name would start at
    // 105 under the head. It moves to 112 and ends at 152, within the limit of 197.
    if (PlayheadHeadSpan(layout, h0, h1) && h1 > lx && h0 < lx + size.x) {
      if (h1 + 2.0f + size.x <= b.x1 - 3.0f) lx = h1 + 2.0f;
      else if (h0 - 2.0f - size.x >= b.x0 + 3.0f) lx = h0 - 2.0f - size.x;
    }
    if (room > size.x) {
      if (animatic)
        dl->AddRectFilled(ImVec2(lx - 2, ly - 1), ImVec2(lx + 2 + size.x, ly + size.y + 1), 0x8C000000u, 2.0f);
      dl->AddText(ImVec2(lx, ly), current ? 0xFFE8B77Du : t.text, label);
    }
    if (std::int32_t(cut->id) == g_band.cutId)
      dl->AddRect(ImVec2(b.x0, layout.bandTop), ImVec2(b.x1, layout.rulerTop), t.accent, 0.0f, 0, 1.5f);
  }
  dl->PopClipRect();
  dl->AddLine(ImVec2(layout.cellsLeft, layout.rulerTop - 0.5f), ImVec2(layout.cellsRight, layout.rulerTop - 0.5f),
              t.outline);
  // A cut being renamed: its field lies on its box (before the scrub button, so it takes the pointer).
  if (InlineRenameKind() == kRenameCut) {
    // The rename is tied to a cut index, so its segment is looked up each frame and the field
    // follows the box as the view scrolls.
    std::int32_t s = -1;
    for (std::int32_t i = 0; i < std::int32_t(layout.segments.size()); ++i)
      if (layout.segments[std::size_t(i)].cutIndex == InlineRenameIndex()) s = i;
    if (s < 0) {
      CancelInlineRename();  // the cut left the film
    } else {
      const CutBox b = CutBoxAt(layout, s);
      // A very narrow box still gets a field 60 px wide, which may reach past the box's end.
      const float width = std::clamp(b.x1 - b.x0 - 8.0f, 60.0f, 160.0f);
      const std::int32_t cutIndex = InlineRenameIndex();
      if (DrawInlineRename("##rnband", b.x0 + 4, layout.bandTop, width) && !FilmBusy(app))
        static_cast<void>(RenameCutEdit(ed, cutIndex, InlineRenameText()));
    }
  }
  // The animatic band's lower edge sets its height.
  if (animatic && DrawSeamGrip("##tlbandseam", layout.cellsLeft, layout.rulerTop - 3.0f, layout.cellsWidth, 5.0f, true))
    view.animaticBand = ImGui::GetIO().MousePos.y - layout.bandTop;
}

// Draws the ruler, then takes input in a fixed order: loop handles, scrub button, ruler menu. The
// layout is passed by mutable reference because a reorder recomputes it in the middle of the call.
void DrawRuler(AppState& app, TimelineLayout& layout) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const float top = layout.rulerTop, bottom = layout.rulerTop + kTlRulerHeight;
  // Frame numbers over the visible columns only.
  dl->PushClipRect(ImVec2(layout.cellsLeft, top), ImVec2(layout.cellsRight, bottom), true);
  // With a scroll of 250 and cells 26 wide the walk starts at index 9, the column numbered 10, and
  // stops at the right edge, so a long film costs no more than the visible part.
  const std::int32_t first = std::max(0, std::int32_t(layout.scroll / layout.cellWidth));
  for (std::int32_t i = first; i < layout.totalFrames; ++i) {
    const float x = ColumnX(layout, i);
    if (x > layout.cellsRight) break;
    // Frames are counted from 0 but shown from 1, so indices 0, 5, 11 and 17 are the major ones,
    // numbered 1, 6, 12 and 18.
    const bool major = i == 0 || (i + 1) % 6 == 0;
    if (major) dl->AddRectFilled(ImVec2(x, top), ImVec2(x + layout.cellWidth, bottom), 0x08FFFFFFu);
    if (major || layout.cellWidth >= 18.0f) {
      char n[16];
      std::snprintf(n, sizeof n, "%d", i + 1);
      const float tw = ImGui::CalcTextSize(n).x;
      dl->AddText(ImVec2(x + (layout.cellWidth - tw) * 0.5f, top + 4), major ? t.text : t.dimText, n);
    }
    dl->AddRectFilled(ImVec2(std::floor(x), top), ImVec2(std::floor(x) + 1, bottom), t.separator);
  }
  // Loop range.
  const PlaybackState& pb = app.requests.playback;
  std::int32_t loopFirst = 0, loopEnd = 0;
  // The end is exclusive: a range of 4 to 10 tints columns 4 to 9, and the right mark lies inside
  // column 9.
  if (pb.loopOn && layout.totalFrames > 0 &&
      GetLoopRange(app.editor.document, pb, layout.currentFrame, loopFirst, loopEnd)) {
    const float x0 = ColumnX(layout, loopFirst), x1 = ColumnX(layout, loopEnd);
    dl->AddRectFilled(ImVec2(x0, top), ImVec2(x1, bottom), 0x1F61B657u);
    dl->AddRectFilled(ImVec2(x0, top), ImVec2(x0 + 2, bottom), t.accent);
    dl->AddRectFilled(ImVec2(x1 - 2, top), ImVec2(x1, bottom), t.accent);
  }
  dl->PopClipRect();
  dl->AddLine(ImVec2(layout.cellsLeft, bottom - 0.5f), ImVec2(layout.cellsRight, bottom - 0.5f), t.outline);
  // An empty film submits no handles or scrub button, so the pointer code below can count on at
  // least one frame.
  if (layout.totalFrames < 1 || layout.cellsWidth <= 0.0f) return;

  // Loop handles of a marked range come before the scrub button so they take the press.
  const ImVec2 m = ImGui::GetIO().MousePos;
  // Only custom marks can be dragged. Both bounds stay 0 when no range was asked for, and the last
  // test rejects that case.
  if (pb.loopOn && pb.loopMode == LoopMode::kCustom && loopEnd > loopFirst) {
    const float xs[2] = {ColumnX(layout, loopFirst), ColumnX(layout, loopEnd)};
    for (int h = 0; h < 2; ++h) {
      ImGui::PushID(h);
      // Each 8 px handle lies mostly inside the range, with 3 px outside it.
      ImGui::SetCursorScreenPos(ImVec2(h == 0 ? xs[0] - 3 : xs[1] - 5, top));
      ImGui::InvisibleButton("##loopmark", ImVec2(8, kTlRulerHeight));
      if (ImGui::IsItemActivated()) g_loopHandle = h;
      if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
      if (ImGui::IsItemActive() && g_loopHandle == h) {
        DragLoopHandle(app.requests.playback, layout, h == 0, m.x);
        char n[16];
        std::snprintf(n, sizeof n, "%d", FrameAtX(layout, m.x) + 1);
        dl->AddRectFilled(ImVec2(m.x + 8, top), ImVec2(m.x + 14 + ImGui::CalcTextSize(n).x, bottom), 0xEB1E1815u);
        dl->AddText(ImVec2(m.x + 11, top + 3), t.text, n);
      }
      if (ImGui::IsItemDeactivated()) g_loopHandle = -1;
      ImGui::PopID();
    }
  }

  ImGui::SetCursorScreenPos(ImVec2(layout.cellsLeft, layout.bandTop));
  ImGui::InvisibleButton("##scrub", ImVec2(layout.cellsWidth, bottom - layout.bandTop),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  Editor& ed = app.editor;
  // The button also accepts the right mouse button, so the click test keeps a right press from
  // stopping playback or starting a scrub.
  if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    app.requests.playback.playing = false;
    g_band = BandPress{};
    // Decided once at the press: a scrub that strays up into the band stays a scrub, and a cut
    // drag that strays down stays a cut drag.
    g_band.inBand = m.y < top;
    g_band.pressX = m.x;
    const std::int32_t s = g_band.inBand ? SegmentAtX(layout, m.x) : -1;
    if (s >= 0) g_band.cutId = std::int32_t(SegmentCut(app, layout, s)->id);
  }
  if (ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    if (!g_band.inBand) {
      ed.playhead = FrameAtX(layout, m.x);
    } else if (g_band.cutId >= 0) {
      // Once set it stays set, so dragging a cut away and back is not taken for a click at the
      // release.
      if (std::fabs(m.x - g_band.pressX) > 4.0f) g_band.moved = true;
      const std::int32_t s = SegmentOfCut(app, layout, g_band.cutId);
      const std::int32_t step = g_band.moved ? CutSwapStep(layout, s, m.x) : 0;
      if (step != 0 && !FilmBusy(app) && MoveCutInFilm(ed, std::uint32_t(g_band.cutId), step)) {
        TimelineView& view = TimelineViewState();
        // The swap made the segments stale. They are rebuilt at once, in the same rectangle,
        // because the release and double-click code below reads them in this same frame.
        ComputeTimelineLayout(&ed.document, ed.playhead, view, layout.x, layout.y, layout.w, layout.h, layout);
      }
    }
  }
  if (ImGui::IsItemDeactivated() && g_band.cutId >= 0) {
    const std::int32_t s = SegmentOfCut(app, layout, g_band.cutId);
    // A plain click on a cut moves the playhead to its first frame; a drag leaves it alone.
    if (!g_band.moved && s >= 0) ed.playhead = layout.segments[std::size_t(s)].start;
    g_band.cutId = -1;
  }
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && m.y < top) {
    const std::int32_t s = SegmentAtX(layout, m.x);
    if (s >= 0)
      BeginInlineRename(kRenameCut, layout.segments[std::size_t(s)].cutIndex, SegmentCut(app, layout, s)->name.c_str());
  }
  if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right) && m.y >= top) {
    g_band = BandPress{};
    // Stored at the click because the menu stays open over later frames while the pointer moves
    // away.
    g_band.rulerFrame = FrameAtX(layout, m.x);
    ImGui::OpenPopup("##rulermenu");
  }
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  if (ImGui::BeginPopup("##rulermenu")) {
    PlaybackState& p = app.requests.playback;
    char item[64];
    // The label shows the number counted from 1, while the marks take the frame counted from 0.
    std::snprintf(item, sizeof item, "Mark Loop Start at %d", g_band.rulerFrame + 1);
    if (ImGui::MenuItem(item)) MarkLoopStart(p, g_band.rulerFrame);
    std::snprintf(item, sizeof item, "Mark Loop End at %d", g_band.rulerFrame + 1);
    if (ImGui::MenuItem(item)) MarkLoopEnd(p, g_band.rulerFrame);
    ImGui::Separator();
    if (ImGui::MenuItem("Clear Loop Marks", nullptr, false, LoopMarksSet(p))) ClearLoopMarks(p);
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
}

// Changes the length live while a handle is held and commits it once at the release, with the
// length from the press.
void DrawCutEnds(AppState& app, const TimelineLayout& layout) {
  if (layout.totalFrames < 1) return;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const bool busy = FilmBusy(app);  // a job reads the film: no length changes
  bool heldSeen = false;
  for (std::int32_t s = 0; s < std::int32_t(layout.segments.size()); ++s) {
    const CutBox b = CutBoxAt(layout, s);
    const Cut* cut = SegmentCut(app, layout, s);
    // The held handle is submitted wherever its end lies: a handle left out loses its press and
    // the length it reached would never be recorded.
    const bool held = g_cutEnd.cutId == std::int32_t(cut->id);
    if (!held && (b.x1 < layout.cellsLeft || b.x1 > layout.cellsRight)) continue;
    heldSeen |= held;
    // The id comes from the cut and not from its position, so a held handle stays the same ImGui
    // item if the segments shift.
    ImGui::PushID(std::int32_t(cut->id));
    ImGui::SetCursorScreenPos(ImVec2(b.x1 - 4, layout.rulerTop));
    ImGui::InvisibleButton("##cutend", ImVec2(8, kTlRulerHeight));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActivated() && !busy) {
      g_cutEnd = {std::int32_t(cut->id), cut->length};
      // The variable held was worked out before this press. Without this line the check after the
      // loop would end the drag in the frame it began.
      heldSeen = true;
    }
    if (ImGui::IsItemActive() && g_cutEnd.cutId == std::int32_t(cut->id)) {
      if (!busy) static_cast<void>(SetCutLengthLive(app.editor, cut->id, CutEndDragLength(layout, s, m.x)));
      g_cutEndLabel.shown = true;
      g_cutEndLabel.x = b.x1;
      // Read back from the document and not from the pointer, so the label shows the length the
      // cut really has.
      std::snprintf(g_cutEndLabel.text, sizeof g_cutEndLabel.text, "%d f",
                    app.editor.document.CutById(cut->id)->length);
    }
    if (ImGui::IsItemDeactivated() && g_cutEnd.cutId == std::int32_t(cut->id)) {
      // Not held back by busy, unlike the live change, so a release always closes the drag.
      static_cast<void>(CommitCutLength(app.editor, cut->id, g_cutEnd.lengthAtPress));
      g_cutEnd = {};
    }
    ImGui::PopID();
  }
  // The held cut left the sheet: the drag ends with the length it reached.
  if (g_cutEnd.cutId >= 0 && !heldSeen) EndCutBandDrag(app);
}

void DrawCutEndLabel(const TimelineLayout& layout) {
  if (!g_cutEndLabel.shown) return;
  // Cleared at each draw, and DrawCutEnds sets it again while the handle is active, so the label
  // goes away by itself after the release. DrawCutEnds must therefore run first.
  g_cutEndLabel.shown = false;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float x = g_cutEndLabel.x, tw = ImGui::CalcTextSize(g_cutEndLabel.text).x;
  dl->AddRectFilled(ImVec2(x + 6, layout.rulerTop), ImVec2(x + 12 + tw, layout.rulerTop + kTlRulerHeight), 0xEB1E1815u);
  dl->AddText(ImVec2(x + 9, layout.rulerTop + 3), Theme().text, g_cutEndLabel.text);
}

// Loop handles are not counted, as they change playback marks and not the film.
bool CutBandDragLive() { return g_band.cutId >= 0 || g_cutEnd.cutId >= 0; }

// Commits a held length and forgets both drags. A reorder needs no commit here, since each swap
// was already made by MoveCutInFilm. With nothing held this changes nothing in the film, and
// DrawCutEnds may call it for a cut that is no longer in the layout.
void EndCutBandDrag(AppState& app) {
  if (g_cutEnd.cutId >= 0)
    static_cast<void>(CommitCutLength(app.editor, std::uint32_t(g_cutEnd.cutId), g_cutEnd.lengthAtPress));
  g_cutEnd = {};
  g_band.cutId = -1;
}

void DrawCutBoundaries(const TimelineLayout& layout) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 m = ImGui::GetIO().MousePos;
  for (std::int32_t s = 0; s < std::int32_t(layout.segments.size()); ++s) {
    const CutBox b = CutBoxAt(layout, s);
    // Each gap is drawn at the left edge of the later cut, so the first cut has none.
    if (s > 0 && b.x0 >= layout.cellsLeft && b.x0 <= layout.cellsRight) {
      dl->AddRectFilled(ImVec2(b.x0 - 2, layout.rowsTop), ImVec2(b.x0 + 2, layout.rowsBottom), 0xFF0F1515u);
      dl->AddLine(ImVec2(b.x0 + 0.5f, layout.rowsTop), ImVec2(b.x0 + 0.5f, layout.rowsBottom), 0x1CFFFFFFu);
    }
    if (b.x1 < layout.cellsLeft || b.x1 > layout.cellsRight) continue;
    // Reaches 4 px to each side like the handle in DrawCutEnds, but also down over the rows, where
    // the grip lights up although the handle itself covers only the ruler's height.
    const bool hot = std::fabs(m.x - b.x1) <= 4.0f && m.y >= layout.rulerTop && m.y < layout.rowsBottom;
    // While one end is held, the grips of all visible ends take the accent colour.
    const std::uint32_t c = hot || g_cutEnd.cutId >= 0 ? Theme().accent : 0x46FFFFFFu;
    const float cy = layout.rulerTop + kTlRulerHeight * 0.5f;
    for (float dx : {-3.0f, 0.0f, 3.0f})
      dl->AddRectFilled(ImVec2(std::floor(b.x1 + dx), cy - 4), ImVec2(std::floor(b.x1 + dx) + 1, cy + 4), c);
  }
}

}  // namespace velmo
