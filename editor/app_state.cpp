#include "editor/app_state.h"

#include "editor/autosave_hook.h"

namespace velmo {

AppState::AppState() {
  eraser.mode = kBrushEraser;
  editor.damage = &damage;
  editor.changed = &requests.document.unsavedChanges;
  AttachAutosaver(editor, autosaver);
}

AppState::~AppState() {
  DetachAutosaver(editor);
  audio.Close();
}

const BrushPreset& AppState::ActivePreset() const {
  return requests.tool.activeTool == Tool::kEraser ? eraser : pen;
}

}  // namespace velmo
