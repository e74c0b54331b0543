// Clear, flip and fill of the cel at the playhead, each one undo step through the commits. Each
// works out the cel as it should end up, builds the patch or linework command from before and
// after, and lets the command's Apply change the cel, so doing and redoing are one code path.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "editor/editor.h"
#include "editor/linework_command.h"
#include "model/commands/cel_patch_command.h"
#include "model/palette.h"
#include "paint/bucket_fill.h"
#include "paint/linework.h"
#include "paint/paint_through_mask.h"
#include "paint/selection_mask.h"

namespace velmo {
namespace {

// The far edges are inclusive, hence the minus one.
PixelRect WholeCanvas(const Document& doc) { return {0, 0, doc.width - 1, doc.height - 1}; }

// Reversing whole 32-bit pixels keeps the four channel bytes of each pixel in order.
void MirrorRows(Image& image) {
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(image.Row(y));
    std::reverse(row, row + image.width);
  }
}

void MirrorRows(SwatchIndexPlane& plane) {
  // A plane without storage has no rows to reverse.
  if (!plane.HasStorage()) return;
  for (std::int32_t y = 0; y < plane.height; ++y) {
    std::uint16_t* row = plane.StoredRow(y);
    std::reverse(row, row + plane.width);
  }
}

}  // namespace

// CelForDrawing may leave a new or detached cel exposed at the playhead, so once it has returned a
// cel each path ends in a commit, even when there is nothing to clear. Those paths pass false for
// "changed".
void Editor::ClearCel() {
  Cel* cel = CelForDrawing();
  if (!cel) return;
  const PixelRect all = WholeCanvas(document);
  if (PendingLayerKind() == kLayerLinework) {
    if (pendingNewCel || cel->strokes.empty()) {
      CommitLineworkEdit(cel, false, all, "Clear Cel", {}, nullptr);
      return;
    }
    // The command holds the old strokes and an empty list, so undo has the whole drawing to bring
    // back.
    CommitThroughCommand(cel, std::make_unique<LineworkCommand>(cel->id, cel->strokes, StrokeList{}, "Clear Cel"), all,
                         "Clear Cel");
    return;
  }
  if (pendingNewCel) {
    CommitRasterEdit(cel, false, all, "Clear Cel", nullptr, nullptr);
    return;
  }
  Image cleared = cel->raster;
  // Zero in all four bytes is a fully transparent pixel. Only the copy is wiped here; the cel
  // still holds the "before" image that the patch needs.
  std::fill(cleared.pixels.begin(), cleared.pixels.end(), std::uint8_t{0});
  CommitThroughCommand(cel, std::make_unique<CelPatchCommand>(cel->id, all, cel->raster, cleared, "Clear Cel"), all,
                       "Clear Cel");
}

// Mirrors left to right, by stroke points on a linework layer and by pixels elsewhere. As in
// ClearCel, a cel with nothing to mirror still goes through a commit with no change.
void Editor::FlipCel() {
  Cel* cel = CelForDrawing();
  if (!cel) return;
  const PixelRect all = WholeCanvas(document);
  if (PendingLayerKind() == kLayerLinework) {
    if (pendingNewCel || cel->strokes.empty()) {
      CommitLineworkEdit(cel, false, all, "Flip Cel", {}, nullptr);
      return;
    }
    StrokeList mirrored = cel->strokes;
    // Mirroring about width - 1 matches the pixel flip, where column 0 trades places with the
    // last: on a canvas 100 wide, x = 10 goes to 89.
    const float right = float(document.width - 1);
    bool moved = false;  // a drawing lying on the mirror line flips onto itself: no edit
    for (LineStroke& stroke : mirrored)
      for (LinePoint& p : stroke.points) {
        // Compared before p.x is overwritten. On a canvas 101 wide a point at x = 50 maps to 50
        // and does not count as moved.
        moved = moved || p.x != right - p.x;
        p.x = right - p.x;
      }
    if (!moved) {
      CommitLineworkEdit(cel, false, all, "Flip Cel", {}, nullptr);
      return;
    }
    CommitThroughCommand(cel, std::make_unique<LineworkCommand>(cel->id, cel->strokes, std::move(mirrored), "Flip Cel"),
                         all, "Flip Cel");
    return;
  }
  if (pendingNewCel) {
    CommitRasterEdit(cel, false, all, "Flip Cel", nullptr, nullptr);
    return;
  }
  Image mirrored = cel->raster;
  MirrorRows(mirrored);
  // The swatch ids belong to the pixels: they mirror with them, or recolouring would paint
  // the other side of the drawing.
  std::unique_ptr<Command> patch;
  // Both planes go into the same patch as the pixels, so one undo turns back colours and swatch
  // ids together.
  if (cel->indexPlane.HasStorage()) {
    SwatchIndexPlane mirroredPlane = cel->indexPlane;
    MirrorRows(mirroredPlane);
    patch = MakeCelPatchCommand(cel->id, all, cel->raster, mirrored, cel->indexPlane, mirroredPlane, "Flip Cel");
  } else {
    patch = std::make_unique<CelPatchCommand>(cel->id, all, cel->raster, mirrored, "Flip Cel");
  }
  CommitThroughCommand(cel, std::move(patch), all, "Flip Cel");
}

// Finds the region in workMask, paints it on a copy of the raster, stamps the swatch ids on a copy
// of the plane where the layer keeps them, and commits the difference as one patch. Linework
// layers are turned away before CelForDrawing is called, so no commit is owed for them.
void Editor::Fill(float x, float y, const FillOptions& settings, const BrushPreset& brush,
                  const SelectionMask* selection, std::int32_t preferredSwatch, const Image* source) {
  const Layer* active = document.LayerAt(activeLayer);
  if (active && active->kind == kLayerLinework) return;
  Cel* cel = CelForDrawing();
  if (!cel) return;

  // The region may be read from another image, but the paint still lands on this cel.
  const Image& sample = source ? *source : cel->raster;
  PixelRect rect;
  // The mask found on the sample is applied to the cel's raster pixel for pixel, so both must have
  // the same size.
  const bool inside = std::isfinite(x) && std::isfinite(y) && sample.width == cel->raster.width &&
                      sample.height == cel->raster.height;
  const std::int32_t sx = ClickedPixel(x, sample.width);
  const std::int32_t sy = ClickedPixel(y, sample.height);
  // The test stops at the first failure: with a bad position or size the mask is not computed and
  // rect keeps its initial value.
  if (!inside || !FillWithGapClosing(sample, sx, sy, settings, workMask, rect) || rect.Empty()) {
    CommitRasterEdit(cel, false, rect, "Fill", nullptr, nullptr);
    return;
  }

  const Layer* layer = document.LayerAt(pendingLayer);
  const bool indexed = layer && layer->kind == kLayerCel;
  const bool alphaLocked = layer && layer->alphaLock;

  // The fill is worked out on copies; the patch built from them makes the change.
  const std::int32_t mode = alphaLocked ? kMaskRecolor : kMaskPaint;
  const std::uint32_t colour = BrushColorToRgba(brush.color);
  Image filled = cel->raster;
  // False means no pixel changed, for instance when the selection leaves out the whole region; no
  // patch is built then.
  if (!PaintThroughMask(filled, workMask.data(), rect, colour, brush.opacity, mode, selection)) {
    CommitRasterEdit(cel, false, rect, "Fill", nullptr, nullptr);
    return;
  }

  if (!indexed) {
    CommitThroughCommand(cel, std::make_unique<CelPatchCommand>(cel->id, rect, cel->raster, filled, "Fill"), rect,
                         "Fill");
    return;
  }
  const std::int32_t w = filled.width;
  // PaintThroughMask has already used the mask, so it can be trimmed now for the stamping below.
  // Byte 3 of a pixel is its alpha, and at width 100 pixel (5, 2) is mask entry 205. The rectangle
  // is clipped first to keep the indexes inside the image.
  if (mode == kMaskRecolor) {
    // Pixels that stay transparent under the alpha lock must not take the swatch.
    const std::int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
    const std::int32_t x1 = std::min(rect.x1, w - 1), y1 = std::min(rect.y1, filled.height - 1);
    for (std::int32_t py = y0; py <= y1; ++py) {
      const std::uint8_t* row = filled.Row(py);
      for (std::int32_t px = x0; px <= x1; ++px)
        if (row[px * 4 + 3] == 0) workMask[std::size_t(py) * std::size_t(w) + std::size_t(px)] = 0;
    }
  }
  SwatchIndexPlane filledPlane = cel->indexPlane;
  const std::int32_t swatch = FindSwatchByColor(document.palette, colour, preferredSwatch);
  SelectionCoverage coverage;
  if (selection) coverage = selection->View();
  // The same selection that limited the paint limits the ids, so pixels and swatches cover the
  // same area.
  StampSwatchIndex(filledPlane, w, filled.height, workMask, rect, selection ? &coverage : nullptr, swatch);
  std::unique_ptr<Command> patch;
  // Ids on either side, before or after, need the patch that carries planes; otherwise undo or
  // redo would leave ids that do not belong to the pixels.
  if (!filledPlane.IsEmpty() || !cel->indexPlane.IsEmpty())
    patch = MakeCelPatchCommand(cel->id, rect, cel->raster, filled, cel->indexPlane, filledPlane, "Fill");
  else
    patch = std::make_unique<CelPatchCommand>(cel->id, rect, cel->raster, filled, "Fill");
  CommitThroughCommand(cel, std::move(patch), rect, "Fill");
}

}  // namespace velmo
