#pragma once
// The dope sheet's edits of exposure tracks: ripple inserts and deletes, column edits, deleting
// a block, and dropping a block onto other layers. Each user gesture becomes one BatchCommand
// (each changed cell a "Expose Cel" SetExposureCommand) pushed only when it holds a change; the
// tracks are changed while the batch is built, so pushing does not apply it again.
//
// Ranges: every end in this file is exclusive (a run [key, end), a block frame0 .. frame1 - 1).
// Layers that are locked are never changed: column and block edits skip or refuse them.

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/app_requests.h"
#include "model/commands/batch_command.h"

namespace velmo {

class Document;
class Editor;

// One included cut on the film: its index, first film frame and length.
struct SheetSegment {
  std::int32_t cutIndex = -1;
  std::int32_t start = 0;
  std::int32_t length = 0;
};

std::vector<SheetSegment> SheetSegments(const Document& doc);
// The segment holding a film frame, -1 outside the film.
std::int32_t SegmentAtFrame(const std::vector<SheetSegment>& segments, std::int32_t filmFrame);
bool LayerLocked(const Document& doc, std::int32_t layer);

// Ripple later: drawings from `from` on move n frames later (the cut grows when the last one
// would leave it); [from, from + n) becomes empty.
void ShoveExposures(Document& doc, BatchCommand* batch, std::int32_t cutIndex, std::int32_t layer, std::int32_t from,
                    std::int32_t n);
// Ripple earlier: drawings after from + n move n frames earlier; the cut keeps its length.
void PullExposures(Document& doc, BatchCommand* batch, std::int32_t cutIndex, std::int32_t layer, std::int32_t from,
                   std::int32_t n);

// Writes one cell and records a "Expose Cel" command in the batch when its value changes.
void RecordSheetCell(Document& doc, BatchCommand& batch, std::int32_t cutIndex, std::int32_t layer,
                     std::int32_t cutFrame, std::uint32_t cel);

// Pushes the batch when it holds a change and marks the film changed and the canvas for redraw.
bool PushSheetBatch(Editor& ed, std::unique_ptr<BatchCommand> batch);

// The cell menu's edits; each answers whether one step was pushed. The single-cell edits refuse
// a locked layer; the column edits leave locked layers as they are.
bool DeleteFrameAt(Editor& ed, std::int32_t layer, std::int32_t filmFrame);
bool InsertFrameAt(Editor& ed, std::int32_t layer, std::int32_t filmFrame);
bool InsertColumn(Editor& ed, std::int32_t filmFrame, bool right);
bool DeleteColumn(Editor& ed, std::int32_t filmFrame);
bool DeleteFrames(Editor& ed, const SheetBlock& block);

// Why "Tween to Next Key" cannot run from a cut frame of a layer's track ("needs a key", "needs a
// next key", "no gap to fill", "keys need strokes"), or null when it can.
const char* TweenMenuReason(const Document& doc, std::int32_t cutIndex, std::int32_t layer, std::int32_t cutFrame);

// A block drag from `source` by (layers, frames); Ctrl makes it a copy.
struct BlockDrop {
  SheetBlock source;
  std::int32_t layers = 0;
  std::int32_t frames = 0;
  bool copy = false;
};

enum class DropVerdict : std::int32_t { kRefused = 0, kClean = 1, kShove = 2 };

DropVerdict JudgeBlockDrop(const Document& doc, const BlockDrop& drop);
SheetBlock DropTarget(const BlockDrop& drop);
// Applies an allowed drop as "Move Frames to Layer" or "Copy Frames to Layer".
bool DropBlock(Editor& ed, const BlockDrop& drop);

}  // namespace velmo
