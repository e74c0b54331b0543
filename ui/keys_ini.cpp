// keys.ini: a "[keys]" section with "id=chord" and "id.alt=chord" lines. Reading applies each
// line over the live bindings and then settles conflicts; writing replaces the file whole.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/write_failure.h"
#include "io/replace_file.h"
#include "ui/keymap.h"
#include "ui/line_reader.h"

namespace velmo::Keymap {
namespace {

constexpr std::size_t kKeysLineBytes = 256;  // a longer line keeps its first 255 characters

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Prefixes in any order (repeats allowed), then one key name; anything else unbinds.
Chord ParseChordValue(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  Chord chord;
  for (bool more = true; more;) {
    more = false;
    if (StartsWithNoCase(value, "Ctrl+")) { chord.ctrl = 1; value.remove_prefix(5); more = true; }
    else if (StartsWithNoCase(value, "Alt+")) { chord.alt = 1; value.remove_prefix(4); more = true; }
    else if (StartsWithNoCase(value, "Shift+")) { chord.shift = 1; value.remove_prefix(6); more = true; }
  }
  chord.key = FindKey(value);
  if (chord.key == 0) return Chord{};
  return chord;
}

}  // namespace

void ParseText(std::string_view text) {
  bool seen[kCmdCount][2] = {};
  for (std::string_view line : SplitIniLines(text, kKeysLineBytes)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\n'))
      value.remove_suffix(1);
    std::int32_t slot = kSlotPrimary;
    if (key.size() >= 5 && key.substr(key.size() - 4) == ".alt") {
      slot = kSlotAlternate;
      key.remove_suffix(4);
    }
    const std::int32_t command = FindCommand(key);
    Chord* live = LiveSlot(command, slot);
    if (live == nullptr) continue;
    *live = ParseChordValue(value);
    seen[command][slot] = true;
  }
  // Conflicts: a slot seen in the file beats a default; between equals the lower command number
  // keeps the chord, and within one command the primary.
  for (std::int32_t a = 0; a < kCmdCount * 2; ++a) {
    Chord* first = LiveSlot(a / 2, a % 2);
    for (std::int32_t b = a + 1; b < kCmdCount * 2 && first->Bound(); ++b) {
      Chord* second = LiveSlot(b / 2, b % 2);
      if (!second->Bound() || !SameChord(*first, *second)) continue;
      const bool firstSeen = seen[a / 2][a % 2], secondSeen = seen[b / 2][b % 2];
      if (secondSeen && !firstSeen) *first = Chord{};
      else *second = Chord{};
    }
  }
  RefreshLabels();
}

void ParseFile(const char* path) {
  std::string text;
  if (!ReadSettingsFile(path, text)) return;  // a missing file leaves the bindings as they are
  ParseText(text);
}

std::string FormatText() {
  std::string out = "[keys]\n";
  for (const KeyCommandRow& row : CommandTable()) {
    out += std::string(row.id) + "=" + ChordString(GetChord(row.number, kSlotPrimary), true) + "\n";
    out += std::string(row.id) + ".alt=" + ChordString(GetChord(row.number, kSlotAlternate), true) + "\n";
  }
  return out;
}

bool WriteFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  SaveFault fault = SaveFault::kNone;
  if (ReplaceFileContents(path, FormatText(), false, &fault) == ReplaceResult::kOk) return true;
  PostWriteFailure(WriteFailureText("save the shortcuts to", path, fault,
                                    "They apply until Velmo quits; the earlier file, if any, is kept as it was."),
                   "Shortcuts");
  return false;
}

}  // namespace velmo::Keymap
