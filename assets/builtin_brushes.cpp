/*
 * Builds the table of stock presets and the list of generated tip and paper images, and installs
 * both into a library folder. Installation has a fixed order: make the folders, write missing
 * images, index the presets already there by name, then decide for each built-in whether to write
 * it. A built-in is matched by preset name first and by file name second, so a user's own files
 * stay as they are unless a forced install finds a built-in's name in them. Failed file writes are
 * noted and the rest goes on, while a folder that cannot be made ends the run.
 */
#include "assets/builtin_brushes.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <vector>

#include "assets/brush_tip_io.h"
#include "assets/brush_files.h"
#include "assets/brush_ini.h"
#include "assets/brush_library.h"
#include "io/file_moves.h"
#include "paint/brush_tip.h"

namespace velmo {
namespace fs = std::filesystem;

namespace {

// Light pressure lays thin paint.
inline constexpr DynamicsCurve kFlowFromPressure{0, 1.0f, 0.0f, 1.0f};
// The size ignores pressure.
inline constexpr DynamicsCurve kSteadySize{0, 1.0f, 1.0f, 1.0f};

// Fields without a parameter keep BrushPreset's own defaults; the entries below set curves, tip
// and texture on the returned copy before adding it to the table.
BrushPreset Stock(const char* name, std::int32_t mode, float radius, float hardness, float flow,
                  float opacity, float spacing, std::int32_t stabilizer) {
  BrushPreset p;
  p.name = name;
  p.mode = mode;
  p.radius = radius;
  p.hardness = hardness;
  p.flow = flow;
  p.opacity = opacity;
  p.spacing = spacing;
  p.stabilizer = stabilizer;
  return p;
}

// Preset names double as install keys. If a name changes here while its file name stays, a folder
// that already holds the old file gets nothing new: the new name is not found, then the file name
// counts as taken.
std::vector<BuiltinBrush> MakeBuiltins() {
  std::vector<BuiltinBrush> t;
  t.push_back({"010 Ink Pen.ini", Stock("Ink Pen", kBrushPen, 7, 0.5f, 0.5f, 1, 0.08f, 7)});

  BrushPreset pencil = Stock("Textured Pencil", kBrushPen, 4, 0.55f, 0.85f, 1, 0.1f, 3);
  pencil.texture = "paper1";
  pencil.textureStrength = 0.55f;
  pencil.textureScale = 1;
  t.push_back({"020 Textured Pencil.ini", pencil});

  BrushPreset splatter = Stock("Splatter Ink", kBrushPen, 12, 0.8f, 0.9f, 1, 0.22f, 2);
  splatter.tip = "splatter";
  t.push_back({"030 Splatter Ink.ini", splatter});

  BrushPreset marker = Stock("Marker", kBrushMarker, 14, 0.4f, 0.35f, 0.9f, 0.12f, 4);
  marker.blend = 0.55f;
  marker.dilution = 0.25f;
  marker.persistence = 0.85f;
  marker.flowCurve = kFlowFromPressure;
  t.push_back({"040 Marker.ini", marker});

  BrushPreset air = Stock("Airbrush", kBrushAirbrush, 24, 0, 0.06f, 1, 0.15f, 0);
  air.airRate = 120;
  air.sizeCurve = kSteadySize;
  air.flowCurve = kFlowFromPressure;
  t.push_back({"050 Airbrush.ini", air});

  t.push_back({"060 Eraser.ini", Stock("Eraser", kBrushEraser, 12, 0.85f, 1, 1, 0.1f, 0)});

  BrushPreset sketch = Stock("Sketch Pencil", kBrushPen, 3.5f, 0.65f, 0.9f, 1, 0.08f, 2);
  sketch.flowCurve = kFlowFromPressure;
  t.push_back({"070 Sketch Pencil.ini", sketch});

  BrushPreset charcoal = Stock("Charcoal", kBrushPen, 11, 0.3f, 0.8f, 1, 0.14f, 2);
  charcoal.tip = "chalk";
  charcoal.texture = "paper1";
  charcoal.textureStrength = 0.4f;
  charcoal.textureScale = 1;
  charcoal.flowCurve = kFlowFromPressure;
  t.push_back({"080 Charcoal.ini", charcoal});

  BrushPreset dry = Stock("Dry Ink", kBrushPen, 7, 0.85f, 1, 1, 0.08f, 5);
  dry.texture = "paper1";
  dry.textureStrength = 0.7f;
  dry.textureScale = 1;
  dry.velCurve = {0, 1.0f, 1.0f, 0.45f};  // thins with pen speed
  t.push_back({"090 Dry Ink.ini", dry});

  BrushPreset soft = Stock("Soft Round", kBrushPen, 16, 0.05f, 0.55f, 1, 0.12f, 0);
  soft.flowCurve = kFlowFromPressure;
  t.push_back({"100 Soft Round.ini", soft});

  BrushPreset flat = Stock("Flat Brush", kBrushPen, 20, 0.95f, 1, 1, 0.1f, 0);
  flat.sizeCurve = kSteadySize;
  t.push_back({"110 Flat Brush.ini", flat});

  BrushPreset watercolor = Stock("Watercolor", kBrushMarker, 16, 0.25f, 0.3f, 0.85f, 0.12f, 3);
  watercolor.blend = 0.45f;
  watercolor.dilution = 0.5f;
  watercolor.persistence = 0.7f;
  watercolor.flowCurve = kFlowFromPressure;
  t.push_back({"120 Watercolor.ini", watercolor});

  BrushPreset water = Stock("Water", kBrushMarker, 14, 0.2f, 0.15f, 1, 0.1f, 2);
  water.blend = 0.9f;
  water.dilution = 0.7f;
  water.persistence = 0.95f;
  water.flowCurve = kFlowFromPressure;
  t.push_back({"130 Water.ini", water});

  BrushPreset softEraser = Stock("Soft Eraser", kBrushEraser, 18, 0, 0.4f, 1, 0.1f, 0);
  softEraser.flowCurve = kFlowFromPressure;
  t.push_back({"140 Soft Eraser.ini", softEraser});

  BrushPreset smudge = Stock("Smudge", kBrushSmudge, 13, 0.35f, 0.7f, 1, 0.07f, 3);
  smudge.flowCurve = kFlowFromPressure;
  t.push_back({"150 Smudge.ini", smudge});
  return t;
}

// The file names without their extension are the strings the presets above put in tip and texture,
// so both sides have to change together. The seeds are fixed, so repeated installs ask the
// generators for the same images.
constexpr GeneratedRaster kGeneratedRasters[] = {
    {"tips", "splatter.png", GeneratedRasterKind::kShaped, 64, 853665},
    {"textures", "paper1.png", GeneratedRasterKind::kNoise, 256, 782069},
    {"tips", "chalk.png", GeneratedRasterKind::kRound, 64, 827845},
};

BrushTip Generate(const GeneratedRaster& g) {
  switch (g.kind) {
    case GeneratedRasterKind::kShaped: return MakeShapedTip(g.size, g.seed);
    case GeneratedRasterKind::kNoise: return MakeNoiseTip(g.size, g.seed);
    case GeneratedRasterKind::kRound: break;
  }
  return MakeRoundTip(g.size, g.seed);
}

}  // namespace

// The static table is built on the first call and not changed afterwards, so the returned span
// stays valid until the process destroys its statics.
std::span<const BuiltinBrush> BuiltinBrushes() {
  static const std::vector<BuiltinBrush> table = MakeBuiltins();
  return table;
}

std::span<const GeneratedRaster> GeneratedRasters() { return kGeneratedRasters; }

struct BrushLibrary::DefaultsInstall {
  fs::path presetsFolder;
  bool force = false;
  std::map<std::string, std::string> pathByName;  // the folder's presets, first file of a name
};

Status BrushLibrary::InstallDefaults(const std::string& rootFolder, bool force, BrushFileFailure* failure) {
  BrushFileFailure own;
  if (failure == nullptr) failure = &own;  // the status says whether a file failed, told or not
  *failure = {};
  const fs::path base = PathFromUtf8(rootFolder);
  for (const char* sub : {"presets", "tips", "textures"}) {
    const std::string folder = PathToUtf8(base / sub);
    if (const WriteOutcome made = MakeFoldersOutcome(folder); !made.ok()) {
      NoteBrushFileFailure(failure, BrushFileAct::kMakeFolder, folder, made.fault);
      return kStatusInvalid;
    }
  }

  // The force flag has no say here: an existing image is kept even in a forced install, which
  // rewrites presets alone.
  for (const GeneratedRaster& g : GeneratedRasters()) {
    // Whatever a file of that name holds is the user's: compare without regard to case, as a
    // case-folding file system would open the user's file.
    if (FileNameTaken(base / g.folder, g.fileName)) continue;
    // A raster that cannot be written is written at the next start, when it is still missing.
    const std::string file = PathToUtf8(base / g.folder / g.fileName);
    SaveFault fault = SaveFault::kNone;
    if (SaveBrushTipPng(Generate(g), file, &fault) != kOk) NoteBrushFileFailure(failure, BrushFileAct::kWrite, file, fault);
  }

  DefaultsInstall install;
  install.presetsFolder = base / "presets";
  install.force = force;
  // Runs before the listing below, which therefore sees the folder as this call leaves it. The
  // paths it returns go after the sorted ones, so they lose to a listed file with the same preset
  // name.
  std::vector<std::string> files = RecoverReorderTemporaries(PathToUtf8(install.presetsFolder));
  std::vector<fs::path> inis;
  {
    // With error codes instead of exceptions, a folder that cannot be read just ends the loop, and
    // the install goes on with what was found.
    std::error_code ec;
    fs::directory_iterator it(install.presetsFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code typeEc;
      if (it->path().extension() == ".ini" && it->is_regular_file(typeEc)) inis.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting makes the first file of a duplicated name the same one
  // on each run.
  std::sort(inis.begin(), inis.end());
  std::vector<std::string> ordered;
  for (const fs::path& p : inis) ordered.push_back(PathToUtf8(p));
  ordered.insert(ordered.end(), files.begin(), files.end());
  for (const std::string& path : ordered) {
    BrushPreset preset;
    // emplace keeps the first path for a name. A file that does not parse is not indexed, but its
    // file name still keeps a built-in from being written over it.
    if (ParseBrushIni(path, preset) == kOk) install.pathByName.emplace(preset.name, path);
  }

  for (const BuiltinBrush& b : BuiltinBrushes()) InstallDefaultPreset(install, b.fileName, b.preset, failure);
  return failure->failed() ? kStatusWriteFailed : kOk;
}

void BrushLibrary::InstallDefaultPreset(const DefaultsInstall& install, const std::string& fileName,
                                        const BrushPreset& preset, BrushFileFailure* failure) {
  std::string path;
  // Example: 005 Mine.ini holds a preset named Marker. A plain install returns at once; a forced
  // one writes the stock Marker into 005 Mine.ini instead of adding 040 Marker.ini, so the name
  // does not appear twice.
  if (const auto it = install.pathByName.find(preset.name); it != install.pathByName.end()) {
    if (!install.force) return;
    path = it->second;
  } else {
    // A file of that name (in any case) holds some other preset: leave it alone.
    if (FileNameTaken(install.presetsFolder, fileName)) return;
    path = PathToUtf8(install.presetsFolder / fileName);
  }
  // The others go on; a missing built-in is written again at the next start, and this one is told.
  SaveFault fault = SaveFault::kNone;
  if (WriteBrushIni(path, preset, &fault) != kOk) NoteBrushFileFailure(failure, BrushFileAct::kWrite, path, fault);
}

}  // namespace velmo
