#include "app/canvas_composite.h"

#include <algorithm>

#include "app/stroke_input.h"
#include "paint/compositor.h"

namespace velmo {

std::int32_t ClampPlayhead(std::int32_t playhead, std::int32_t filmFrames) {
  if (filmFrames <= 0) return 0;
  return std::clamp(playhead, 0, filmFrames - 1);
}

CompositeResult CompositeCanvas(AppState& app, CompositeMemory& memory, CompositorPool* pool) {
  Editor& ed = app.editor;
  const Document& doc = ed.document;
  ed.GrowDamage(RefreshStrokePreview(app));

  const std::int32_t frame = ClampPlayhead(ed.playhead, doc.FilmFrameCount());
  const bool sizeChanged = app.canvas.width != doc.width || app.canvas.height != doc.height;
  const bool full = app.damage.redraw != 0 || frame != memory.frame || sizeChanged;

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
  if (stroking) {
    live.cel = &ed.strokeCel->raster;
    live.replacement = &app.strokePreview;
  }
  const Status s = RenderFrameEx(doc, frame, app.canvas, full ? nullptr : &rect, stroking ? &live : nullptr, pool);
  if (s != kOk) {
    // A canvas that cannot be composited (no memory for it) is tried whole on the next frame.
    memory.frame = -1;
    return CompositeResult{};
  }
  memory.frame = frame;
  return CompositeResult{rect, full};
}

}  // namespace velmo
