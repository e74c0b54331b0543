/*
 * Turns sheet gestures into cell changes on exposure tracks. The gesture functions map a film
 * frame to a cut and a cut-relative frame through the segment list, check locks, then build a
 * batch that goes to history at the end. Cell writes all go through RecordSheetCell, which changes
 * the track at once and logs the old and new value, so later steps of a gesture read the results
 * of earlier ones. Ripples work within a single cut. Block drops are judged first without changing
 * anything, and the verdict decides whether the target layers must be shoved.
 */
#include "editor/timeline_edits.h"

#include <algorithm>
#include <utility>

#include "editor/editor.h"
#include "model/commands/set_cut_length_command.h"
#include "model/commands/set_exposure_command.h"
#include "model/document.h"

namespace velmo {
namespace {

constexpr const char* kExposeLabel = "Expose Cel";

}  // namespace

// Frames here are relative to the cut, not the film. A missing cut, layer or track, or a negative
// frame, is silently ignored, so callers can't tell from the call whether anything was written.
void RecordSheetCell(Document& doc, BatchCommand& batch, std::int32_t cutIndex, std::int32_t layer, std::int32_t frame,
                     std::uint32_t cel) {
  Cut* cut = doc.CutAt(cutIndex);
  const Layer* l = doc.LayerAt(layer);
  ExposureTrack* track = cut ? cut->Track(layer) : nullptr;
  if (track == nullptr || l == nullptr || frame < 0) return;
  // Must be read before Expose overwrites the cell. One batch may record the same cell more than
  // once, as when DropBlock clears, shoves and then fills it, so each command holds the value live
  // at that moment and the order of the commands matters.
  const std::uint32_t before = std::uint32_t(track->At(frame));
  // Unchanged cells add no command, which lets PushSheetBatch recognise a gesture that did
  // nothing.
  if (before == cel) return;
  track->Expose(frame, cel);
  batch.Add(std::make_unique<SetExposureCommand>(cut->id, l->id, frame, before, cel, kExposeLabel));
}

namespace {

// The highest cut frame below max(cut length, track length) holding a cel; -1 when none.
std::int32_t LastUsedFrame(const Cut& cut, const ExposureTrack& track) {
  // Starts from the longer of the two lengths, so drawings held past the end of the cut are found
  // and rippled as well.
  for (std::int32_t i = std::max(cut.length, track.Length()) - 1; i >= 0; --i)
    if (track.At(i) >= 0) return i;
  return -1;
}

// A film frame resolved to a cut; cutIndex stays -1 when the frame lies outside the film.
struct CellAt {
  std::int32_t cutIndex = -1;
  std::int32_t cutFrame = 0;
};

CellAt Locate(const Document& doc, std::int32_t filmFrame) {
  const auto segments = SheetSegments(doc);
  const std::int32_t s = SegmentAtFrame(segments, filmFrame);
  if (s < 0) return {};
  return {segments[std::size_t(s)].cutIndex, filmFrame - segments[std::size_t(s)].start};
}

}  // namespace

// Lays the included cuts end to end. With cuts of 24, 10 and 12 frames and the middle one out of
// the timeline, the result is {0, 0, 24} and {2, 24, 12}: cutIndex is the index in the document,
// not the position in this list.
std::vector<SheetSegment> SheetSegments(const Document& doc) {
  std::vector<SheetSegment> out;
  std::int32_t start = 0;
  for (std::int32_t i = 0; i < doc.CutCount(); ++i) {
    const Cut* cut = doc.CutAt(i);
    if (cut == nullptr || !cut->inTimeline) continue;
    out.push_back({i, start, cut->length});
    start += cut->length;
  }
  return out;
}

std::int32_t SegmentAtFrame(const std::vector<SheetSegment>& segments, std::int32_t filmFrame) {
  for (std::size_t s = 0; s < segments.size(); ++s)
    if (filmFrame >= segments[s].start && filmFrame < segments[s].start + segments[s].length) return std::int32_t(s);
  return -1;
}

// A layer that doesn't exist counts as locked, so callers refuse or skip a bad index without a
// separate range check.
bool LayerLocked(const Document& doc, std::int32_t layer) {
  const Layer* l = doc.LayerAt(layer);
  return l == nullptr || l->locked;
}

void ShoveExposures(Document& doc, BatchCommand* batch, std::int32_t cutIndex, std::int32_t layer, std::int32_t from,
                    std::int32_t n) {
  Cut* cut = doc.CutAt(cutIndex);
  if (batch == nullptr || n < 1 || from < 0 || cut == nullptr || cut->Track(layer) == nullptr) return;
  const std::int32_t last = LastUsedFrame(*cut, *cut->Track(layer));
  // Nothing is drawn at or after `from`, so there is nothing to move and the cut must not grow.
  if (last < from) return;
  // The last drawing lands on last + n, which needs a length of last + n + 1. With last 10, length
  // 11 and n 2, the cut grows to 13. The growth joins the batch only if it applied, and goes in
  // ahead of the cell moves.
  if (last + n + 1 > cut->length) {
    auto grow = std::make_unique<SetCutLengthCommand>(cut->id, cut->length, last + n + 1);
    if (grow->Apply(doc) == kOk) batch->Add(std::move(grow));
  }
  // Runs from the back because cell i + n is overwritten: going forward would destroy drawings not
  // yet moved. Empty cells are carried too, so the gaps between drawings keep their size.
  for (std::int32_t i = last; i >= from; --i) {
    const std::uint32_t moved = std::uint32_t(cut->Track(layer)->At(i));
    RecordSheetCell(doc, *batch, cutIndex, layer, i + n, moved);
  }
  // The first n cells still hold their old drawings, since the loop above only wrote from from + n
  // onward.
  for (std::int32_t i = from; i < from + n; ++i)
    if (cut->Track(layer)->At(i) >= 0) RecordSheetCell(doc, *batch, cutIndex, layer, i, kNoCel);
}

void PullExposures(Document& doc, BatchCommand* batch, std::int32_t cutIndex, std::int32_t layer, std::int32_t from,
                   std::int32_t n) {
  Cut* cut = doc.CutAt(cutIndex);
  if (batch == nullptr || n < 1 || from < 0 || cut == nullptr || cut->Track(layer) == nullptr) return;
  const std::int32_t last = LastUsedFrame(*cut, *cut->Track(layer));
  if (last < from) return;
  // Runs forward, so each source cell is read before it is overwritten. With from 2, n 1 and last
  // 5, cells 2, 3 and 4 take the values of 3, 4 and 5, and the drawing that was in cell 2 is gone.
  for (std::int32_t i = from; i + n <= last; ++i)
    RecordSheetCell(doc, *batch, cutIndex, layer, i, std::uint32_t(cut->Track(layer)->At(i + n)));
  // The final n cells have no later source and would otherwise repeat drawings already moved; in
  // the example above this empties cell 5. The max keeps cells before `from` untouched when n
  // exceeds the remaining run.
  for (std::int32_t i = std::max(from, last - n + 1); i <= last; ++i)
    if (cut->Track(layer)->At(i) >= 0) RecordSheetCell(doc, *batch, cutIndex, layer, i, kNoCel);
}

// Takes ownership of the batch. An empty one is dropped without a history step or a change mark,
// and the false result becomes the gesture's own answer.
bool PushSheetBatch(Editor& ed, std::unique_ptr<BatchCommand> batch) {
  if (!batch || batch->ChildCount() == 0) return false;
  ed.history.Push(std::move(batch));
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

// Empties one cell and leaves later drawings where they are, unlike DeleteColumn, which closes the
// gap.
bool DeleteFrameAt(Editor& ed, std::int32_t layer, std::int32_t filmFrame) {
  const CellAt at = Locate(ed.document, filmFrame);
  if (at.cutIndex < 0 || LayerLocked(ed.document, layer)) return false;
  const ExposureTrack* track = ed.document.CutAt(at.cutIndex)->Track(layer);
  if (track == nullptr || track->At(at.cutFrame) < 0) return false;
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Delete Frame");
  RecordSheetCell(ed.document, *batch, at.cutIndex, layer, at.cutFrame, kNoCel);
  return PushSheetBatch(ed, std::move(batch));
}

bool InsertFrameAt(Editor& ed, std::int32_t layer, std::int32_t filmFrame) {
  const CellAt at = Locate(ed.document, filmFrame);
  if (at.cutIndex < 0 || LayerLocked(ed.document, layer)) return false;
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Insert Frame");
  ShoveExposures(ed.document, batch.get(), at.cutIndex, layer, at.cutFrame, 1);
  return PushSheetBatch(ed, std::move(batch));
}

// Inserting to the right starts the ripple one frame later, so the clicked column stays put. On
// the last frame of a cut that start equals the cut length, and the ripple still stays inside this
// cut.
bool InsertColumn(Editor& ed, std::int32_t filmFrame, bool right) {
  const CellAt at = Locate(ed.document, filmFrame);
  if (at.cutIndex < 0) return false;
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Insert Column");
  for (std::int32_t l = 0; l < ed.document.LayerCount(); ++l)
    if (!LayerLocked(ed.document, l))
      ShoveExposures(ed.document, batch.get(), at.cutIndex, l, at.cutFrame + (right ? 1 : 0), 1);
  return PushSheetBatch(ed, std::move(batch));
}

bool DeleteColumn(Editor& ed, std::int32_t filmFrame) {
  const CellAt at = Locate(ed.document, filmFrame);
  if (at.cutIndex < 0) return false;
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Delete Column");
  for (std::int32_t l = 0; l < ed.document.LayerCount(); ++l)
    if (!LayerLocked(ed.document, l)) PullExposures(ed.document, batch.get(), at.cutIndex, l, at.cutFrame, 1);
  return PushSheetBatch(ed, std::move(batch));
}

bool DeleteFrames(Editor& ed, const SheetBlock& block) {
  Document& doc = ed.document;
  if (block.layer1 <= block.layer0 || block.frame1 <= block.frame0) return false;
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Delete Frames");
  for (const SheetSegment& seg : SheetSegments(doc)) {
    // Clips the block to this cut. A block 5 .. 20 over cuts starting at 0 and 12 is handled as 5
    // .. 12 and then 12 .. 20; a cut outside the block gets f0 >= f1 and the frame loop doesn't
    // run.
    const std::int32_t f0 = std::max(block.frame0, seg.start);
    const std::int32_t f1 = std::min(block.frame1, seg.start + seg.length);
    for (std::int32_t l = std::max(0, block.layer0); l < std::min(block.layer1, doc.LayerCount()); ++l) {
      if (LayerLocked(doc, l)) continue;  // a locked layer keeps its drawings
      const ExposureTrack* track = doc.CutAt(seg.cutIndex)->Track(l);
      for (std::int32_t f = f0; track != nullptr && f < f1; ++f)
        if (track->At(f - seg.start) >= 0) RecordSheetCell(doc, *batch, seg.cutIndex, l, f - seg.start, kNoCel);
    }
  }
  return PushSheetBatch(ed, std::move(batch));
}

// Shifts both ends equally, so the size is kept. Nothing is clamped, so the result may lie outside
// the sheet until JudgeBlockDrop has checked it.
SheetBlock DropTarget(const BlockDrop& drop) {
  return {drop.source.layer0 + drop.layers, drop.source.layer1 + drop.layers, drop.source.frame0 + drop.frames,
          drop.source.frame1 + drop.frames};
}

DropVerdict JudgeBlockDrop(const Document& doc, const BlockDrop& drop) {
  const SheetBlock& s = drop.source;
  const SheetBlock t = DropTarget(drop);
  if ((drop.layers == 0 && drop.frames == 0) || s.layer1 <= s.layer0 || s.frame1 <= s.frame0)
    return DropVerdict::kRefused;
  if (t.layer0 < 0 || t.layer1 > doc.LayerCount()) return DropVerdict::kRefused;
  const auto segments = SheetSegments(doc);
  const std::int32_t ss = SegmentAtFrame(segments, s.frame0);
  const std::int32_t ts = SegmentAtFrame(segments, t.frame0);
  // Segments are contiguous, so equal segments for the first and last frame mean the whole block
  // lies in one cut. Source and target are tested separately and may be in different cuts.
  if (ss < 0 || ss != SegmentAtFrame(segments, s.frame1 - 1)) return DropVerdict::kRefused;
  if (ts < 0 || ts != SegmentAtFrame(segments, t.frame1 - 1)) return DropVerdict::kRefused;
  for (std::int32_t l = t.layer0; l < t.layer1; ++l)
    if (LayerLocked(doc, l)) return DropVerdict::kRefused;
  // A copy leaves its source unchanged, so only a move needs the source layers unlocked.
  for (std::int32_t l = s.layer0; !drop.copy && l < s.layer1; ++l)
    if (LayerLocked(doc, l)) return DropVerdict::kRefused;
  const SheetSegment& seg = segments[std::size_t(ts)];
  for (std::int32_t l = t.layer0; l < t.layer1; ++l) {
    const ExposureTrack* track = doc.CutAt(seg.cutIndex)->Track(l);
    for (std::int32_t f = t.frame0; track != nullptr && f < t.frame1; ++f) {
      // A move vacates its source, so drawings there don't block an overlapping target; for a copy
      // they stay and do count.
      const bool inSource = l >= s.layer0 && l < s.layer1 && f >= s.frame0 && f < s.frame1;
      if ((drop.copy || !inSource) && track->At(f - seg.start) >= 0) return DropVerdict::kShove;
    }
  }
  return DropVerdict::kClean;
}

bool DropBlock(Editor& ed, const BlockDrop& drop) {
  Document& doc = ed.document;
  const DropVerdict verdict = JudgeBlockDrop(doc, drop);
  if (verdict == DropVerdict::kRefused) return false;
  const SheetBlock& s = drop.source;
  const SheetBlock t = DropTarget(drop);
  const auto segments = SheetSegments(doc);
  const SheetSegment src = segments[std::size_t(SegmentAtFrame(segments, s.frame0))];
  const SheetSegment dst = segments[std::size_t(SegmentAtFrame(segments, t.frame0))];
  const std::int32_t rows = s.layer1 - s.layer0;
  const std::int32_t cols = s.frame1 - s.frame0;
  // Snapshot of the block by row and column, taken before any write because source and target may
  // overlap.
  std::vector<std::uint32_t> copied(std::size_t(rows) * std::size_t(cols), kNoCel);
  for (std::int32_t r = 0; r < rows; ++r) {
    const ExposureTrack* track = doc.CutAt(src.cutIndex)->Track(s.layer0 + r);
    for (std::int32_t c = 0; track != nullptr && c < cols; ++c)
      copied[std::size_t(r * cols + c)] = std::uint32_t(track->At(s.frame0 + c - src.start));
  }
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>(drop.copy ? "Copy Frames to Layer" : "Move Frames to Layer");
  // Clears the source before the shove, which would otherwise push the old drawings along when
  // both share a layer. Moving 4 .. 7 by one frame with frame 7 occupied clears 4 to 6, shoves
  // frame 7 to 10, then fills 5 to 7.
  if (!drop.copy)
    for (std::int32_t r = 0; r < rows; ++r)
      for (std::int32_t c = 0; c < cols; ++c)
        if (copied[std::size_t(r * cols + c)] != kNoCel)
          RecordSheetCell(doc, *batch, src.cutIndex, s.layer0 + r, s.frame0 + c - src.start, kNoCel);
  if (verdict == DropVerdict::kShove)
    for (std::int32_t l = t.layer0; l < t.layer1; ++l)
      ShoveExposures(doc, batch.get(), dst.cutIndex, l, t.frame0 - dst.start, cols);
  // Empty cells of the block are not written. dst.start still holds after a shove, because growing
  // the target cut changes its own length and not its start.
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c)
      if (copied[std::size_t(r * cols + c)] != kNoCel)
        RecordSheetCell(doc, *batch, dst.cutIndex, t.layer0 + r, t.frame0 + c - dst.start, copied[std::size_t(r * cols + c)]);
  return PushSheetBatch(ed, std::move(batch));
}

// Tests run in order, so the text names the first unmet condition. Keys on frames 4 and 5 leave no
// gap, while 4 and 8 leave 5 to 7 to fill.
const char* TweenMenuReason(const Document& doc, std::int32_t cutIndex, std::int32_t layer, std::int32_t cutFrame) {
  const Cut* cut = doc.CutAt(cutIndex);
  const ExposureTrack* track = cut ? cut->Track(layer) : nullptr;
  if (track == nullptr) return "needs a key";
  const std::int32_t prev = PrevDrawnFrame(doc, *track, cutFrame);
  if (prev < 0) return "needs a key";
  const std::int32_t next = NextDrawnFrame(doc, *track, cutFrame, cut->length);
  if (next < 0) return "needs a next key";
  if (next == prev + 1) return "no gap to fill";
  const Cel* a = doc.CelAt(track->At(prev));
  const Cel* b = doc.CelAt(track->At(next));
  if (a == nullptr || b == nullptr || a->strokes.empty() || b->strokes.empty()) return "keys need strokes";
  return nullptr;
}

}  // namespace velmo
