#pragma once
// Wires the editor to the autosaver: every edit of the film stands a running background write
// down before it changes anything, so the writer never reads a film that is being reshaped.

namespace velmo {

class Editor;
class Autosaver;

// The autosaver must outlive the hook (or DetachAutosaver must run first).
void AttachAutosaver(Editor& editor, Autosaver& autosaver);
void DetachAutosaver(Editor& editor);

}  // namespace velmo
