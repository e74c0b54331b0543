// One free transform applied to every distinct cel of a block of the timeline. A cel that is
// also shown outside the block is copied first, so the frames outside keep the old drawing.
// Swatch ids travel with the pixels they describe, so a moved drawing still recolours from the
// palette. A cel changed in place is changed by the command that records it (its Apply), so the
// transform and its redo are one code path.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/cel_patch_command.h"
#include "editor/linework_command.h"
#include "paint/free_transform.h"
#include "paint/image_transform.h"
#include "paint/linework.h"
#include "paint/paint_through_mask.h"
#include "paint/portable_math.h"
#include "paint/selection_mask.h"

namespace velmo {
namespace {

struct Collected {
  std::int32_t id = -1;
  std::int32_t layer = 0;  // layer of the first sighting: its kind decides raster or strokes
  bool sharedOutside = false;
};

std::int32_t ShownAt(const Document& doc, std::int32_t layer, std::int32_t filmFrame) {
  std::int32_t frame = 0;
  const std::int32_t ci = doc.CutAtFrame(filmFrame, &frame);
  const Cut* cut = ci >= 0 ? doc.CutAt(ci) : nullptr;
  const ExposureTrack* track = cut ? cut->Track(layer) : nullptr;
  return track ? track->At(frame) : -1;
}

// A plane that does not match the raster cannot follow it: its ids over the touched area no
// longer describe what is drawn there.
void ClearPlaneOver(SwatchIndexPlane& plane, PixelRect rect) {
  if (!plane.HasStorage() || rect.Empty()) return;
  const std::int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
  const std::int32_t x1 = std::min(rect.x1, plane.width - 1), y1 = std::min(rect.y1, plane.height - 1);
  for (std::int32_t y = y0; y <= y1; ++y)
    std::fill_n(plane.StoredRow(y) + x0, std::max(x1 - x0 + 1, 0), kStoredNoSwatch);
  if (plane.IsEmpty()) plane.Release();
}

bool PlaneFits(const SwatchIndexPlane& plane, std::int32_t width, std::int32_t height) {
  return plane.HasStorage() && plane.width == width && plane.height == height &&
         plane.stored.size() == std::size_t(width) * std::size_t(height);
}

}  // namespace

// Gives every pixel the moved ink covers the id of the source pixel nearest to where the
// resampler samples for it: TransformImage's inverse mapping exactly, with source pixel centres
// at whole coordinates, so a move by whole pixels carries every id to where its pixel went. A
// source pixel without ink carries nothing, so the bilinear fringe of the ink never takes over
// the id of a pixel it only brushes. `before` holds the ids as they were before anything moved;
// `lifted` sits with its top-left pixel at (originX, originY) of that plane. Returns the box of
// ids written.
PixelRect CarrySwatchIds(SwatchIndexPlane& plane, const SwatchIndexPlane& before, const Image& lifted,
                         std::int32_t originX, std::int32_t originY, const FreeTransform& t) {
  PixelRect carried;
  const std::int32_t lw = lifted.width, lh = lifted.height;
  if (lw < 1 || lh < 1 || lifted.pixels.size() != std::size_t(lw) * std::size_t(lh) * 4) return carried;
  if (originX < 0 || originY < 0 || originX + lw > before.width || originY + lh > before.height) return carried;
  if (!(std::fabs(t.scaleX) >= 0.0001f) || !(std::fabs(t.scaleY) >= 0.0001f)) return carried;  // draws nothing
  for (const float v : {t.pivotX, t.pivotY, t.offsetX, t.offsetY, t.scaleX, t.scaleY, t.rotation})
    if (!std::isfinite(v)) return carried;

  // Where the lifted pixels can land, bounded as the resampler bounds it.
  const float cornersX[4] = {float(originX), float(originX + lw), float(originX), float(originX + lw)};
  const float cornersY[4] = {float(originY), float(originY), float(originY + lh), float(originY + lh)};
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (int i = 0; i < 4; ++i) {
    const TransformedPoint p = TransformPoint(t, cornersX[i], cornersY[i]);
    minX = std::min(minX, double(p.x));
    maxX = std::max(maxX, double(p.x));
    minY = std::min(minY, double(p.y));
    maxY = std::max(maxY, double(p.y));
  }
  if (!(minX <= maxX) || !(minY <= maxY)) return carried;
  // Clamped on both sides before the conversion, as the resampler clamps it: a box wholly off the
  // plane may lie billions of pixels away, which no int holds.
  const std::int32_t col0 = std::int32_t(std::clamp(std::floor(minX), 0.0, double(plane.width)));
  const std::int32_t col1 = std::int32_t(std::clamp(std::ceil(maxX), 0.0, double(plane.width)));  // exclusive
  const std::int32_t row0 = std::int32_t(std::clamp(std::floor(minY), 0.0, double(plane.height)));
  const std::int32_t row1 = std::int32_t(std::clamp(std::ceil(maxY), 0.0, double(plane.height)));

  const double c = portable::Cos(t.rotation), s = portable::Sin(t.rotation);
  const double invSx = 1.0 / double(t.scaleX), invSy = 1.0 / double(t.scaleY);
  const double baseX = double(t.pivotX) - double(originX) - 0.5, baseY = double(t.pivotY) - double(originY) - 0.5;
  const std::size_t liftedStride = std::size_t(lw) * 4;
  for (std::int32_t py = row0; py < row1; ++py) {
    const double dy = double(py) + 0.5 - double(t.pivotY) - double(t.offsetY);
    std::uint16_t* out = plane.StoredRow(py);
    std::int32_t first = -1, last = -1;
    for (std::int32_t px = col0; px < col1; ++px) {
      const double dx = double(px) + 0.5 - double(t.pivotX) - double(t.offsetX);
      const double u = std::floor((dx * c + dy * s) * invSx + baseX + 0.5);
      const double v = std::floor((dy * c - dx * s) * invSy + baseY + 0.5);
      if (!(u >= 0.0 && v >= 0.0 && u < double(lw) && v < double(lh))) continue;
      const std::size_t sx = std::size_t(u), sy = std::size_t(v);
      if (lifted.pixels[sy * liftedStride + sx * 4 + 3] == 0) continue;
      out[px] = before.StoredRow(originY + std::int32_t(sy))[std::size_t(originX) + sx];  // stored as it was
      if (first < 0) first = px;
      last = px;
    }
    if (first >= 0) carried.Include(PixelRect{first, py, last, py});
  }
  return carried;
}

void TransformCelPixels(Image& image, std::int32_t width, std::int32_t height, const FreeTransform& params,
                        const SelectionMask* selection, PixelRect& rect, SwatchIndexPlane* plane) {
  PixelRect written;
  bool planeFollowed = !plane || !plane->HasStorage();  // nothing to carry without ids
  if (selection && selection->HasSelection() && selection->width == image.width &&
      selection->height == image.height && selection->coverage.size() == image.pixels.size() / 4) {
    PixelRect box = selection->Bounds();
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, image.width - 1);
    box.y1 = std::min(box.y1, image.height - 1);
    rect = box;
    if (!box.Empty()) {
      Image lifted(box.x1 - box.x0 + 1, box.y1 - box.y0 + 1);
      for (std::int32_t y = box.y0; y <= box.y1; ++y) {
        const std::uint8_t* src = image.Row(y) + std::size_t(box.x0) * 4;
        const std::uint8_t* cov = selection->coverage.data() + std::size_t(y) * std::size_t(image.width) + box.x0;
        std::uint8_t* dst = lifted.Row(y - box.y0);
        for (std::int32_t x = 0; x < lifted.width; ++x)
          for (int c = 0; c < 4; ++c) dst[x * 4 + c] = std::uint8_t((src[x * 4 + c] * cov[x] + 127) / 255);
      }
      PaintThroughMask(image, selection->coverage.data(), box, 0, 1.0f, kMaskErase, nullptr);
      TransformImage(image, lifted, box.x0, box.y0, params, written);

      if (!planeFollowed && PlaneFits(*plane, image.width, image.height)) {
        const SwatchIndexPlane before = *plane;
        // The area the ink left: a pixel the selection took whole, or one left without ink, has
        // nothing for its id to describe. Partly selected pixels keep what is left of their ink
        // and its id; unselected pixels keep theirs.
        for (std::int32_t y = box.y0; y <= box.y1; ++y) {
          const std::uint8_t* cov = selection->coverage.data() + std::size_t(y) * std::size_t(image.width);
          const std::uint8_t* px = image.Row(y);
          std::uint16_t* ids = plane->StoredRow(y);
          for (std::int32_t x = box.x0; x <= box.x1; ++x)
            if (cov[x] == 255 || (cov[x] != 0 && px[std::size_t(x) * 4 + 3] == 0)) ids[x] = kStoredNoSwatch;
        }
        // Then the moved ink brings its own ids, over whatever was there.
        rect.Include(CarrySwatchIds(*plane, before, lifted, box.x0, box.y0, params));
        planeFollowed = true;
      }
    }
  } else {
    Image moved = std::move(image);
    image = Image();
    if (image.Resize(width, height) != kOk) {  // a canvas past the image cap: the cel stays as it was
      image = std::move(moved);
      rect = PixelRect{};
      return;
    }
    TransformImage(image, moved, 0, 0, params, written);
    rect = {0, 0, width - 1, height - 1};

    if (!planeFollowed && PlaneFits(*plane, moved.width, moved.height)) {
      // Everything was lifted: only the pixels the moved ink covers keep an id.
      const SwatchIndexPlane before = std::move(*plane);
      if (plane->Allocate(width, height) == kOk)
        rect.Include(CarrySwatchIds(*plane, before, moved, 0, 0, params));
      else
        plane->Release();
      planeFollowed = true;
    }
  }
  rect.Include(written);
  if (!planeFollowed) ClearPlaneOver(*plane, rect);
  if (plane && plane->HasStorage() && plane->IsEmpty()) plane->Release();
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, width - 1);
  rect.y1 = std::min(rect.y1, height - 1);
}

void Editor::Transform(FrameBlock block, const FreeTransform& params, const SelectionMask* selection,
                       std::int32_t excludedId, BatchCommand& batch) {
  std::vector<Collected> ids;
  for (std::int32_t l = block.layer0; l < block.layer1; ++l) {
    for (std::int32_t f = block.frame0; f < block.frame1; ++f) {
      const std::int32_t id = ShownAt(document, l, f);
      if (id < 0 || id == excludedId) continue;
      if (std::none_of(ids.begin(), ids.end(), [&](const Collected& c) { return c.id == id; }))
        ids.push_back({id, l, false});
    }
  }
  if (ids.empty()) return;
  StandDownWriter();

  for (std::int32_t ci = 0; ci < document.CutCount(); ++ci) {
    const Cut* cut = document.CutAt(ci);
    const std::int32_t start = cut->inTimeline ? document.CutStartFrame(ci) : 0;
    for (std::int32_t l = 0; l < cut->TrackCount(); ++l) {
      const ExposureTrack& track = cut->tracks[std::size_t(l)];
      for (std::int32_t f = 0; f < track.Length(); ++f) {
        const std::int32_t id = track.At(f);
        if (id < 0) continue;
        const bool outside = !cut->inTimeline || l < block.layer0 || l >= block.layer1 ||
                             start + f < block.frame0 || start + f >= block.frame1;
        if (!outside) continue;
        for (Collected& c : ids)
          if (c.id == id) c.sharedOutside = true;
      }
    }
  }

  const bool realSelection = selection && selection->HasSelection();
  for (const Collected& c : ids) {
    Cel* cel = document.CelAt(c.id);
    if (!cel) continue;
    const Layer* layer = document.LayerAt(c.layer);
    const bool linework = layer && layer->kind == kLayerLinework;
    if (linework && (cel->strokes.empty() || realSelection)) continue;  // linework moves only whole

    if (c.sharedOutside) {
      Cel* copy = document.NewCel(cel->name);
      if (!copy) continue;
      cel = document.CelAt(c.id);
      copy->raster = cel->raster;
      copy->indexPlane = cel->indexPlane;
      copy->strokes = cel->strokes;
      copy->generated = cel->generated;
      if (linework) {
        TransformStrokes(copy->strokes, params);
        Linework::Rasterize(copy->strokes, copy->raster);
      } else {
        PixelRect touched;
        TransformCelPixels(copy->raster, document.width, document.height, params, selection, touched,
                           &copy->indexPlane);
      }
      const std::uint32_t copyId = copy->id;
      for (std::int32_t l = block.layer0; l < block.layer1; ++l)
        for (std::int32_t f = block.frame0; f < block.frame1; ++f)
          if (ShownAt(document, l, f) == c.id) ExposeAt(l, f, std::int32_t(copyId), &batch);
      continue;
    }

    // The cel as it should end up is worked out on copies; the command recording the change
    // makes it, and joins the batch only when it did.
    std::unique_ptr<Command> change;
    if (linework) {
      StrokeList moved = cel->strokes;
      TransformStrokes(moved, params);
      change = std::make_unique<LineworkCommand>(cel->id, cel->strokes, std::move(moved), "Transform");
    } else {
      Image after = cel->raster;
      const bool indexed = cel->indexPlane.HasStorage();
      SwatchIndexPlane afterPlane;
      if (indexed) afterPlane = cel->indexPlane;
      PixelRect touched;
      TransformCelPixels(after, document.width, document.height, params, selection, touched,
                         indexed ? &afterPlane : nullptr);
      if (touched.Empty()) continue;
      if (indexed)
        change = MakeCelPatchCommand(cel->id, touched, cel->raster, after, cel->indexPlane, afterPlane, "Transform");
      else
        change = std::make_unique<CelPatchCommand>(cel->id, touched, cel->raster, after, "Transform");
    }
    if (change->Apply(document) == kOk) batch.Add(std::move(change));
  }
  MarkRedraw();
  MarkChanged();
}

}  // namespace velmo
