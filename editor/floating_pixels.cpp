/*
 * Keeps floating pixels or strokes in buffers in app.requests.floating and renders them into the
 * cel, so the preview is the cel's real content until the float ends. LiftFloat and PastePixels
 * fill the buffers and floatRect, then StartFloat resets the transform, and ApplyFloatPreview
 * rebuilds the cel from the buffers after a change. CommitFloat or CancelFloat closes the edit
 * that the lift opened on the Editor, and both finish in DropFloat. TransformBoxInput drives this
 * once per frame, turning pointer and keys into a new transform, a commit or a cancel. The
 * autosave worker is stopped before a lift, paste, commit or cancel changes the cel.
 */
#include "editor/floating_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "editor/app_state.h"
#include "editor/selection_actions.h"
#include "model/commands/batch_command.h"
#include "paint/image_transform.h"
#include "paint/linework.h"
#include "paint/paint_through_mask.h"

namespace velmo {
namespace {

// Both corners are inclusive, so a rectangle wholly outside comes back inverted, which callers
// test with Empty(): with w = 100, columns 120 to 130 become 120 to 99.
PixelRect Clamped(PixelRect r, std::int32_t w, std::int32_t h) {
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, w - 1);
  r.y1 = std::min(r.y1, h - 1);
  return r;
}

// The pivot is the middle of the pixel area, not of the pixel indices: x = 10 and width = 5 span
// 10 to 15, so pivotX is 12.5.
FreeTransform IdentityAbout(const IntBox& r) {
  FreeTransform t;
  t.pivotX = float(r.x) + float(r.width) * 0.5f;
  t.pivotY = float(r.y) + float(r.height) * 0.5f;
  return t;
}

// Callers set floatRect first, because the pivot is taken from it. The playhead is stored as
// floatFrame so that a later commit still knows the float's frame after the playhead has moved.
void StartFloat(AppState& app, Cel* cel, bool linework, bool partial, bool pasted) {
  FloatState& f = app.requests.floating;
  f.floatTransform = IdentityAbout(f.floatRect);
  f.floatCel = cel;
  f.floatActive = true;
  f.floatHandle = kHandleNone;
  f.floatFrame = app.editor.playhead;
  f.floatLinework = linework;
  f.floatPartial = partial;
  f.floatPasted = pasted;
  f.floatWritten = PixelRect{};
}

// Both ranges are half-open, and an empty or inverted block holds nothing.
bool SheetBlockHolds(const SheetBlock& b, std::int32_t layer, std::int32_t frame) {
  return b.layer0 < b.layer1 && b.frame0 < b.frame1 && layer >= b.layer0 && layer < b.layer1 &&
         frame >= b.frame0 && frame < b.frame1;
}

FrameBlock AsFrameBlock(const SheetBlock& b) { return FrameBlock{b.layer0, b.layer1, b.frame0, b.frame1}; }

// The cel's swatch ids follow the previewed pixels: ink that left a pixel takes its id along,
// moved ink brings its own, and pasted ink (which carries none) leaves no stale id under it.
void FollowPlane(FloatState& f, Cel& cel) {
  if (!f.floatPlane.HasStorage()) return;
  // Works on a fresh copy of the ids saved at the lift, so repeated previews do not build on each
  // other's result.
  SwatchIndexPlane plane = f.floatPlane;
  const Image& base = f.floatBase;
  // On a size mismatch the cel keeps the plane it has, since the loops below index all three by
  // the same coordinates.
  if (plane.width != cel.raster.width || plane.height != cel.raster.height || base.width != plane.width ||
      base.height != plane.height)
    return;
  // A lift clears an id only where the base is fully transparent, so a pixel that was partly
  // selected keeps its id along with the ink left in it.
  if (!f.floatPasted) {
    const PixelRect lifted = Clamped(PixelRect{f.floatRect.x, f.floatRect.y, f.floatRect.x + f.floatRect.width - 1,
                                               f.floatRect.y + f.floatRect.height - 1},
                                     plane.width, plane.height);
    for (std::int32_t y = lifted.y0; y <= lifted.y1; ++y) {
      const std::uint8_t* px = base.Row(y);
      std::uint16_t* ids = plane.StoredRow(y);
      for (std::int32_t x = lifted.x0; x <= lifted.x1; ++x)
        if (px[std::size_t(x) * 4 + 3] == 0) ids[x] = kStoredNoSwatch;
    }
    // The ids are read from floatPlane, because the working copy has just lost those of the lifted
    // area.
    CarrySwatchIds(plane, f.floatPlane, f.floatPixels, f.floatRect.x, f.floatRect.y, f.floatTransform);
  } else {
    // A paste clears ids only where the four bytes really changed, so untouched pixels inside the
    // written rectangle keep theirs.
    const PixelRect w = Clamped(f.floatWritten, plane.width, plane.height);
    for (std::int32_t y = w.y0; y <= w.y1; ++y) {
      const std::uint8_t* now = cel.raster.Row(y);
      const std::uint8_t* was = base.Row(y);
      std::uint16_t* ids = plane.StoredRow(y);
      for (std::int32_t x = w.x0; x <= w.x1; ++x)
        if (std::memcmp(now + std::size_t(x) * 4, was + std::size_t(x) * 4, 4) != 0) ids[x] = kStoredNoSwatch;
    }
  }
  // A plane left without ids gives up its storage, which is why CommitFloat asks both the old and
  // the new plane whether they have any.
  if (plane.IsEmpty()) plane.Release();
  cel.indexPlane = std::move(plane);
}

// Copies instead of moving, so the buffers stay whole until DropFloat. Strokes are not covered
// here; linework floats restore them separately.
void RestoreCel(FloatState& f, Cel& cel) {
  cel.raster = f.floatOriginal;
  cel.indexPlane = f.floatPlane;
}

// The bounds are compared first because they are cheap; the scan then fails at the first pixel
// below 255, so one soft edge pixel makes the selection partial.
bool WholeCelSelected(const SelectionMask& sel, const Image& raster) {
  if (sel.width != raster.width || sel.height != raster.height || sel.bounds.x0 != 0 || sel.bounds.y0 != 0 ||
      sel.bounds.x1 != raster.width - 1 || sel.bounds.y1 != raster.height - 1)
    return false;
  return std::find_if(sel.coverage.begin(), sel.coverage.end(), [](std::uint8_t c) { return c != 255; }) ==
         sel.coverage.end();
}

// The copies were made from the pixels the cel holds now: the same size, the same bytes (read
// through once, far cheaper than the copies it spares).
bool PreparedFor(const PreparedLift& p, const Image& raster) {
  // The sizes of all four images are checked, but bytes are compared for `pixels` alone:
  // PrepareWholeLift fills `before` and `original` from the same raster, and `base` is blank.
  for (const Image* i : {&p.before, &p.original, &p.pixels, &p.base})
    if (i->width != raster.width || i->height != raster.height || i->pixels.size() != raster.pixels.size())
      return false;
  return !raster.pixels.empty() && std::memcmp(p.pixels.pixels.data(), raster.pixels.data(), raster.pixels.size()) == 0;
}

}  // namespace

// The result is all four copies or none: a refused Resize and a thrown bad_alloc both reset `out`,
// so PreparedFor cannot meet a half-filled set.
bool PrepareWholeLift(const Image& raster, PreparedLift& out) {
  out = PreparedLift();
  if (raster.Empty()) return false;
  try {
    for (Image* copy : {&out.before, &out.original, &out.pixels, &out.base}) {
      if (copy->Resize(raster.width, raster.height) != kOk) {
        out = PreparedLift();
        return false;
      }
      copy->ExpectFilled();
      if (copy == &out.base)
        std::memset(copy->pixels.data(), 0, copy->pixels.size());  // zero already, but not yet in memory
      else
        std::memcpy(copy->pixels.data(), raster.pixels.data(), raster.pixels.size());
    }
  } catch (const std::bad_alloc&) {
    out = PreparedLift();  // the lift copies for itself, as it would without these
    return false;
  }
  return true;
}

// The stored pointer is only compared with the addresses of the document's cels and is not
// dereferenced before a match, so it may be stale when this is called.
Cel* FloatCel(AppState& app) {
  FloatState& f = app.requests.floating;
  if (!f.floatActive || !f.floatCel) return nullptr;
  for (const auto& c : app.editor.document.cels)
    if (c.get() == f.floatCel) return f.floatCel;
  return nullptr;
}

// The comparison is exact on purpose of the callers' shortcut: a full turn of about 6.283 radians
// looks the same but is not identity, and goes through the rendering path.
bool IsIdentityTransform(const FreeTransform& t) {
  return t.offsetX == 0.0f && t.offsetY == 0.0f && t.scaleX == 1.0f && t.scaleY == 1.0f && t.rotation == 0.0f;
}

// Measures the strokes as they stand in the cel, so during a float the result is that of the last
// preview, not of floatStrokes.
PixelRect LineworkFloatBounds(AppState& app) {
  const Cel* cel = FloatCel(app);
  PixelRect r;
  if (!cel || !Linework::Bounds(cel->strokes, r)) return PixelRect{};
  r = Clamped(r, app.editor.document.width, app.editor.document.height);
  return r.Empty() ? PixelRect{} : r;
}

bool LiftFloat(AppState& app, PreparedLift* prepared) {
  Editor& ed = app.editor;
  FloatState& f = app.requests.floating;
  const SelectionMask& sel = app.requests.select.selection;
  const Layer* layer = ed.document.LayerAt(ed.activeLayer);
  // A frame that shows no cel is refused here, before CelForDrawing can change the film.
  const Cel* shown = ed.CurrentCel();
  if (!layer || !shown) return false;
  app.autosaver.StopWorker();
  if (layer->kind == kLayerLinework) {
    PixelRect bounds;
    // Linework is lifted only as a whole, so an existing selection refuses the lift.
    if (sel.HasSelection() || !Linework::Bounds(shown->strokes, bounds)) return false;
    Cel* cel = ed.CelForDrawing();
    if (!cel) return false;
    // These strokes stay untransformed for the life of the float: each preview starts from them
    // and a cancel puts them back.
    f.floatStrokes = cel->strokes;
    // The inclusive bounds become a size by adding one: x0 = 3 and x1 = 7 give a width of 5.
    f.floatRect = IntBox{bounds.x0, bounds.y0, bounds.x1 - bounds.x0 + 1, bounds.y1 - bounds.y0 + 1};
    StartFloat(app, cel, true, false, false);
    // StartFloat has emptied floatWritten; setting it to the strokes' present bounds makes the
    // first preview also redraw the area they occupied.
    f.floatWritten = LineworkFloatBounds(app);
    ApplyFloatPreview(app);
    return true;
  }
  // The drawing cel can differ from the shown one, as a shared drawing may be copied, so
  // everything below reads this cel.
  Cel* cel = ed.CelForDrawing();
  if (!cel) return false;
  // A mask whose size differs from the raster cannot be indexed with it and is treated as no
  // selection.
  const bool whole = !sel.HasSelection() || sel.width != cel->raster.width || sel.height != cel->raster.height;
  // All of the cel selected at full coverage lifts it whole too: the pixels as they are, nothing
  // left under them.
  const bool allSelected = !whole && WholeCelSelected(sel, cel->raster);
  // PreparedFor comes last because it may read the whole raster; the cheaper conditions rule it
  // out first.
  const bool ahead = prepared != nullptr && (whole || allSelected) && PreparedFor(*prepared, cel->raster);
  ed.beforeImage = ahead ? std::move(prepared->before) : cel->raster;
  f.floatOriginal = ahead ? std::move(prepared->original) : cel->raster;
  f.floatPlane = cel->indexPlane;
  const std::int32_t w = ed.document.width, h = ed.document.height;
  if (ahead) {
    f.floatPixels = std::move(prepared->pixels);
    f.floatBase = std::move(prepared->base);
    f.floatRect = IntBox{0, 0, w, h};
    // floatPartial is true when the whole cel was selected, as there is still a selection for the
    // commit to apply to the block and for CommitFloatLeftBehind to keep.
    StartFloat(app, cel, false, allSelected, false);
  } else if (whole) {
    f.floatPixels = cel->raster;
    f.floatBase = Image(w, h);
    f.floatRect = IntBox{0, 0, w, h};
    StartFloat(app, cel, false, false, false);
  } else {
    const PixelRect b = Clamped(sel.Bounds(), cel->raster.width, cel->raster.height);
    if (b.Empty()) return false;
    f.floatRect = IntBox{b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1};
    f.floatPixels = Image(f.floatRect.width, f.floatRect.height);
    for (std::int32_t y = b.y0; y <= b.y1; ++y) {
      const std::uint8_t* src = cel->raster.Row(y) + std::size_t(b.x0) * 4;
      const std::uint8_t* cov = sel.coverage.data() + std::size_t(y) * std::size_t(sel.width) + std::size_t(b.x0);
      std::uint8_t* dst = f.floatPixels.Row(y - b.y0);
      // Colour and alpha are scaled alike by the coverage, rounded to nearest: 200 at coverage 128
      // gives (25600 + 127) / 255 = 100, and coverage 255 leaves the value unchanged.
      for (std::int32_t x = 0; x < f.floatRect.width; ++x)
        for (int c = 0; c < 4; ++c) dst[x * 4 + c] = std::uint8_t((src[x * 4 + c] * cov[x] + 127) / 255);
    }
    // The base loses ink through the same coverage that scaled the lifted pixels, so a
    // half-covered pixel is split between the two.
    f.floatBase = cel->raster;
    (void)PaintThroughMask(f.floatBase, sel.coverage.data(), b, 0, 1.0f, kMaskErase, nullptr);
    StartFloat(app, cel, false, true, false);
  }
  ApplyFloatPreview(app);
  return true;
}

// Starts each time from the untouched buffers with the total transform, so a long drag does not
// resample pixels that were already resampled. Does nothing once the cel has left the film.
void ApplyFloatPreview(AppState& app) {
  FloatState& f = app.requests.floating;
  Cel* cel = FloatCel(app);
  if (!cel) return;
  // Kept before it is overwritten, since the redraw must cover where the float was as well as
  // where it is now.
  const PixelRect before = f.floatWritten;
  if (f.floatLinework) {
    cel->strokes = f.floatStrokes;
    TransformStrokes(cel->strokes, f.floatTransform);
    Linework::Rasterize(cel->strokes, cel->raster);
    f.floatWritten = LineworkFloatBounds(app);
  } else {
    cel->raster = f.floatBase;
    PixelRect written;
    TransformImage(cel->raster, f.floatPixels, f.floatRect.x, f.floatRect.y, f.floatTransform, written);
    f.floatWritten = written;
    // Runs after the raster and floatWritten are up to date, because the paste case compares the
    // new pixels inside that rectangle.
    FollowPlane(f, *cel);
  }
  if (!before.Empty()) app.editor.GrowDamage(before);
  if (!f.floatWritten.Empty()) app.editor.GrowDamage(f.floatWritten);
}

// floatHold is left as it is; callers that want the box to stay down set it themselves after the
// float has ended.
void DropFloat(AppState& app) {
  FloatState& f = app.requests.floating;
  f.floatActive = false;
  f.floatCel = nullptr;
  f.floatPasted = false;
  f.floatLinework = false;
  f.floatHandle = kHandleNone;
  f.floatPixels = Image();
  f.floatBase = Image();
  f.floatOriginal = Image();
  f.floatPlane = SwatchIndexPlane();
  f.floatStrokes.clear();
  app.editor.MarkRedraw();
}

void CancelFloat(AppState& app) {
  FloatState& f = app.requests.floating;
  Cel* cel = FloatCel(app);
  if (!f.floatActive) return;
  app.autosaver.StopWorker();  // the cel is about to change under a snapshot that may read it
  if (cel) {
    if (f.floatLinework) {
      cel->strokes = f.floatStrokes;
      Linework::Rasterize(cel->strokes, cel->raster);
      // The false flag and empty rectangle close the lift's pending edit without a step; the
      // strokes and raster must already be restored by then.
      app.editor.CommitLineworkEdit(cel, false, PixelRect{}, "Transform", f.floatStrokes, nullptr);
    } else {
      RestoreCel(f, *cel);
      app.editor.CommitRasterEdit(cel, false, PixelRect{}, "Transform", nullptr, nullptr);
    }
  } else {
    app.editor.ResetPending();  // the film the float was lifted from is gone
  }
  DropFloat(app);
}

void CommitFloat(AppState& app) {
  FloatState& f = app.requests.floating;
  if (!f.floatActive) return;
  Editor& ed = app.editor;
  Cel* cel = FloatCel(app);
  if (!cel) {
    ed.ResetPending();
    return DropFloat(app);
  }
  app.autosaver.StopWorker();
  const SheetBlock& block = app.requests.timeline.sheetBlock;
  // Uses the layer of the pending edit and the frame of the lift, since the active layer or
  // playhead may have moved on by now.
  const bool acrossBlock = SheetBlockHolds(block, ed.pendingLayer, f.floatFrame);
  const std::int32_t celId = std::int32_t(cel->id);

  if (f.floatLinework) {
    // The strokes are put back from the saved copy, so an unmoved float leaves the cel exactly as
    // it was.
    if (IsIdentityTransform(f.floatTransform)) {
      cel->strokes = f.floatStrokes;
      Linework::Rasterize(cel->strokes, cel->raster);
      ed.CommitLineworkEdit(cel, false, PixelRect{}, "Transform", f.floatStrokes, nullptr);
    } else {
      const PixelRect rect = LineworkFloatBounds(app);
      if (acrossBlock) {
        // The batch joins the cel's own edit and the transform of the rest of the block, so one
        // undo reverts both; an empty batch is not pushed.
        auto batch = std::make_unique<BatchCommand>("Transform");
        ed.CommitLineworkEdit(cel, true, rect, "Transform", f.floatStrokes, batch.get());
        ed.Transform(AsFrameBlock(block), f.floatTransform, nullptr, celId, *batch);
        if (batch->ChildCount() > 0) ed.history.Push(std::move(batch));
      } else {
        ed.CommitLineworkEdit(cel, true, rect, "Transform", f.floatStrokes, nullptr);
      }
    }
    return DropFloat(app);
  }

  // A paste is excluded because its pixels are new to the cel even when it was not moved.
  if (IsIdentityTransform(f.floatTransform) && !f.floatPasted) {
    RestoreCel(f, *cel);
    ed.CommitRasterEdit(cel, false, PixelRect{}, "Transform", nullptr, nullptr);
    return DropFloat(app);
  }
  // Renders once more so that the raster, the ids and floatWritten all belong to the final
  // transform before they are recorded.
  ApplyFloatPreview(app);
  const std::int32_t w = ed.document.width, h = ed.document.height;
  PixelRect rect = f.floatWritten;
  if (f.floatPasted) {
    if (Clamped(rect, w, h).Empty()) {  // placed off the canvas: the paste wrote nothing
      RestoreCel(f, *cel);
      ed.CommitRasterEdit(cel, false, PixelRect{}, "Paste Pixels", nullptr, nullptr);
      return DropFloat(app);
    }
  } else {
    // A lift also changes the place it came from: columns 10 to 19 moved right by 30 write 40 to
    // 49, and the recorded range must be 10 to 49.
    rect.Include(PixelRect{f.floatRect.x, f.floatRect.y, f.floatRect.x + f.floatRect.width - 1,
                           f.floatRect.y + f.floatRect.height - 1});
  }
  rect = Clamped(rect, w, h);
  // Undo has to return to the cel before the lift, not to the erased base or a preview.
  ed.beforeImage = f.floatOriginal;
  // The ids go into the same step as the pixels whenever either side has any.
  const bool ids = f.floatPlane.HasStorage() || cel->indexPlane.HasStorage();
  const SwatchIndexPlane* planeBefore = ids ? &f.floatPlane : nullptr;
  const PixelRect written = f.floatWritten;
  // A paste changes only its own cel, even when that lies in a selected block.
  if (!f.floatPasted && acrossBlock) {
    auto batch = std::make_unique<BatchCommand>("Transform");
    ed.CommitRasterEdit(cel, true, rect, "Transform", planeBefore, batch.get());
    // A partial lift restricts the block's transform to the same selection; a null mask stands for
    // whole cels.
    const SelectionMask* sel = f.floatPartial ? &app.requests.select.selection : nullptr;
    ed.Transform(AsFrameBlock(block), f.floatTransform, sel, celId, *batch);
    if (batch->ChildCount() > 0) ed.history.Push(std::move(batch));
  } else {
    ed.CommitRasterEdit(cel, true, rect, f.floatPasted ? "Paste Pixels" : "Transform", planeBefore, nullptr);
  }
  // The selection becomes the rectangle the float now covers, which must wait until ed.Transform
  // has read the old one. FillRect takes the far edge exclusively, so columns 40 to 49 are passed
  // as 40 to 50. A result wholly off the canvas leaves the selection alone.
  const PixelRect onCanvas = Clamped(written, w, h);
  if (!onCanvas.Empty()) {
    SelectionState& s = app.requests.select;
    s.selection.Resize(w, h);
    SelectionMask::FillRect(s.shapeMask, w, h, float(onCanvas.x0), float(onCanvas.y0), float(onCanvas.x1 + 1),
                            float(onCanvas.y1 + 1));
    s.selection.Combine(s.shapeMask.data(), w, h, kCombineReplace);
    RefreshSelection(app);
  }
  DropFloat(app);
}

void PastePixels(AppState& app) {
  Editor& ed = app.editor;
  ClipboardState& clip = app.requests.clipboard;
  const Layer* layer = ed.document.LayerAt(ed.activeLayer);
  if (clip.pixelClip.width < 1 || clip.pixelClip.height < 1 || !layer || layer->kind == kLayerLinework) return;
  // An existing float is baked in first because the paste reuses the same buffers; the checks
  // above come earlier, so a refused paste leaves that float active.
  CommitFloat(app);
  app.autosaver.StopWorker();
  Cel* cel = ed.CelForDrawing();
  if (!cel) return;
  FloatState& f = app.requests.floating;
  ed.beforeImage = cel->raster;
  f.floatOriginal = cel->raster;
  // Nothing is erased under a paste, so its base is the full raster.
  f.floatBase = cel->raster;
  f.floatPlane = cel->indexPlane;
  f.floatPixels = clip.pixelClip;
  f.floatRect = IntBox{clip.pixelClipOrigin.x, clip.pixelClipOrigin.y, clip.pixelClip.width, clip.pixelClip.height};
  StartFloat(app, cel, false, false, true);
  f.floatHold = false;
  // Also drops the selection that the commit above may have just made around the previous float.
  if (app.requests.select.selection.HasSelection()) {
    app.requests.select.selection.Clear();
    RefreshSelection(app);
  }
  app.requests.tool.activeTool = Tool::kTransform;
  ApplyFloatPreview(app);
}

// True means the drawing was made current and its block selected; a lift that finds nothing does
// not change the result. Refused during a stroke or playback.
bool FloatCelForTransform(AppState& app, std::int32_t cutIndex, std::int32_t layer, std::int32_t frameInCut,
                          std::int32_t count, PreparedLift* prepared) {
  Editor& ed = app.editor;
  const Cut* cut = ed.document.CutAt(cutIndex);
  if (count < 1 || !cut || !cut->inTimeline || !cut->Track(layer) || app.requests.stroke.strokeActive ||
      app.requests.playback.playing)
    return false;
  // Must come before the block, selection and tool are replaced, as the commit of an earlier float
  // reads the old block and selection.
  CommitFloat(app);
  ed.activeLayer = layer;
  ed.playhead = ed.document.CutStartFrame(cutIndex) + frameInCut;
  // The block is half-open: a cut starting at frame 24 with frameInCut 6 and count 3 gives frames
  // 30 to 33, the last excluded.
  app.requests.timeline.sheetBlock = SheetBlock{layer, layer + 1, ed.playhead, ed.playhead + count};
  app.requests.select.selection.Resize(ed.document.width, ed.document.height);
  // Selecting everything sends LiftFloat down its whole-cel route, where the prepared copies can
  // be used.
  app.requests.select.selection.SelectAll();
  RefreshSelection(app);
  app.requests.tool.activeTool = Tool::kTransform;
  app.requests.floating.floatHold = false;
  (void)LiftFloat(app, prepared);
  return true;
}

void CommitFloatBeforeFilmChange(AppState& app) {
  FloatState& f = app.requests.floating;
  // Leaves floatHold untouched when there is no float, so the transform tool may still lift by
  // itself afterwards.
  if (!f.floatActive) return;
  CommitFloat(app);
  f.floatHold = true;
}

void CommitFloatLeftBehind(AppState& app) {
  FloatState& f = app.requests.floating;
  if (!f.floatActive || f.floatFrame == app.editor.playhead || app.requests.playback.playing) return;
  const bool partial = f.floatPartial;
  CommitFloat(app);
  // CommitFloat has just selected the moved rectangle; after a whole-cel float that would make the
  // next frame's lift a partial one.
  if (!partial && app.requests.select.selection.HasSelection()) {
    app.requests.select.selection.Clear();
    RefreshSelection(app);
  }
}

// ---- The transform box ----

TransformBox TransformBoxOnScreen(const AppState& app) {
  const FloatState& f = app.requests.floating;
  const CanvasView& view = app.View();
  // The far edges are x + width and y + height, so the box runs around the outside of the pixels.
  const float x0 = float(f.floatRect.x), y0 = float(f.floatRect.y);
  const float x1 = x0 + float(f.floatRect.width), y1 = y0 + float(f.floatRect.height);
  // This order is also the handle numbering: PickTransformHandle returns the corner's index.
  const float cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
  TransformBox box;
  for (int i = 0; i < 4; ++i) {
    const TransformedPoint p = TransformPoint(f.floatTransform, cx[i], cy[i]);
    box.corners[std::size_t(i)] = view.CanvasToScreen({p.x, p.y});
  }
  // The knob stands out from the middle of the top edge, away from the box.
  const ViewPoint a = box.corners[0], b = box.corners[1], d = box.corners[3];
  const float mx = (a.x + b.x) * 0.5f, my = (a.y + b.y) * 0.5f;
  // The top edge turned a quarter gives a direction square to it, but on either side of the box,
  // since a mirrored float reverses the corner order.
  float nx = -(b.y - a.y), ny = b.x - a.x;
  const float len = std::sqrt(nx * nx + ny * ny);
  // A box scaled to zero width has no edge direction, so the knob goes straight up.
  if (len > 0.0f) {
    nx /= len;
    ny /= len;
  } else {
    nx = 0.0f;
    ny = -1.0f;
  }
  // The left edge shows which side is inside: with a = (100, 100), b = (200, 100) and d = (100,
  // 180) the direction is (0, 1), the product is 80, and the flip puts the knob at (150, 70).
  if (nx * (d.x - a.x) + ny * (d.y - a.y) > 0.0f) {  // pointing into the box: turn it round
    nx = -nx;
    ny = -ny;
  }
  box.knob = {mx + nx * kKnobDistance, my + ny * kKnobDistance};
  // A knob outside the canvas hole (a whole cel at fit zoom puts it under the toolbar) could not
  // be grabbed: it moves just inside, where it is picked before the box's inside.
  const FloatRect& hole = app.requests.view.canvasRect;
  const float margin = kHandleReach + 1.0f;
  // std::clamp needs its lower limit not above the upper one, so a hole of 20 pixels or less
  // leaves the knob where it is.
  if (hole.width > 2.0f * margin && hole.height > 2.0f * margin) {
    box.knob.x = std::clamp(box.knob.x, hole.x + margin, hole.x + hole.width - margin);
    box.knob.y = std::clamp(box.knob.y, hole.y + margin, hole.y + hole.height - margin);
  }
  return box;
}

std::int32_t PickTransformHandle(const TransformBox& box, ViewPoint p) {
  auto near = [&](ViewPoint q) { return std::fabs(p.x - q.x) <= kHandleReach && std::fabs(p.y - q.y) <= kHandleReach; };
  if (near(box.knob)) return kHandleRotate;
  for (std::int32_t i = 0; i < 4; ++i)
    if (near(box.corners[std::size_t(i)])) return i;
  // Inside when every edge's cross product has the same sign.
  bool pos = false, neg = false;
  // Only mixed signs mean outside, so the test works for a mirrored box too, and a point exactly
  // on an edge counts as inside.
  for (std::size_t i = 0; i < 4; ++i) {
    const ViewPoint a = box.corners[i], b = box.corners[(i + 1) % 4];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0.0f) pos = true;
    if (cross < 0.0f) neg = true;
  }
  return pos && neg ? kHandleNone : kHandleMove;
}

FloatButtons PlaceFloatButtons(const TransformBox& box, const FloatRect& bounds) {
  // A rotated box is measured by its upright extent on screen.
  float x0 = box.corners[0].x, x1 = x0, y0 = box.corners[0].y, y1 = y0;
  for (const ViewPoint& c : box.corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  const float r = kFloatButtonRadius;
  const float top = bounds.y + r, bottom = bounds.y + bounds.height - r;
  const float edge = kFloatButtonSpread + r;  // the middle keeps both buttons whole in the hole
  const float left = bounds.x + edge, right = bounds.x + bounds.width - edge;
  // A hole narrower than 58 pixels cannot hold both buttons, so they are centred in it instead.
  float mid = left <= right ? std::clamp((x0 + x1) * 0.5f, left, right) : bounds.x + bounds.width * 0.5f;
  // A button over the knob's reach would take its clicks (buttons are tried first).
  auto clearOfKnob = [&](float cx, float cy) {
    // Distance from the button's centre to the square of the knob's reach, zero within it: a
    // centre 16 to the side leaves 7, and 49 is not above 169, so the button is too close.
    const float dx = std::max(std::fabs(cx - box.knob.x) - kHandleReach, 0.0f);
    const float dy = std::max(std::fabs(cy - box.knob.y) - kHandleReach, 0.0f);
    return dx * dx + dy * dy > r * r;
  };
  auto clear = [&](float m, float cy) { return clearOfKnob(m - kFloatButtonSpread, cy) && clearOfKnob(m + kFloatButtonSpread, cy); };
  // Below the box, above it, above the knob; else on the hole's foot, stepped aside from the knob.
  const float tries[3] = {y1 + kFloatButtonGap, y0 - kFloatButtonGap, std::min(y0, box.knob.y) - kFloatButtonGap};
  for (const float y : tries)
    if (y >= top && y <= bottom && clear(mid, y)) return FloatButtons{{mid - kFloatButtonSpread, y}, {mid + kFloatButtonSpread, y}};
  const float y = bottom;
  if (!clear(mid, y) && left <= right) {
    // This is 39: the nearer button's centre ends 23 from the knob, 14 beyond its reach, one more
    // than the radius.
    const float away = kFloatButtonSpread + r + kHandleReach + 1.0f;
    // Steps to the side the buttons already lean to if it fits, else to the other; with room on
    // neither, the middle stays.
    if (box.knob.x + away <= right && (mid >= box.knob.x || box.knob.x - away < left)) mid = box.knob.x + away;
    else if (box.knob.x - away >= left) mid = box.knob.x - away;
  }
  return FloatButtons{{mid - kFloatButtonSpread, y}, {mid + kFloatButtonSpread, y}};
}

bool OverFloatButton(ViewPoint centre, ViewPoint pointer) {
  const float dx = pointer.x - centre.x, dy = pointer.y - centre.y;
  return dx * dx + dy * dy <= kFloatButtonRadius * kFloatButtonRadius;
}

// The transform is saved with the start point because DraggedTransform works from the press, not
// from the previous frame.
void BeginTransformDrag(AppState& app, std::int32_t handle, float canvasX, float canvasY) {
  FloatState& f = app.requests.floating;
  f.floatHandle = handle;
  f.floatDragStart = {canvasX, canvasY};
  f.floatDragTransform = f.floatTransform;
}

FreeTransform DraggedTransform(const AppState& app, float mx, float my, bool shift) {
  const FloatState& f = app.requests.floating;
  const FreeTransform& t0 = f.floatDragTransform;
  FreeTransform t = t0;
  const float sx = f.floatDragStart.x, sy = f.floatDragStart.y;
  // The pivot as it lies on the canvas now, since the offset carries it along.
  const float px = t0.pivotX + t0.offsetX, py = t0.pivotY + t0.offsetY;
  if (f.floatHandle == kHandleMove) {
    t.offsetX = t0.offsetX + (mx - sx);
    t.offsetY = t0.offsetY + (my - sy);
  } else if (f.floatHandle == kHandleRotate) {
    // Adds the angle swept since the press, so grabbing the knob off centre causes no jump.
    t.rotation = t0.rotation + std::atan2(my - py, mx - px) - std::atan2(sy - py, sx - px);
    // The total angle is snapped, not the sweep: 0.30 radians is 1.15 steps and becomes one step,
    // 0.2618.
    if (shift) t.rotation = std::round(t.rotation / kRotateSnap) * kRotateSnap;
  } else if (f.floatHandle >= 0 && f.floatHandle < 4) {
    const float c = std::cos(t0.rotation), s = std::sin(t0.rotation);
    // Turns the pointer and the start point back by the rotation, so that scaling follows the
    // box's own axes.
    const float mu = (mx - px) * c + (my - py) * s, mv = -(mx - px) * s + (my - py) * c;
    const float su = (sx - px) * c + (sy - py) * s, sv = -(sx - px) * s + (sy - py) * c;
    if (shift) {
      // An axis on which the drag began almost level with the pivot keeps its scale, as the ratio
      // would divide by nearly zero.
      if (std::fabs(su) > 0.001f) t.scaleX = t0.scaleX * (mu / su);
      if (std::fabs(sv) > 0.001f) t.scaleY = t0.scaleY * (mv / sv);
    } else if (su * su + sv * sv > 1e-6f) {
      // Projects the pointer onto the line from pivot to start point: start (40, 30) and pointer
      // (80, 60) give 5000 / 2500 = 2. Past the pivot the factor turns negative and mirrors the
      // float.
      const float k = (mu * su + mv * sv) / (su * su + sv * sv);
      t.scaleX = t0.scaleX * k;
      t.scaleY = t0.scaleY * k;
    }
  }
  return t;
}

void TransformBoxInput(AppState& app, const TransformBoxInputs& in) {
  FloatState& f = app.requests.floating;
  // A dope-sheet drag compares the tracks with how they were at its press: no box may be
  // lifted (which can copy a shared drawing onto them) or put down under it.
  if (app.requests.stroke.strokeActive || app.requests.timeline.sheetDragActive) return;
  // Comes before the lift below, so a float from the old frame is baked in before a new one is
  // taken from this frame.
  CommitFloatLeftBehind(app);
  if (!f.floatActive) {
    if (f.floatHold) {
      // The click that ends the hold is not used up: after the lift it goes on to pick a button or
      // handle in the same call.
      if (!in.freshClick) return;
      f.floatHold = false;
    }
    if (!LiftFloat(app)) return;
  }
  if (in.enter) {
    CommitFloat(app);
    // Without the hold, the next frame's call would lift the cel again at once.
    f.floatHold = true;
    return;
  }
  if (in.escape) {
    CancelFloat(app);
    f.floatHold = true;
    return;
  }
  const CanvasView& view = app.View();
  const ViewPoint m = view.ScreenToCanvas(in.pointer);
  // A drag in progress has a handle of zero or more, which relies on kHandleNone being negative.
  if (f.floatHandle >= 0) {
    const FreeTransform next = DraggedTransform(app, m.x, m.y, in.shift);
    // A preview rebuilds the whole raster, so it is skipped while the pointer rests.
    if (std::memcmp(&next, &f.floatTransform, sizeof next) != 0) {
      f.floatTransform = next;
      ApplyFloatPreview(app);
    }
    // The release is handled after the move, so the pointer's last position still counts.
    if (!in.primaryDown) f.floatHandle = kHandleNone;
    return;
  }
  if (!in.freshClick) return;
  const TransformBox box = TransformBoxOnScreen(app);
  const FloatButtons buttons = PlaceFloatButtons(box, app.requests.view.canvasRect);
  if (OverFloatButton(buttons.commit, in.pointer) || OverFloatButton(buttons.cancel, in.pointer)) {
    if (OverFloatButton(buttons.commit, in.pointer)) CommitFloat(app);
    else CancelFloat(app);
    f.floatHold = true;
    return;
  }
  const std::int32_t handle = PickTransformHandle(box, in.pointer);
  if (handle != kHandleNone) BeginTransformDrag(app, handle, m.x, m.y);
}

}  // namespace velmo
