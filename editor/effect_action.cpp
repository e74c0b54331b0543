/*
 * Runs a chosen effect plug-in in two steps that meet in the shared effect request. ChooseEffect
 * stores the menu index and the default option values; ApplyEffectToCel, called repeatedly, waits
 * for the request flag, then finds the cel, runs the plug-in from one image into another and swaps
 * the result in. The cel changes only after the plug-in reports success, so the earlier exits
 * leave its pixels alone.
 */
#include "editor/effect_action.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/plugin_options.h"
#include "model/commands/cel_patch_command.h"
#include "paint/compositor.h"

namespace velmo {
namespace {

void Refuse(AppState& app, const std::string& message, const char* line) {
  app.requests.effect.effectMessage = message;
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// Borrows the image's pixels without copying them, so the frame is good only until the image is
// resized, moved from or destroyed. A row is width * 4 bytes: 400 for an image 100 wide.
PluginFrame FrameOf(Image& image) {
  return PluginFrame{image.pixels.data(), image.width, image.height, image.width * 4, 0};
}

}  // namespace

bool ChooseEffect(AppState& app, std::int32_t index) {
  const std::vector<PluginMenuEntry>& entries = app.pluginMenus.effectEntries;
  if (index < 0 || index >= std::int32_t(entries.size())) return false;
  const PluginMenuEntry& entry = entries[std::size_t(index)];
  EffectRequest& r = app.requests.effect;
  r.effectIndex = index;
  r.effectApplied = false;  // an Apply still being served belongs to the previous choice
  r.effectOptionValues = BuildPluginOptionValues(entry.options, entry.optionCount);
  return true;
}

void ApplyEffectToCel(AppState& app) {
  EffectRequest& r = app.requests.effect;
  // The flag stays set while the film is busy, so a later call picks the request up again.
  if (!r.effectRequested || FilmBusy(app)) return;  // waits while a save or an export reads the film
  r.effectRequested = false;
  const std::int32_t index = r.effectIndex;
  // The choice is used up even if a check below refuses it; another run needs ChooseEffect to set
  // an index again.
  r.effectIndex = -1;
  const std::vector<PluginMenuEntry>& entries = app.pluginMenus.effectEntries;
  if (index < 0 || index >= std::int32_t(entries.size()) || app.requests.stroke.strokeActive) return;
  const PluginMenuEntry& entry = entries[std::size_t(index)];
  CommitFloatBeforeFilmChange(app);  // the effect reads and writes the cel the float previews in
  Editor& ed = app.editor;
  Document& doc = ed.document;

  std::int32_t frame = 0;
  // CutAtFrame also fills `frame` with the position inside the cut, which the exposure track is
  // indexed by.
  const Cut* cut = doc.CutAt(doc.CutAtFrame(ed.playhead, &frame));
  const Layer* layer = doc.LayerAt(ed.activeLayer);
  Cel* cel = nullptr;
  if (cut != nullptr && layer != nullptr)
    if (const ExposureTrack* track = cut->Track(ed.activeLayer))
      if (const std::int32_t id = track->At(frame); id >= 0) cel = doc.CelById(std::uint32_t(id));
  const PluginRecord* record = app.pluginRegistry.FindById(entry.id.c_str());
  const auto* table = record ? static_cast<const EffectTable*>(record->table) : nullptr;

  // Tested before the cel, so a locked layer with no drawing is reported as locked.
  if (layer != nullptr && layer->locked) {
    Refuse(app, "The layer \"" + layer->name + "\" is locked - unlock it to run " + entry.name + " on it.",
           "[app] effect refused - the layer is locked\n");
    return;
  }
  if (cel == nullptr || cel->raster.Empty()) {
    Refuse(app, "There is no drawing under the playhead on this layer.",
           "[app] effect skipped - no cel under the playhead\n");
    return;
  }
  if (table == nullptr || table->apply == nullptr) return;

  app.autosaver.StopWorker();  // the cel and its planes are about to change
  const Image beforeImage = cel->raster;
  const SwatchIndexPlane beforePlane = cel->indexPlane;
  // A plane whose size differs from the raster's can't be matched to it pixel by pixel, so the cel
  // is treated as plain pixels.
  const bool planeInUse = !beforePlane.IsEmpty() && beforePlane.width == beforeImage.width &&
                          beforePlane.height == beforeImage.height;
  Image source;
  // If the swatch colours can't be resolved, the effect still runs, on the raster as it stands.
  if (!planeInUse || ResolveCel(*cel, doc.palette, source) != kOk) source = beforeImage;
  Image destination;
  if (destination.Resize(source.width, source.height) != kOk) {
    Refuse(app, "There is not enough memory to run " + entry.name + ".", "[app] effect FAILED (status 1)\n");
    return;
  }
  const PluginFrame in = FrameOf(source);
  PluginFrame out = FrameOf(destination);
  // With no options the plug-in gets a null pointer and a count of 0.
  const std::int32_t status = table->apply(&in, &out, r.effectOptionValues.empty() ? nullptr : r.effectOptionValues.data(),
                                           std::int32_t(r.effectOptionValues.size()), nullptr);
  if (status != 0) {
    app.requests.effect.effectMessage = entry.name + " failed (status " + std::to_string(status) + ").";
    std::printf("[app] effect FAILED (status %d)\n", status);
    std::fflush(stdout);
    return;
  }
  cel->raster = std::move(destination);
  // The corners are inclusive: a 1920 x 1080 cel gives 0, 0, 1919, 1079. The size comes from the
  // cel because `destination` has been moved from.
  const PixelRect whole{0, 0, cel->raster.width - 1, cel->raster.height - 1};
  std::unique_ptr<Command> patch;
  if (planeInUse) {
    // The pixels no longer follow their swatches.
    cel->indexPlane.Release();
    // Takes the plane after its release, so the patch holds the swatch links before and their
    // absence after.
    patch = std::make_unique<CelPatchCommand>(cel->id, whole, beforeImage, cel->raster, beforePlane, cel->indexPlane,
                                              entry.name);
  } else {
    patch = std::make_unique<CelPatchCommand>(cel->id, whole, beforeImage, cel->raster, entry.name);
  }
  ed.history.Push(std::move(patch));
  app.requests.effect.effectMessage.clear();
  ed.GrowDamage(whole);
  ed.MarkRedraw();
  ed.MarkChanged();
}

}  // namespace velmo
