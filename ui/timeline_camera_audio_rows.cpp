// The camera-key row and the sound rows under the layer rows. Changes wait until the rows are
// drawn, so the row list never changes while it is drawn; camera keys change through one
// "Camera Key" step, deleting a sound track is one "Delete Audio Track" step, sliding one is one
// "Move Sound" step recorded at the release (the row shows the slide meanwhile; a right click
// puts it back). While a job reads the film no edit starts here, and a drag held here keeps the
// jobs waiting until it ends.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/app_state.h"
#include "editor/camera_audio_edits.h"
#include "editor/file_jobs.h"
#include "ui/theme.h"
#include "ui/timeline_parts.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

struct CameraDrag {
  std::int32_t segment = -1;  // -1 none
  std::int32_t cutIndex = -1;
  std::int32_t key = -1;
  std::int32_t frameAtPress = 0;
  std::int32_t frame = 0;
};
CameraDrag g_camera;

// The farthest a sound's start is slid either way: what a saved project keeps (a hundred of its
// longest cuts), so a slide is never clamped by the next open.
constexpr std::int32_t kMaxAudioSlide = 10000000;

struct AudioDrag {
  std::int32_t track = -1;
  std::int32_t startAtPress = 0;
  std::int32_t start = 0;  // where the drag shows the sound; the film keeps startAtPress until the release
  float xAtPress = 0.0f;
};
AudioDrag g_audio;

// The key moves to the frame it was dragged to, unless a job reads the film (none can start
// while the drag is held, but one started before the press never lets a drag begin either).
void ApplyCameraMove(AppState& app, std::int32_t cutIndex, std::int32_t from, std::int32_t to) {
  if (cutIndex < 0 || from == to || FilmBusy(app)) return;
  static_cast<void>(MoveCameraKey(app.editor, cutIndex, from, to));
}

// The sound lands where it was dragged, as one step; a drag back to its start records nothing.
void ApplyAudioMove(AppState& app, const AudioDrag& drag) {
  if (drag.track < 0 || drag.start == drag.startAtPress || FilmBusy(app)) return;
  static_cast<void>(SetAudioStart(app.editor, drag.track, drag.start));
}

}  // namespace

bool CameraAudioDragLive() { return g_camera.segment >= 0 || g_audio.track >= 0; }

void EndCameraAudioDrag(AppState& app) {
  if (g_camera.segment >= 0) ApplyCameraMove(app, g_camera.cutIndex, g_camera.frameAtPress, g_camera.frame);
  ApplyAudioMove(app, g_audio);
  g_camera = {};
  g_audio = {};
}

void DrawCameraKeyRow(AppState& app, const TimelineLayout& layout) {
  const std::int32_t p = layout.cameraRowPos;
  if (p < 0 || p >= layout.shownRows) return;
  Editor& ed = app.editor;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const float y = RowY(layout, p), mid = y + kTlRowHeight * 0.5f;
  dl->AddRectFilled(ImVec2(layout.x, y), ImVec2(layout.x + kTlLayerColumnWidth, y + kTlRowHeight), t.raised);
  DrawKeyMarker(dl, layout.x + 12, mid, t.accent);
  dl->AddText(ImVec2(layout.x + 22, mid - ImGui::GetFontSize() * 0.5f), t.text, "camera");
  std::int32_t count = 0;
  for (const SheetSegment& s : layout.segments) count += std::int32_t(ed.document.CutAt(s.cutIndex)->cameraKeys.size());
  char n[16];
  std::snprintf(n, sizeof n, "%d", count);
  dl->AddText(ImVec2(layout.x + kTlLayerColumnWidth - 8 - ImGui::CalcTextSize(n).x, mid - ImGui::GetFontSize() * 0.5f),
              t.dimText, n);
  dl->AddLine(ImVec2(layout.x, y + kTlRowHeight - 0.5f), ImVec2(layout.cellsRight, y + kTlRowHeight - 0.5f), t.separator);

  std::int32_t pendingMoveSeg = -1, pendingFrom = 0, pendingTo = 0, removeSeg = -1, removeFrame = 0;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const bool busy = FilmBusy(app);  // a job reads the film: no drag or removal starts
  // Dashes and keys begin wherever their frames do: cut at the cells' edges like the cells.
  dl->PushClipRect(ImVec2(layout.cellsLeft, y), ImVec2(layout.cellsRight, y + kTlRowHeight), true);
  for (std::int32_t si = 0; si < std::int32_t(layout.segments.size()); ++si) {
    const SheetSegment& s = layout.segments[std::size_t(si)];
    const Cut& cut = *ed.document.CutAt(s.cutIndex);
    const auto keyCount = std::int32_t(cut.cameraKeys.size());
    if (ColumnX(layout, s.start + s.length) < layout.cellsLeft || ColumnX(layout, s.start) > layout.cellsRight) continue;
    auto shownFrame = [&](std::int32_t k) {
      const std::int32_t f = g_camera.segment == si && g_camera.key == k ? g_camera.frame : cut.cameraKeys[std::size_t(k)].frame;
      return std::clamp(f, 0, std::max(0, s.length - 1));
    };
    for (std::int32_t k = 0; k + 1 < keyCount; ++k) {
      float a = ColumnX(layout, s.start + shownFrame(k)) + layout.cellWidth * 0.75f;
      const float b = std::min(ColumnX(layout, s.start + shownFrame(k + 1)) + layout.cellWidth * 0.25f,
                               layout.cellsRight);
      // Dashes left of the view are skipped whole, so the dash pattern stays where it was.
      if (a < layout.cellsLeft - 7.0f) a += std::floor((layout.cellsLeft - 7.0f - a) / 7.0f) * 7.0f;
      for (float x = a; x < b; x += 7.0f) dl->AddLine(ImVec2(x, mid), ImVec2(std::min(x + 3.5f, b), mid), 0xFF505C5Au);
    }
    for (std::int32_t k = 0; k < keyCount; ++k) {
      const float cx = ColumnX(layout, s.start + shownFrame(k)) + layout.cellWidth * 0.5f;
      if (cx < layout.cellsLeft - 6 || cx > layout.cellsRight + 6) continue;
      char id[32];
      std::snprintf(id, sizeof id, "##camk%d_%d", si, k);
      ImGui::SetCursorScreenPos(ImVec2(cx - 6, mid - 6));
      ImGui::InvisibleButton(id, ImVec2(12, 12), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
      const bool dragging = g_camera.segment == si && g_camera.key == k;
      if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
      DrawDiamond(dl, cx, mid, 5.5f, ImGui::IsItemHovered() || dragging ? 0xFF6AC8F0u : t.accent, t.outline);
      if (!busy && ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        removeSeg = si;
        removeFrame = cut.cameraKeys[std::size_t(k)].frame;
      }
      if (!busy && ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        g_camera = {si, s.cutIndex, k, cut.cameraKeys[std::size_t(k)].frame, cut.cameraKeys[std::size_t(k)].frame};
        ed.playhead = s.start + g_camera.frame;
      }
      if (dragging && ImGui::IsItemActive()) {
        std::int32_t lo = 0, hi = 0;
        if (CameraKeyBounds(cut, k, lo, hi)) {
          const auto under = std::int32_t(std::floor((m.x - layout.cellsLeft + layout.scroll) / layout.cellWidth)) - s.start;
          g_camera.frame = std::clamp(under, lo, std::max(lo, hi));
          ed.playhead = s.start + g_camera.frame;
        }
      }
      if (dragging && ImGui::IsItemDeactivated()) {
        if (g_camera.frame != g_camera.frameAtPress) {
          pendingMoveSeg = si;
          pendingFrom = g_camera.frameAtPress;
          pendingTo = g_camera.frame;
        }
        g_camera = {};
      }
    }
  }
  dl->PopClipRect();
  if (pendingMoveSeg >= 0)
    ApplyCameraMove(app, layout.segments[std::size_t(pendingMoveSeg)].cutIndex, pendingFrom, pendingTo);
  if (removeSeg >= 0 && !busy)
    static_cast<void>(RemoveCameraKeyAt(ed, layout.segments[std::size_t(removeSeg)].cutIndex, removeFrame));
}

void DrawAudioRows(AppState& app, const TimelineLayout& layout) {
  const std::int32_t p0 = layout.cameraRowPos + 1;
  if (p0 >= layout.shownRows || p0 + layout.audioRowCount <= 0) return;
  Editor& ed = app.editor;
  Document& doc = ed.document;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const float textDy = (kTlRowHeight - ImGui::GetFontSize()) * 0.5f;
  std::int32_t pendingMute = -1, pendingDelete = -1;
  AudioDrag pendingMove;
  const bool busy = FilmBusy(app);  // a job reads the tracks: they stay as they are
  const auto tracks = std::int32_t(doc.audioTracks.size());
  if (tracks == 0 && p0 >= 0) {
    const float y = RowY(layout, p0);
    dl->AddRectFilled(ImVec2(layout.x, y), ImVec2(layout.x + kTlLayerColumnWidth, y + kTlRowHeight), t.panel);
    dl->AddText(ImVec2(layout.x + 8, y + textDy), t.dimText, "(no audio)");
    return;
  }
  const ImVec2 m = ImGui::GetIO().MousePos;
  for (std::int32_t i = 0; i < tracks; ++i) {
    const std::int32_t p = p0 + i;
    if (p < 0 || p >= layout.shownRows) continue;
    AudioTrack& track = doc.audioTracks[std::size_t(i)];
    const float y = RowY(layout, p), mid = y + kTlRowHeight * 0.5f;
    dl->AddRectFilled(ImVec2(layout.x, y), ImVec2(layout.x + kTlLayerColumnWidth, y + kTlRowHeight), t.panel);
    ImGui::PushID(i);
    char id[24];
    std::snprintf(id, sizeof id, "##amute%d", i);
    ImGui::SetCursorScreenPos(ImVec2(layout.x + 6, y + 7));
    if (ImGui::InvisibleButton(id, ImVec2(15, 15))) pendingMute = i;
    dl->AddRect(ImVec2(layout.x + 7, y + 8), ImVec2(layout.x + 20, y + 21), track.mute ? t.red : t.dimText, 3.0f);
    if (!track.mute) dl->AddRectFilled(ImVec2(layout.x + 10, y + 11), ImVec2(layout.x + 17, y + 18), t.dimText, 2.0f);
    dl->PushClipRect(ImVec2(layout.x + 24, y), ImVec2(layout.x + kTlLayerColumnWidth - 20, y + kTlRowHeight), true);
    dl->AddText(ImVec2(layout.x + 26, y + textDy), track.mute ? t.dimText : t.text, track.name.c_str());
    dl->PopClipRect();
    std::snprintf(id, sizeof id, "##adel%d", i);
    const float dx = layout.x + kTlLayerColumnWidth - 17;
    ImGui::SetCursorScreenPos(ImVec2(dx, y + 9));
    if (ImGui::InvisibleButton(id, ImVec2(12, 12))) pendingDelete = i;
    const std::uint32_t xc = ImGui::IsItemHovered() ? t.red : t.dimText;
    dl->AddLine(ImVec2(dx + 2, y + 11), ImVec2(dx + 10, y + 19), xc, 1.5f);
    dl->AddLine(ImVec2(dx + 10, y + 11), ImVec2(dx + 2, y + 19), xc, 1.5f);
    // The cells part: drag to move the start frame; the waveform as two bars per frame.
    std::snprintf(id, sizeof id, "##adrag%d", i);
    ImGui::SetCursorScreenPos(ImVec2(layout.cellsLeft, y));
    ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, layout.cellsWidth), kTlRowHeight));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActivated() && !busy) g_audio = {i, track.offset, track.offset, m.x};
    // A right click cancels: the sound stays where it was and nothing is recorded. Asked before the
    // button's own state, since the click may take the button's activity away in the same frame.
    if (g_audio.track == i && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) g_audio = {};
    if (ImGui::IsItemActive() && g_audio.track == i) {
      // Saturated in double: a wild pointer or a tiny cell width cannot wrap the frame.
      const double moved = std::clamp(std::round(double(m.x - g_audio.xAtPress) / double(layout.cellWidth)),
                                      -double(kMaxAudioSlide), double(kMaxAudioSlide));
      g_audio.start = std::int32_t(
          std::clamp(double(g_audio.startAtPress) + moved, -double(kMaxAudioSlide), double(kMaxAudioSlide)));
    }
    if (ImGui::IsItemDeactivated() && g_audio.track == i) {
      pendingMove = g_audio;
      g_audio = {};
    }
    ImGui::PopID();
    const std::int32_t shownStart = g_audio.track == i ? g_audio.start : track.offset;
    const double fps = doc.fps > 0.0f ? double(doc.fps) : 24.0;
    const double duration = track.Duration();
    const std::int32_t first = std::max(0, std::int32_t(layout.scroll / layout.cellWidth));
    // The first column shown is often cut by the scroll: its bars are cut at the cells' edge.
    dl->PushClipRect(ImVec2(layout.cellsLeft, y), ImVec2(layout.cellsRight, y + kTlRowHeight), true);
    for (std::int32_t c = first; c < layout.totalFrames; ++c) {
      const float x = ColumnX(layout, c);
      if (x > layout.cellsRight) break;
      const double t0 = double(c - shownStart) / fps;
      if (t0 < 0.0 || t0 >= duration) continue;
      for (int half = 0; half < 2; ++half) {
        const double a = t0 + half * 0.5 / fps, b = a + 0.5 / fps;
        const float hgt = track.PeakBetween(a, b) * 20.0f + 3.0f;
        const float bx = x + (half == 0 ? 4.0f : 15.0f) * layout.cellWidth / 26.0f;
        dl->AddRectFilled(ImVec2(bx, mid - hgt * 0.5f), ImVec2(bx + std::max(1.0f, 5.0f * layout.cellWidth / 26.0f), mid + hgt * 0.5f),
                          track.mute ? t.dimText : t.green);
      }
    }
    dl->PopClipRect();
  }
  if (busy) return;
  ApplyAudioMove(app, pendingMove);
  if (pendingMute >= 0) static_cast<void>(ToggleAudioMute(ed, pendingMute));
  if (pendingDelete >= 0) static_cast<void>(DeleteAudioTrack(ed, pendingDelete));
}

}  // namespace velmo
