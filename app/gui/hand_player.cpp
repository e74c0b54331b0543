#include "app/gui/hand_player.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/gui/run_frame.h"

namespace velmo {
namespace {

bool SameIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] + 32) : a[i];
    const char y = (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return a[i] == '\0' && i == b.size();
}

void InjectHandPointer(FrameContext& ctx, const HandQueue& hand, PointerKind kind) {
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kMouse;
  e.id = 0;
  e.x = hand.x;
  e.y = hand.y;
  e.pressure = 1.0f;
  e.time = NowSeconds();
  HandlePointerEvent(ctx, e);
}

// The left-hand key and the modifier flag together, as a keyboard sends them: a widget may ask
// for either (the line tool's snap reads the flag, a key field the key).
void Modifiers(ImGuiIO& io, const HandStep& s, bool down) {
  if (s.ctrl) {
    io.AddKeyEvent(ImGuiKey_LeftCtrl, down);
    io.AddKeyEvent(ImGuiMod_Ctrl, down);
  }
  if (s.shift) {
    io.AddKeyEvent(ImGuiKey_LeftShift, down);
    io.AddKeyEvent(ImGuiMod_Shift, down);
  }
  if (s.alt) {
    io.AddKeyEvent(ImGuiKey_LeftAlt, down);
    io.AddKeyEvent(ImGuiMod_Alt, down);
  }
}

// A left press outside the canvas is a long-press candidate, as a pen's is: held still there it
// becomes a right click. Letting go ends the candidate.
void NoteLeftButton(AppState& app, const HandQueue& hand, bool down) {
  PointerGestureState& g = app.requests.gesture;
  g.penDownOutsideCanvas = down && !InsideRect(app.requests.view.canvasRect, hand.x, hand.y);
  g.longPressPromoted = false;
}

// A queue played to its end lets go of every button it still holds: a press the client never
// released would otherwise leave a stroke or a drag open until some later hand step.
void ReleaseHeldButtons(FrameContext& ctx, HandQueue& hand) {
  const std::uint8_t held = EndPlayedHandQueue(hand);
  ImGuiIO& io = ImGui::GetIO();
  for (const HandButton button : {HandButton::kLeft, HandButton::kRight, HandButton::kMiddle}) {
    if ((held & (1u << unsigned(button))) == 0) continue;
    io.AddMouseButtonEvent(int(button), false);
    if (button == HandButton::kLeft) {
      InjectHandPointer(ctx, hand, PointerKind::kUp);
      NoteLeftButton(*ctx.app, hand, false);
    }
  }
}

}  // namespace

std::int32_t HandKeyByName(const std::string& name) {
  for (int k = ImGuiKey_NamedKey_BEGIN; k < ImGuiKey_NamedKey_END; ++k) {
    const char* n = ImGui::GetKeyName(ImGuiKey(k));
    if (n != nullptr && SameIgnoringCase(n, name)) return k;
  }
  return -1;
}

void PlayHandStep(FrameContext& ctx, HandQueue& hand) {
  ImGuiIO& io = ImGui::GetIO();
  const bool playing = hand.Waiting() > 0;
  ctx.handStepWaiting = playing;
  if (!playing) return;
  // Every step must be seen in its own frame, in order, whatever else arrives.
  io.ConfigInputTrickleEventQueue = false;
  // The platform back end may have just reported the system pointer; while the hand plays, the
  // interface sees the hand's cursor instead.
  if (hand.placed) io.AddMousePosEvent(hand.x, hand.y);
  // A modal card (the progress of a save, open or export) takes every click and key there is.
  const HandStep* step = TakeHandStep(hand, FilmBusy(*ctx.app), ImGui::GetTopMostPopupModal() != nullptr);
  if (step == nullptr) return;
  ++ctx.handStepsPlayed;
  const HandStep& s = *step;
  switch (s.kind) {
    case HandStepKind::kMove:
      hand.x = s.x;
      hand.y = s.y;
      hand.placed = true;
      io.AddMousePosEvent(s.x, s.y);
      InjectHandPointer(ctx, hand, PointerKind::kMove);
      break;
    case HandStepKind::kPress:
    case HandStepKind::kRelease: {
      const bool down = s.kind == HandStepKind::kPress;
      io.AddMousePosEvent(hand.x, hand.y);
      io.AddMouseButtonEvent(int(s.button), down);
      if (s.button == HandButton::kLeft) {
        InjectHandPointer(ctx, hand, down ? PointerKind::kDown : PointerKind::kUp);
        NoteLeftButton(*ctx.app, hand, down);
      }
      break;
    }
    case HandStepKind::kWheel:
      io.AddMousePosEvent(hand.x, hand.y);
      io.AddMouseWheelEvent(0.0f, float(s.wheel));
      break;
    case HandStepKind::kKeyDown:
      Modifiers(io, s, true);
      io.AddKeyEvent(ImGuiKey(s.key), true);
      break;
    case HandStepKind::kKeyUp:
      io.AddKeyEvent(ImGuiKey(s.key), false);
      Modifiers(io, s, false);
      break;
    case HandStepKind::kText:
      // Whole characters: a byte at a time would type mojibake for anything past ASCII.
      for (const char32_t c : DecodeUtf8(s.text)) io.AddInputCharacter(unsigned(c));
      break;
    case HandStepKind::kWait:
      break;
  }
  ReleaseHeldButtons(ctx, hand);
}

}  // namespace velmo
