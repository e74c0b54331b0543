/*
 * Runs the playback clock and draws the transport strip along the bottom. Each pass first advances
 * the clock, then draws the controls from left to right with a running x, and last fits the
 * information chips between them and the zoom and frame rate texts at the right end. The buttons
 * write directly to the playhead, the playback state and the dock settings, so a click already
 * shows in whatever is drawn after it. The lock is read once at the top and handed to the other
 * buttons.
 */
#include "ui/transport.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/selection_actions.h"
#include "ui/dock_settings.h"
#include "ui/playback_clock.h"
#include "ui/shortcut_dispatch.h"
#include "ui/strip_buttons.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {
namespace {


// Kept between passes, because the clock is advanced by the time that each pass hands it.
PlaybackClock g_clock;
float g_jumpDrag = 0.0f;  // horizontal pixels dragged on the jump size, not yet a whole step

// Draws a chip when it fits before `limit`; answers the x after it.
float Chip(ImDrawList* dl, float x, float y, float limit, const char* text) {
  const ImVec2 ts = ImGui::CalcTextSize(text);
  // A chip that does not fit leaves x as it was, so a shorter one after it can still take the
  // place. A text 60 wide at x 100 ends at 174 with its 7-pixel sides, so it needs a limit of at
  // least 182; the next chip then starts at 186, 12 pixels on.
  if (x + ts.x + 14.0f > limit - 8.0f) return x;
  DrawPanelRect(dl, ImVec2(x, y - 4), ImVec2(x + ts.x + 14, y + ts.y + 4), Theme().sunken, true, 4.0f);
  dl->AddText(ImVec2(x + 7, y), Theme().dimText, text);
  return x + ts.x + 26.0f;
}

}  // namespace

LoopMode NextLoopMode(LoopMode mode, bool markSet) {
  switch (mode) {
    case LoopMode::kCut: return LoopMode::kScene;
    // Either mark alone is enough to reach the marked range.
    case LoopMode::kScene: return markSet ? LoopMode::kCustom : LoopMode::kCut;
    default: return LoopMode::kCut;
  }
}

void DrawTransport(AppState& app, float x, float y, float width) {
  ExportSettings& r = app.requests;
  PlaybackState& p = r.playback;
  const Document& doc = app.editor.document;
  // Comes before the width test, so playback goes on while the strip has no room to be drawn.
  AdvancePlaybackClock(g_clock, p, app.editor.playhead, doc, ImGui::GetTime());
  // While playing, asks for another interface frame by the time the next film frame is due, so
  // playback does not depend on the user moving the mouse.
  if (p.playing) app.frameWishes.Within(SecondsToNextFrame(g_clock, app.editor.playhead, doc, ImGui::GetTime()));
  if (width <= 0.0f) return;
  DockSettings& dock = Dock();
  // A copy taken before the lock button: a click on it changes the setting, but the buttons of
  // this pass still follow the old state.
  const bool locked = dock.transportLock;
  std::int32_t& playhead = app.editor.playhead;
  const std::int32_t length = doc.FilmFrameCount();
  // An empty film gives 0 here, so the jumps to the end and forward never produce a negative
  // frame.
  const std::int32_t last = length > 0 ? length - 1 : 0;

  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, 34.0f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(Theme().panel));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  if (ImGui::Begin("##transport", nullptr, kButtonStripFlags)) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The 5 pixels centre a 24-pixel button in the 34-pixel strip; the text is centred by its own
    // line height.
    const float by = y + 5.0f, th = ImGui::GetTextLineHeight(), ty = y + (34.0f - th) / 2;
    float bx = x + 12.0f;
    char text[96];
    // The playhead counts from 0 and the display from 1, so the last frame of a 48-frame film
    // reads 048 / 048.
    std::snprintf(text, sizeof text, "frame %03d / %03d", int(playhead + 1), int(length));
    dl->AddText(ImVec2(bx, ty), Theme().text, text);
    bx += ImGui::CalcTextSize(text).x + 12.0f;
    // The only button not handed `locked`, since the mouse must still be able to undo the lock.
    if (StripButton("##lock", nullptr, bx, by, 24, locked,
                    locked ? "Unlock the transport" : "Lock the transport - ignores the mouse",
                    locked ? Glyph::kLock : Glyph::kUnlock)) {
      dock.transportLock = !dock.transportLock;
      static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
    }
    bx += 35.0f;
    if (StripButton("##onion", "transport.onion", bx, by, 24, r.onion.on, "Onion skin (O)", Glyph::kOnion, nullptr, locked))
      r.onion.on = !r.onion.on;
    // A step is the button's width plus a gap: 24 + 3 within a group, and 24 + 14 = 38 where a new
    // group begins.
    bx += 27.0f;
    if (StripButton("##onionall", nullptr, bx, by, 24, dock.onionAllLayers,
                    "Onion all layers - ghost every visible layer, not just this one", Glyph::kOnionAll, nullptr, locked)) {
      dock.onionAllLayers = !dock.onionAllLayers;
      static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
    }
    bx += 38.0f;
    if (StripButton("##first", "transport.first", bx, by, 24, false, "First frame (Home)", Glyph::kFirst, nullptr, locked))
      playhead = 0;
    bx += 27.0f;
    if (StripButton("##prev", "transport.prev", bx, by, 24, false, "Previous frame (Left)", Glyph::kPrev, nullptr, locked))
      playhead = std::max(0, playhead - 1);
    bx += 27.0f;
    if (StripButton("##play", "transport.play", bx, by, 30, p.playing, "Play / stop (Space)",
                    p.playing ? Glyph::kStop : Glyph::kPlay, nullptr, locked))
      p.playing = !p.playing;
    bx += 33.0f;
    if (StripButton("##next", "transport.next", bx, by, 24, false, "Next frame (Right)", Glyph::kNext, nullptr, locked))
      playhead = std::min(last, playhead + 1);
    bx += 27.0f;
    if (StripButton("##last", "transport.last", bx, by, 24, false, "Last frame (End)", Glyph::kLast, nullptr, locked))
      playhead = last;
    bx += 38.0f;
    // A jump moves at least one frame, even if the stored size is below 1.
    const std::int32_t jump = std::max(1, p.jumpSize);
    if (StripButton("##jumpb", nullptr, bx, by, 24, false, "Jump back (Shift+Left)", Glyph::kJumpBack, nullptr, locked))
      playhead = std::max(0, playhead - jump);
    bx += 27.0f;
    std::snprintf(text, sizeof text, "%d", int(p.jumpSize));
    // Its click result is not used. The active and hovered tests below refer to the last item
    // drawn, so they must follow this call directly.
    StripButton("##jumpn", nullptr, bx, by, 26, false, "Jump size \xC2\xB7 drag or wheel", Glyph::kNone, text, locked);
    if (!locked) {
      if (ImGui::IsItemActive()) {
        g_jumpDrag += HeldItemDragX();
        // Eight pixels make one step, and the cast drops the fraction toward zero in both
        // directions. A drag of 19 pixels gives 2 steps and keeps 3 pixels, so slow drags add up
        // over several passes.
        const int steps = int(g_jumpDrag / 8.0f);
        if (steps != 0) {
          p.jumpSize = std::clamp(p.jumpSize + steps, 1, 999);
          g_jumpDrag -= float(steps) * 8.0f;
        }
      } else {
        // The remainder is dropped on release, so it cannot push the next drag along.
        g_jumpDrag = 0.0f;
      }
      if (ImGui::IsItemHovered() && ImGui::GetIO().MouseWheel != 0.0f)
        p.jumpSize = std::clamp(p.jumpSize + (ImGui::GetIO().MouseWheel > 0.0f ? 1 : -1), 1, 999);
    }
    bx += 29.0f;
    if (StripButton("##jumpf", nullptr, bx, by, 24, false, "Jump forward (Shift+Right)", Glyph::kJumpForward, nullptr, locked))
      playhead = std::min(last, playhead + jump);
    bx += 38.0f;
    const char* loopTip = p.loopMode == LoopMode::kCustom  ? "Loop the marked range"
                          : p.loopMode == LoopMode::kScene ? "Loop the current scene"
                                                           : "Loop the current cut";
    // Looping on or off is separate from the range, so the mode button can change the range while
    // looping is off.
    if (StripButton("##loop", "transport.loop", bx, by, 24, p.loopOn, loopTip, Glyph::kLoop, nullptr, locked))
      p.loopOn = !p.loopOn;
    bx += 27.0f;
    const char* modeText = p.loopMode == LoopMode::kCustom ? "a/b" : p.loopMode == LoopMode::kScene ? "scn" : "cut";
    if (StripButton("##loopmode", nullptr, bx, by, 32, false, "Loop range \xC2\xB7 cut / scene / marks", Glyph::kNone,
                    modeText, locked))
      p.loopMode = NextLoopMode(p.loopMode, p.loopStart >= 0 || p.loopEnd >= 0);
    bx += 47.0f;

    // Right end first, so the chips know where to stop.
    char zoom[32], fps[32];
    std::snprintf(zoom, sizeof zoom, "Zoom %.0f%%", double(r.view.shownZoom) * 100.0);
    // A rate within 0.001 of a whole number is shown without decimals: 24 reads "24 fps", while
    // 23.976 keeps its three.
    if (std::fabs(doc.fps - std::round(doc.fps)) < 0.001f) std::snprintf(fps, sizeof fps, "%.0f fps", double(doc.fps));
    else std::snprintf(fps, sizeof fps, "%.3f fps", double(doc.fps));
    const float zoomW = ImGui::CalcTextSize(zoom).x, fpsW = ImGui::CalcTextSize(fps).x;
    // Measured from the right edge: in a strip 1000 wide from x 0, with texts 40 and 60 wide, it
    // is 1000 - 12 - 40 - 16 - 60 = 872.
    const float rightBlock = x + width - 12.0f - fpsW - 16.0f - zoomW;
    const BrushPreset& preset = CurrentPreset(app);
    std::snprintf(text, sizeof text, "Brush \xC2\xB7 %s \xC2\xB7 %.0f px", preset.name.c_str(), double(preset.radius));
    float cx = Chip(dl, bx, ty, rightBlock, text);
    std::snprintf(text, sizeof text, "%d \xC3\x97 %d \xC2\xB7 RGBA8", int(doc.width), int(doc.height));
    cx = Chip(dl, cx, ty, rightBlock, text);
    // A null note means no chip, and cx stays where the chip before it ended.
    if (const char* note = SelectionPaintNote(app)) cx = Chip(dl, cx, ty, rightBlock, note);
    // In a narrow strip the zoom and frame rate are left out rather than drawn over the controls.
    if (rightBlock > cx) {
      dl->AddText(ImVec2(rightBlock, ty), Theme().dimText, zoom);
      dl->AddText(ImVec2(x + width - 12.0f - fpsW, ty), Theme().dimText, fps);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

}  // namespace velmo
