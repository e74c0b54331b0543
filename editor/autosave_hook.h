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

// Once per frame: when the editor recorded changes since `seen`, tells the autosaver (at `now`)
// and brings `seen` up to date.
void NoteEditorChanges(const Editor& editor, Autosaver& autosaver, std::uint64_t& seen, double now);

}  // namespace velmo
