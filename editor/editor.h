#pragma once
// Editor: the state of editing. It owns the film and its undo history, knows which cut, layer
// and frame the artist is on, carries the stroke engine, and turns each finished edit (a
// stroke, a fill, a flip, a frame cut or paste, a retime, a tween) into exactly one command.
// Where the change can be described before it is made, the action builds the command and lets
// its Apply make the change (ApplyAndPush), so the first time and every redo are one code path;
// only the live stroke, painted as the pen moves, is pushed already applied.
//
// Sections of the implementation:
//   editor.cpp            construction, adoption, look-ups, the cel an edit goes into
//   stroke_commit.cpp     pen-up and the shared raster / linework commits
//   cel_operations.cpp    clear, fill, flip
//   frame_operations.cpp  frame clipboard, duplicate layer, retime, new cel, remove key
//   block_transform.cpp   free transform of every cel in a block of the timeline
//   tween.cpp             linework in-betweens between two keys
//
// UI thread only. Every operation that changes the film first stands the background writer
// down through the `autosaver` hook when the owner has set it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/cel.h"
#include "model/document.h"
#include "model/exposure_track.h"
#include "model/history.h"
#include "model/image.h"
#include "model/line_stroke.h"
#include "model/pixel_rect.h"
#include "model/swatch_index_plane.h"
#include "paint/brush_preset.h"
#include "paint/stroke_engine.h"

namespace velmo {

class BatchCommand;
class Command;
struct SelectionMask;
struct FillOptions;
struct FreeTransform;

inline constexpr std::int32_t kEditorCanvasWidth = 1536;
inline constexpr std::int32_t kEditorCanvasHeight = 864;

// What the owner redraws: an inclusive rectangle grown by pixel edits (empty when x1 < x0) and
// a byte that asks for a full redraw after exposure and structure changes.
struct CanvasDamage {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = -1;
  std::int32_t y1 = -1;
  std::uint8_t redraw = 0;
};

// Layers layer0 .. layer1 - 1 by film frames frame0 .. frame1 - 1; may run across cuts.
struct FrameBlock {
  std::int32_t layer0 = 0;
  std::int32_t layer1 = 0;
  std::int32_t frame0 = 0;
  std::int32_t frame1 = 0;

  bool operator==(const FrameBlock&) const = default;
};

class Editor {
 public:
  Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;
  ~Editor();

  Document document;
  History history;
  std::int32_t activeCut = 0;
  std::int32_t activeLayer = 0;
  std::int32_t playhead = 0;  // film frame over the cuts in the timeline
  Cel* strokeCel = nullptr;   // the cel stroke input draws on; not owned
  StrokeEngine engine;
  // The selection the running raster stroke is clipped to, copied at pen-down so a selection
  // changed mid-stroke does not move the stroke's edge. The engine's clip points here or is null.
  SelectionMask strokeClip;
  // The pending stroke is an eraser's: ink it only thinned keeps its swatch, so a recolour still
  // reaches all of it. Set by BeginEngineStroke, cleared with the pending edit.
  bool strokeErases = false;
  Image beforeImage;           // the cel raster before the pending edit
  SwatchIndexPlane beforePlane;  // the cel's plane before the pending edit

  // Pending edit, armed by CelForDrawing and returned to idle by every commit.
  bool pendingNewCel = false;
  std::int32_t pendingCut = 0;
  std::int32_t pendingLayer = 0;
  std::int32_t pendingFrame = 0;
  std::int32_t inkSwatch = -1;  // set by stroke input; not reset by commits
  bool pendingDetached = false;
  std::int32_t detachedFrom = -1;
  std::int32_t holdStart = 0;
  std::int32_t holdEnd = 0;
  std::int32_t fillBehindCel = -1;
  std::int32_t fillStart = 0;
  std::int32_t fillEnd = 0;
  // The cel CelForDrawing made for the edit (new, or the copy of a shared one), -1 none, and the
  // track's length before a new cel grew it: an edit that keeps nothing takes both back.
  std::int32_t pendingCel = -1;
  std::int32_t pendingTrackLength = 0;

  // Frame clipboard: clipLayers x clipFrames cel ids (-1 empty), layer-major.
  std::int32_t clipLayers = 0;
  std::int32_t clipFrames = 0;
  std::vector<std::int32_t> clipCels;
  // The timeline's frame block; a paste moves it onto the pasted area.
  FrameBlock frameBlock;

  // Hooks the owner may point at its own records; each is skipped while unset.
  CanvasDamage* damage = nullptr;
  std::uint8_t* changed = nullptr;
  // Counts MarkChanged calls, so the autosave can tell that the film changed since it last looked.
  std::uint64_t changeCount = 0;
  // The unsaved mark before the first write of the live gesture under way (see MarkChangedLive).
  bool liveChangeOpen = false;
  std::uint8_t unsavedBeforeLiveChange = 0;
  // Counts the changes among them that put much work into the film at once (an import landing,
  // Paste Frames), whose autosave comes soon (Autosaver::NoteLargeChange).
  std::uint64_t largeChangeCount = 0;
  // Stands the background autosave writer down (Autosaver::StopWorker in the program).
  std::function<void()> autosaver;

  std::vector<std::uint8_t> workMask;  // changed-pixel and fill coverage of the current edit

  // ---- Film, look-ups and the cel an edit goes into (editor.cpp) ----
  // The one way to replace the film: everything that pointed into the old one is reset.
  void AdoptDoc(Document doc);
  // The cel an edit at the playhead on the active layer goes into: a shared cel is copied
  // first, an empty frame gets a new cel. Null when there is none to be had.
  Cel* CelForDrawing();
  ExposureTrack* CurrentTrack(std::int32_t* cutIndex = nullptr, std::int32_t* frame = nullptr);
  Cel* CurrentCel();
  // Runs of frames showing the cel over every track of every cut, stopping at 2.
  std::int32_t CelUseCount(std::int32_t celId) const;
  std::int32_t CutIdAt(std::int32_t index) const;
  std::int32_t LayerIdAt(std::int32_t index) const;

  // The one way the stroke engine starts (a brush or eraser stroke, a ruled line, and their live
  // previews): on the active layer's terms, clipped to `selection` (null: the whole canvas) on a
  // raster layer and never on a linework layer, whose strokes the selection does not cut. The
  // engine's Begin status.
  Status BeginEngineStroke(Image& target, const BrushPreset& preset, const StrokeSample& first,
                           const SelectionMask* selection);

  // ---- Commits (stroke_commit.cpp) ----
  void EndStroke(Cel* cel, bool changedPixels, PixelRect rect, const char* label, const SelectionMask* selection);
  void EndLineworkStroke(Cel* cel, bool changedPixels, PixelRect rect, const char* label);
  void CommitRasterEdit(Cel* cel, bool changedPixels, PixelRect rect, const char* label,
                        const SwatchIndexPlane* planeBefore, BatchCommand* batch);
  // Rebakes the cel from its strokes; strokes equal to `beforeStrokes` count as unchanged.
  // `rasterBefore`, when given, is the cel's picture before the edit, which its undo puts back.
  void CommitLineworkEdit(Cel* cel, bool changedStrokes, PixelRect rect, const char* label, StrokeList beforeStrokes,
                          BatchCommand* batch, const Image* rasterBefore = nullptr);
  void MakeExposeCelCommand(BatchCommand& batch, std::int32_t celId);
  // Empties the frames a pending new cel was exposed on and shortens the track to what it was.
  void ResetPendingExposures();

  // ---- Cel operations at the playhead (cel_operations.cpp) ----
  void ClearCel();
  void Fill(float x, float y, const FillOptions& settings, const BrushPreset& brush, const SelectionMask* selection,
            std::int32_t preferredSwatch, const Image* source);
  void FlipCel();

  // ---- Frame operations (frame_operations.cpp) ----
  void CutFrames(FrameBlock block, bool remove);
  FrameBlock PasteFrames(FrameBlock* outBlock);
  bool ExposeAt(std::int32_t layer, std::int32_t filmFrame, std::int32_t celId, BatchCommand* batch);
  void DuplicateLayer(std::int32_t index);
  void ExposeOn(std::int32_t n);
  void NewCel(bool copyPrevious);
  void RemoveKey();

  // ---- Block transform (block_transform.cpp); the caller pushes `batch` ----
  void Transform(FrameBlock block, const FreeTransform& params, const SelectionMask* selection,
                 std::int32_t excludedId, BatchCommand& batch);

  // ---- Tween (tween.cpp): null on success, else the refusal text ----
  const char* Tween(std::int32_t filmFrame);

  // ---- Shared by the operations ----
  // Makes the change by running the command's Apply and pushes it only when that succeeds;
  // answers the command's status (nothing is pushed or changed on failure).
  Status ApplyAndPush(std::unique_ptr<Command> command);
  // Commits a change at the pending cel made by `change`'s own Apply, grouped with the pending
  // exposures as CommitRasterEdit groups its patch. A failing Apply keeps nothing and undoes the
  // pending exposures.
  void CommitThroughCommand(Cel* cel, std::unique_ptr<Command> change, PixelRect rect, const char* label);
  void StandDownWriter();
  void MarkRedraw();
  void MarkChanged();
  // A live gesture (the opacity slider, a cut's length, the swatch colour picker) writes the
  // film while it is held: each write marks it changed, and a release that records no step (the
  // gesture ended where it began) puts the unsaved mark back as the gesture's first write found
  // it. A step, or any other change, ends the gesture's hold on the mark.
  void MarkChangedLive();
  void EndLiveChange();
  void GrowDamage(PixelRect rect);
  void ResetPending();
  // The cel's layer kind at the pending layer, -1 when there is no such layer.
  std::int32_t PendingLayerKind() const;
};

// A patch command that keeps the swatch ids of the rectangle as well as its pixels.
std::unique_ptr<Command> MakeCelPatchCommand(std::uint32_t celId, PixelRect rect, const Image& beforeImage,
                                             const Image& afterImage, const SwatchIndexPlane& beforePlane,
                                             const SwatchIndexPlane& afterPlane, const char* label);

// The linework stroke a pen gesture leaves: a point every 3 px of path, first and last kept,
// each with the brush's size response at the sample's pressure times its radius.
LineStroke CaptureLineStroke(const std::vector<StrokeSample>& samples, const BrushPreset& brush);

// Marks which strokes an eraser pass touches: any sample within its reach of any segment.
std::vector<bool> StrokesTouchedByEraser(const StrokeList& strokes, const std::vector<StrokeSample>& samples,
                                         const BrushPreset& brush);

// Gives the pixels that `lifted` (top-left at originX, originY) covers once moved by `t` the
// swatch id of the source pixel they sample, read from `before`; answers the box written.
PixelRect CarrySwatchIds(SwatchIndexPlane& plane, const SwatchIndexPlane& before, const Image& lifted,
                         std::int32_t originX, std::int32_t originY, const FreeTransform& t);

// Applies a free transform to a cel raster of width x height; the rectangle the transform
// touched (clamped to the canvas) comes back in `rect`. A swatch-index plane of the canvas size,
// when given, moves with the pixels (nearest neighbour): moved ink keeps its ids, the area the
// ink left loses them, pixels the selection leaves alone keep theirs.
void TransformCelPixels(Image& image, std::int32_t width, std::int32_t height, const FreeTransform& params,
                        const SelectionMask* selection, PixelRect& rect, SwatchIndexPlane* plane = nullptr);

}  // namespace velmo
