/*
 * Keeps autosave in step with editing: a callback stops its worker when the editor calls it, and a
 * comparison of change counts reports new changes.
 */
#include "editor/autosave_hook.h"

#include "editor/editor.h"
#include "io/autosave.h"

namespace velmo {

void AttachAutosaver(Editor& editor, Autosaver& autosaver) {
  editor.autosaver = [&autosaver] { autosaver.StopWorker(); };
}

void DetachAutosaver(Editor& editor) { editor.autosaver = nullptr; }

void NoteEditorChanges(const Editor& editor, Autosaver& autosaver, ChangesSeen& seen, double now) {
  if (editor.changeCount == seen.all && editor.largeChangeCount == seen.large) return;
  // Worked out before seen is overwritten: counts going from 5 and 1 to 8 and 2 give one
  // NoteLargeChange and no NoteChange.
  const bool large = editor.largeChangeCount != seen.large;
  seen = {editor.changeCount, editor.largeChangeCount};
  if (large) autosaver.NoteLargeChange(now);
  else autosaver.NoteChange(now);
}

}  // namespace velmo
