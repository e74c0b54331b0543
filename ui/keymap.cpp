// The keymap table, the key names, the live bindings and their edits. Files: ui/keys_ini.cpp.
#include "ui/keymap.h"

#include <imgui.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "ui/menu_titles.h"

namespace velmo {
namespace {

// The modifiers come in the order ctrl, shift, alt; the last member is the spare one, which
// SameChord does not compare.
constexpr Chord K(ImGuiKey key, bool ctrl = false, bool shift = false, bool alt = false) {
  return Chord{std::int32_t(key), std::uint8_t(ctrl), std::uint8_t(shift), std::uint8_t(alt), 0};
}
constexpr Chord kNone{};
constexpr Chord Ctrl(ImGuiKey key) { return K(key, true); }
constexpr Chord CtrlShift(ImGuiKey key) { return K(key, true, true); }
constexpr Chord Shift(ImGuiKey key) { return K(key, false, true); }
constexpr Chord Alt(ImGuiKey key) { return K(key, false, false, true); }

// Rows must stand in the order of the command numbers: the code below reads kCommands[command]
// directly, while FindCommand returns the number stored in the row. The two chords are the
// defaults of the primary and alternate slots. The flag before them lets a held key fire again,
// and the last value picks the entry of KeymapState::conditions that must be on.
const KeyCommandRow kCommands[kCmdCount] = {
    {kCmdFileNew, "file.new", "New Project", kMenuFile, false, Ctrl(ImGuiKey_N), kNone, 0},
    {kCmdFileOpen, "file.open", "Open", kMenuFile, false, Ctrl(ImGuiKey_O), kNone, 0},
    {kCmdFileSave, "file.save", "Save", kMenuFile, false, Ctrl(ImGuiKey_S), kNone, 0},
    {kCmdFileSaveAs, "file.saveas", "Save As", kMenuFile, false, CtrlShift(ImGuiKey_S), kNone, 0},
    {kCmdFilePrefs, "file.prefs", "Preferences", kMenuEdit, false, Ctrl(ImGuiKey_Comma), kNone, 0},
    {kCmdEditUndo, "edit.undo", "Undo", kMenuEdit, true, Ctrl(ImGuiKey_Z), kNone, 0},
    {kCmdEditRedo, "edit.redo", "Redo", kMenuEdit, true, Ctrl(ImGuiKey_Y), CtrlShift(ImGuiKey_Z), 0},
    {kCmdEditCut, "edit.cut", "Cut", kMenuEdit, false, Ctrl(ImGuiKey_X), kNone, 0},
    {kCmdEditCopy, "edit.copy", "Copy", kMenuEdit, false, Ctrl(ImGuiKey_C), kNone, 0},
    {kCmdEditPaste, "edit.paste", "Paste", kMenuEdit, false, Ctrl(ImGuiKey_V), kNone, 0},
    {kCmdSelAll, "sel.all", "Select All", kMenuSelect, false, Ctrl(ImGuiKey_A), kNone, 0},
    {kCmdSelNone, "sel.none", "Deselect", kMenuSelect, false, Ctrl(ImGuiKey_D), kNone, 0},
    {kCmdSelInvert, "sel.invert", "Invert Selection", kMenuSelect, false, Ctrl(ImGuiKey_I), kNone, 0},
    {kCmdSelClear, "sel.clear", "Clear Selection", kMenuSelect, false, K(ImGuiKey_Delete), kNone, 0},
    {kCmdPlayToggle, "play.toggle", "Play / Stop", kMenuPlayback, false, K(ImGuiKey_Space), kNone, 0},
    {kCmdPlayPrev, "play.prev", "Previous Frame", kMenuPlayback, true, K(ImGuiKey_LeftArrow), kNone, 0},
    {kCmdPlayNext, "play.next", "Next Frame", kMenuPlayback, true, K(ImGuiKey_RightArrow), kNone, 0},
    {kCmdPlayJumpBack, "play.jumpback", "Jump Back", kMenuPlayback, true, Shift(ImGuiKey_LeftArrow), kNone, 0},
    {kCmdPlayJumpFwd, "play.jumpfwd", "Jump Forward", kMenuPlayback, true, Shift(ImGuiKey_RightArrow), kNone, 0},
    {kCmdPlayFirst, "play.first", "First Frame", kMenuPlayback, false, K(ImGuiKey_Home), kNone, 0},
    {kCmdPlayLast, "play.last", "Last Frame", kMenuPlayback, false, K(ImGuiKey_End), kNone, 0},
    {kCmdToolBrush, "tool.brush", "Brush", kKeysTools, false, K(ImGuiKey_B), kNone, 0},
    {kCmdToolEraser, "tool.eraser", "Eraser", kKeysTools, false, K(ImGuiKey_E), kNone, 0},
    {kCmdToolFill, "tool.fill", "Fill", kKeysTools, false, K(ImGuiKey_F), kNone, 0},
    {kCmdToolEyedrop, "tool.eyedrop", "Eyedropper", kKeysTools, false, K(ImGuiKey_I), kNone, 0},
    {kCmdToolLine, "tool.line", "Line", kKeysTools, false, K(ImGuiKey_N), kNone, 0},
    {kCmdToolMarquee, "tool.marquee", "Marquee", kKeysTools, false, K(ImGuiKey_M), kNone, 0},
    {kCmdToolLasso, "tool.lasso", "Lasso", kKeysTools, false, K(ImGuiKey_L), kNone, 0},
    {kCmdToolWand, "tool.wand", "Magic wand", kKeysTools, false, K(ImGuiKey_W), kNone, 0},
    {kCmdToolTransform, "tool.transform", "Transform", kKeysTools, false, K(ImGuiKey_T), kNone, 0},
    {kCmdToolNode, "tool.node", "Node", kKeysTools, false, K(ImGuiKey_A), kNone, kConditionLinework},
    {kCmdToolText, "tool.text", "Text", kKeysTools, false, K(ImGuiKey_Y), kNone, 0},
    {kCmdToolHand, "tool.hand", "Hand", kKeysTools, false, K(ImGuiKey_H), kNone, 0},
    {kCmdToolCamera, "tool.camera", "Camera", kKeysTools, false, K(ImGuiKey_C), kNone, 0},
    {kCmdCelNew, "cel.new", "New Cel", kMenuAnimation, false, K(ImGuiKey_K), kNone, 0},
    {kCmdCelDup, "cel.dup", "Duplicate Previous", kMenuAnimation, false, K(ImGuiKey_D), kNone, 0},
    {kCmdCelFlipBack, "cel.flipback", "Flip Back", kMenuAnimation, true, K(ImGuiKey_Comma), kNone, 0},
    {kCmdCelFlipFwd, "cel.flipfwd", "Flip Forward", kMenuAnimation, true, K(ImGuiKey_Period), kNone, 0},
    {kCmdCelOnion, "cel.onion", "Onion Skin", kMenuAnimation, false, K(ImGuiKey_O), kNone, 0},
    {kCmdCelGenerate, "cel.generate", "Generate Inbetweens", kMenuAnimation, false, K(ImGuiKey_G), kNone,
     kConditionGenerate},
    {kCmdLayerNew, "layer.new", "New Layer", kMenuLayer, false, CtrlShift(ImGuiKey_N), kNone, 0},
    {kCmdLayerDup, "layer.dup", "Duplicate Layer", kMenuLayer, false, Ctrl(ImGuiKey_J), kNone, 0},
    {kCmdLayerDelete, "layer.delete", "Delete Layer", kMenuLayer, false, kNone, kNone, 0},
    {kCmdLayerMerge, "layer.merge", "Merge Down", kMenuLayer, false, Ctrl(ImGuiKey_E), kNone, 0},
    {kCmdLayerMoveUp, "layer.moveup", "Move Layer Up", kMenuLayer, true, Ctrl(ImGuiKey_RightBracket), kNone, 0},
    {kCmdLayerMoveDown, "layer.movedown", "Move Layer Down", kMenuLayer, true, Ctrl(ImGuiKey_LeftBracket), kNone, 0},
    {kCmdLayerSelUp, "layer.selup", "Select Layer Above", kMenuLayer, true, Alt(ImGuiKey_RightBracket), kNone, 0},
    {kCmdLayerSelDown, "layer.seldown", "Select Layer Below", kMenuLayer, true, Alt(ImGuiKey_LeftBracket), kNone, 0},
    {kCmdLayerVisible, "layer.visible", "Toggle Visibility", kMenuLayer, false, CtrlShift(ImGuiKey_H), kNone, 0},
    {kCmdLayerLock, "layer.lock", "Toggle Lock", kMenuLayer, false, kNone, kNone, 0},
    {kCmdPaintSwap, "paint.swap", "Swap Colors", kKeysPaint, false, K(ImGuiKey_X), kNone, 0},
    {kCmdPaintSmaller, "paint.smaller", "Brush Smaller", kKeysPaint, true, K(ImGuiKey_LeftBracket), kNone, 0},
    {kCmdPaintBigger, "paint.bigger", "Brush Bigger", kKeysPaint, true, K(ImGuiKey_RightBracket), kNone, 0},
    {kCmdViewFit, "view.fit", "Fit Canvas", kMenuView, false, K(ImGuiKey_0), K(ImGuiKey_Keypad0), 0},
    {kCmdViewZoom100, "view.zoom100", "Zoom 100%", kMenuView, false, K(ImGuiKey_1), K(ImGuiKey_Keypad1), 0},
    {kCmdViewFlip, "view.flip", "Flip Horizontal", kMenuView, false, K(ImGuiKey_Slash), kNone, 0},
    {kCmdViewRotL, "view.rotl", "Rotate Left", kMenuView, false, Shift(ImGuiKey_Comma), kNone, 0},
    {kCmdViewRotR, "view.rotr", "Rotate Right", kMenuView, false, Shift(ImGuiKey_Period), kNone, 0},
    {kCmdViewLevel, "view.level", "Level Canvas", kMenuView, false, Shift(ImGuiKey_Slash), kNone, 0},
    {kCmdViewFull, "view.full", "Fullscreen", kMenuView, false, K(ImGuiKey_F11), kNone, 0},
    {kCmdLoopIn, "loop.in", "Mark Loop Start", kMenuPlayback, false, Shift(ImGuiKey_I), kNone, 0},
    {kCmdLoopOut, "loop.out", "Mark Loop End", kMenuPlayback, false, Shift(ImGuiKey_O), kNone, 0},
};

// The second value is the name used in files and the third the one shown to the user; nullptr
// there means that the file name is shown as well.
#define VELMO_KEY(k, f, d) {std::int32_t(k), f, d}
// Order matters: key capture takes the first pressed key of this list.
const KeyNameRow kKeyNames[kKeyNameCount] = {
    VELMO_KEY(ImGuiKey_A, "A", nullptr), VELMO_KEY(ImGuiKey_B, "B", nullptr), VELMO_KEY(ImGuiKey_C, "C", nullptr),
    VELMO_KEY(ImGuiKey_D, "D", nullptr), VELMO_KEY(ImGuiKey_E, "E", nullptr), VELMO_KEY(ImGuiKey_F, "F", nullptr),
    VELMO_KEY(ImGuiKey_G, "G", nullptr), VELMO_KEY(ImGuiKey_H, "H", nullptr), VELMO_KEY(ImGuiKey_I, "I", nullptr),
    VELMO_KEY(ImGuiKey_J, "J", nullptr), VELMO_KEY(ImGuiKey_K, "K", nullptr), VELMO_KEY(ImGuiKey_L, "L", nullptr),
    VELMO_KEY(ImGuiKey_M, "M", nullptr), VELMO_KEY(ImGuiKey_N, "N", nullptr), VELMO_KEY(ImGuiKey_O, "O", nullptr),
    VELMO_KEY(ImGuiKey_P, "P", nullptr), VELMO_KEY(ImGuiKey_Q, "Q", nullptr), VELMO_KEY(ImGuiKey_R, "R", nullptr),
    VELMO_KEY(ImGuiKey_S, "S", nullptr), VELMO_KEY(ImGuiKey_T, "T", nullptr), VELMO_KEY(ImGuiKey_U, "U", nullptr),
    VELMO_KEY(ImGuiKey_V, "V", nullptr), VELMO_KEY(ImGuiKey_W, "W", nullptr), VELMO_KEY(ImGuiKey_X, "X", nullptr),
    VELMO_KEY(ImGuiKey_Y, "Y", nullptr), VELMO_KEY(ImGuiKey_Z, "Z", nullptr),
    VELMO_KEY(ImGuiKey_0, "0", nullptr), VELMO_KEY(ImGuiKey_1, "1", nullptr), VELMO_KEY(ImGuiKey_2, "2", nullptr),
    VELMO_KEY(ImGuiKey_3, "3", nullptr), VELMO_KEY(ImGuiKey_4, "4", nullptr), VELMO_KEY(ImGuiKey_5, "5", nullptr),
    VELMO_KEY(ImGuiKey_6, "6", nullptr), VELMO_KEY(ImGuiKey_7, "7", nullptr), VELMO_KEY(ImGuiKey_8, "8", nullptr),
    VELMO_KEY(ImGuiKey_9, "9", nullptr),
    VELMO_KEY(ImGuiKey_F1, "F1", nullptr), VELMO_KEY(ImGuiKey_F2, "F2", nullptr), VELMO_KEY(ImGuiKey_F3, "F3", nullptr),
    VELMO_KEY(ImGuiKey_F4, "F4", nullptr), VELMO_KEY(ImGuiKey_F5, "F5", nullptr), VELMO_KEY(ImGuiKey_F6, "F6", nullptr),
    VELMO_KEY(ImGuiKey_F7, "F7", nullptr), VELMO_KEY(ImGuiKey_F8, "F8", nullptr), VELMO_KEY(ImGuiKey_F9, "F9", nullptr),
    VELMO_KEY(ImGuiKey_F10, "F10", nullptr), VELMO_KEY(ImGuiKey_F11, "F11", nullptr),
    VELMO_KEY(ImGuiKey_F12, "F12", nullptr),
    VELMO_KEY(ImGuiKey_Apostrophe, "Apostrophe", "'"), VELMO_KEY(ImGuiKey_Comma, "Comma", ","),
    VELMO_KEY(ImGuiKey_Minus, "Minus", "-"), VELMO_KEY(ImGuiKey_Period, "Period", "."),
    VELMO_KEY(ImGuiKey_Slash, "Slash", "/"), VELMO_KEY(ImGuiKey_Semicolon, "Semicolon", ";"),
    VELMO_KEY(ImGuiKey_Equal, "Equal", "="), VELMO_KEY(ImGuiKey_LeftBracket, "LeftBracket", "["),
    VELMO_KEY(ImGuiKey_Backslash, "Backslash", "\\"), VELMO_KEY(ImGuiKey_RightBracket, "RightBracket", "]"),
    VELMO_KEY(ImGuiKey_GraveAccent, "Grave", "`"), VELMO_KEY(ImGuiKey_Space, "Space", nullptr),
    VELMO_KEY(ImGuiKey_Enter, "Enter", nullptr), VELMO_KEY(ImGuiKey_Tab, "Tab", nullptr),
    VELMO_KEY(ImGuiKey_Escape, "Escape", "Esc"), VELMO_KEY(ImGuiKey_Backspace, "Backspace", nullptr),
    VELMO_KEY(ImGuiKey_Delete, "Delete", "Del"), VELMO_KEY(ImGuiKey_Insert, "Insert", "Ins"),
    VELMO_KEY(ImGuiKey_Home, "Home", nullptr), VELMO_KEY(ImGuiKey_End, "End", nullptr),
    VELMO_KEY(ImGuiKey_PageUp, "PageUp", "PgUp"), VELMO_KEY(ImGuiKey_PageDown, "PageDown", "PgDn"),
    VELMO_KEY(ImGuiKey_LeftArrow, "Left", nullptr), VELMO_KEY(ImGuiKey_RightArrow, "Right", nullptr),
    VELMO_KEY(ImGuiKey_UpArrow, "Up", nullptr), VELMO_KEY(ImGuiKey_DownArrow, "Down", nullptr),
    VELMO_KEY(ImGuiKey_Keypad0, "Num0", nullptr), VELMO_KEY(ImGuiKey_Keypad1, "Num1", nullptr),
    VELMO_KEY(ImGuiKey_Keypad2, "Num2", nullptr), VELMO_KEY(ImGuiKey_Keypad3, "Num3", nullptr),
    VELMO_KEY(ImGuiKey_Keypad4, "Num4", nullptr), VELMO_KEY(ImGuiKey_Keypad5, "Num5", nullptr),
    VELMO_KEY(ImGuiKey_Keypad6, "Num6", nullptr), VELMO_KEY(ImGuiKey_Keypad7, "Num7", nullptr),
    VELMO_KEY(ImGuiKey_Keypad8, "Num8", nullptr), VELMO_KEY(ImGuiKey_Keypad9, "Num9", nullptr),
    VELMO_KEY(ImGuiKey_KeypadDecimal, "NumDecimal", "Num."), VELMO_KEY(ImGuiKey_KeypadDivide, "NumDivide", "Num/"),
    VELMO_KEY(ImGuiKey_KeypadMultiply, "NumMultiply", "Num*"),
    VELMO_KEY(ImGuiKey_KeypadSubtract, "NumSubtract", "Num-"), VELMO_KEY(ImGuiKey_KeypadAdd, "NumAdd", "NumPlus"),
    VELMO_KEY(ImGuiKey_KeypadEnter, "NumEnter", nullptr),
};
#undef VELMO_KEY

using Bindings = std::array<std::array<Chord, 2>, kCmdCount>;

// All changeable state of the keymap. The live table is filled from kCommands by EnsureDefaults,
// then changed by a parsed file or by edits. The labels are derived from it, so every change to
// the live table has to be followed by RebuildLabels.
struct KeymapState {
  Bindings live{};
  // A copy of the live table that Restore puts back; it means nothing while hasSnapshot is false.
  Bindings snapshot{};
  bool hasSnapshot = false;
  // ResetAll and EnsureLoaded clear it to force a fresh copy of the table.
  bool defaultsLive = false;  // live bindings were set from the table at least once
  bool loaded = false;
  bool suspended = false;
  // Indexed by a command row's condition. Rows without a special condition use entry 0, so turning
  // that one off would disable all of them.
  std::array<bool, 3> conditions{true, true, true};
  // Stored text lets KeyLabel hand out a pointer without building a string on each call.
  std::array<std::array<char, kKeyLabelChars + 1>, kCmdCount> labels{};
};

KeymapState& State() {
  static KeymapState state;
  return state;
}

// kCmdCount fails this test, so the "not found" answer of FindCommand can be passed on and is
// turned away by the functions that check here.
bool ValidCommand(std::int32_t c) { return c >= 0 && c < kCmdCount; }
bool ValidSlot(std::int32_t s) { return s == kSlotPrimary || s == kSlotAlternate; }

// Returns null for a key that is not in the table; ChordText then writes an empty text.
const KeyNameRow* FindKeyRow(std::int32_t key) {
  for (const KeyNameRow& row : kKeyNames)
    if (row.key == key) return &row;
  return nullptr;
}

// Only slot 0 is labelled: by default edit.redo shows Ctrl+Y, and its alternate Ctrl+Shift+Z does
// not appear. It reads the live table directly and does not call EnsureDefaults, which itself ends
// by calling this.
void RebuildLabels() {
  KeymapState& s = State();
  for (std::int32_t c = 0; c < kCmdCount; ++c)
    Keymap::ChordDisplayText(s.live[std::size_t(c)][0], s.labels[std::size_t(c)].data(), kKeyLabelChars + 1);
}

// Defaults become live the first time anything reads or edits the bindings, so the self-test
// and unit tests see the table without touching keys.ini.
void EnsureDefaults() {
  KeymapState& s = State();
  if (s.defaultsLive) return;
  s.defaultsLive = true;
  for (std::int32_t c = 0; c < kCmdCount; ++c) {
    s.live[std::size_t(c)][0] = kCommands[c].primary;
    s.live[std::size_t(c)][1] = kCommands[c].alternate;
  }
  RebuildLabels();
}

// The modifiers must match exactly, not merely include the wanted ones. With Ctrl, Shift and Z
// down, Ctrl+Z does not match, so undo stays quiet, while the alternate chord of redo does.
bool KeyDownNow(const Chord& chord, bool repeat) {
  const ImGuiIO& io = ImGui::GetIO();
  if (chord.ctrl != std::uint8_t(io.KeyCtrl) || chord.shift != std::uint8_t(io.KeyShift) ||
      chord.alt != std::uint8_t(io.KeyAlt))
    return false;
  return ImGui::IsKeyPressed(ImGuiKey(chord.key), repeat);
}

}  // namespace

// Leaves out the spare member, so two chords that differ only there count as the same.
bool SameChord(const Chord& a, const Chord& b) {
  return a.key == b.key && a.ctrl == b.ctrl && a.shift == b.shift && a.alt == b.alt;
}

namespace Keymap {

std::int32_t CommandCount() { return kCmdCount; }
std::span<const KeyCommandRow> CommandTable() { return kCommands; }
std::span<const KeyNameRow> KeyNames() { return kKeyNames; }

// Ids are compared exactly, upper and lower case included, and kCmdCount means that no command has
// the id.
std::int32_t FindCommand(std::string_view id) {
  for (const KeyCommandRow& row : kCommands)
    if (id == row.id) return row.number;
  return kCmdCount;
}

// Matches the file name of a key without regard to case, not its display name: "delete" finds the
// key, "Del" does not. Returns 0 when nothing matches.
std::int32_t FindKey(std::string_view name) {
  for (const KeyNameRow& row : kKeyNames) {
    const std::size_t n = std::strlen(row.file);
    // Equal lengths are settled first, so the loop below can index both texts up to n; a
    // string_view need not end in a terminator.
    if (n != name.size()) continue;
    bool same = true;
    // The casts to unsigned char matter because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    for (std::size_t i = 0; i < n && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(row.file[i]));
    if (same) return row.key;
  }
  return 0;
}

// Runs its work once per process. The flag is set before the file is read, so a missing or
// unreadable file is not tried again on later calls.
void EnsureLoaded() {
  KeymapState& s = State();
  if (s.loaded) return;
  s.loaded = true;
  // Puts the table's defaults back first, so the file is applied over them and not over edits made
  // earlier.
  s.defaultsLive = false;
  EnsureDefaults();
  const std::string path = KeysIniPath();
  ParseFile(path.c_str());
  RebuildLabels();
}

// Applies a file over the bindings as they are now, without going back to the defaults. It does
// not mark the keymap as loaded, so a later first EnsureLoaded still starts over from the table
// and keys.ini.
void LoadFrom(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  EnsureDefaults();
  ParseFile(path);
  RebuildLabels();
}

void Save() {
  const std::string path = KeysIniPath();
  SaveTo(path.c_str());
}

void SaveTo(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  static_cast<void>(WriteFile(path));  // a failure is told in a notice at the next frame (PostWriteFailure)
}

// True when either slot's chord was pressed in this frame. Suspension and a condition that is off
// are checked first and silence both slots. Needs a current ImGui context, since the key state
// comes from there.
bool IsPressed(std::int32_t command) {
  if (!ValidCommand(command) || State().suspended || !IsCommandEnabled(command)) return false;
  EnsureDefaults();
  const KeymapState& s = State();
  for (const Chord& chord : s.live[std::size_t(command)])
    if (chord.Bound() && KeyDownNow(chord, kCommands[command].repeat)) return true;
  return false;
}

// Binds a chord and takes it away from any other slot that has it, so that one press does not fire
// two commands. Returns the command that lost it, or kCmdCount when none did or the arguments are
// out of range. An unbound chord just clears the slot. Nothing is written to disk here; that takes
// a call to Save.
std::int32_t SetChord(std::int32_t command, std::int32_t slot, const Chord& chord) {
  if (!ValidCommand(command) || !ValidSlot(slot)) return kCmdCount;
  EnsureDefaults();
  KeymapState& s = State();
  std::int32_t loser = kCmdCount;
  if (chord.Bound()) {
    for (std::int32_t c = 0; c < kCmdCount; ++c)
      for (std::int32_t k = 0; k < 2; ++k) {
        // Skips only the slot being set. The command's other slot is searched too, so moving a
        // chord from primary to alternate empties the primary, and the command itself is then
        // returned.
        if (c == command && k == slot) continue;
        Chord& other = s.live[std::size_t(c)][std::size_t(k)];
        if (other.Bound() && SameChord(other, chord)) {
          other = Chord{};
          // If several slots held the chord, the last command in table order is the one reported.
          loser = c;
        }
      }
  }
  Chord stored = chord;
  // Stored as zero whatever the caller passed in.
  stored.spare = 0;
  s.live[std::size_t(command)][std::size_t(slot)] = stored;
  RebuildLabels();
  return loser;
}

// Returns a copy, and an unbound chord for a command or slot out of range.
Chord GetChord(std::int32_t command, std::int32_t slot) {
  if (!ValidCommand(command) || !ValidSlot(slot)) return Chord{};
  EnsureDefaults();
  return State().live[std::size_t(command)][std::size_t(slot)];
}

void ResetCommand(std::int32_t command) {
  if (!ValidCommand(command)) return;
  EnsureDefaults();
  KeymapState& s = State();
  const Chord primary = kCommands[command].primary, alternate = kCommands[command].alternate;
  // An unbound default has nothing to clear elsewhere. Without this test, resetting layer.delete
  // would go looking for empty slots.
  if (primary.Bound()) {
    for (std::int32_t c = 0; c < kCmdCount; ++c) {
      // The command's own primary slot is left out because it is overwritten below, but its
      // alternate slot is searched, as the chord may have been moved there.
      if (c != command && SameChord(s.live[std::size_t(c)][0], primary)) s.live[std::size_t(c)][0] = Chord{};
      if (SameChord(s.live[std::size_t(c)][1], primary)) s.live[std::size_t(c)][1] = Chord{};
    }
  }
  s.live[std::size_t(command)][0] = primary;
  if (alternate.Bound()) {
    for (std::int32_t c = 0; c < kCmdCount; ++c) {
      if (SameChord(s.live[std::size_t(c)][0], alternate)) s.live[std::size_t(c)][0] = Chord{};
      if (c != command && SameChord(s.live[std::size_t(c)][1], alternate)) s.live[std::size_t(c)][1] = Chord{};
    }
  }
  s.live[std::size_t(command)][1] = alternate;
  RebuildLabels();
}

// Replaces both slots of every command with the table's chords and rebuilds the labels. The
// snapshot stays, so Restore can still undo this.
void ResetAll() {
  State().defaultsLive = false;
  EnsureDefaults();
}

// Copies the bindings so that later edits can be taken back. The defaults are made live first;
// otherwise the copy could be taken from a table not yet filled. A second call replaces the
// earlier copy.
void Snapshot() {
  EnsureDefaults();
  State().snapshot = State().live;
  State().hasSnapshot = true;
}

// Keeps the snapshot, so it can be restored again until DropSnapshot is called. Only memory
// changes; keys.ini is not rewritten.
void Restore() {
  KeymapState& s = State();
  if (!s.hasSnapshot) return;  // an empty snapshot would unbind every command
  s.live = s.snapshot;
  RebuildLabels();
}

void DropSnapshot() { State().hasSnapshot = false; }

// Reports the first key pressed in this frame together with the modifiers held. Ctrl, Shift and
// Alt are not in kKeyNames, so holding them alone captures nothing, but Escape and Enter are and
// come back like any other key. On false, out is left as it was.
bool CaptureChord(Chord& out) {
  const ImGuiIO& io = ImGui::GetIO();
  for (const KeyNameRow& row : kKeyNames) {
    // Passing false for repeat means that a key already held down does not count as a new press.
    if (!ImGui::IsKeyPressed(ImGuiKey(row.key), false)) continue;
    out = Chord{row.key, std::uint8_t(io.KeyCtrl), std::uint8_t(io.KeyShift), std::uint8_t(io.KeyAlt), 0};
    return true;
  }
  return false;
}

// Writes the modifiers in the fixed order Ctrl, Alt, Shift and then the key. Ctrl+Shift with the
// left bracket gives "Ctrl+Shift+LeftBracket" with file names and "Ctrl+Shift+[" without. The
// output is always terminated and is cut to capacity - 1 characters when it does not fit.
void ChordText(const Chord& chord, char* out, std::int32_t capacity, bool fileNames) {
  if (out == nullptr || capacity < 1) return;
  // Large enough for the longest case: 15 characters for the three modifiers and 12 for
  // "RightBracket" make 27.
  char text[64] = "";
  const KeyNameRow* row = chord.Bound() ? FindKeyRow(chord.key) : nullptr;
  if (row != nullptr) {
    const char* name = fileNames || row->display == nullptr ? row->file : row->display;
    std::snprintf(text, sizeof text, "%s%s%s%s", chord.ctrl ? "Ctrl+" : "", chord.alt ? "Alt+" : "",
                  chord.shift ? "Shift+" : "", name);
  }
  std::snprintf(out, std::size_t(capacity), "%s", text);
}

void ChordDisplayText(const Chord& chord, char* out, std::int32_t capacity) { ChordText(chord, out, capacity, false); }

std::string ChordString(const Chord& chord, bool fileNames) {
  char text[64];
  ChordText(chord, text, sizeof text, fileNames);
  return text;
}

// Depends only on the command's condition, not on suspension, which IsPressed checks separately.
bool IsCommandEnabled(std::int32_t command) {
  if (!ValidCommand(command)) return false;
  return State().conditions[std::size_t(kCommands[command].condition)];
}

void SetConditionEnabled(std::int32_t condition, bool on) {
  // The bound matches the three entries of the conditions array; other numbers are ignored.
  if (condition < 0 || condition > 2) return;
  State().conditions[std::size_t(condition)] = on;
}

// Only IsPressed looks at this flag. Labels, edits and CaptureChord go on working, so a chord can
// be captured without also running its command.
void SetSuspended(bool on) { State().suspended = on; }
bool IsSuspended() { return State().suspended; }

// keys.ini needs the live table and the "seen" marks of one parse; ui/keys_ini.cpp calls these.
Chord* LiveSlot(std::int32_t command, std::int32_t slot) {
  // Gives direct write access without the duplicate search of SetChord and without new labels, so
  // the caller has to see that the labels are rebuilt afterwards.
  if (!ValidCommand(command) || !ValidSlot(slot)) return nullptr;
  EnsureDefaults();
  return &State().live[std::size_t(command)][std::size_t(slot)];
}

void RefreshLabels() { RebuildLabels(); }

}  // namespace Keymap

// The pointer leads into static storage and stays valid, but the text behind it changes whenever
// the labels are rebuilt. It is empty for a number out of range and for a command without a
// primary chord.
const char* KeyLabel(std::int32_t command) {
  if (!ValidCommand(command)) return "";
  EnsureDefaults();
  return State().labels[std::size_t(command)].data();
}

std::string KeysIniPath() { return SettingsFilePath("keys.ini"); }

}  // namespace velmo
