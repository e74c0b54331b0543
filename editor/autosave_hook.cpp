#include "editor/autosave_hook.h"

#include "editor/editor.h"
#include "io/autosave.h"

namespace velmo {

void AttachAutosaver(Editor& editor, Autosaver& autosaver) {
  editor.autosaver = [&autosaver] { autosaver.StopWorker(); };
}

void DetachAutosaver(Editor& editor) { editor.autosaver = nullptr; }

}  // namespace velmo
