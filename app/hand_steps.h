#pragma once
// The bridge's "hand": steps that drive the cursor, buttons, wheel and keys as a person would,
// played one per frame so every widget sees each of them in its own frame. Parsing and the queue
// are plain data; playing them into the interface library is the GUI shell's part.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmo {

enum class HandStepKind : std::uint8_t { kMove, kPress, kRelease, kWheel, kKeyDown, kKeyUp, kText, kWait };
enum class HandButton : std::uint8_t { kLeft = 0, kRight = 1, kMiddle = 2 };

struct HandStep {
  HandStepKind kind = HandStepKind::kWait;
  float x = 0.0f, y = 0.0f;  // screen pixels, for moves
  HandButton button = HandButton::kLeft;
  bool ctrl = false, shift = false, alt = false;
  std::int32_t key = -1;     // the interface library's key code
  std::string text;          // UTF-8, for typing
  std::int32_t wheel = 0;    // notches, + up
  std::int32_t frames = 0;   // for waits: frames still to burn
};

// Bounds of a step's numbers: a wait of about an hour at 60 frames a second, and more notches
// than any wheel turns at once.
inline constexpr long kHandMaxWaitFrames = 216000;
inline constexpr long kHandMaxWheelNotches = 10000;
// Steps that may wait in the queue; a request that would pass it is refused whole.
inline constexpr std::size_t kHandMaxQueuedSteps = 10000;
// How far past the window's edges a move may go, in logical pixels: enough to drag off the
// window and back, never the distances at which a drag would throw a key or the view to where
// floats lose their pixels (and a saved film would no longer load as it was).
inline constexpr float kHandMoveReach = 4096.0f;

// The window the hand's moves are aimed in, logical pixels; 0 x 0 when unknown.
struct HandScreen {
  float width = 0.0f;
  float height = 0.0f;
};

struct HandQueue {
  std::vector<HandStep> steps;
  std::size_t cursor = 0;  // the next step to play
  float x = 0.0f, y = 0.0f;  // where the hand's cursor is
  bool placed = false;       // a move has put the cursor somewhere
  std::uint8_t heldButtons = 0;     // bit per HandButton the hand has pressed and not released
  std::vector<HandStep> heldKeys;   // key-down steps played whose key-up has not been
  std::size_t Waiting() const { return steps.size() - cursor; }
};

// A key name (compared without regard to ASCII case) to its key code; -1 when unknown.
using HandKeyLookup = std::function<std::int32_t(const std::string& name)>;

// Parses "m 10 20; d; u r; k ctrl+z; t hi there; w 3; s -2" into steps. Every step is parsed
// before any is kept: on failure `out` is untouched and `error` holds the whole reply line. A
// move must be finite and within kHandMoveReach of `screen`.
bool ParseHandSteps(const std::string& text, const HandKeyLookup& keys, std::vector<HandStep>& out,
                    std::string& error, HandScreen screen = {});

// Whether the step must wait while a save, open or export job holds the film. Aiming, the wheel,
// waiting and letting go only reach the interface; a press, a key or typing could start an edit
// (a stroke would be dropped, a shortcut refused), unless a card is in front to take it: the
// progress card's Cancel and keys must stay within a script's reach.
bool HandStepWaitsForJob(const HandStep& step, bool cardInFront);

// The step to play this frame, or null: none waiting, a wait step still burning frames, or a
// step that waits for the job holding the film (with every step behind it, so they keep their
// order). The step is taken off the queue, and what the hand holds is kept up to date.
const HandStep* TakeHandStep(HandQueue& queue, bool filmBusy, bool cardInFront = false);

// Drops the steps still waiting and queues the release of every button and key the hand holds,
// so a cleared hand never leaves a stroke, a drag or a modifier down.
void ClearHandQueue(HandQueue& queue);

// Once every step has played: empties the queue and answers the buttons it still holds (a bit
// per HandButton), which the player lets go of. Keys stay down: "kd" holds a modifier on purpose.
std::uint8_t EndPlayedHandQueue(HandQueue& queue);

// The code points of UTF-8 text; a malformed sequence becomes U+FFFD and decoding goes on at
// the next byte, so typing never feeds half a character.
std::vector<char32_t> DecodeUtf8(const std::string& text);

}  // namespace velmo
