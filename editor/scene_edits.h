#pragma once
// The film's structural edits of scenes and cuts, shared by the Scenes card, the Animation menu
// and the cut band: new cut, duplicate cut, new scene, moving the active cut up or down through
// its scene and across scene borders, deleting an empty scene, renaming, a cut's length (typed
// or dragged) and leaving a cut out of the film. Each structural edit is one StructureCommand
// holding the structure before and after, pushed already applied; an edit that cannot apply
// changes nothing and records nothing. Lengths go through the cut band's SetCutLengthLive and
// CommitCutLength, so a length change is one "Cut Length" step whichever control made it.

#include <cstdint>
#include <functional>
#include <string>

namespace velmo {

class Document;
class Editor;

// Snapshot, run `mutation` (false: it did nothing, so the edit ends there), recount, mark the
// film changed, clamp the playhead into the film, push `label`. Answers whether it was pushed.
bool ApplyStructureEdit(Editor& ed, const char* label, const std::function<bool(Editor&)>& mutation);

// "New Cut": a 12-frame cut "NN · cut" in the active cut's scene, placed after that scene's last
// cut (after every cut of an earlier or the same scene), and made active.
bool NewCutEdit(Editor& ed);
// "Duplicate Cut": the active cut's copy "NN · copy" right after it, showing the same drawings
// (cel ids are shared, not copied) with the same camera keys; made active.
bool DuplicateCutEdit(Editor& ed);
// "New Scene": "SCENE N" with a first 12-frame cut, made active.
bool NewSceneEdit(Editor& ed);
// "Move Cut": step -1 up, +1 down. Within its scene the cut trades places with its neighbour;
// at the scene's edge it joins the neighbouring scene (the cut list keeps its order).
bool MoveActiveCutEdit(Editor& ed, std::int32_t step);
bool DeleteSceneEdit(Editor& ed, std::int32_t scene);
bool RenameSceneEdit(Editor& ed, std::int32_t scene, const std::string& name);
bool RenameCutEdit(Editor& ed, std::int32_t cut, const std::string& name);

// The cut's checkbox: the film is recounted at once; no undo step.
bool SetCutIncluded(Editor& ed, std::int32_t cut, bool included);
// The header's "all" and "none".
bool SetAllCutsIncluded(Editor& ed, bool included);
// A scene header's fold; saved with the film, no undo step.
bool ToggleSceneFolded(Editor& ed, std::int32_t scene);
// A typed length: read as an integer (non-numbers read as 0), clamped to 1..999; one
// "Cut Length" step when it differs.
bool CommitTypedCutLength(Editor& ed, std::int32_t cut, const std::string& text);

// Dragging a cut's length box: every full 4 px of horizontal movement is one frame, the rest
// stays in the accumulator; the length changes live and letting go records one step from the
// length at the press.
struct CutLengthDrag {
  float accumulated = 0.0f;
  std::int64_t cutId = -1;  // -1: no gesture
  std::int32_t startLength = 0;
};
void BeginCutLengthDrag(const Editor& ed, CutLengthDrag& drag, std::int32_t cut);
bool MoveCutLengthDrag(Editor& ed, CutLengthDrag& drag, float dx);
bool EndCutLengthDrag(Editor& ed, CutLengthDrag& drag);

// How many cuts belong to a scene.
std::int32_t CutsInScene(const Document& doc, std::int32_t scene);

}  // namespace velmo
