// Linework in-betweens: every frame between the key at or before a frame and the next key gets
// a new generated cel blended from the two keys; all of it is one undo step "Tween". The new
// cels are made first (they stay in the cel table when the step is undone); the exposures that
// show them are made by the step's own Apply, so the tween and its redo are one code path.

#include <cstdio>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/set_exposure_command.h"
#include "paint/linework.h"

namespace velmo {
const char* Editor::Tween(std::int32_t filmFrame) {
  std::int32_t f = 0;
  const std::int32_t ci = document.CutAtFrame(filmFrame, &f);
  if (ci < 0) return "no cut here";
  Cut* cut = document.CutAt(ci);
  const Layer* layer = document.LayerAt(activeLayer);
  if (!layer || !cut->Track(activeLayer)) return "no layer here";
  if (layer->kind != kLayerLinework) return "not a linework layer";
  if (layer->locked) return "layer locked";

  // Keys are where drawings the artist made start: earlier in-betweens are skipped.
  const ExposureTrack& track = *cut->Track(activeLayer);
  const std::int32_t keyA = PrevDrawnFrame(document, track, f);
  if (keyA < 0) return "no key here";
  const std::int32_t keyB = NextDrawnFrame(document, track, keyA, cut->length);
  if (keyB < 0) return "no next key";
  if (keyB == keyA + 1) return "no gap between the keys";
  const Cel* celA = document.CelAt(track.At(keyA));
  const Cel* celB = document.CelAt(track.At(keyB));
  if (!celA || !celB || celA->strokes.empty() || celB->strokes.empty()) return "keys need strokes";
  const std::uint32_t idA = celA->id, idB = celB->id;

  StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Tween");
  const std::uint32_t cutId = cut->id;
  const std::uint32_t layerId = layer->id;
  const std::int32_t layerIndex = activeLayer;
  for (std::int32_t g = keyA + 1; g < keyB; ++g) {
    char name[32];
    std::snprintf(name, sizeof name, "%c%d", char('A' + layerIndex % 26), g + 1);
    Cel* cel = document.NewCel(name);
    if (!cel) break;
    const float t = float(g - keyA) / float(keyB - keyA);
    BlendLinework(cel->strokes, document.CelById(idA)->strokes, document.CelById(idB)->strokes, t);
    Linework::Rasterize(cel->strokes, cel->raster);
    cel->generated = true;
    const std::int32_t old = track.At(g);  // the new cels change no track: this is the film as it was
    batch->Add(std::make_unique<SetExposureCommand>(cutId, layerId, g, std::uint32_t(old), cel->id, "Expose Cel"));
  }
  // Setting an exposure fails only when its cut or layer track is gone, checked above.
  if (ApplyAndPush(std::move(batch)) != kOk) return "no layer here";
  MarkRedraw();
  MarkChanged();
  return nullptr;
}

}  // namespace velmo
