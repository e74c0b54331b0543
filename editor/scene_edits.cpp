/*
 * Edits the film's scenes and cuts along two undo paths, plus a few switches that record no step.
 * Structural edits hand a mutation to ApplyStructureEdit, which captures the structure, runs it
 * and either pushes one command or restores what was there. Length edits change the cut live and
 * then commit once against the old length. Inclusion and folding write to the document directly.
 * The edits that write to the document here call StandDownWriter first, and a new edit has to keep
 * that order.
 */
#include "editor/scene_edits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/cut_band_edits.h"
#include "editor/editor.h"
#include "model/commands/structure_command.h"

namespace velmo {
namespace {

// With 36 frames a playhead at 47 lands on 35; an empty film gives 0, not -1.
void ClampPlayheadToFilm(Editor& ed) {
  const std::int32_t frames = ed.document.FilmFrameCount();
  if (ed.playhead >= frames) ed.playhead = std::max(0, frames - 1);
}

// The recount comes before the clamp, which reads the film's frame count.
void AfterFilmLengthChange(Editor& ed) {
  ed.document.RecountFrames();
  ed.MarkChanged();
  ed.MarkRedraw();
  ClampPlayheadToFilm(ed);
}

// The number is the cut count plus one, so with three cuts the next is "04". The two escaped bytes
// are the UTF-8 middle dot, and snprintf cuts off what would overrun the buffer.
std::string CutName(const Document& doc, const char* kind) {
  char name[48];
  std::snprintf(name, sizeof name, "%02d \xC2\xB7 %s", int(doc.CutCount() + 1), kind);
  return name;
}

}  // namespace

bool ApplyStructureEdit(Editor& ed, const char* label, const std::function<bool(Editor&)>& mutation) {
  ed.StandDownWriter();
  StructureSnapshot before;
  ed.document.CaptureStructure(before);
  if (!mutation(ed)) {
    ed.document.RestoreStructure(before);  // a half-made change (a scene without its cut) goes too
    return false;
  }
  AfterFilmLengthChange(ed);
  // Built after the mutation and the recount, because the command is given the document in its
  // changed state.
  ed.history.Push(std::make_unique<StructureCommand>(label, std::move(before), ed.document));
  return true;
}

bool NewCutEdit(Editor& ed) {
  return ApplyStructureEdit(ed, "New Cut", [](Editor& e) {
    Document& doc = e.document;
    const Cut* current = doc.CutAt(e.activeCut);
    const std::int32_t scene = current != nullptr ? current->scene : -1;
    Cut* cut = doc.AddCut(CutName(doc, "cut"), 12, scene);
    if (cut == nullptr) return false;
    const std::int32_t last = doc.CutCount() - 1;
    // Finds the slot after the last cut whose scene is not later than the new one's. With cuts in
    // scenes 0, 0, 1, 1 and a new cut in scene 0, appended at index 4, p ends at 2 and the cut
    // moves there.
    std::int32_t p = 0;
    for (std::int32_t i = 0; i < last; ++i) {
      if (doc.cuts[std::size_t(i)]->scene <= cut->scene) p = i + 1;
    }
    static_cast<void>(doc.MoveCut(last, p));
    e.activeCut = p;
    return true;
  });
}

bool DuplicateCutEdit(Editor& ed) {
  if (ed.document.CutAt(ed.activeCut) == nullptr) return false;
  return ApplyStructureEdit(ed, "Duplicate Cut", [](Editor& e) {
    Document& doc = e.document;
    const std::int32_t source = e.activeCut;
    const Cut& from = *doc.cuts[std::size_t(source)];
    const std::int32_t length = from.length;
    const std::int32_t scene = from.scene;
    Cut* copy = doc.AddCut(CutName(doc, "copy"), length, scene);
    if (copy == nullptr) return false;
    // Looked up again after AddCut instead of reusing the earlier reference; the length and scene
    // were copied out beforehand for the same reason.
    const Cut& src = *doc.cuts[std::size_t(source)];  // the cut list may have grown
    copy->tracks = src.tracks;                         // the same cel ids: drawings are shared
    copy->cameraKeys = src.cameraKeys;
    static_cast<void>(doc.MoveCut(doc.CutCount() - 1, source + 1));
    e.activeCut = source + 1;
    return true;
  });
}

bool NewSceneEdit(Editor& ed) {
  return ApplyStructureEdit(ed, "New Scene", [](Editor& e) {
    Document& doc = e.document;
    char name[32];
    std::snprintf(name, sizeof name, "SCENE %d", int(doc.SceneCount() + 1));
    if (doc.AddScene(name) == nullptr) return false;
    if (doc.AddCut(CutName(doc, "cut"), 12, doc.SceneCount() - 1) == nullptr) return false;
    e.activeCut = doc.CutCount() - 1;
    return true;
  });
}

// Only the sign of step counts, so a step of 5 still moves one place. A cut at the outer edge of
// the first or last scene is refused before any snapshot is taken.
bool MoveActiveCutEdit(Editor& ed, std::int32_t step) {
  const Document& doc = ed.document;
  const std::int32_t i = ed.activeCut;
  const Cut* cut = doc.CutAt(i);
  if (cut == nullptr || step == 0) return false;
  const std::int32_t j = step < 0 ? i - 1 : i + 1;
  const Cut* neighbour = doc.CutAt(j);
  const bool swap = neighbour != nullptr && neighbour->scene == cut->scene;
  if (!swap) {
    if (step < 0 && cut->scene <= 0) return false;
    if (step > 0 && cut->scene >= doc.SceneCount() - 1) return false;
  }
  return ApplyStructureEdit(ed, "Move Cut", [=](Editor& e) {
    if (swap) {
      if (e.document.MoveCut(i, j) != kOk) return false;
      e.activeCut = j;
    } else {
      // Only the scene number changes, so activeCut stays right. With scenes 0, 0, 1 and the cut
      // at index 1 moved down, the list becomes 0, 1, 1.
      e.document.cuts[std::size_t(i)]->scene += step < 0 ? -1 : 1;
    }
    return true;
  });
}

bool DeleteSceneEdit(Editor& ed, std::int32_t scene) {
  return ApplyStructureEdit(ed, "Delete Scene",
                            [=](Editor& e) { return e.document.RemoveScene(scene) == kOk; });
}

bool RenameSceneEdit(Editor& ed, std::int32_t scene, const std::string& name) {
  const Scene* s = ed.document.SceneAt(scene);
  // An empty or unchanged name is turned away here, so it leaves no undo step behind.
  if (s == nullptr || name.empty() || s->name == name) return false;
  return ApplyStructureEdit(ed, "Rename Scene", [&](Editor& e) {
    e.document.SceneAt(scene)->name = name;
    return true;
  });
}

bool RenameCutEdit(Editor& ed, std::int32_t cut, const std::string& name) {
  const Cut* c = ed.document.CutAt(cut);
  if (c == nullptr || name.empty() || c->name == name) return false;
  return ApplyStructureEdit(ed, "Rename Cut", [&](Editor& e) {
    e.document.CutAt(cut)->name = name;
    return true;
  });
}

// Changes the film's length without a history step, so undo does not bring the checkbox back.
bool SetCutIncluded(Editor& ed, std::int32_t cut, bool included) {
  Cut* c = ed.document.CutAt(cut);
  if (c == nullptr || c->inTimeline == included) return false;
  ed.StandDownWriter();
  c->inTimeline = included;
  AfterFilmLengthChange(ed);
  return true;
}

bool SetAllCutsIncluded(Editor& ed, bool included) {
  bool changed = false;
  ed.StandDownWriter();
  for (auto& c : ed.document.cuts) {
    if (c->inTimeline != included) {
      c->inTimeline = included;
      changed = true;
    }
  }
  if (changed) AfterFilmLengthChange(ed);
  return changed;
}

bool ToggleSceneFolded(Editor& ed, std::int32_t scene) {
  Scene* s = ed.document.SceneAt(scene);
  if (s == nullptr) return false;
  ed.StandDownWriter();
  s->folded = !s->folded;
  ed.MarkChanged();
  return true;
}

bool CommitTypedCutLength(Editor& ed, std::int32_t cut, const std::string& text) {
  const Cut* c = ed.document.CutAt(cut);
  if (c == nullptr) return false;
  const long typed = std::strtol(text.c_str(), nullptr, 10);
  // Clamped while still a long, before narrowing to 32 bits, so a huge number becomes the maximum
  // instead of wrapping. Text without a leading number parses as 0 and becomes 1.
  const std::int32_t length = std::int32_t(std::clamp<long>(typed, 1, kMaxCutFrames));
  // The old length is read before the live change overwrites it; the commit needs it as the step's
  // starting point.
  const std::int32_t old = c->length;
  const std::uint32_t id = c->id;
  if (!SetCutLengthLive(ed, id, length)) return false;
  return CommitCutLength(ed, id, old);
}

void BeginCutLengthDrag(const Editor& ed, CutLengthDrag& drag, std::int32_t cut) {
  const Cut* c = ed.document.CutAt(cut);
  drag.accumulated = 0.0f;
  // The drag remembers the cut's id, not its index, so each move finds the same cut again even if
  // the list is reordered. The signed 64-bit field holds every 32-bit id and still leaves -1 free
  // for no gesture.
  drag.cutId = c != nullptr ? std::int64_t(c->id) : -1;
  drag.startLength = c != nullptr ? c->length : 0;
}

bool MoveCutLengthDrag(Editor& ed, CutLengthDrag& drag, float dx) {
  if (drag.cutId < 0) return false;
  const Cut* c = ed.document.CutById(std::uint32_t(drag.cutId));
  if (c == nullptr) return false;
  drag.accumulated += dx;
  // Two moves of 3 px add up to 6: one frame is taken and 2 px stay for the next move. Going left,
  // -6 gives -1 frame and leaves -2.
  const auto steps = std::int32_t(drag.accumulated / 4.0f);  // toward zero: the rest stays
  if (steps == 0) return false;
  drag.accumulated -= float(steps) * 4.0f;
  return SetCutLengthLive(ed, c->id, c->length + steps);
}

bool EndCutLengthDrag(Editor& ed, CutLengthDrag& drag) {
  if (drag.cutId < 0) return false;
  const std::uint32_t id = std::uint32_t(drag.cutId);
  // Ends the gesture before committing, so a second call returns false and records nothing.
  drag.cutId = -1;
  return CommitCutLength(ed, id, drag.startLength);
}

std::int32_t CutsInScene(const Document& doc, std::int32_t scene) {
  std::int32_t n = 0;
  for (const auto& c : doc.cuts) n += c->scene == scene ? 1 : 0;
  return n;
}

}  // namespace velmo
