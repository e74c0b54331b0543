// Clear, flip and fill of the cel at the playhead, each one undo step through the commits.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "editor/editor.h"
#include "model/palette.h"
#include "paint/bucket_fill.h"
#include "paint/linework.h"
#include "paint/paint_through_mask.h"
#include "paint/selection_mask.h"

namespace velmo {
namespace {

PixelRect WholeCanvas(const Document& doc) { return {0, 0, doc.width - 1, doc.height - 1}; }

void MirrorRows(Image& image) {
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(image.Row(y));
    std::reverse(row, row + image.width);
  }
}

void MirrorRows(SwatchIndexPlane& plane) {
  if (!plane.HasStorage()) return;
  for (std::int32_t y = 0; y < plane.height; ++y) {
    std::uint16_t* row = plane.ids.data() + std::size_t(y) * std::size_t(plane.width);
    std::reverse(row, row + plane.width);
  }
}

}  // namespace

void Editor::ClearCel() {
  Cel* cel = CelForDrawing();
  if (!cel) return;
  const PixelRect all = WholeCanvas(document);
  if (PendingLayerKind() == kLayerLinework) {
    if (pendingNewCel || cel->strokes.empty()) {
      CommitLineworkEdit(cel, false, all, "Clear Cel", {}, nullptr);
      return;
    }
    StrokeList before = std::move(cel->strokes);
    cel->strokes.clear();
    CommitLineworkEdit(cel, true, all, "Clear Cel", std::move(before), nullptr);
    return;
  }
  if (pendingNewCel) {
    CommitRasterEdit(cel, false, all, "Clear Cel", nullptr, nullptr);
    return;
  }
  beforeImage = cel->raster;
  std::fill(cel->raster.pixels.begin(), cel->raster.pixels.end(), std::uint8_t{0});
  CommitRasterEdit(cel, true, all, "Clear Cel", nullptr, nullptr);
}

void Editor::FlipCel() {
  Cel* cel = CelForDrawing();
  if (!cel) return;
  const PixelRect all = WholeCanvas(document);
  if (PendingLayerKind() == kLayerLinework) {
    if (pendingNewCel || cel->strokes.empty()) {
      CommitLineworkEdit(cel, false, all, "Flip Cel", {}, nullptr);
      return;
    }
    StrokeList before = cel->strokes;
    const float right = float(document.width - 1);
    for (LineStroke& stroke : cel->strokes)
      for (LinePoint& p : stroke.points) p.x = right - p.x;
    CommitLineworkEdit(cel, true, all, "Flip Cel", std::move(before), nullptr);
    return;
  }
  if (pendingNewCel) {
    CommitRasterEdit(cel, false, all, "Flip Cel", nullptr, nullptr);
    return;
  }
  beforeImage = cel->raster;
  MirrorRows(cel->raster);
  // The swatch ids belong to the pixels: they mirror with them, or recolouring would paint
  // the other side of the drawing.
  const bool indexed = cel->indexPlane.HasStorage();
  if (indexed) {
    beforePlane = cel->indexPlane;
    MirrorRows(cel->indexPlane);
  }
  CommitRasterEdit(cel, true, all, "Flip Cel", indexed ? &beforePlane : nullptr, nullptr);
}

void Editor::Fill(float x, float y, const FillOptions& settings, const BrushPreset& brush,
                  const SelectionMask* selection, std::int32_t preferredSwatch, const Image* source) {
  const Layer* active = document.LayerAt(activeLayer);
  if (active && active->kind == kLayerLinework) return;
  Cel* cel = CelForDrawing();
  if (!cel) return;

  const Image& sample = source ? *source : cel->raster;
  PixelRect rect;
  const std::int32_t sx = std::int32_t(std::floor(x));
  const std::int32_t sy = std::int32_t(std::floor(y));
  const bool inside = std::isfinite(x) && std::isfinite(y) && sample.width == cel->raster.width &&
                      sample.height == cel->raster.height;
  if (!inside || !FillWithGapClosing(sample, sx, sy, settings, workMask, rect) || rect.Empty()) {
    CommitRasterEdit(cel, false, rect, "Fill", nullptr, nullptr);
    return;
  }

  const Layer* layer = document.LayerAt(pendingLayer);
  const bool indexed = layer && layer->kind == kLayerCel;
  const bool alphaLocked = layer && layer->alphaLock;
  beforeImage = cel->raster;
  if (indexed) beforePlane = cel->indexPlane;

  const std::int32_t mode = alphaLocked ? kMaskRecolor : kMaskPaint;
  const std::uint32_t colour = BrushColorToRgba(brush.color);
  const bool painted = PaintThroughMask(cel->raster, workMask.data(), rect, colour, brush.opacity, mode, selection);

  if (indexed && painted) {
    const std::int32_t w = cel->raster.width;
    if (mode == kMaskRecolor) {
      // Pixels that stay transparent under the alpha lock must not take the swatch.
      const std::int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
      const std::int32_t x1 = std::min(rect.x1, w - 1), y1 = std::min(rect.y1, cel->raster.height - 1);
      for (std::int32_t py = y0; py <= y1; ++py) {
        const std::uint8_t* row = cel->raster.Row(py);
        for (std::int32_t px = x0; px <= x1; ++px)
          if (row[px * 4 + 3] == 0) workMask[std::size_t(py) * std::size_t(w) + std::size_t(px)] = 0;
      }
    }
    const std::int32_t swatch = FindSwatchByColor(document.palette, colour, preferredSwatch);
    SelectionCoverage coverage;
    if (selection) coverage = selection->View();
    StampSwatchIndex(cel->indexPlane, w, cel->raster.height, workMask, rect, selection ? &coverage : nullptr, swatch);
  }
  const bool keepPlane = indexed && (!cel->indexPlane.IsEmpty() || !beforePlane.IsEmpty());
  CommitRasterEdit(cel, painted, rect, "Fill", keepPlane ? &beforePlane : nullptr, nullptr);
}

}  // namespace velmo
