#pragma once
// Dragging a key along its row (retime) or a hold's end (resize), and moving or copying a key's
// hold to another layer. A drag rewrites the live track from its snapshot on every update, so the
// sheet and canvas show the result while the button is held; the commit pushes one step, the
// cancel puts the snapshot, the cut length and the cells written past it back.
// A hold is [key, end): the end is exclusive, as everywhere in the dope sheet.

#include <cstdint>
#include <utility>
#include <vector>

#include "model/ids.h"

namespace velmo {

class Document;
class Editor;

inline constexpr std::int32_t kMaxCutLength = 999;

enum class KeyDragMode : std::int32_t { kNone = 0, kRetime = 1, kResizeHold = 2 };

struct KeyDrag {
  KeyDragMode mode = KeyDragMode::kNone;
  std::int32_t cutIndex = -1;
  std::int32_t layer = -1;
  std::uint32_t cutId = kNoId;    // what the indices named at the press: a drag whose cut or layer
  std::uint32_t layerId = kNoId;  // moved away (undo, a deleted layer) writes nothing more
  std::int32_t key = 0;      // k
  std::int32_t end = 0;      // e, exclusive
  std::uint32_t cel = kNoCel;
  std::uint32_t prev = kNoCel;  // the cel before the key
  std::int32_t lower = 0;    // bounds of the moving edge
  std::int32_t upper = 0;
  std::int32_t snapStart = 0;
  std::vector<std::uint32_t> snapshot;  // cells from snapStart
  std::vector<std::pair<std::uint32_t, std::int32_t>> runsAfter;  // (cel, count) after the hold
  std::int32_t lengthAtPress = 1;
  std::int32_t furthest = 0;  // exclusive end of the cells the drag owns: the snapshot's, then
                              // those a growing hold wrote past it (empty at the press)
  std::int32_t position = 0;  // last applied key frame (retime) or hold end (resize)

  bool Active() const { return mode != KeyDragMode::kNone; }
};

// The hold of the key at `key` ([key, end)); false when no key starts there.
bool KeyHold(const Document& doc, std::int32_t cutIndex, std::int32_t layer, std::int32_t key, std::int32_t& end);

// False (drag left inactive) for a locked layer or no key at the frame.
bool BeginRetime(const Document& doc, KeyDrag& drag, std::int32_t cutIndex, std::int32_t layer, std::int32_t key);
bool BeginHoldResize(const Document& doc, KeyDrag& drag, std::int32_t cutIndex, std::int32_t layer,
                     std::int32_t key);
// Retime: `cutFrame` is the new key frame; resize: the new exclusive hold end. Clamped to the bounds.
void UpdateKeyDrag(Editor& ed, KeyDrag& drag, std::int32_t cutFrame);
// "Retime Key" or "Resize Hold" as one step when anything changed; the drag ends.
bool CommitKeyDrag(Editor& ed, KeyDrag& drag);
void CancelKeyDrag(Editor& ed, KeyDrag& drag);

// Dropping a key's hold on another layer or cut.
struct KeyDrop {
  bool allowed = false;
  bool occupied = false;  // the target gets shoved later
};
KeyDrop JudgeKeyDrop(const Document& doc, std::int32_t cutIndex, std::int32_t layer, std::int32_t key,
                     std::int32_t targetCut, std::int32_t targetLayer, std::int32_t targetFrame, bool copy);
// "Move Key to Layer" or "Copy Key to Layer"; nothing for a refused drop.
bool DropKey(Editor& ed, std::int32_t cutIndex, std::int32_t layer, std::int32_t key, std::int32_t targetCut,
             std::int32_t targetLayer, std::int32_t targetFrame, bool copy);

}  // namespace velmo
