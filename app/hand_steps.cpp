/*
 * Turns a line of short text commands into HandSteps and keeps the queue they are played from.
 * ParseHandSteps cuts the text at semicolons and gives each piece to ParseStep, which branches on
 * the first word and appends to a list of its own until the whole text has parsed. TakeHandStep
 * hands out at most one step per call by moving the cursor, and records in the queue which buttons
 * and keys are down. EndPlayedHandQueue and ClearHandQueue act on that record, so it must be kept
 * through TakeHandStep. DecodeUtf8 uses none of this state.
 */
#include "app/hand_steps.h"
#include "app/command_words.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmo {
namespace {

// Strips spaces only; a tab at either end stays.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The whole string must be used up, so "12x" fails at the x. strtol reports overflow through errno
// alone and does not reset it on success, hence the clearing beforehand.
bool WholeNumber(const std::string& s, long& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

// strtof also reads "nan" and "inf" and turns overflow into infinity, so a caller must test for a
// finite value; for moves WithinReach does.
bool Number(const std::string& s, float& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  value = std::strtof(s.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// "d" or "u" without a second word means the left button.
bool ParseButton(const std::vector<std::string>& w, HandButton& b, std::string& error) {
  if (w.size() < 2) return (b = HandButton::kLeft), true;
  if (w[1] == "l") b = HandButton::kLeft;
  else if (w[1] == "r") b = HandButton::kRight;
  else if (w[1] == "m") b = HandButton::kMiddle;
  else return (error = "error: no mouse button called '" + w[1] + "'\n"), false;
  return true;
}

// Everything before the last plus must be a lower-case modifier and the last part is the key:
// "ctrl+shift+z" sets two flags and looks up "z". The flags may already be set when this fails, so
// the step must then be thrown away.
bool ParseChord(const std::string& chord, const HandKeyLookup& keys, HandStep& step, std::string& error) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t plus; (plus = chord.find('+', start)) != std::string::npos; start = plus + 1)
    parts.push_back(chord.substr(start, plus - start));
  parts.push_back(chord.substr(start));
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == "ctrl") step.ctrl = true;
    else if (parts[i] == "shift") step.shift = true;
    else if (parts[i] == "alt") step.alt = true;
    else return (error = "error: no modifier called '" + parts[i] + "'\n"), false;
  }
  // A modifier on its own ("kd shift") is its left-hand key, held with its modifier flag.
  std::string name = parts.back();
  if (parts.size() == 1) {
    if (name == "ctrl") name = "LeftCtrl", step.ctrl = true;
    else if (name == "shift") name = "LeftShift", step.shift = true;
    else if (name == "alt") name = "LeftAlt", step.alt = true;
  }
  // Calling an empty std::function would throw, so without a lookup the key counts as unknown.
  step.key = keys ? keys(name) : -1;
  if (step.key < 0) return (error = "error: no key called '" + parts.back() + "' (try help)\n"), false;
  return true;
}

// A move's target: finite, and no further outside the window than a drag off it and back needs.
bool WithinReach(float x, float y, const HandScreen& screen, std::string& error) {
  // A negative size counts as 0. For a window 800 wide, x may run from -4096 to 4896.
  const float right = std::max(screen.width, 0.0f) + kHandMoveReach;
  const float bottom = std::max(screen.height, 0.0f) + kHandMoveReach;
  if (std::isfinite(x) && std::isfinite(y) && x >= -kHandMoveReach && x <= right && y >= -kHandMoveReach &&
      y <= bottom)
    return true;
  char text[160];
  std::snprintf(text, sizeof text, "error: m wants a screen pixel from %.0f %.0f to %.0f %.0f\n",
                double(-kHandMoveReach), double(-kHandMoveReach), double(right), double(bottom));
  error = text;
  return false;
}

// One step; may expand to two (a key tap is a down and an up).
bool ParseStep(const std::string& raw, const HandKeyLookup& keys, const HandScreen& screen, std::vector<HandStep>& out,
               std::string& error) {
  const std::string text = Trim(raw);
  const std::vector<std::string> w = Words(text);
  const std::string bad = "error: bad step '" + text + "'\n";
  if (w.empty()) return (error = bad), false;
  HandStep step;
  const std::string& op = w[0];
  if (op == "m") {
    if (w.size() != 3 || !Number(w[1], step.x) || !Number(w[2], step.y)) return (error = bad), false;
    if (!WithinReach(step.x, step.y, screen, error)) return false;
    step.kind = HandStepKind::kMove;
  } else if (op == "d" || op == "u") {
    // With too many words ParseButton never runs and the error is still empty, so the general
    // message is filled in; otherwise ParseButton's own message stays. This relies on the caller
    // clearing the error before each step.
    if (w.size() > 2 || !ParseButton(w, step.button, error)) return error.empty() ? ((error = bad), false) : false;
    step.kind = op == "d" ? HandStepKind::kPress : HandStepKind::kRelease;
  } else if (op == "s") {
    long n = 0;
    if (w.size() != 2 || !WholeNumber(w[1], n) || n < -kHandMaxWheelNotches || n > kHandMaxWheelNotches)
      return (error = "error: s wants a notch count from -" + std::to_string(kHandMaxWheelNotches) + " to " +
                      std::to_string(kHandMaxWheelNotches) + ", + up / - down\n"),
             false;
    step.kind = HandStepKind::kWheel;
    step.wheel = std::int32_t(n);
  } else if (op == "w") {
    long n = 0;
    if (w.size() != 2 || !WholeNumber(w[1], n) || n < 1 || n > kHandMaxWaitFrames)
      return (error = "error: w wants a frame count from 1 to " + std::to_string(kHandMaxWaitFrames) + "\n"), false;
    step.kind = HandStepKind::kWait;
    step.frames = std::int32_t(n);
  } else if (op == "k" || op == "kd" || op == "ku") {
    if (w.size() != 2) return (error = bad), false;
    if (!ParseChord(w[1], keys, step, error)) return false;
    step.kind = op == "ku" ? HandStepKind::kKeyUp : HandStepKind::kKeyDown;
    // For "k" the down goes out here and the shared push at the end adds the up, a copy with the
    // same key and modifiers. "kd" and "ku" stop after this one.
    out.push_back(step);
    if (op != "k") return true;
    step.kind = HandStepKind::kKeyUp;
  } else if (op == "t") {
    // Blanks inside the text are typed; the one after "t" is the separator.
    const std::size_t at = raw.find('t');
    step.kind = HandStepKind::kText;
    // The untrimmed piece is used, so "t  hi" types " hi" with its leading blank. The length test
    // keeps substr from throwing on a bare "t". Typed text cannot hold a semicolon, as the pieces
    // were cut there first.
    step.text = at + 2 <= raw.size() ? raw.substr(at + 2) : "";
    if (step.text.empty()) return (error = bad), false;
  } else {
    return (error = bad), false;
  }
  out.push_back(step);
  return true;
}

}  // namespace

bool ParseHandSteps(const std::string& text, const HandKeyLookup& keys, std::vector<HandStep>& out,
                    std::string& error, HandScreen screen) {
  std::vector<HandStep> parsed;
  std::size_t start = 0;
  // Blank pieces are skipped, so "d; u;" is two steps and a trailing semicolon is no error.
  // Setting start one past the end finishes the loop after the last piece.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (!Trim(piece).empty()) {
      error.clear();
      if (!ParseStep(piece, keys, screen, parsed, error)) return false;
    }
    start = end + 1;
  }
  if (parsed.empty()) return (error = "error: nothing to do\n"), false;
  out.insert(out.end(), parsed.begin(), parsed.end());
  return true;
}

bool HandStepWaitsForJob(const HandStep& step, bool cardInFront) {
  switch (step.kind) {
    case HandStepKind::kPress:
    case HandStepKind::kKeyDown:
    case HandStepKind::kText: return !cardInFront;
    default: return false;
  }
}

// The returned pointer leads into queue.steps, so it must be used before anything is added to the
// queue or the queue is cleared.
const HandStep* TakeHandStep(HandQueue& queue, bool filmBusy, bool cardInFront) {
  if (queue.Waiting() == 0) return nullptr;
  HandStep& step = queue.steps[queue.cursor];
  if (filmBusy && HandStepWaitsForJob(step, cardInFront)) return nullptr;
  // The countdown is kept in the queued step itself. A wait of 3 answers null twice and is handed
  // out on the third call; a wait of 1 is handed out at once.
  if (step.kind == HandStepKind::kWait && --step.frames > 0) return nullptr;
  ++queue.cursor;
  // Keys match by code alone, whatever their modifiers, so "ku z" ends what "kd ctrl+z" began.
  const auto sameKey = [&](const HandStep& held) { return held.key == step.key; };
  const std::uint8_t bit = std::uint8_t(1u << unsigned(step.button));
  switch (step.kind) {
    case HandStepKind::kPress: queue.heldButtons |= bit; break;
    case HandStepKind::kRelease: queue.heldButtons &= std::uint8_t(~bit); break;
    case HandStepKind::kKeyDown:
      // A repeated down is recorded once, so clearing the queue later sends a single release for
      // that key.
      if (std::none_of(queue.heldKeys.begin(), queue.heldKeys.end(), sameKey)) queue.heldKeys.push_back(step);
      break;
    case HandStepKind::kKeyUp: std::erase_if(queue.heldKeys, sameKey); break;
    default: break;
  }
  return &step;
}

// A 0 can mean that steps are still waiting or that no button is held. The button record is wiped
// here, so the caller must release what is returned: a second call will not report it again.
std::uint8_t EndPlayedHandQueue(HandQueue& queue) {
  if (queue.Waiting() != 0) return 0;
  const std::uint8_t held = queue.heldButtons;
  queue.heldButtons = 0;
  queue.steps.clear();
  queue.cursor = 0;
  return held;
}

// The record of held buttons and keys is left as it is, because the releases queued here clear it
// when TakeHandStep plays them. Clearing again before then queues the same releases anew, and none
// is lost.
void ClearHandQueue(HandQueue& queue) {
  queue.steps.clear();
  queue.cursor = 0;
  for (const HandButton button : {HandButton::kLeft, HandButton::kRight, HandButton::kMiddle}) {
    if ((queue.heldButtons & (1u << unsigned(button))) == 0) continue;
    HandStep up;
    up.kind = HandStepKind::kRelease;
    up.button = button;
    queue.steps.push_back(up);
  }
  for (HandStep up : queue.heldKeys) {
    up.kind = HandStepKind::kKeyUp;  // with the modifiers it went down with
    queue.steps.push_back(up);
  }
}

std::vector<char32_t> DecodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The lead byte's top bits give the length; 0 marks a stray continuation byte or a lead no
    // sequence may start with. For E2 82 AC the length is 3, and the bits 2, 2 and 0x2C join to
    // U+20AC.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + len <= n;
    // The length was checked against the end of the text first, so this loop never reads past it.
    for (std::size_t k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The smallest value allowed depends on the length: C0 80 decodes to 0, below the 0x80 a
    // two-byte form needs, and is refused.
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a text ending in the cut-off pair E2 82 gives two U+FFFD.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace velmo
