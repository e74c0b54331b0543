/*
 * Edits a key's timing with the mouse, in two ways. A retime or hold resize copies the affected
 * cells into a KeyDrag at the press, writes the film live on updates, and ends in CommitKeyDrag,
 * which turns the difference from that copy into one batch, or in CancelKeyDrag, which writes the
 * copy back. Updates work from the press state, not from the previous update, so moving back and
 * forth does not add up. Dropping a key elsewhere has no live stage: JudgeKeyDrop gives the
 * verdict and DropKey builds its batch from it.
 */
#include "editor/key_drag.h"

#include <algorithm>
#include <memory>

#include "editor/editor.h"
#include "editor/timeline_edits.h"
#include "model/commands/batch_command.h"
#include "model/commands/set_cut_length_command.h"
#include "model/commands/set_exposure_command.h"
#include "model/document.h"

namespace velmo {
namespace {

const ExposureTrack* TrackOf(const Document& doc, std::int32_t cutIndex, std::int32_t layer) {
  const Cut* cut = doc.CutAt(cutIndex);
  return cut ? cut->Track(layer) : nullptr;
}

// A track may stop short of the cut's end or hold cells past it, so scans run to the longer of the
// two.
std::int32_t Limit(const Cut& cut, const ExposureTrack& track) { return std::max(cut.length, track.Length()); }

// The cell as it was at the press. Outside the snapshot it reads kNoCel, so frames that a hold
// grew into past the track go back to empty.
std::uint32_t Snap(const KeyDrag& d, std::int32_t f) {
  const std::int32_t i = f - d.snapStart;
  return i >= 0 && i < std::int32_t(d.snapshot.size()) ? d.snapshot[std::size_t(i)] : kNoCel;
}

// Live writes: only changed cells, so an unchanged frame past the track never grows it.
void Put(Document& doc, const KeyDrag& d, std::int32_t f, std::uint32_t cel) {
  ExposureTrack* track = doc.CutAt(d.cutIndex)->Track(d.layer);
  if (std::uint32_t(track->At(f)) != cel) track->Expose(f, cel);
}

// Writes the cut's length without a command; CommitKeyDrag records the change later. The frame
// recount must follow a changed length, and a length below 1 is raised to 1.
void SetLiveLength(Document& doc, const KeyDrag& d, std::int32_t length) {
  Cut* cut = doc.CutAt(d.cutIndex);
  length = std::max(length, 1);
  if (cut->length == length) return;
  cut->length = length;
  doc.RecountFrames();
}

// An index may point at a different cut or layer once the film has changed, so the ids taken at
// the press must match too. The TrackOf test comes first because it also proves that the cut
// exists before its id is read.
bool StillThere(const Document& doc, const KeyDrag& d) {
  const Layer* layer = doc.LayerAt(d.layer);
  return TrackOf(doc, d.cutIndex, d.layer) != nullptr && layer != nullptr && layer->id == d.layerId &&
         doc.CutAt(d.cutIndex)->id == d.cutId;
}

std::int32_t SnapEnd(const KeyDrag& d) { return d.snapStart + std::int32_t(d.snapshot.size()); }

// The drag owns the snapshot's cells and, past them, only what it writes later (a hold grown past
// the track); a retime's snapshot stops at the next drawing, whose cells it never touches.
void TakeSnapshot(const ExposureTrack& track, KeyDrag& d, std::int32_t from, std::int32_t to) {
  d.snapStart = from;
  d.snapshot.clear();
  for (std::int32_t f = from; f < to; ++f) d.snapshot.push_back(std::uint32_t(track.At(f)));
  // One past the last frame the drag may have written. A resize only moves it outward, so commit
  // and cancel also cover frames a hold reached before it was pulled back.
  d.furthest = to;
}

// Resets the drag first, so a refused start leaves nothing of an earlier drag behind. It refuses a
// locked layer, a missing track and a frame where no drawing starts.
bool StartCommon(const Document& doc, KeyDrag& d, std::int32_t cutIndex, std::int32_t layer, std::int32_t key) {
  d = KeyDrag{};
  const Layer* l = doc.LayerAt(layer);
  if (l == nullptr || l->locked || TrackOf(doc, cutIndex, layer) == nullptr) return false;
  std::int32_t end = 0;
  if (!KeyHold(doc, cutIndex, layer, key, end)) return false;
  const ExposureTrack& track = *TrackOf(doc, cutIndex, layer);
  d.cutIndex = cutIndex;
  d.layer = layer;
  d.cutId = doc.CutAt(cutIndex)->id;
  d.layerId = l->id;
  d.key = key;
  d.end = end;
  d.cel = std::uint32_t(track.At(key));
  d.prev = key > 0 ? std::uint32_t(track.At(key - 1)) : kNoCel;
  d.lengthAtPress = doc.CutAt(cutIndex)->length;
  return true;
}

// The cells from the key on for a hold end at `newEnd`; answers the new extent.
std::int32_t LayOutHold(const KeyDrag& d, std::int32_t newEnd, std::vector<std::uint32_t>* cells) {
  if (cells) cells->assign(std::size_t(std::max(0, newEnd - d.key)), d.cel);
  // A shorter hold does not shorten the cut: its freed frames become empty and what follows keeps
  // its place.
  if (newEnd <= d.end) {
    if (cells) cells->resize(std::size_t(d.end - d.key), kNoCel);  // the freed frames; later runs stay
    return d.lengthAtPress;
  }
  // Growth eats into the runs after the hold in order, and what they cannot give pushes the end
  // out. With key 0, end 4, an empty run of 2, a drawing of 3 and length 9, an end at 8 takes 2
  // empty frames and 2 of the drawing, and the extent stays 9. An end at 9 finds only those 4 to
  // take, so the extent becomes 10.
  std::int32_t grow = newEnd - d.end;
  std::int32_t pos = newEnd;
  for (const auto& [cel, count] : d.runsAfter) {
    // An empty run gives up all its frames, a drawing's run all but one.
    const std::int32_t give = std::min(grow, cel == kNoCel ? count : count - 1);
    grow -= give;
    if (cells) cells->insert(cells->end(), std::size_t(count - give), cel);
    pos += count - give;
  }
  return std::max(pos, d.lengthAtPress);
}

void UpdateRetime(Document& doc, KeyDrag& d, std::int32_t n) {
  n = std::clamp(n, d.lower, d.upper);
  if (n == d.position) return;
  d.position = n;
  // The hold's old end stays fixed while the key moves, and a key at or past it keeps a single
  // frame. Say the previous drawing fills 0 to 3, the key sits at 4 with end 7, and the next
  // drawing starts at 9. Moving to 2 shows the cel on 2 to 6; moving to 5 shows it on 5 and 6,
  // with the previous drawing also on 4; moving to 8 shows it on 8 alone, with the previous
  // drawing through 6 and 7 empty.
  const std::int32_t keyEnd = n < d.end ? d.end : n + 1;
  for (std::int32_t f = d.snapStart; f < SnapEnd(d); ++f) {
    std::uint32_t cel = kNoCel;
    if (f < std::min(n, d.key)) cel = Snap(d, f);
    else if (f < std::min(n, d.end)) cel = d.prev;  // the previous drawing's hold absorbs the gap
    else if (f >= n && f < keyEnd) cel = d.cel;
    Put(doc, d, f, cel);
  }
}

void UpdateResize(Document& doc, KeyDrag& d, std::int32_t newEnd) {
  // A cut already past the frame limit (a shove can push it there) keeps its length but grows no more.
  const std::int32_t cap = std::max(kMaxCutLength, d.lengthAtPress);
  newEnd = std::clamp(newEnd, d.key + 1, std::max(d.key + 1, cap));
  std::int32_t extent = LayOutHold(d, newEnd, nullptr);
  // Pushed drawings can carry the extent past the cap even when the hold itself fits. Beyond the
  // press length the extent moves frame for frame with the hold's end, so one correction is
  // enough: with a cap of 10, an end at 10 and an extent of 11 come back to 9 and 10.
  if (extent > cap) {
    newEnd = std::max(d.key + 1, newEnd - (extent - cap));
    extent = LayOutHold(d, newEnd, nullptr);
  }
  if (newEnd == d.position) return;
  d.position = newEnd;
  std::vector<std::uint32_t> cells;
  LayOutHold(d, newEnd, &cells);
  const std::int32_t written = d.key + std::int32_t(cells.size());
  SetLiveLength(doc, d, std::max(d.lengthAtPress, extent));
  // The key's own frame shows the same cel throughout a resize, so the loop and the resize
  // snapshot both start one frame after it.
  for (std::int32_t f = d.key + 1; f < written; ++f) Put(doc, d, f, cells[std::size_t(f - d.key)]);
  // Past what the layout wrote: the cells as they were at the press (the snapshot reads empty past
  // the track). That keeps the drawings a shortened cut hides past its end, also after the hold
  // grew over them and came back.
  const std::int32_t top = std::max({SnapEnd(d), d.furthest, extent});
  for (std::int32_t f = written; f < top; ++f) Put(doc, d, f, Snap(d, f));
  d.furthest = std::max(d.furthest, extent);
}

}  // namespace

// Succeeds only on the first frame of a drawing's run, not on an empty frame or in the middle of a
// hold. `end` is one past the run, which may lie beyond the cut's end, and is left untouched on
// failure.
bool KeyHold(const Document& doc, std::int32_t cutIndex, std::int32_t layer, std::int32_t key, std::int32_t& end) {
  const ExposureTrack* track = TrackOf(doc, cutIndex, layer);
  if (track == nullptr || key < 0) return false;
  const std::int32_t cel = track->At(key);
  if (cel < 0 || (key > 0 && track->At(key - 1) == cel)) return false;
  const std::int32_t limit = Limit(*doc.CutAt(cutIndex), *track);
  end = key + 1;
  while (end < limit && track->At(end) == cel) ++end;
  return true;
}

bool BeginRetime(const Document& doc, KeyDrag& d, std::int32_t cutIndex, std::int32_t layer, std::int32_t key) {
  if (!StartCommon(doc, d, cutIndex, layer, key)) return false;
  const Cut& cut = *doc.CutAt(cutIndex);
  const ExposureTrack& track = *cut.Track(layer);
  // Finds where the run before the key begins, be it a drawing or a gap. A drawing on 0 to 2 with
  // the key at 3 gives start 0 and lower 1; the same drawing, a gap on 3 and 4 and the key at 5
  // give start 3 and lower 3.
  std::int32_t start = key;
  while (start > 0 && std::uint32_t(track.At(start - 1)) == d.prev) --start;
  if (key == 0 || (start == 0 && d.prev == kNoCel)) d.lower = 0;  // no drawing lies before
  else if (d.prev != kNoCel) d.lower = start + 1;  // the previous drawing keeps its first frame
  else d.lower = start;  // an empty gap may close up to the drawing before it
  // The key may move right through its own hold and the empty frames behind it, up to the frame
  // before the next drawing: a hold ending at 7 with the next drawing at 9 gives upper 8.
  std::int32_t stop = d.end;
  const std::int32_t limit = Limit(cut, track);
  while (stop < limit && track.At(stop) < 0) ++stop;
  // The key stays inside the cut: the cells a shortened cut hides past its end are not the drag's.
  stop = std::min(stop, std::max(cut.length, d.end));
  d.upper = stop - 1;
  // The snapshot spans exactly the frames the key can move over, which are also the only ones
  // UpdateRetime writes.
  TakeSnapshot(track, d, d.lower, stop);
  d.mode = KeyDragMode::kRetime;
  d.position = key;
  return true;
}

bool BeginHoldResize(const Document& doc, KeyDrag& d, std::int32_t cutIndex, std::int32_t layer,
                     std::int32_t key) {
  if (!StartCommon(doc, d, cutIndex, layer, key)) return false;
  const Cut& cut = *doc.CutAt(cutIndex);
  const ExposureTrack& track = *cut.Track(layer);
  TakeSnapshot(track, d, key + 1, Limit(cut, track));
  // Groups the frames after the hold into runs for LayOutHold: two empty frames and three of one
  // cel become (kNoCel, 2) and (cel, 3). Cells hidden past the cut's end are in the snapshot but
  // not in the runs, so growth does not push them along.
  for (std::int32_t f = d.end; f < cut.length; ++f) {
    const std::uint32_t cel = std::uint32_t(track.At(f));
    if (!d.runsAfter.empty() && d.runsAfter.back().first == cel) ++d.runsAfter.back().second;
    else d.runsAfter.push_back({cel, 1});
  }
  d.lower = key + 1;
  d.upper = kMaxCutLength;
  d.mode = KeyDragMode::kResizeHold;
  d.position = d.end;
  return true;
}

// `cutFrame` is the key's new frame in a retime and the hold's new exclusive end in a resize. When
// the target is gone the drag is dropped without restoring anything, since its indices may now
// name other cells.
void UpdateKeyDrag(Editor& ed, KeyDrag& d, std::int32_t cutFrame) {
  if (!d.Active()) return;
  if (!StillThere(ed.document, d)) {
    d = KeyDrag{};
    return;
  }
  ed.StandDownWriter();
  if (d.mode == KeyDragMode::kRetime) UpdateRetime(ed.document, d, cutFrame);
  else UpdateResize(ed.document, d, cutFrame);
  ed.MarkRedraw();
}

// The film already shows the result, so the batch takes its old values from the snapshot and its
// new ones from the live track. Frames that ended up as they began add no command.
bool CommitKeyDrag(Editor& ed, KeyDrag& d) {
  if (!d.Active() || !StillThere(ed.document, d)) {
    d = KeyDrag{};
    return false;
  }
  Document& doc = ed.document;
  const Cut& cut = *doc.CutAt(d.cutIndex);
  const Layer& layer = *doc.LayerAt(d.layer);
  const ExposureTrack& track = *cut.Track(d.layer);
  auto batch = std::make_unique<BatchCommand>(d.mode == KeyDragMode::kRetime ? "Retime Key" : "Resize Hold");
  if (cut.length != d.lengthAtPress)
    batch->Add(std::make_unique<SetCutLengthCommand>(cut.id, d.lengthAtPress, cut.length));
  const std::int32_t top = std::max(SnapEnd(d), d.furthest);
  for (std::int32_t f = d.snapStart; f < top; ++f) {
    const std::uint32_t before = Snap(d, f);
    const std::uint32_t after = std::uint32_t(track.At(f));
    if (before != after)
      batch->Add(std::make_unique<SetExposureCommand>(cut.id, layer.id, f, before, after, "Expose Cel"));
  }
  // Cleared before the push, so the drag is over whatever the push answers.
  d = KeyDrag{};
  return PushSheetBatch(ed, std::move(batch));
}

// Puts back the cells and the cut length from the press and leaves no undo step. On an inactive
// drag it only resets the state.
void CancelKeyDrag(Editor& ed, KeyDrag& d) {
  if (d.Active() && StillThere(ed.document, d)) {
    ed.StandDownWriter();
    const std::int32_t top = std::max(SnapEnd(d), d.furthest);
    for (std::int32_t f = d.snapStart; f < top; ++f) Put(ed.document, d, f, Snap(d, f));
    SetLiveLength(ed.document, d, d.lengthAtPress);
    ed.MarkRedraw();
  }
  d = KeyDrag{};
}

KeyDrop JudgeKeyDrop(const Document& doc, std::int32_t cutIndex, std::int32_t layer, std::int32_t key,
                     std::int32_t targetCut, std::int32_t targetLayer, std::int32_t targetFrame, bool copy) {
  KeyDrop out;
  std::int32_t end = 0;
  if (!KeyHold(doc, cutIndex, layer, key, end)) return out;
  const Cut* cut = doc.CutAt(targetCut);
  const ExposureTrack* target = TrackOf(doc, targetCut, targetLayer);
  const std::int32_t length = end - key;
  // A locked source layer blocks a move but not a copy, which leaves the source as it is.
  if (target == nullptr || LayerLocked(doc, targetLayer) || (!copy && LayerLocked(doc, layer))) return out;
  // The whole hold must fit in the target cut: three frames in a cut of 10 may land at 7 but not
  // at 8.
  if (targetFrame < 0 || targetFrame + length > cut->length) return out;
  if (targetCut == cutIndex && targetLayer == layer && targetFrame == key) return out;  // no move at all
  out.allowed = true;
  for (std::int32_t f = targetFrame; f < targetFrame + length; ++f) {
    // Frames the moved key itself leaves do not count as occupied. Moving a hold on 4 to 6 one
    // frame right checks only frame 7.
    const bool own = !copy && targetCut == cutIndex && targetLayer == layer && f >= key && f < end;
    if (!own && target->At(f) >= 0) out.occupied = true;
  }
  return out;
}

bool DropKey(Editor& ed, std::int32_t cutIndex, std::int32_t layer, std::int32_t key, std::int32_t targetCut,
             std::int32_t targetLayer, std::int32_t targetFrame, bool copy) {
  Document& doc = ed.document;
  const KeyDrop verdict = JudgeKeyDrop(doc, cutIndex, layer, key, targetCut, targetLayer, targetFrame, copy);
  std::int32_t end = 0;
  if (!verdict.allowed || !KeyHold(doc, cutIndex, layer, key, end)) return false;
  // Read before the source cells are cleared below, when the cel could no longer be found there.
  const std::uint32_t cel = std::uint32_t(TrackOf(doc, cutIndex, layer)->At(key));
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>(copy ? "Copy Key to Layer" : "Move Key to Layer");
  // The source is cleared before the target is written because the two may overlap. Moving 4 to 6
  // onto 5 to 7 in the other order would wipe 5 and 6 again.
  if (!copy)
    for (std::int32_t f = key; f < end; ++f) RecordSheetCell(doc, *batch, cutIndex, layer, f, kNoCel);
  if (verdict.occupied) ShoveExposures(doc, batch.get(), targetCut, targetLayer, targetFrame, end - key);
  for (std::int32_t f = targetFrame; f < targetFrame + (end - key); ++f)
    RecordSheetCell(doc, *batch, targetCut, targetLayer, f, cel);
  return PushSheetBatch(ed, std::move(batch));
}

}  // namespace velmo
