#pragma once
// "project.json": the description of a film inside a .velmo project, built from a Document and
// read back into one. The cel payloads (PNG raster, VIX1 plane, VGLN linework) and the sound
// entries are separate entries that this module only names.
//
// Limits of the reader (values come from files users were sent): canvas 1..kMaxCanvasSide a
// side; at most kMaxProjectCels cels, kMaxProjectLayers layers, kMaxProjectCuts cuts and
// kMaxTrackCells tracks over all cuts; cut lengths and track positions below kMaxCutFrames;
// frame rate 1..120 (24 for nonsense), opacity 0..1, gain 0..kMaxTrackGain; swatch ids
// 0..65534, each once.

#include <cstdint>
#include <string>
#include <vector>

#include "io/job_progress.h"
#include "io/json.h"
#include "io/load_report.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::int32_t kMaxCanvasSide = 16384;
inline constexpr std::int32_t kMaxProjectCels = 65535;  // what one archive can name
inline constexpr std::int32_t kMaxProjectLayers = 4096;
inline constexpr std::int32_t kMaxProjectCuts = 10000;
inline constexpr std::int64_t kMaxTrackCells = std::int64_t{1} << 22;  // layers x cuts
inline constexpr std::int32_t kMaxCutFrames = 100000;  // over an hour at 24 fps
inline constexpr float kMinProjectFps = 1.0f;
inline constexpr float kMaxProjectFps = 120.0f;
inline constexpr float kMaxTrackGain = 16.0f;

// "cels/%04d.png" and its kin; "audio/%04d.wav".
std::string CelEntryName(std::uint32_t celId, const char* extension);
std::string AudioEntryName(std::int32_t trackIndex);

// Whether the writer stores an index-plane entry and a linework entry for a cel.
bool CelHasIndexEntry(const Cel& cel);
bool CelHasLineworkEntry(const Cel& cel);

// The whole description in the writer's order. kStatusCancelled when the cancel byte is set
// before a cel slot or a cut (nothing else is touched).
Status BuildProjectJson(const Document& doc, const JobProgress* progress, JsonValue& out);

// ---- Reading, in the loader's order ----

// The entries one cel object names, and the file's id for it (-1 when missing).
struct CelEntryRefs {
  std::int64_t fileId = -1;
  std::string file;
  std::string idx;  // empty: none
  std::string lin;  // empty: none
};

// kStatusBadFormat unless "app" is "velmo"; then the canvas (kStatusInvalid from SetCanvasSize,
// kStatusBadFormat past the bounds) and rate.
Status ReadProjectHeader(const JsonValue& root, Document& doc, LoadReport* report = nullptr);
// Layer groups, layers, and the drop of groups no layer joined. kStatusBadFormat past the layer bound.
Status ReadProjectLayers(const JsonValue& root, Document& doc, LoadReport* report = nullptr);
// Checks the cel list against the bounds and the machine before anything is allocated:
// kStatusBadFormat with a message when the film cannot be held.
Status CheckProjectCels(const JsonValue& root, const Document& doc, const std::string& path,
                        LoadReport* report = nullptr);
// Appends one cel for a cel object (name, generated flag) and returns what it names; kStatusNotFound
// with a message for a cel object without "file", kStatusBadFormat when no cel can be made.
Status ReadCelObject(const JsonValue& object, Document& doc, CelEntryRefs& refs, Cel*& cel);
// Scenes, cuts with tracks (file ids translated through the map) and camera keys, then the
// frame recount. `fileIds[i]` is the file id of new cel i.
// `report` hears of cuts shortened, tracks left out for want of layers and frames that named no
// drawing of the project.
Status ReadProjectCuts(const JsonValue& root, const std::vector<std::int64_t>& fileIds, Document& doc,
                       LoadReport* report = nullptr);
// Sound track objects with a non-empty "file", in order.
std::vector<const JsonValue*> AudioTrackObjects(const JsonValue& root);
// The speaker layout a sound track object names (its WAV entry names none); 0 for the usual one.
std::uint32_t ReadAudioChannelMask(const JsonValue& object);
// Offset, gain and mute of a sound track object onto a track.
void ReadAudioTrackSettings(const JsonValue& object, AudioTrack& track);
// The palette when "palette" is present (else the document's stays). `log` names the file
// format in the messages about skipped swatches ("project_io", "palette_io"); `report` hears how
// many were skipped and why.
void ReadPaletteObject(const JsonValue& object, Palette& palette, const char* log, LoadReport* report = nullptr);
// The palette object as both formats write it ("name", "groups", "swatches").
void WritePaletteMembers(const Palette& palette, JsonValue& out);

}  // namespace velmo
