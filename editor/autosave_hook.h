#pragma once
// Wires the editor to the autosaver: every edit of the film stands a running background write
// down before it changes anything, so the writer never reads a film that is being reshaped, and
// every change the editor records (a sheet edit, a card edit, an undo) starts the autosave's
// grace time, not only strokes.

#include <cstdint>

namespace velmo {

class Editor;
class Autosaver;

// The autosaver must outlive the hook (or DetachAutosaver must run first).
void AttachAutosaver(Editor& editor, Autosaver& autosaver);
void DetachAutosaver(Editor& editor);

// The editor's change counts the autosaver has heard of.
struct ChangesSeen {
  std::uint64_t all = 0;
  std::uint64_t large = 0;
};

// Once per frame: when the editor recorded changes since `seen`, tells the autosaver (at `now`;
// a large change as one) and brings `seen` up to date.
void NoteEditorChanges(const Editor& editor, Autosaver& autosaver, ChangesSeen& seen, double now);

}  // namespace velmo
