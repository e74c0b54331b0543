/*
 * Changes cut order and cut length in the document and records them as undo steps. A move is one
 * complete step, while a length drag calls SetCutLengthLive repeatedly and CommitCutLength once at
 * the end. Each change recounts the film's frames before clamping the playhead, because the clamp
 * needs the new count.
 */
#include "editor/cut_band_edits.h"

#include <algorithm>
#include <memory>

#include "editor/editor.h"
#include "editor/timeline_edits.h"
#include "model/commands/set_cut_length_command.h"
#include "model/commands/structure_command.h"
#include "model/document.h"

namespace velmo {

bool MoveCutInFilm(Editor& ed, std::uint32_t cutId, std::int32_t step) {
  Document& doc = ed.document;
  const auto segments = SheetSegments(doc);
  std::int32_t s = -1;
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (doc.CutAt(segments[i].cutIndex)->id == cutId) s = std::int32_t(i);
  // Positions count along the sheet's segments, not the document's cuts. An unknown id leaves s at
  // -1, which the next test refuses.
  const std::int32_t t = s + step;
  if (s < 0 || t < 0 || t >= std::int32_t(segments.size())) return false;
  ed.StandDownWriter();
  StructureSnapshot before;
  // Taken before the scene changes, so a failed move restores both scene and order, and undo gets
  // the same starting point.
  doc.CaptureStructure(before);
  Cut* moved = doc.CutAt(segments[std::size_t(s)].cutIndex);
  const Cut* target = doc.CutAt(segments[std::size_t(t)].cutIndex);
  if (target->scene != moved->scene) moved->scene = std::max(0, target->scene);
  if (doc.MoveCut(doc.CutIndexById(cutId), doc.CutIndexById(target->id)) != kOk) {
    doc.RestoreStructure(before);
    return false;
  }
  doc.RecountFrames();
  ed.playhead = std::clamp(ed.playhead, 0, std::max(0, doc.FilmFrameCount() - 1));
  ed.history.Push(std::make_unique<StructureCommand>("Move Cut", std::move(before), doc));
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

bool SetCutLengthLive(Editor& ed, std::uint32_t cutId, std::int32_t length) {
  Cut* cut = ed.document.CutById(cutId);
  length = std::clamp(length, 1, kMaxCutFrames);
  if (cut == nullptr || cut->length == length) return false;
  ed.StandDownWriter();
  cut->length = length;
  ed.document.RecountFrames();
  ed.playhead = std::clamp(ed.playhead, 0, std::max(0, ed.document.FilmFrameCount() - 1));
  // No history entry is made here, so a drag does not fill the undo list.
  ed.MarkChangedLive();
  ed.MarkRedraw();
  return true;
}

bool CommitCutLength(Editor& ed, std::uint32_t cutId, std::int32_t lengthAtPress) {
  const Cut* cut = ed.document.CutById(cutId);
  // A drag that returns to its starting length still has to end the live change, but leaves no
  // step.
  if (cut == nullptr || cut->length == lengthAtPress) {
    ed.EndLiveChange();
    return false;
  }
  // The cut already has its new length; a drag from 24 to 30 records just that pair.
  ed.history.Push(std::make_unique<SetCutLengthCommand>(cutId, lengthAtPress, cut->length));
  ed.MarkChanged();
  return true;
}

}  // namespace velmo
