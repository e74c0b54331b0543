/*
 * Turns a film into the JSON tree that describes it and reads that tree back; pixels, linework
 * payloads and sound samples appear here just as entry names. The readers build on each other
 * through the Document: the header sets the canvas size the memory check multiplies by, layers
 * must exist before cuts so that tracks have something to match, and cels must be created before
 * cuts because frames are resolved through their positions. A film past a bound is refused with a
 * note of the reason, while smaller damage is repaired and usually reported as a change.
 * References between parts are written as positions or file ids and translated on reading. The
 * palette functions work on a bare JSON object, so other callers can share them.
 */
#include "io/project_json.h"

// Sections: [Names] entry names, [Writer] BuildProjectJson, [Reader] header, layers, cels,
// cuts, sound, [Palette] shared with the colour-model files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "model/channel_downmix.h"
#include "platform/memory_info.h"

namespace velmo {
namespace {

// A word's position is the blend value held in a layer: the writer indexes this table and
// ReadProjectLayers searches it. The order must match the blend constants, and the literal bounds
// 5 and 6 in those two places must follow its length.
const char* const kBlendWords[] = {"normal", "multiply", "screen", "add", "overlay", "color"};
// The writer indexes this by layer kind, but the reader compares the words one by one, so a new
// kind needs a change in both places.
const char* const kKindWords[] = {"cel", "painterly", "linework"};

// With just these two overloads a 32-bit integer argument would be ambiguous, since it converts
// equally well to either type. That is why callers spell out std::int64_t.
JsonValue Number(std::int64_t n) { return JsonValue(n); }
JsonValue Number(float f) { return JsonValue(double(f)); }

// A finite float inside [lo, hi]; `fallback` for NaN and infinities.
float Sane(float v, float lo, float hi, float fallback) {
  // This has to come before the range test: every comparison with NaN is false, so NaN would pass
  // through the clamp unchanged. An infinity also takes the fallback rather than the nearer bound.
  if (!std::isfinite(v)) return fallback;
  return v < lo ? lo : (v > hi ? hi : v);
}

std::int32_t ClampInt(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The JSON number as a 64-bit integer (truncated, saturated); `fallback` for other kinds.
std::int64_t GetInt64(const JsonValue& v, std::int64_t fallback) {
  if (v.kind != JsonKind::kNumber || std::isnan(v.number)) return fallback;
  // Converting a double outside the 64-bit range is undefined, so both ends are cut off a little
  // inside the limit of about 9.22e18. Between them the fraction is dropped: 2.9 gives 2 and -2.9
  // gives -2.
  if (v.number >= 9.2e18) return INT64_MAX;
  if (v.number <= -9.2e18) return INT64_MIN;
  return std::int64_t(v.number);
}

}  // namespace

// ---- [Names] ----

std::string CelEntryName(std::uint32_t celId, const char* extension) {
  char buf[48];
  // Four digits is a minimum width, not a limit: id 7 gives "cels/0007.png" and id 12345 gives
  // "cels/12345.png", so large ids stay distinct.
  std::snprintf(buf, sizeof buf, "cels/%04u.%s", celId, extension);
  return buf;
}

// The name comes from the track's position in the list, not from the track itself, so reordering
// tracks changes which entry holds which sound. The code storing the samples must count in the
// same order.
std::string AudioEntryName(std::int32_t trackIndex) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "audio/%04d.wav", int(trackIndex));
  return buf;
}

// This and CelHasLineworkEntry decide whether the JSON names an "idx" or "lin" entry. Code that
// writes those payloads has to use the same tests, or the description and the archive would
// disagree.
bool CelHasIndexEntry(const Cel& cel) { return cel.indexPlane.HasStorage(); }
bool CelHasLineworkEntry(const Cel& cel) { return !cel.strokes.empty(); }

// ---- [Writer] ----

Status BuildProjectJson(const Document& doc, const JobProgress* progress, JsonValue& out) {
  // The caller's value is replaced at once, so after kStatusCancelled it holds a partly built tree
  // that must not be written out.
  out = JsonValue::MakeObject();
  out.Set("app", "velmo");
  // The readers below don't look at this number; they tell an older layout by which members are
  // present.
  out.Set("version", Number(std::int64_t{9}));
  JsonValue canvas = JsonValue::MakeObject();
  canvas.Set("w", Number(std::int64_t{doc.width}));
  canvas.Set("h", Number(std::int64_t{doc.height}));
  out.Set("canvas", std::move(canvas));
  out.Set("fps", Number(doc.fps));

  if (!doc.layerGroups.empty()) {
    JsonValue groups = JsonValue::MakeArray();
    for (const LayerGroup& g : doc.layerGroups) {
      JsonValue o = JsonValue::MakeObject();
      o.Set("name", g.name);
      o.Set("visible", g.visible);
      o.Set("folded", g.folded);
      groups.Push(std::move(o));
    }
    out.Set("layerGroups", std::move(groups));
  }

  JsonValue layers = JsonValue::MakeArray();
  for (const auto& layer : doc.layers) {
    JsonValue o = JsonValue::MakeObject();
    o.Set("name", layer->name);
    o.Set("visible", layer->visible);
    o.Set("locked", layer->locked);
    o.Set("opacity", Number(layer->opacity));
    // A value outside the table is written as "normal" instead of indexing past its end; the kind
    // below falls back to "cel" in the same way.
    o.Set("blend", (layer->blend >= 0 && layer->blend <= 5) ? kBlendWords[layer->blend] : "normal");
    o.Set("kind", (layer->kind >= 0 && layer->kind <= 2) ? kKindWords[layer->kind] : "cel");
    o.Set("alphaLock", layer->alphaLock);
    o.Set("clip", layer->clip);
    // Group ids are handed out afresh on loading, so the file stores the group's position instead.
    // With groups of ids 4 and 9, a layer in group 9 is written with "group": 1. If no group has
    // the layer's id, the member is left out and the layer loads ungrouped.
    if (layer->group != kNoGroup) {
      for (std::size_t g = 0; g < doc.layerGroups.size(); ++g) {
        if (doc.layerGroups[g].id == layer->group) {
          o.Set("group", Number(std::int64_t(g)));
          break;
        }
      }
    }
    layers.Push(std::move(o));
  }
  out.Set("layers", std::move(layers));

  JsonValue cels = JsonValue::MakeArray();
  for (std::size_t slot = 0; slot < doc.cels.size(); ++slot) {
    if (CancelRequested(progress)) return kStatusCancelled;
    const Cel* cel = doc.cels[slot].get();
    // Empty slots are skipped but the others keep their slot number as id, so ids can have gaps.
    // With slots 0 and 2 in use the file lists ids 0 and 2, which land at positions 0 and 1 on
    // reading; ReadProjectCuts bridges the difference.
    if (!cel) continue;
    const std::uint32_t id = std::uint32_t(slot);
    JsonValue o = JsonValue::MakeObject();
    o.Set("id", Number(std::int64_t(id)));
    o.Set("name", cel->name);
    o.Set("generated", cel->generated);
    o.Set("file", CelEntryName(id, "png"));
    // The presence of the member carries meaning: CheckProjectCels counts an index plane for each
    // cel that has "idx", so it must not be written empty.
    if (CelHasIndexEntry(*cel)) o.Set("idx", CelEntryName(id, "idx"));
    if (CelHasLineworkEntry(*cel)) o.Set("lin", CelEntryName(id, "lin"));
    cels.Push(std::move(o));
  }
  out.Set("cels", std::move(cels));

  JsonValue scenes = JsonValue::MakeArray();
  for (const Scene& s : doc.scenes) {
    JsonValue o = JsonValue::MakeObject();
    o.Set("name", s.name);
    o.Set("folded", s.folded);
    scenes.Push(std::move(o));
  }
  out.Set("scenes", std::move(scenes));

  JsonValue cuts = JsonValue::MakeArray();
  for (const auto& cut : doc.cuts) {
    if (CancelRequested(progress)) return kStatusCancelled;
    JsonValue o = JsonValue::MakeObject();
    o.Set("name", cut->name);
    o.Set("frames", Number(std::int64_t{cut->length}));
    o.Set("inTimeline", cut->inTimeline);
    o.Set("scene", Number(std::int64_t{cut->scene}));
    JsonValue tracks = JsonValue::MakeArray();
    for (const ExposureTrack& track : cut->tracks) {
      JsonValue t = JsonValue::MakeArray();
      // The empty frame is stored as -1, which no slot number can equal. ReadCut accepts exactly
      // this value as empty without reporting a change.
      for (std::uint32_t id : track.cels) t.Push(Number(id == kNoCel ? std::int64_t{-1} : std::int64_t(id)));
      tracks.Push(std::move(t));
    }
    o.Set("tracks", std::move(tracks));
    JsonValue keys = JsonValue::MakeArray();
    for (const CameraKey& k : cut->cameraKeys) {
      JsonValue ko = JsonValue::MakeObject();
      ko.Set("frame", Number(std::int64_t{k.frame}));
      ko.Set("x", Number(k.x));
      ko.Set("y", Number(k.y));
      ko.Set("w", Number(k.w));
      ko.Set("h", Number(k.h));
      ko.Set("ease", Number(std::int64_t{k.ease}));
      ko.Set("easeStrength", Number(k.easeStrength));
      keys.Push(std::move(ko));
    }
    o.Set("camera", std::move(keys));
    cuts.Push(std::move(o));
  }
  out.Set("cuts", std::move(cuts));

  if (!doc.audioTracks.empty()) {
    JsonValue audio = JsonValue::MakeArray();
    for (std::size_t i = 0; i < doc.audioTracks.size(); ++i) {
      const AudioTrack& t = doc.audioTracks[i];
      JsonValue o = JsonValue::MakeObject();
      o.Set("file", AudioEntryName(std::int32_t(i)));
      o.Set("name", t.name);
      o.Set("offset", Number(std::int64_t{t.offset}));
      o.Set("gain", Number(t.gain));
      o.Set("mute", t.mute);
      // The sound entry is a plain WAV, which names no speakers: the layout rides here.
      if (t.channelMask != 0) o.Set("channelMask", Number(std::int64_t{t.channelMask}));
      audio.Push(std::move(o));
    }
    out.Set("audio", std::move(audio));
  }

  JsonValue palette = JsonValue::MakeObject();
  WritePaletteMembers(doc.palette, palette);
  out.Set("palette", std::move(palette));
  return kOk;
}

// ---- [Reader] ----

Status ReadProjectHeader(const JsonValue& root, Document& doc, LoadReport* report) {
  // The kind is tested as well as the text, so a missing or non-string "app" is refused like a
  // wrong one.
  if (root.Get("app").kind != JsonKind::kString || root.Get("app").AsString() != "velmo") {
    NoteRefusal(report, "it isn't a Velmo project (its description names another program, or none).");
    return kStatusBadFormat;
  }
  const JsonValue& canvas = root.Get("canvas");
  const std::int32_t w = canvas.Get("w").GetInt(1920);
  const std::int32_t h = canvas.Get("h").GetInt(1080);
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  // The document judges the size first and its own status is passed on; the side limit below is a
  // separate bound with kStatusBadFormat. By then the document already has the refused size, which
  // is one reason a failed load must be discarded.
  if (const Status s = doc.SetCanvasSize(w, h); s != kOk) {
    NoteRefusal(report, "its canvas size, " + size + ", is not one a film can have.");
    return s;
  }
  if (w > kMaxCanvasSide || h > kMaxCanvasSide) {
    std::fprintf(stderr, "[project_io] canvas %dx%d is larger than %d a side\n", int(w), int(h), int(kMaxCanvasSide));
    NoteRefusal(report, "its canvas, " + size + ", is larger than Velmo opens (at most " +
                            std::to_string(kMaxCanvasSide) + " pixels a side).");
    return kStatusBadFormat;
  }
  // Nonsense (zero, negative, NaN) is a file we should still open: at the usual rate.
  const float fps = root.Get("fps").GetFloat(24.0f);
  // Zero and negative rates are sorted out before clamping, because Sane alone would raise them to
  // kMinProjectFps. So 0 or -12 gives 24, while a positive rate outside the limits moves to the
  // nearer one.
  doc.fps = (std::isfinite(fps) && fps > 0.0f) ? Sane(fps, kMinProjectFps, kMaxProjectFps, 24.0f) : 24.0f;
  return kOk;
}

Status ReadProjectLayers(const JsonValue& root, Document& doc, LoadReport* report) {
  const JsonValue& groups = root.Get("layerGroups");
  const JsonValue& layers = root.Get("layers");
  const std::size_t groupCount = groups.IsArray() ? groups.items.size() : 0;
  const std::size_t layerCount = layers.IsArray() ? layers.items.size() : 0;
  // Both counts are checked before the first group or layer is created, so an oversized list costs
  // no document memory.
  if (layerCount > std::size_t(kMaxProjectLayers) || groupCount > std::size_t(kMaxProjectLayers)) {
    std::fprintf(stderr, "[project_io] %zu layers and %zu layer groups are more than a film can hold\n", layerCount,
                 groupCount);
    NoteRefusal(report, "it has " + std::to_string(layerCount) + " layers and " + std::to_string(groupCount) +
                            " layer groups, more than a film can hold (" + std::to_string(kMaxProjectLayers) + ").");
    return kStatusBadFormat;
  }
  // Maps a group's position in the file to the id it received in this document; the layers below
  // look their "group" number up here.
  std::vector<std::uint32_t> groupIds;
  for (std::size_t i = 0; i < groupCount; ++i) {
    const JsonValue& o = groups.items[i];
    LayerGroup* g = doc.AddLayerGroup(o.Get("name").AsString());
    if (!g) return kStatusBadFormat;
    g->visible = o.Get("visible").GetBool(true);
    g->folded = o.Get("folded").GetBool(false);
    groupIds.push_back(g->id);
  }
  for (std::size_t i = 0; i < layerCount; ++i) {
    const JsonValue& o = layers.items[i];
    Layer* layer = doc.AddLayer(o.Get("name").AsString());
    if (!layer) return kStatusBadFormat;
    layer->visible = o.Get("visible").GetBool(true);
    layer->locked = o.Get("locked").GetBool(false);
    layer->opacity = Sane(o.Get("opacity").GetFloat(1.0f), 0.0f, 1.0f, 1.0f);
    // Set before the search so that a missing or unknown word leaves the layer at normal blending.
    layer->blend = kBlendNormal;
    const std::string& blend = o.Get("blend").AsString();
    for (std::int32_t b = 0; b < 6; ++b)
      if (blend == kBlendWords[b]) layer->blend = b;
    const std::string& kind = o.Get("kind").AsString();
    // Only the exact words "cel" and "linework" select those kinds. A layer with no kind or an
    // unknown one becomes painterly, unlike the writer's fallback of "cel".
    layer->kind = kind == "cel" ? kLayerCel : (kind == "linework" ? kLayerLinework : kLayerPainterly);
    layer->alphaLock = o.Get("alphaLock").GetBool(false);
    layer->clip = o.Get("clip").GetBool(false);
    const JsonValue& group = o.Get("group");
    if (group.kind == JsonKind::kNumber) {
      const std::int64_t gi = GetInt64(group, -1);
      // A position outside the list leaves the layer ungrouped, without refusing the film.
      if (gi >= 0 && gi < std::int64_t(groupIds.size())) layer->group = groupIds[std::size_t(gi)];
    }
  }
  // Has to wait until the layers are linked, as a newly read group has no members before that.
  doc.DropEmptyLayerGroups();
  return kOk;
}

Status CheckProjectCels(const JsonValue& root, const Document& doc, const std::string& path, LoadReport* report) {
  const JsonValue& cels = root.Get("cels");
  const std::size_t count = cels.IsArray() ? cels.items.size() : 0;
  if (count > std::size_t(kMaxProjectCels)) {
    std::fprintf(stderr, "[project_io] %s lists %zu cels, more than a project can hold (%d)\n", path.c_str(), count,
                 int(kMaxProjectCels));
    NoteRefusal(report, "it lists " + std::to_string(count) + " drawings, more than a project can hold (" +
                            std::to_string(kMaxProjectCels) + ").");
    return kStatusBadFormat;
  }
  // Every cel holds a canvas-sized raster (and maybe a plane): refuse a film this machine
  // cannot hold before allocating any of it, rather than end the process half way.
  const std::uint64_t perCel = std::uint64_t(doc.width) * std::uint64_t(doc.height) * 4u;
  std::uint64_t planes = 0;
  for (const JsonValue& o : cels.items)
    if (o.Has("idx")) ++planes;
  // A raster takes four bytes a pixel and an index plane two, hence half of perCel. At 1920x1080
  // that is 8,294,400 plus 4,147,200 bytes, so 300 cels that all have planes need 3,732,480,000
  // bytes, shown as 3559 MB.
  const std::uint64_t need = perCel * count + planes * (perCel / 2);
  const std::uint64_t have = PhysicalMemoryBytes();
  // A reported memory size of 0 is taken as unknown and refuses nothing.
  if (have != 0 && need > have) {
    std::fprintf(stderr, "[project_io] %s needs %llu MB for its %zu cels; this machine has %llu MB\n", path.c_str(),
                 static_cast<unsigned long long>(need >> 20), count, static_cast<unsigned long long>(have >> 20));
    NoteRefusal(report, "its " + std::to_string(count) + " drawings need " + std::to_string(need >> 20) +
                            " MB of memory, and this machine has " + std::to_string(have >> 20) + " MB.");
    return kStatusBadFormat;
  }
  return kOk;
}

// Creates the cel with its name and flag and hands the entry names back in refs for the caller to
// load the contents. A cel without a numeric id gets fileId -1: it still loads, but
// ReadProjectCuts leaves it out of its map, so no frame can name it.
Status ReadCelObject(const JsonValue& o, Document& doc, CelEntryRefs& refs, Cel*& cel) {
  refs = CelEntryRefs{};
  const JsonValue& id = o.Get("id");
  refs.fileId = id.kind == JsonKind::kNumber ? GetInt64(id, -1) : -1;
  refs.file = o.Get("file").AsString();
  if (o.Has("idx")) refs.idx = o.Get("idx").AsString();
  if (o.Has("lin")) refs.lin = o.Get("lin").AsString();
  cel = doc.NewCel(o.Get("name").AsString());
  if (!cel) return kStatusBadFormat;
  cel->generated = o.Get("generated").GetBool(false);
  return kOk;
}

namespace {

// Repairs a cut instead of refusing the film. Losses are counted across its tracks and reported
// once per kind, so a badly damaged cut yields a few notes rather than one per frame. idMap leads
// from the file's cel ids to the document's.
void ReadCut(const JsonValue& o, std::int32_t sceneIndex, const std::unordered_map<std::int64_t, std::uint32_t>& idMap,
             Document& doc, LoadReport* report) {
  const JsonValue& length = o.Get("frames");
  const std::int64_t asked = length.kind == JsonKind::kNumber ? GetInt64(length, 1) : 1;
  // Clamped while still 64 bits wide: 4294967297 narrowed first would become 1 and look valid. A
  // length of 0 becomes 1, and anything too long becomes kMaxCutFrames - 1; either way it differs
  // from asked, which triggers the note below.
  const std::int32_t frames = std::int32_t(std::clamp<std::int64_t>(asked, 1, kMaxCutFrames - 1));
  const std::string name = o.Get("name").AsString();
  Cut* cut = doc.AddCut(name, frames, sceneIndex);
  if (!cut) return;
  const std::string shown = "Cut \"" + name + "\"";
  if (asked != frames)
    NoteChange(report, shown + " was " + std::to_string(asked) + " frames long; it now has " + std::to_string(frames) +
                           (asked > frames ? ", the most a cut holds." : ", the fewest a cut has."));
  cut->inTimeline = o.Get("inTimeline").GetBool(true);
  const JsonValue& tracks = o.Get("tracks");
  const std::size_t listed = tracks.IsArray() ? tracks.items.size() : 0;
  // Tracks pair with layers by position. Surplus ones are dropped and reported; if the file lists
  // fewer, the remaining tracks stay as AddCut made them.
  const std::size_t n = std::min(listed, cut->tracks.size());
  if (listed > n)
    NoteChange(report, shown + " has " + std::to_string(listed - n) + " more track(s) than the film has layers; " +
                           (listed - n == 1 ? "it was" : "they were") + " left out.");
  std::int64_t nameless = 0;  // frames that name no drawing of the project, or nothing a frame can show
  std::int64_t beyond = 0;    // frames past the most a cut holds
  for (std::size_t t = 0; t < n; ++t) {
    const JsonValue& cells = tracks.items[t];
    if (!cells.IsArray()) continue;
    ExposureTrack& track = cut->tracks[t];
    // The limit is kMaxCutFrames and not this cut's length, so cells listed beyond the length are
    // still handed to Expose.
    const std::size_t frameCount = std::min(cells.items.size(), std::size_t(kMaxCutFrames));
    beyond += std::int64_t(cells.items.size() - frameCount);
    for (std::size_t j = 0; j < frameCount; ++j) {
      const JsonValue& v = cells.items[j];
      if (v.kind != JsonKind::kNumber) {
        ++nameless;
        continue;
      }
      const std::int64_t fileId = GetInt64(v, -1);
      if (fileId < 0) {
        // The raw number is compared too because truncation turns -1.5 into -1, which would
        // otherwise pass for a deliberate empty frame and go unreported.
        if (fileId != -1 || v.number != -1.0) ++nameless;  // -1 is the empty frame itself
        continue;
      }
      const auto it = idMap.find(fileId);
      if (it != idMap.end()) {
        track.Expose(std::int32_t(j), it->second);
      } else {
        ++nameless;
      }
    }
  }
  if (nameless > 0)
    NoteChange(report, shown + ": " + std::to_string(nameless) + " frame(s) named no drawing of the project; " +
                           (nameless == 1 ? "it was" : "they were") + " left empty.");
  if (beyond > 0)
    NoteChange(report, shown + ": " + std::to_string(beyond) + " frame(s) past the most a cut holds were left out.");
  const JsonValue& keys = o.Get("camera");
  if (keys.IsArray()) {
    // A "camera" array replaces whatever keys the new cut came with, even when it is empty;
    // without an array those keys stay.
    cut->cameraKeys.clear();
    for (const JsonValue& ko : keys.items) {
      CameraKey k;
      k.frame = ko.Get("frame").GetInt(0);
      k.x = Sane(ko.Get("x").GetFloat(0.0f), -1e9f, 1e9f, 0.0f);
      k.y = Sane(ko.Get("y").GetFloat(0.0f), -1e9f, 1e9f, 0.0f);
      k.w = Sane(ko.Get("w").GetFloat(0.0f), -1e9f, 1e9f, 0.0f);
      k.h = Sane(ko.Get("h").GetFloat(0.0f), -1e9f, 1e9f, 0.0f);
      const JsonValue& ease = ko.Get("ease");
      const std::int32_t e = ease.kind == JsonKind::kNumber ? ease.GetInt(0) : 0;
      // An ease outside the known range becomes linear, so later code can rely on one of the named
      // values.
      k.ease = (e >= kEaseLinear && e <= kEaseBoth) ? e : kEaseLinear;
      k.easeStrength = Sane(ko.Get("easeStrength").GetFloat(1.0f), -1e9f, 1e9f, 1.0f);
      // Keys stay sorted with one per frame whatever order the file lists them in.
      SetCameraKey(cut->cameraKeys, k);
    }
  }
}

}  // namespace

Status ReadProjectCuts(const JsonValue& root, const std::vector<std::int64_t>& fileIds, Document& doc,
                       LoadReport* report) {
  // Expects fileIds to hold one item per cel in the order the cels were created, because the
  // position is used as the cel's id. Ids {0, 2} give 0 to 0 and 2 to 1, so a frame holding 2
  // shows cel 1. Negative ids are skipped.
  std::unordered_map<std::int64_t, std::uint32_t> idMap;
  for (std::size_t i = 0; i < fileIds.size(); ++i)
    if (fileIds[i] >= 0) idMap.emplace(fileIds[i], std::uint32_t(i));  // the first cel of an id wins
  // A file without "cuts" keeps its cuts under "scenes". They are then read with scene index -1
  // and no scenes are created. An empty "cuts" list still counts as the newer layout.
  const bool older = !root.Has("cuts");
  const JsonValue& cuts = older ? root.Get("scenes") : root.Get("cuts");
  const std::size_t cutCount = cuts.IsArray() ? cuts.items.size() : 0;
  // Bounds the tracks of the whole film as well as the cuts, since each cut has a track per layer.
  // The multiplication is done in 64 bits, and a film without layers counts as having one.
  if (cutCount > std::size_t(kMaxProjectCuts) ||
      std::int64_t(cutCount) * std::max<std::int64_t>(doc.LayerCount(), 1) > kMaxTrackCells) {
    std::fprintf(stderr, "[project_io] %zu cuts of %d layers are more than a film can hold\n", cutCount,
                 int(doc.LayerCount()));
    NoteRefusal(report, "its " + std::to_string(cutCount) + " cuts of " + std::to_string(doc.LayerCount()) +
                            " layers are more than a film can hold.");
    return kStatusBadFormat;
  }
  if (!older) {
    const JsonValue& scenes = root.Get("scenes");
    const std::size_t sceneCount = scenes.IsArray() ? scenes.items.size() : 0;
    if (sceneCount > std::size_t(kMaxProjectCuts)) {
      std::fprintf(stderr, "[project_io] %zu scenes are more than a film can hold\n", sceneCount);
      NoteRefusal(report, "its " + std::to_string(sceneCount) + " scenes are more than a film can hold.");
      return kStatusBadFormat;
    }
    // Scenes are added before the cuts, whose "scene" number refers to them by position.
    for (std::size_t i = 0; i < sceneCount; ++i) {
      Scene* s = doc.AddScene(scenes.items[i].Get("name").AsString());
      if (s) s->folded = scenes.items[i].Get("folded").GetBool(false);
    }
  }
  for (std::size_t i = 0; i < cutCount; ++i) {
    const JsonValue& o = cuts.items[i];
    ReadCut(o, older ? -1 : o.Get("scene").GetInt(0), idMap, doc, report);
  }
  // Called once after the last cut, because ReadCut exposes cels directly on the tracks without
  // going through the document.
  doc.RecountFrames();
  return kOk;
}

std::uint32_t ReadAudioChannelMask(const JsonValue& o) {
  const std::int32_t mask = o.Get("channelMask").GetInt(0);
  // Zero stands for no stated layout, matching the writer, which omits the member then. A negative
  // number also gives zero, and bits outside kSpeakerBitsKnown are dropped.
  return mask > 0 ? std::uint32_t(mask) & kSpeakerBitsKnown : 0u;
}

// The pointers lead into root, so root must outlive them and stay unmodified. "audio" may be a
// single object or a list. Tracks that name no file are left out, so a position in the result can
// differ from the position in the file.
std::vector<const JsonValue*> AudioTrackObjects(const JsonValue& root) {
  std::vector<const JsonValue*> out;
  const JsonValue& audio = root.Get("audio");
  if (audio.IsObject()) {
    if (!audio.Get("file").AsString().empty()) out.push_back(&audio);
  } else if (audio.IsArray()) {
    for (const JsonValue& o : audio.items)
      if (!o.Get("file").AsString().empty()) out.push_back(&o);
  }
  return out;
}

void ReadAudioTrackSettings(const JsonValue& o, AudioTrack& track) {
  // An offset may be negative, for a shift the other way; both directions stop at a hundred times
  // kMaxCutFrames.
  track.offset = ClampInt(o.Get("offset").GetInt(0), -kMaxCutFrames * 100, kMaxCutFrames * 100);
  const JsonValue& gain = o.Get("gain");
  // A missing gain means full volume, but one that is present and unusable means silence. So no
  // member gives 1, while null, a string or -2 gives 0, and a number above kMaxTrackGain is
  // lowered to it. The Has test separates a missing member from an explicit null.
  if (gain.IsNull() && !o.Has("gain")) {
    track.gain = 1.0f;
  } else {
    const float g = gain.kind == JsonKind::kNumber ? gain.GetFloat(0.0f) : 0.0f;
    track.gain = (std::isfinite(g) && g > 0.0f) ? Sane(g, 0.0f, kMaxTrackGain, 0.0f) : 0.0f;
  }
  const JsonValue& mute = o.Get("mute");
  // Only a JSON true mutes; a number such as 1 does not.
  track.mute = mute.kind == JsonKind::kBool && mute.boolean != 0;
}

// ---- [Palette] ----

void WritePaletteMembers(const Palette& palette, JsonValue& out) {
  // Adds members to an object the caller has already made and does not reset it, so the caller can
  // keep members of its own there.
  out.Set("name", palette.name);
  JsonValue groups = JsonValue::MakeArray();
  // Group 0 is written along with the rest, because ReadPaletteObject takes the first name as a
  // new name for the group every palette starts with.
  for (const SwatchGroup& g : palette.groups) groups.Push(g.name);
  out.Set("groups", std::move(groups));
  JsonValue swatches = JsonValue::MakeArray();
  for (const Swatch& s : palette.swatches) {
    JsonValue o = JsonValue::MakeObject();
    o.Set("index", Number(std::int64_t(s.id)));
    o.Set("name", s.name);
    if (s.group != 0) o.Set("group", Number(std::int64_t{s.group}));
    JsonValue rgba = JsonValue::MakeArray();
    // The lowest byte goes first: 0xFF336699 becomes [153, 102, 51, 255]. The reader shifts each
    // item back by the same amount.
    for (int shift = 0; shift < 32; shift += 8) rgba.Push(Number(std::int64_t((s.rgba >> shift) & 0xFF)));
    o.Set("rgba", std::move(rgba));
    swatches.Push(std::move(o));
  }
  out.Set("swatches", std::move(swatches));
}

void ReadPaletteObject(const JsonValue& o, Palette& palette, const char* log, LoadReport* report) {
  // Whatever the palette held is dropped even if the object turns out to be empty or malformed.
  palette.Clear();
  const JsonValue& name = o.Get("name");
  if (name.kind == JsonKind::kString && !name.text.empty()) palette.name = name.text;
  const JsonValue& groups = o.Get("groups");
  // Groups come before swatches because a swatch's group number is checked against the group
  // count. The first name renames group 0, which already exists after Clear; adding it would move
  // every later group up by one.
  for (std::size_t i = 0; i < groups.items.size() && groups.IsArray(); ++i) {
    const std::string& g = groups.items[i].AsString();
    if (i == 0)
      palette.RenameGroup(0, g);
    else
      palette.AddGroup(g);
  }
  const JsonValue& swatches = o.Get("swatches");
  if (!swatches.IsArray()) return;
  std::unordered_set<std::uint32_t> seen;
  std::size_t outOfRange = 0, repeated = 0, refused = 0;
  for (std::size_t i = 0; i < swatches.items.size(); ++i) {
    const JsonValue& so = swatches.items[i];
    const JsonValue& index = so.Get("index");
    // A swatch without a numeric index takes its position in the list as id, so the fourth one
    // gets id 3. Skipped swatches still count towards that position.
    const std::int64_t id = index.kind == JsonKind::kNumber ? GetInt64(index, -1) : std::int64_t(i);
    // Index planes store ids in 16 bits with 65535 meaning none: other ids would alias.
    if (id < 0 || id >= std::int64_t(kNoSwatch)) {
      std::fprintf(stderr, "[%s] swatch id %lld is out of range; skipped\n", log, static_cast<long long>(id));
      ++outOfRange;
      continue;
    }
    // Runs after the range check, so the narrowing to 32 bits loses nothing and two different ids
    // cannot collide. The id is remembered even if Insert later refuses the swatch.
    if (!seen.insert(std::uint32_t(id)).second) {
      std::fprintf(stderr, "[%s] swatch id %lld appears twice; keeping the first\n", log, static_cast<long long>(id));
      ++repeated;
      continue;
    }
    Swatch s;
    s.id = std::uint32_t(id);
    s.name = so.Get("name").AsString();
    const JsonValue& group = so.Get("group");
    const std::int64_t g = group.kind == JsonKind::kNumber ? GetInt64(group, 0) : 0;
    // An unknown group puts the swatch in group 0, the same place as a swatch that names none.
    s.group = (g >= 0 && g < palette.GroupCount()) ? std::int32_t(g) : 0;
    const JsonValue& rgba = so.Get("rgba");
    std::uint32_t packed = 0;
    for (int c = 0; c < 4; ++c) {
      const JsonValue& v = rgba.At(c);
      // A missing or non-numeric channel reads as 0, except the fourth, which reads as 255 so that
      // a colour given as three numbers is opaque. Numbers keep their low eight bits: 300 becomes
      // 44.
      const std::uint32_t byte =
          v.kind == JsonKind::kNumber ? std::uint32_t(GetInt64(v, 0)) & 0xFFu : (c == 3 ? 255u : 0u);
      packed |= byte << (8 * c);
    }
    s.rgba = packed;
    // Inserting at the current end keeps the swatches in file order.
    if (palette.Insert(palette.SwatchCount(), s) != kOk) {
      std::fprintf(stderr, "[%s] swatch id %lld cannot be added; skipped\n", log, static_cast<long long>(id));
      ++refused;
    }
  }
  // Paint that named a dropped swatch keeps its colour but loses the link: the user is told.
  if (outOfRange > 0)
    NoteChange(report, "The palette: " + std::to_string(outOfRange) +
                           " swatch(es) with an id past the most a palette holds were left out.");
  if (repeated > 0)
    NoteChange(report, "The palette: " + std::to_string(repeated) +
                           " swatch(es) repeating an earlier swatch's id were left out; the first of each was kept.");
  if (refused > 0)
    NoteChange(report, "The palette: " + std::to_string(refused) + " swatch(es) could not be added and were left out.");
}

}  // namespace velmo
