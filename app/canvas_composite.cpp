#include "app/canvas_composite.h"

#include <algorithm>
#include <cstring>

#include "app/onion_skin.h"
#include "app/stroke_input.h"
#include "paint/compositor.h"

namespace velmo {

std::int32_t ClampPlayhead(std::int32_t playhead, std::int32_t filmFrames) {
  if (filmFrames <= 0) return 0;
  return std::clamp(playhead, 0, filmFrames - 1);
}

namespace {

bool OnionShown(const OnionSettings& onion) {
  return onion.on && (onion.framesBefore > 0 || onion.framesAfter > 0) && onion.weight > 0.0f;
}

// Every onion setting that changes what the skin shows, folded into one number: when it moves,
// the whole canvas is recomposited.
std::uint32_t OnionKey(const AppState& app, std::int32_t frame) {
  const OnionSettings& o = app.requests.onion;
  if (!OnionShown(o)) return 0;
  std::uint32_t weightBits = 0;
  std::memcpy(&weightBits, &o.weight, sizeof weightBits);
  std::uint32_t key = 2166136261u;
  for (std::uint32_t part : {1u, std::uint32_t(app.editor.document.CutAtFrame(frame)), std::uint32_t(o.framesBefore),
                             std::uint32_t(o.framesAfter), weightBits, std::uint32_t(o.allLayers),
                             std::uint32_t(app.editor.activeLayer)})
    key = (key ^ part) * 16777619u;
  return key | 1u;  // never 0, which means "off"
}

// The onion skin drawn for the area, under the frame, into the canvas.
Status LayOnionUnder(AppState& app, const Image& frameImage, std::int32_t frame, const PixelRect* area) {
  Image& onion = app.onion;
  Image& canvas = app.canvas;
  for (Image* image : {&onion, &canvas}) {
    if (image->width == frameImage.width && image->height == frameImage.height) continue;
    if (const Status s = image->Resize(frameImage.width, frameImage.height); s != kOk) return s;
    area = nullptr;  // a fresh image has nothing worth keeping
  }
  const PixelRect whole{0, 0, frameImage.width - 1, frameImage.height - 1};
  const PixelRect r = area ? *area : whole;
  const std::size_t rowBytes = std::size_t(r.x1 - r.x0 + 1) * 4;
  for (std::int32_t y = r.y0; y <= r.y1; ++y) {
    std::memset(onion.Row(y) + std::size_t(r.x0) * 4, 0, rowBytes);
    std::memcpy(canvas.Row(y) + std::size_t(r.x0) * 4, frameImage.Row(y) + std::size_t(r.x0) * 4, rowBytes);
  }
  DrawOnionSkin(app.editor.document, frame, app.editor.activeLayer, app.requests.onion, onion, area);
  LayCanvasOverOnion(canvas, onion, area);
  return kOk;
}

}  // namespace

CompositeResult CompositeCanvas(AppState& app, CompositeMemory& memory, CompositorPool* pool) {
  Editor& ed = app.editor;
  const Document& doc = ed.document;
  ed.GrowDamage(RefreshStrokePreview(app));

  const std::int32_t frame = ClampPlayhead(ed.playhead, doc.FilmFrameCount());
  const std::uint32_t onionKey = OnionKey(app, frame);
  const bool sizeChanged = app.canvas.width != doc.width || app.canvas.height != doc.height;
  const bool full = app.damage.redraw != 0 || frame != memory.frame || sizeChanged || onionKey != memory.onionKey;

  PixelRect rect;
  if (full) {
    rect = PixelRect{0, 0, doc.width - 1, doc.height - 1};
  } else if (app.damage.x1 >= app.damage.x0 && app.damage.y1 >= app.damage.y0) {
    rect = PixelRect{std::max(app.damage.x0, 0), std::max(app.damage.y0, 0), std::min(app.damage.x1, doc.width - 1),
                     std::min(app.damage.y1, doc.height - 1)};
  }
  app.damage = CanvasDamage{};
  if (rect.Empty()) return CompositeResult{};

  LiveOverride live;
  const bool stroking = app.requests.stroke.strokeActive && app.strokePreviewValid && ed.strokeCel != nullptr;
  // A ruled line being dragged shows in the cel it will land in (or where the empty frame's cel
  // will be), laid as the release will lay it.
  const bool lining = !stroking && app.requests.stroke.lineDragging && app.strokePreviewValid;
  if (stroking) {
    live.cel = &ed.strokeCel->raster;
    live.replacement = &app.strokePreview;
  } else if (lining) {
    live.cel = app.linePreviewBase;
    live.emptyLayer = app.linePreviewBase == nullptr ? ed.activeLayer : -1;
    live.replacement = &app.strokePreview;
  }
  const PixelRect* area = full ? nullptr : &rect;
  // With the onion skin the frame is composited aside and laid over the skin in the canvas.
  Image& target = onionKey != 0 ? memory.frameImage : app.canvas;
  Status s = RenderFrameEx(doc, frame, target, area, stroking || lining ? &live : nullptr, pool);
  if (s == kOk && onionKey != 0) s = LayOnionUnder(app, memory.frameImage, frame, area);
  if (s != kOk) {
    // A canvas that cannot be composited (no memory for it) is tried whole on the next frame.
    memory.frame = -1;
    return CompositeResult{};
  }
  memory.frame = frame;
  memory.onionKey = onionKey;
  return CompositeResult{rect, full};
}

}  // namespace velmo
