#pragma once
// --keymaptest: the keymap driven through a private interface context with synthetic key events:
// the default table, chord texts, which commands fire, key repeat, conditions, capture,
// rebinding, snapshot and restore, reset, and the keys-file round trip with bad lines.

#include <cstdint>
#include <vector>

namespace velmo::harness {

int RunKeymapSelfTest();

// Presses the chord for one interface frame and lists every command the keymap reports pressed
// in it; then releases everything and runs one empty frame. Needs a current interface context.
void PressChordForTest(int key, bool ctrl, bool shift, bool alt, std::vector<std::int32_t>& fired);

}  // namespace velmo::harness
