#pragma once
// Dear ImGui keeps the edit state of the text field typed in last, its undo steps with it, and
// takes it up again when a field of the same id is entered on the same text: Ctrl+Z in a rename
// field opened afresh would bring back what an earlier, cancelled edit typed. Every field that
// opens afresh (an inline rename, a rename popup, a dialog, a typed value, the Text tool's box)
// calls this as it opens, so its undo starts from the text it opened with.

namespace velmo {

// Forgets the edit state unless a field is being typed in now (that one keeps its own).
void ForgetIdleTextEdit();

}  // namespace velmo
