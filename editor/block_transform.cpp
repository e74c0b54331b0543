// One free transform applied to every distinct cel of a block of the timeline. A cel that is
// also shown outside the block is copied first, so the frames outside keep the old drawing.

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/cel_patch_command.h"
#include "model/commands/linework_command.h"
#include "paint/free_transform.h"
#include "paint/image_transform.h"
#include "paint/linework.h"
#include "paint/paint_through_mask.h"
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

// Moved pixels take no swatch: the ids there no longer describe what is drawn.
void ClearPlaneOver(SwatchIndexPlane& plane, PixelRect rect) {
  if (!plane.HasStorage() || rect.Empty()) return;
  const std::int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
  const std::int32_t x1 = std::min(rect.x1, plane.width - 1), y1 = std::min(rect.y1, plane.height - 1);
  for (std::int32_t y = y0; y <= y1; ++y)
    std::fill_n(plane.ids.begin() + std::ptrdiff_t(y) * plane.width + x0, std::max(x1 - x0 + 1, 0), kNoSwatch);
  if (plane.IsEmpty()) plane.Release();
}

}  // namespace

void TransformCelPixels(Image& image, std::int32_t width, std::int32_t height, const FreeTransform& params,
                        const SelectionMask* selection, PixelRect& rect) {
  PixelRect written;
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
    }
  } else {
    Image moved = std::move(image);
    image = Image();
    image.Resize(width, height);
    TransformImage(image, moved, 0, 0, params, written);
    rect = {0, 0, width - 1, height - 1};
  }
  rect.Include(written);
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
        TransformCelPixels(copy->raster, document.width, document.height, params, selection, touched);
        ClearPlaneOver(copy->indexPlane, touched);
      }
      const std::uint32_t copyId = copy->id;
      for (std::int32_t l = block.layer0; l < block.layer1; ++l)
        for (std::int32_t f = block.frame0; f < block.frame1; ++f)
          if (ShownAt(document, l, f) == c.id) ExposeAt(l, f, std::int32_t(copyId), &batch);
      continue;
    }

    if (linework) {
      StrokeList before = cel->strokes;
      TransformStrokes(cel->strokes, params);
      Linework::Rasterize(cel->strokes, cel->raster);
      batch.Add(std::make_unique<LineworkCommand>(cel->id, std::move(before), cel->strokes, "Transform"));
    } else {
      beforeImage = cel->raster;
      const bool indexed = cel->indexPlane.HasStorage();
      if (indexed) beforePlane = cel->indexPlane;
      PixelRect touched;
      TransformCelPixels(cel->raster, document.width, document.height, params, selection, touched);
      if (indexed) {
        ClearPlaneOver(cel->indexPlane, touched);
        batch.Add(MakeCelPatchCommand(cel->id, touched, beforeImage, cel->raster, beforePlane, cel->indexPlane,
                                      "Transform"));
      } else {
        batch.Add(std::make_unique<CelPatchCommand>(cel->id, touched, beforeImage, cel->raster, "Transform"));
      }
    }
  }
  MarkRedraw();
  MarkChanged();
}

}  // namespace velmo
