/*
 * Compares two documents one aspect at a time, printing a verdict for each and adding up the
 * failures. Every aspect runs even after an earlier one has failed, so the list comparisons check
 * their sizes again before they index both sides. Entries are matched by position, which makes a
 * changed order a difference. Stored fields are compared directly, pixels mostly through image
 * hashes, and the last aspect renders both films to compare what they show.
 */
#include "harness/compare_documents.h"

#include <algorithm>
#include <cstdio>

#include "harness/fixtures.h"
#include "paint/compositor.h"

namespace velmo::harness {
namespace {

// Gives the position of a group in the list, or -1 when no group has the id. Layers are compared
// by this position, so a load that renumbers groups still matches: id 7 in first place on one side
// equals id 1 in first place on the other. Two ids that match no group also count as equal.
std::int32_t GroupIndex(const Document& d, std::uint32_t id) {
  for (std::size_t i = 0; i < d.layerGroups.size(); ++i)
    if (d.layerGroups[i].id == id) return std::int32_t(i);
  return -1;
}

bool SameLayers(const Document& a, const Document& b) {
  if (a.layers.size() != b.layers.size()) return false;
  for (std::size_t i = 0; i < a.layers.size(); ++i) {
    const Layer& x = *a.layers[i];
    const Layer& y = *b.layers[i];
    if (x.name != y.name || x.visible != y.visible || x.opacity != y.opacity || x.blend != y.blend ||
        x.locked != y.locked || x.kind != y.kind || x.alphaLock != y.alphaLock || x.clip != y.clip ||
        GroupIndex(a, x.group) != GroupIndex(b, y.group))
      return false;
  }
  return true;
}

// Group ids are left out on purpose of this comparison's result: order, name and flags decide, in
// line with how SameLayers resolves a layer's group.
bool SameGroups(const Document& a, const Document& b) {
  if (a.layerGroups.size() != b.layerGroups.size()) return false;
  for (std::size_t i = 0; i < a.layerGroups.size(); ++i) {
    const LayerGroup& x = a.layerGroups[i];
    const LayerGroup& y = b.layerGroups[i];
    if (x.name != y.name || x.visible != y.visible || x.folded != y.folded) return false;
  }
  return true;
}

bool SameCels(const Document& a, const Document& b) {
  if (a.cels.size() != b.cels.size()) return false;
  for (std::size_t i = 0; i < a.cels.size(); ++i) {
    const Cel* x = a.cels[i].get();
    const Cel* y = b.cels[i].get();
    // A null entry is a tombstone and matches only a null at the same index. The continue also
    // keeps the dereferences below away from null pointers.
    if (!x || !y) {
      if (x || y) return false;
      continue;
    }
    // The dimensions are tested before the hashes, so rasters of another shape fail without being
    // hashed.
    if (x->name != y->name || x->generated != y->generated || x->raster.width != y->raster.width ||
        x->raster.height != y->raster.height || HashImage(x->raster) != HashImage(y->raster) ||
        !StrokeListsEqual(x->strokes, y->strokes))
      return false;
  }
  return true;
}

bool SamePlanes(const Document& a, const Document& b) {
  if (a.cels.size() != b.cels.size()) return false;
  for (std::size_t i = 0; i < a.cels.size(); ++i) {
    const Cel* x = a.cels[i].get();
    const Cel* y = b.cels[i].get();
    if (!x || !y) continue;  // the cel aspect reports a tombstone on one side
    const SwatchIndexPlane& p = x->indexPlane;
    const SwatchIndexPlane& q = y->indexPlane;
    if (p.HasStorage() != q.HasStorage()) return false;
    // The line above has made both sides agree on storage, so asking p alone is enough here.
    if (p.HasStorage() && (p.width != q.width || p.height != q.height || p.stored != q.stored)) return false;
  }
  return true;
}

// Only the number of tracks is compared here; what the tracks expose is left to SameTracks, so the
// two kinds of damage show up as separate aspects.
bool SameCuts(const Document& a, const Document& b) {
  if (a.cuts.size() != b.cuts.size()) return false;
  for (std::size_t i = 0; i < a.cuts.size(); ++i) {
    const Cut& x = *a.cuts[i];
    const Cut& y = *b.cuts[i];
    if (x.name != y.name || x.length != y.length || x.scene != y.scene || x.inTimeline != y.inTimeline ||
        x.tracks.size() != y.tracks.size())
      return false;
  }
  return true;
}

bool SameTracks(const Document& a, const Document& b) {
  if (a.cuts.size() != b.cuts.size()) return false;
  for (std::size_t i = 0; i < a.cuts.size(); ++i) {
    const Cut& x = *a.cuts[i];
    const Cut& y = *b.cuts[i];
    if (x.tracks.size() != y.tracks.size()) return false;
    for (std::size_t t = 0; t < x.tracks.size(); ++t) {
      // Lengths are not compared themselves. Reading up to the longer one lets tracks of different
      // length match when At answers alike past the shorter end.
      const std::int32_t n = std::max(x.tracks[t].Length(), y.tracks[t].Length());
      for (std::int32_t f = 0; f < n; ++f)
        if (x.tracks[t].At(f) != y.tracks[t].At(f)) return false;
    }
  }
  return true;
}

// Key values are compared without a tolerance, so a number that was rounded on its way through the
// file fails.
bool SameKeys(const Document& a, const Document& b) {
  if (a.cuts.size() != b.cuts.size()) return false;
  for (std::size_t i = 0; i < a.cuts.size(); ++i) {
    const CameraKeyList& x = a.cuts[i]->cameraKeys;
    const CameraKeyList& y = b.cuts[i]->cameraKeys;
    if (x.size() != y.size()) return false;
    for (std::size_t k = 0; k < x.size(); ++k)
      if (x[k].frame != y[k].frame || x[k].x != y[k].x || x[k].y != y[k].y || x[k].w != y[k].w ||
          x[k].h != y[k].h || x[k].ease != y[k].ease || x[k].easeStrength != y[k].easeStrength)
        return false;
  }
  return true;
}

bool SameScenes(const Document& a, const Document& b) {
  if (a.scenes.size() != b.scenes.size()) return false;
  for (std::size_t i = 0; i < a.scenes.size(); ++i)
    if (a.scenes[i].name != b.scenes[i].name || a.scenes[i].folded != b.scenes[i].folded) return false;
  return true;
}

bool SameAudio(const Document& a, const Document& b) {
  if (a.audioTracks.size() != b.audioTracks.size()) return false;
  for (std::size_t i = 0; i < a.audioTracks.size(); ++i) {
    const AudioTrack& x = a.audioTracks[i];
    const AudioTrack& y = b.audioTracks[i];
    if (x.name != y.name || x.rate != y.rate || x.channels != y.channels || x.channelMask != y.channelMask ||
        x.samples != y.samples || x.offset != y.offset || x.gain != y.gain || x.mute != y.mute)
      return false;
  }
  return true;
}

// Swatch ids must match exactly, unlike layer group ids, because tagged pixels refer to swatches
// by id and would take another colour after a renumbering.
bool SamePalette(const Document& a, const Document& b) {
  const Palette& x = a.palette;
  const Palette& y = b.palette;
  if (x.name != y.name || x.groups != y.groups || x.swatches.size() != y.swatches.size()) return false;
  for (std::size_t i = 0; i < x.swatches.size(); ++i) {
    const Swatch& s = x.swatches[i];
    const Swatch& t = y.swatches[i];
    if (s.id != t.id || s.name != t.name || s.rgba != t.rgba || s.group != t.group) return false;
  }
  return true;
}

// Renders every film frame of both documents, which can show a difference that the field
// comparisons miss. A frame that fails to render on either side counts as a mismatch, even if both
// fail.
bool SameComposites(const Document& a, const Document& b) {
  const std::int32_t frames = a.FilmFrameCount();
  if (frames != b.FilmFrameCount()) return false;
  Image x, y;
  for (std::int32_t f = 0; f < frames; ++f) {
    if (RenderFrame(a, f, x) != kOk || RenderFrame(b, f, y) != kOk) return false;
    if (x.width != y.width || x.height != y.height || HashImage(x) != HashImage(y)) return false;
  }
  return true;
}

}  // namespace

int CompareDocuments(const Document& saved, const Document& loaded) {
  int failed = 0;
  auto aspect = [&](const char* label, bool ok) {
    std::printf("  %-18s %s\n", label, ok ? "PASS" : "FAIL");
    if (!ok) ++failed;
  };
  aspect("canvas", saved.width == loaded.width && saved.height == loaded.height);
  aspect("fps", saved.fps == loaded.fps);
  aspect("total frames", saved.FilmFrameCount() == loaded.FilmFrameCount());
  aspect("layers", SameLayers(saved, loaded));
  aspect("layer groups", SameGroups(saved, loaded));
  aspect("cels (px hash)", SameCels(saved, loaded));
  aspect("cel index planes", SamePlanes(saved, loaded));
  aspect("cuts", SameCuts(saved, loaded));
  aspect("exposure tracks", SameTracks(saved, loaded));
  aspect("camera keys", SameKeys(saved, loaded));
  aspect("scene groups", SameScenes(saved, loaded));
  aspect("audio (byte equal)", SameAudio(saved, loaded));
  aspect("palette", SamePalette(saved, loaded));
  aspect("composites", SameComposites(saved, loaded));
  // Pushes the verdicts out before the caller goes on, since stdout may be buffered when it is
  // redirected.
  std::fflush(stdout);
  return failed;
}

}  // namespace velmo::harness
