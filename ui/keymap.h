#pragma once
// The keymap: the one table of keyboard commands (62 rows), each with a primary and an alternate
// chord, a default for both, a repeat flag and a condition. It is a process-wide singleton driven
// by free functions: the shortcut dispatcher asks it every frame which commands were pressed, the
// menus show its cached chord texts, Preferences rebinds through it, and keys.ini keeps the
// artist's bindings (ui/keys_ini.h). UI thread only.
//
// Key codes are Dear ImGui key codes (ImGuiKey values); nothing on disk stores a code, only the
// key names of the 90-row name table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

// Command numbers, in table order.
enum Cmd : std::int32_t {
  kCmdFileNew, kCmdFileOpen, kCmdFileSave, kCmdFileSaveAs, kCmdFilePrefs,
  kCmdEditUndo, kCmdEditRedo, kCmdEditCut, kCmdEditCopy, kCmdEditPaste,
  kCmdSelAll, kCmdSelNone, kCmdSelInvert, kCmdSelClear,
  kCmdPlayToggle, kCmdPlayPrev, kCmdPlayNext, kCmdPlayJumpBack, kCmdPlayJumpFwd, kCmdPlayFirst, kCmdPlayLast,
  kCmdToolBrush, kCmdToolEraser, kCmdToolFill, kCmdToolEyedrop, kCmdToolLine, kCmdToolMarquee, kCmdToolLasso,
  kCmdToolWand, kCmdToolTransform, kCmdToolNode, kCmdToolText, kCmdToolHand, kCmdToolCamera,
  kCmdCelNew, kCmdCelDup, kCmdCelFlipBack, kCmdCelFlipFwd, kCmdCelOnion, kCmdCelGenerate,
  kCmdLayerNew, kCmdLayerDup, kCmdLayerDelete, kCmdLayerMerge, kCmdLayerMoveUp, kCmdLayerMoveDown,
  kCmdLayerSelUp, kCmdLayerSelDown, kCmdLayerVisible, kCmdLayerLock,
  kCmdPaintSwap, kCmdPaintSmaller, kCmdPaintBigger,
  kCmdViewFit, kCmdViewZoom100, kCmdViewFlip, kCmdViewRotL, kCmdViewRotR, kCmdViewLevel, kCmdViewFull,
  kCmdLoopIn, kCmdLoopOut,
  kCmdCount  // 62; also "no command" in the answers of SetChord
};

// Slots of a command's two chords; no other slot number is accepted.
inline constexpr std::int32_t kSlotPrimary = 0;
inline constexpr std::int32_t kSlotAlternate = 1;

// Conditions a command can depend on; flag 0 is always on.
inline constexpr std::int32_t kConditionAlways = 0;
inline constexpr std::int32_t kConditionGenerate = 1;  // in-between generation available
inline constexpr std::int32_t kConditionLinework = 2;  // linework editing available

struct Chord {
  std::int32_t key = 0;  // ImGuiKey; 0 unbound
  std::uint8_t ctrl = 0;
  std::uint8_t shift = 0;
  std::uint8_t alt = 0;
  std::uint8_t spare = 0;  // ignored by comparisons
  bool Bound() const { return key != 0; }
};
// Key and the three modifiers; the spare byte does not count.
bool SameChord(const Chord& a, const Chord& b);

struct KeyCommandRow {
  std::int32_t number;
  const char* id;     // the key in keys.ini
  const char* label;  // Preferences and the self-test
  const char* group;  // the menu that shows it (ui/menu_titles.h), or a heading of its own
  bool repeat;        // also fires on key auto-repeat
  Chord primary;
  Chord alternate;
  std::int32_t condition;
};

struct KeyNameRow {
  std::int32_t key;     // ImGuiKey
  const char* file;     // keys.ini name, matched without regard to case
  const char* display;  // shorter menu text; null: the file name
};

inline constexpr std::int32_t kKeyNameCount = 90;
inline constexpr std::int32_t kKeyLabelChars = 47;  // the label cache keeps at most this many

namespace Keymap {

std::int32_t CommandCount();
std::span<const KeyCommandRow> CommandTable();
std::span<const KeyNameRow> KeyNames();
// The command number of an id (case matters), or kCmdCount.
std::int32_t FindCommand(std::string_view id);
// The ImGui key of a file name (case ignored), or 0.
std::int32_t FindKey(std::string_view fileName);

// First use: defaults live, then keys.ini from the data folder over them. Later calls do nothing.
void EnsureLoaded();
void LoadFrom(const char* path);
void Save();
void SaveTo(const char* path);

// Command pressed this frame: modifiers exactly as the chord's, key pressed (auto-repeat only for
// repeat commands); never while suspended or while the command's condition is off.
bool IsPressed(std::int32_t command);
// Binds and steals; answers the command the chord was taken from, or kCmdCount when none (also
// for a bad command or slot, which change nothing).
std::int32_t SetChord(std::int32_t command, std::int32_t slot, const Chord& chord);
// The live chord; empty for a bad command or slot.
Chord GetChord(std::int32_t command, std::int32_t slot);
void ResetCommand(std::int32_t command);
void ResetAll();
// Preferences' Cancel: Restore puts back what Snapshot took; without a snapshot it does nothing.
void Snapshot();
void Restore();
// Forgets the snapshot (Preferences closed): a later Restore does nothing.
void DropSnapshot();
bool CaptureChord(Chord& out);
// "Ctrl+", "Alt+", "Shift+" then the key's file or display name; empty for an unbound or unknown key.
void ChordText(const Chord& chord, char* out, std::int32_t capacity, bool fileNames);
void ChordDisplayText(const Chord& chord, char* out, std::int32_t capacity);
std::string ChordString(const Chord& chord, bool fileNames);
bool IsCommandEnabled(std::int32_t command);
void SetConditionEnabled(std::int32_t condition, bool on);
void SetSuspended(bool on);
bool IsSuspended();

// Parsing and writing of keys.ini text (ui/keys_ini.cpp).
void ParseText(std::string_view text);
void ParseFile(const char* path);
std::string FormatText();
[[nodiscard]] bool WriteFile(const char* path);  // false (and a log line) when the file could not be replaced

// For keys_ini.cpp: a live slot (null for a bad command or slot) and the label rebuild.
Chord* LiveSlot(std::int32_t command, std::int32_t slot);
void RefreshLabels();

}  // namespace Keymap

// The cached display text of a command's primary chord; empty for a bad number or unbound key.
const char* KeyLabel(std::int32_t command);
std::string KeysIniPath();

}  // namespace velmo
