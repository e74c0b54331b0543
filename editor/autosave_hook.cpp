#include "editor/autosave_hook.h"

#include "editor/editor.h"
#include "io/autosave.h"

namespace velmo {

void AttachAutosaver(Editor& editor, Autosaver& autosaver) {
  editor.autosaver = [&autosaver] { autosaver.StopWorker(); };
}

void DetachAutosaver(Editor& editor) { editor.autosaver = nullptr; }

void NoteEditorChanges(const Editor& editor, Autosaver& autosaver, std::uint64_t& seen, double now) {
  if (editor.changeCount == seen) return;
  seen = editor.changeCount;
  autosaver.NoteChange(now);
}

}  // namespace velmo
