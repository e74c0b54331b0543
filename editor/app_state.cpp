/*
 * Hooks the editor to this state's damage, change counter and autosaver, unhooks the autosaver at
 * the end, and derives the active brush and unsaved work from the request fields.
 */
#include "editor/app_state.h"

#include "editor/autosave_hook.h"
#include "editor/floating_pixels.h"
#include "io/staged_file.h"

namespace velmo {

AppState::AppState() {
  eraser.mode = kBrushEraser;
  editor.damage = &damage;
  editor.changed = &requests.document.unsavedChanges;
  AttachAutosaver(editor, autosaver);
}

AppState::~AppState() {
  // The hook refers to autosaver, a later member and so destroyed before editor.
  DetachAutosaver(editor);
  audio.Close();
  // The film goes, and with it the writer's guard of its file.
  if (!projectStamp.path.empty() && OpenProjectPath() == projectStamp.path) SetOpenProjectPath({});
}

bool AppState::Unsaved() const {
  const FloatState& f = requests.floating;
  // An active float that was lifted but not moved doesn't count; an unmoved paste does.
  return requests.document.unsavedChanges != 0 ||
         (f.floatActive && (f.floatPasted || !IsIdentityTransform(f.floatTransform)));
}

const BrushPreset& AppState::ActivePreset() const {
  return requests.tool.activeTool == Tool::kEraser ? eraser : pen;
}

}  // namespace velmo
