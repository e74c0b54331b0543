// Stroke commit: a finished edit on a cel becomes exactly one undoable step; an edit that
// changed nothing leaves no step and undoes the exposures it made. Raster strokes are painted
// live and pushed already applied; a linework pen-up is a change of the stroke list, made by
// its command's Apply like the cel operations' changes (CommitThroughCommand).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/cel_patch_command.h"
#include "editor/linework_command.h"
#include "model/commands/set_exposure_command.h"
#include "paint/linework.h"
#include "paint/selection_mask.h"

namespace velmo {
namespace {

constexpr const char* kExposeCel = "Expose Cel";
constexpr float kCaptureStep = 3.0f;  // pixels of path between kept linework points

bool SameStrokes(const StrokeList& a, const StrokeList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const LineStroke& x = a[i];
    const LineStroke& y = b[i];
    if (x.Rgba() != y.Rgba() || x.points.size() != y.points.size()) return false;
    for (std::size_t k = 0; k < x.points.size(); ++k)
      if (x.points[k].x != y.points[k].x || x.points[k].y != y.points[k].y || x.points[k].radius != y.points[k].radius)
        return false;
  }
  return true;
}

// Whether the cel's pixels inside `rect` (clamped to the raster) or its swatch ids differ from
// what they were before the edit. A raster of another size than the one kept counts as changed.
bool CelDiffers(const Image& before, const Image& after, PixelRect rect, const SwatchIndexPlane* planeBefore,
                const SwatchIndexPlane& planeAfter) {
  if (planeBefore && (planeBefore->width != planeAfter.width || planeBefore->height != planeAfter.height ||
                      planeBefore->stored != planeAfter.stored))
    return true;
  if (before.width != after.width || before.height != after.height) return true;
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, after.width - 1);
  rect.y1 = std::min(rect.y1, after.height - 1);
  if (rect.Empty()) return false;
  const std::size_t bytes = std::size_t(rect.x1 - rect.x0 + 1) * 4;
  for (std::int32_t y = rect.y0; y <= rect.y1; ++y)
    if (std::memcmp(before.Row(y) + std::size_t(rect.x0) * 4, after.Row(y) + std::size_t(rect.x0) * 4, bytes) != 0)
      return true;
  return false;
}

// Drops from the changed-pixel mask every pixel inside `rect` that still holds some ink.
void KeepThinnedInk(const Image& after, PixelRect rect, std::vector<std::uint8_t>& mask) {
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, after.width - 1);
  rect.y1 = std::min(rect.y1, after.height - 1);
  if (rect.Empty() || mask.size() < after.PixelCount()) return;
  for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
    const std::uint8_t* row = after.Row(y);
    std::uint8_t* m = mask.data() + std::size_t(y) * std::size_t(after.width);
    for (std::int32_t x = rect.x0; x <= rect.x1; ++x)
      if (row[std::size_t(x) * 4 + 3] != 0) m[x] = 0;
  }
}

float SampleReach(const BrushPreset& brush, float pressure) {
  return EvalDynamicsCurve(brush.sizeCurve, pressure) * brush.radius;
}

}  // namespace

std::unique_ptr<Command> MakeCelPatchCommand(std::uint32_t celId, PixelRect rect, const Image& beforeImage,
                                             const Image& afterImage, const SwatchIndexPlane& beforePlane,
                                             const SwatchIndexPlane& afterPlane, const char* label) {
  return std::make_unique<CelPatchCommand>(celId, rect, beforeImage, afterImage, beforePlane, afterPlane,
                                           label ? label : "");
}

LineStroke CaptureLineStroke(const std::vector<StrokeSample>& samples, const BrushPreset& brush) {
  LineStroke stroke;
  stroke.SetRgba(BrushColorToRgba(brush.color));
  float travelled = kCaptureStep;  // so the first sample is always kept
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const StrokeSample& s = samples[i];
    if (i > 0) travelled += std::hypot(s.x - samples[i - 1].x, s.y - samples[i - 1].y);
    if (travelled >= kCaptureStep || i + 1 == samples.size()) {
      stroke.points.push_back({s.x, s.y, SampleReach(brush, s.pressure)});
      travelled = 0.0f;
    }
  }
  return stroke;
}

std::vector<bool> StrokesTouchedByEraser(const StrokeList& strokes, const std::vector<StrokeSample>& samples,
                                         const BrushPreset& brush) {
  std::vector<bool> marked(strokes.size(), false);
  for (const StrokeSample& s : samples) {
    const float reach = SampleReach(brush, s.pressure);
    for (std::size_t k = 0; k < strokes.size(); ++k) {
      if (marked[k]) continue;
      if (Linework::DistanceTo(strokes[k].points, s.x, s.y) <= reach) marked[k] = true;
    }
  }
  return marked;
}

// ---------------------------------------------------------------------------------------------
// Pen-up
// ---------------------------------------------------------------------------------------------

void Editor::EndStroke(Cel* cel, bool changedPixels, PixelRect rect, const char* label,
                       const SelectionMask* selection) {
  if (PendingLayerKind() == kLayerLinework) {
    EndLineworkStroke(cel, changedPixels, rect, label);
    return;
  }
  // A stroke that changed no pixel (wholly outside the selection, ink over the same ink) is no
  // edit: nothing may be stamped, or the stamp alone would give the cel a plane and a step.
  if (changedPixels && cel && !CelDiffers(beforeImage, cel->raster, rect, nullptr, cel->indexPlane))
    changedPixels = false;
  const SwatchIndexPlane* planeSnapshot = nullptr;
  if (changedPixels && cel && PendingLayerKind() == kLayerCel && (cel->indexPlane.HasStorage() || inkSwatch >= 0)) {
    beforePlane = cel->indexPlane;
    workMask.assign(std::size_t(cel->raster.width) * std::size_t(cel->raster.height), 0);
    ChangedPixelMask(&beforeImage, cel->raster, rect, workMask);
    // An eraser unlinks only the ink it took away: what it thinned is still the swatch's ink.
    if (strokeErases) KeepThinnedInk(cel->raster, rect, workMask);
    SelectionCoverage coverage;
    if (selection) coverage = selection->View();
    StampSwatchIndex(cel->indexPlane, cel->raster.width, cel->raster.height, workMask, rect,
                     selection ? &coverage : nullptr, inkSwatch);
    if (!cel->indexPlane.IsEmpty() || !beforePlane.IsEmpty()) planeSnapshot = &beforePlane;
  }
  CommitRasterEdit(cel, changedPixels, rect, label, planeSnapshot, nullptr);
}

void Editor::EndLineworkStroke(Cel* cel, bool changedPixels, PixelRect rect, const char* label) {
  std::vector<StrokeSample> samples = std::move(engine.recorded);
  engine.recorded.clear();
  if (!changedPixels || !cel) {
    CommitRasterEdit(cel, false, rect, label, nullptr, nullptr);
    return;
  }
  StrokeList after;
  bool modified = false;
  const BrushPreset& brush = engine.brush;
  if (brush.mode == kBrushPen && !samples.empty()) {
    after = cel->strokes;
    after.push_back(CaptureLineStroke(samples, brush));
    modified = true;
  } else if (brush.mode == kBrushEraser && !samples.empty() && !cel->strokes.empty()) {
    const std::vector<bool> marked = StrokesTouchedByEraser(cel->strokes, samples, brush);
    for (std::size_t k = 0; k < cel->strokes.size(); ++k) {
      if (!marked[k]) {
        after.push_back(cel->strokes[k]);
        continue;
      }
      for (const LinePoint& p : cel->strokes[k].points) {
        const PixelRect disc{std::int32_t(std::floor(p.x - p.radius)) - 1, std::int32_t(std::floor(p.y - p.radius)) - 1,
                             std::int32_t(std::ceil(p.x + p.radius)) + 1, std::int32_t(std::ceil(p.y + p.radius)) + 1};
        rect.Include(disc);
      }
      modified = true;
    }
    rect.x0 = std::max(rect.x0, 0);
    rect.y0 = std::max(rect.y0, 0);
    rect.x1 = std::min(rect.x1, document.width - 1);
    rect.y1 = std::min(rect.y1, document.height - 1);
  }
  if (!modified || SameStrokes(after, cel->strokes)) {
    // Rebakes the raster over the engine's dabs and puts the exposures back.
    CommitLineworkEdit(cel, false, rect, label, {}, nullptr);
    return;
  }
  // The command's Apply sets the strokes and rebakes the raster over the engine's dabs; its undo
  // puts back the raster from before the stroke, which the dabs have covered by now.
  auto command = std::make_unique<LineworkCommand>(cel->id, cel->strokes, std::move(after), label ? label : "");
  command->KeepRasterBefore(beforeImage);
  CommitThroughCommand(cel, std::move(command), rect, label);
}

// ---------------------------------------------------------------------------------------------
// The two commits
// ---------------------------------------------------------------------------------------------

namespace {

// The exposure commands of the pending edit go first, then the change itself.
void AddPendingExposures(Editor& ed, BatchCommand& batch, std::uint32_t celId) {
  if (ed.pendingNewCel) {
    ed.MakeExposeCelCommand(batch, std::int32_t(celId));
  } else if (ed.pendingDetached) {
    const std::uint32_t cutId = std::uint32_t(ed.CutIdAt(ed.pendingCut));
    const std::uint32_t layerId = std::uint32_t(ed.LayerIdAt(ed.pendingLayer));
    for (std::int32_t f = ed.holdStart; f <= ed.holdEnd; ++f)
      batch.Add(std::make_unique<SetExposureCommand>(cutId, layerId, f, std::uint32_t(ed.detachedFrom), celId,
                                                     kExposeCel));
  }
}

void PushOrBatch(Editor& ed, std::unique_ptr<Command> command, std::uint32_t celId, const char* label,
                 BatchCommand* outer) {
  if (outer) {
    AddPendingExposures(ed, *outer, celId);
    outer->Add(std::move(command));
    return;
  }
  if (!ed.pendingNewCel && !ed.pendingDetached) {
    ed.history.Push(std::move(command));
    return;
  }
  auto batch = std::make_unique<BatchCommand>(label ? label : "");
  AddPendingExposures(ed, *batch, celId);
  batch->Add(std::move(command));
  ed.history.Push(std::move(batch));
}

// Undoes, in place, what the pending edit made: nothing is kept of an empty edit, neither the
// exposures nor the cel made for it (a blank canvas-sized cel that no step or frame names).
void UnwindPending(Editor& ed) {
  if (ed.pendingNewCel) {
    ed.ResetPendingExposures();
  } else if (ed.pendingDetached) {
    Cut* cut = ed.document.CutAt(ed.pendingCut);
    ExposureTrack* track = cut ? cut->Track(ed.pendingLayer) : nullptr;
    if (track)
      for (std::int32_t f = ed.holdStart; f <= ed.holdEnd; ++f) track->Expose(f, std::uint32_t(ed.detachedFrom));
  } else {
    return;
  }
  if (ed.pendingCel >= 0) {
    if (ed.strokeCel != nullptr && ed.strokeCel->id == std::uint32_t(ed.pendingCel)) ed.strokeCel = nullptr;
    ed.document.DiscardUnusedCel(std::uint32_t(ed.pendingCel));
  }
  ed.MarkRedraw();
}

}  // namespace

void Editor::CommitRasterEdit(Cel* cel, bool changedPixels, PixelRect rect, const char* label,
                              const SwatchIndexPlane* planeBefore, BatchCommand* batch) {
  StandDownWriter();
  if (changedPixels && cel && PendingLayerKind() == kLayerLinework) {
    // Paint on a linework layer does not count: the strokes are the drawing.
    Linework::Rasterize(cel->strokes, cel->raster);
    GrowDamage(rect);
    changedPixels = false;
  }
  // An edit that landed but changed no pixel (an eraser over nothing, ink the colour already
  // there) is no edit: no step, and the cel or exposures it made go back.
  if (changedPixels && cel && !CelDiffers(beforeImage, cel->raster, rect, planeBefore, cel->indexPlane))
    changedPixels = false;
  if (changedPixels && cel) {
    std::unique_ptr<Command> patch;
    if (planeBefore)
      patch = MakeCelPatchCommand(cel->id, rect, beforeImage, cel->raster, *planeBefore, cel->indexPlane, label);
    else
      patch = std::make_unique<CelPatchCommand>(cel->id, rect, beforeImage, cel->raster, label ? label : "");
    PushOrBatch(*this, std::move(patch), cel->id, label, batch);
    GrowDamage(rect);
    MarkChanged();
  } else {
    UnwindPending(*this);
  }
  ResetPending();
}

void Editor::CommitLineworkEdit(Cel* cel, bool changedStrokes, PixelRect rect, const char* label,
                                StrokeList beforeStrokes, BatchCommand* batch, const Image* rasterBefore) {
  StandDownWriter();
  if (cel) {
    // A linework cel's raster is the drawing of its strokes, whatever was painted into it.
    Linework::Rasterize(cel->strokes, cel->raster);
    // Strokes that came out as they went in are no edit: no step, and the exposures go back.
    if (changedStrokes && SameStrokes(cel->strokes, beforeStrokes))
      changedStrokes = false;
  }
  if (!changedStrokes || !cel) {
    if (!pendingNewCel && !pendingDetached)
      GrowDamage(rect);
    else
      UnwindPending(*this);
    ResetPending();
    return;
  }
  auto command = std::make_unique<LineworkCommand>(cel->id, std::move(beforeStrokes), cel->strokes,
                                                   label ? label : "");
  if (rasterBefore) command->RecordRasters(*rasterBefore, cel->raster);
  PushOrBatch(*this, std::move(command), cel->id, label, batch);
  GrowDamage(rect);
  MarkChanged();
  ResetPending();
}

void Editor::CommitThroughCommand(Cel* cel, std::unique_ptr<Command> change, PixelRect rect, const char* label) {
  StandDownWriter();
  if (!cel || !change || change->Apply(document) != kOk) {
    UnwindPending(*this);
    ResetPending();
    return;
  }
  PushOrBatch(*this, std::move(change), cel->id, label, nullptr);
  GrowDamage(rect);
  MarkChanged();
  ResetPending();
}

void Editor::MakeExposeCelCommand(BatchCommand& batch, std::int32_t celId) {
  const std::uint32_t cutId = std::uint32_t(CutIdAt(pendingCut));
  const std::uint32_t layerId = std::uint32_t(LayerIdAt(pendingLayer));
  batch.Add(std::make_unique<SetExposureCommand>(cutId, layerId, pendingFrame, kNoCel, std::uint32_t(celId),
                                                 kExposeCel));
  if (fillBehindCel == -1) return;
  for (std::int32_t f = fillStart; f <= fillEnd; ++f)
    batch.Add(std::make_unique<SetExposureCommand>(cutId, layerId, f, kNoCel, std::uint32_t(fillBehindCel),
                                                   kExposeCel));
}

void Editor::ResetPendingExposures() {
  Cut* cut = document.CutAt(pendingCut);
  ExposureTrack* track = cut ? cut->Track(pendingLayer) : nullptr;
  if (!track) return;
  track->Expose(pendingFrame, kNoCel);
  if (fillBehindCel != -1)
    for (std::int32_t f = fillStart; f <= fillEnd; ++f) track->Expose(f, kNoCel);
  track->Shorten(pendingTrackLength);  // the frames the new cel's exposure added
}

}  // namespace velmo
