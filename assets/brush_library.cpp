#include "assets/brush_library.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <system_error>
#include <utility>

#include "assets/brush_tip_io.h"
#include "assets/brush_files.h"
#include "assets/brush_ini.h"
#include "io/file_moves.h"

namespace velmo {
namespace fs = std::filesystem;

namespace {

inline constexpr const char* kReorderTempPrefix = "__reorder_";
inline constexpr const char* kReorderTempSuffix = ".tmp";

std::string ReorderTempName(long long n) {
  return kReorderTempPrefix + std::to_string(n) + kReorderTempSuffix;
}

// The number of a "__reorder_N.tmp" file name, or -1 for any other name.
long long ReorderTempNumber(const std::string& fileName) {
  const std::string prefix = kReorderTempPrefix, suffix = kReorderTempSuffix;
  if (fileName.size() <= prefix.size() + suffix.size() || !fileName.starts_with(prefix) ||
      !fileName.ends_with(suffix))
    return -1;
  const std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
  if (digits.size() > 9) return -1;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Regular files of a folder whose extension is exactly `ext`, sorted by path.
std::vector<fs::path> FilesWithExtension(const fs::path& folder, const char* ext) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeEc;
    if (it->path().extension() == ext && it->is_regular_file(typeEc)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string StemOf(const std::string& path) { return PathToUtf8(PathFromUtf8(path).stem()); }

// Through the door: a rename that fails says why, and never replaces a file at `to`.
WriteOutcome RenameBrushFile(const fs::path& from, const fs::path& to) {
  return RenameOutcome(PathToUtf8(from), PathToUtf8(to));
}

// Makes a folder of the library, telling `failure` why it could not be made.
bool MakeBrushFolder(const fs::path& folder, BrushFileFailure* failure) {
  const WriteOutcome made = MakeFoldersOutcome(PathToUtf8(folder));
  if (!made.ok()) NoteBrushFileFailure(failure, BrushFileAct::kMakeFolder, PathToUtf8(folder), made.fault);
  return made.ok();
}

void LoadRasters(const fs::path& folder, BrushTipMap& map) {
  for (const fs::path& file : FilesWithExtension(folder, ".png")) {
    BrushTip tip;
    if (OpenBrushTipPng(PathToUtf8(file), tip) == kOk) map[PathToUtf8(file.stem())] = std::move(tip);
  }
}

}  // namespace

std::string UniqueMapName(const BrushTipMap& map, const std::string& base) {
  std::string candidate = base;
  for (long long n = 2; map.count(candidate) != 0; ++n) candidate = base + " " + std::to_string(n);
  return candidate;
}

std::vector<std::string> RecoverReorderTemporaries(const std::string& presetsFolder) {
  std::vector<std::string> stranded;
  const fs::path folder = PathFromUtf8(presetsFolder);
  std::vector<std::pair<long long, fs::path>> temps;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeEc;
    const long long n = ReorderTempNumber(PathToUtf8(it->path().filename()));
    if (n >= 0 && it->is_regular_file(typeEc)) temps.emplace_back(n, it->path());
  }
  std::sort(temps.begin(), temps.end());
  for (const auto& [n, temp] : temps) {
    // The temporary's number is the place the reorder was giving it.
    BrushPreset preset;
    const std::string tempPath = PathToUtf8(temp);
    if (ParseBrushIni(tempPath, preset) != kOk) {
      stranded.push_back(tempPath);
      continue;
    }
    const std::string name = FreeFileName(folder, OrderPrefixFor(static_cast<int>(n)) + SafeFileName(preset.name), ".ini");
    // One that cannot be moved is still read from its temporary name, and moved at a later load.
    if (name.empty() || !RenameBrushFile(temp, folder / PathFromUtf8(name)).ok()) stranded.push_back(tempPath);
  }
  return stranded;
}

std::string BrushLibrary::PresetsFolder() const { return PathToUtf8(PathFromUtf8(root) / "presets"); }

Status BrushLibrary::Load(const std::string& rootFolder) {
  root = rootFolder;
  presets.clear();
  paths.clear();
  tips.clear();
  textures.clear();
  const fs::path base = PathFromUtf8(root);
  LoadRasters(base / "tips", tips);
  LoadRasters(base / "textures", textures);

  const std::vector<std::string> stranded = RecoverReorderTemporaries(PresetsFolder());
  std::vector<fs::path> files = FilesWithExtension(base / "presets", ".ini");
  for (const std::string& s : stranded) files.push_back(PathFromUtf8(s));
  std::set<std::string> names;
  for (const fs::path& file : files) {
    BrushPreset preset;
    const std::string path = PathToUtf8(file);
    if (ParseBrushIni(path, preset) != kOk) continue;
    if (!names.insert(preset.name).second) continue;
    ResolveAssets(preset);
    presets.push_back(std::move(preset));
    paths.push_back(path);
  }
  return kOk;
}

std::string BrushLibrary::UniquePresetName(const std::string& base, int ignore) const {
  auto taken = [&](const std::string& name) {
    for (int i = 0; i < Count(); ++i)
      if (i != ignore && presets[i].name == name) return true;
    return false;
  };
  std::string candidate = base;
  for (long long n = 2; taken(candidate); ++n) candidate = base + " " + std::to_string(n);
  return candidate;
}

int BrushLibrary::AddPreset(const BrushPreset& preset, BrushFileFailure* failure) {
  if (failure) *failure = {};
  if (root.empty()) return -1;
  BrushPreset copy = preset;
  copy.name = UniquePresetName(preset.name.empty() ? std::string("Brush") : preset.name, -1);
  const int n = Count();
  const fs::path folder = PathFromUtf8(PresetsFolder());
  if (!MakeBrushFolder(folder, failure)) return -1;
  const std::string fileName = FreeFileName(folder, OrderPrefixFor(n) + SafeFileName(copy.name), ".ini", paths);
  if (fileName.empty()) {
    NoteBrushFileFailure(failure, BrushFileAct::kWrite, PathToUtf8(folder), SaveFault::kOther);
    return -1;
  }
  const std::string path = PathToUtf8(folder / PathFromUtf8(fileName));
  SaveFault fault = SaveFault::kNone;
  if (WriteBrushIni(path, copy, &fault) != kOk) {
    NoteBrushFileFailure(failure, BrushFileAct::kWrite, path, fault);
    return -1;
  }
  ResolveAssets(copy);
  presets.push_back(std::move(copy));
  paths.push_back(path);
  return n;
}

int BrushLibrary::DuplicatePreset(int index, BrushFileFailure* failure) {
  if (failure) *failure = {};
  if (!ValidIndex(index)) return -1;
  BrushPreset copy = presets[index];
  copy.name += " copy";
  const int added = AddPreset(copy, failure);
  if (added < 0) return -1;
  if (added != index + 1 && Reorder(added, index + 1, failure) != kOk) return added;  // the copy stays at the end
  return index + 1;
}

Status BrushLibrary::DeletePreset(int index, BrushFileFailure* failure) {
  if (failure) *failure = {};
  if (!ValidIndex(index)) return kStatusUnavailable;
  // A preset whose file stays would come back at the next start: it stays in the library too.
  if (const WriteOutcome removed = RemoveFileOutcome(paths[index]); !removed.ok()) {
    NoteBrushFileFailure(failure, BrushFileAct::kRemove, paths[index], removed.fault);
    return kStatusWriteFailed;
  }
  presets.erase(presets.begin() + index);
  paths.erase(paths.begin() + index);
  return kOk;
}

Status BrushLibrary::RenamePreset(int index, const std::string& newName, BrushFileFailure* failure) {
  if (failure) *failure = {};
  if (!ValidIndex(index)) return kStatusUnavailable;
  std::string trimmed = newName;
  TrimWhitespace(trimmed);
  if (trimmed.empty()) return kStatusInvalid;
  BrushPreset& preset = presets[index];
  const std::string oldName = preset.name;
  preset.name = UniquePresetName(trimmed, index);

  const fs::path oldPath = PathFromUtf8(paths[index]);
  const fs::path folder = oldPath.parent_path();
  const std::string prefix = OrderPrefix(PathToUtf8(oldPath.stem()));
  std::vector<std::string> others = paths;
  others.erase(others.begin() + index);
  // The preset's own file may be rewritten in place (same name, or only its case changed).
  const std::string fileName = FreeFileName(folder, prefix + SafeFileName(preset.name), ".ini", others, oldPath);
  if (fileName.empty()) {
    preset.name = oldName;
    return kStatusInvalid;
  }
  const fs::path newPath = folder / PathFromUtf8(fileName);
  SaveFault fault = SaveFault::kNone;
  if (WriteBrushIni(PathToUtf8(newPath), preset, &fault) != kOk) {
    NoteBrushFileFailure(failure, BrushFileAct::kWrite, PathToUtf8(newPath), fault);
    preset.name = oldName;
    return kStatusInvalid;
  }
  if (newPath != oldPath) {
    std::error_code ec;
    const bool same = fs::equivalent(oldPath, newPath, ec);
    if (!ec && !same) {
      // Both files would load at the next start: the old one must go, or the new one does.
      if (const WriteOutcome removed = RemoveFileOutcome(PathToUtf8(oldPath)); !removed.ok()) {
        NoteBrushFileFailure(failure, BrushFileAct::kRemove, PathToUtf8(oldPath), removed.fault);
        preset.name = oldName;
        static_cast<void>(RemoveFileOutcome(PathToUtf8(newPath)));  // the old file's failure is the one told; a new one kept loads as a copy
        return kStatusInvalid;
      }
    }
  }
  paths[index] = PathToUtf8(newPath);
  return kOk;
}

Status BrushLibrary::Reorder(int from, int to, BrushFileFailure* failure) {
  BrushFileFailure own;
  if (failure == nullptr) failure = &own;  // a caller that tells nothing still gets the order rolled back
  *failure = {};
  if (!ValidIndex(from) || !ValidIndex(to)) return kStatusUnavailable;
  if (from == to) return kOk;
  BrushPreset moved = std::move(presets[from]);
  std::string movedPath = std::move(paths[from]);
  presets.erase(presets.begin() + from);
  paths.erase(paths.begin() + from);
  presets.insert(presets.begin() + to, std::move(moved));
  paths.insert(paths.begin() + to, std::move(movedPath));

  const fs::path folder = PathFromUtf8(PresetsFolder());
  const int n = Count();
  const std::vector<std::string> original = paths;
  std::vector<std::string> finalStem(n);
  std::vector<bool> parked(n, false);

  // First pass: park every file under a temporary name so that files can trade numbers. A
  // temporary name already in use (a stray of an interrupted run) is skipped, never replaced.
  std::set<std::string> existing;
  {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    {
      std::string name = PathToUtf8(it->path().filename());
      for (char& c : name) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
      existing.insert(name);
    }
  }
  long long next = 0;
  for (int i = 0; i < n; ++i) {
    finalStem[i] = OrderPrefixFor(i) + StemWithoutOrderPrefix(StemOf(paths[i]));
    while (existing.count(ReorderTempName(next)) != 0) ++next;
    const fs::path temp = folder / ReorderTempName(next++);
    if (const WriteOutcome parkedHere = RenameBrushFile(PathFromUtf8(paths[i]), temp); !parkedHere.ok()) {
      // A file that cannot move keeps its number, so the order cannot be what was asked: every
      // file goes back to its name and the library to its order, as the next start would read it.
      NoteBrushFileFailure(failure, BrushFileAct::kRename, paths[i], parkedHere.fault);
      for (int j = 0; j < i; ++j)
        if (parked[j] && RenameBrushFile(PathFromUtf8(paths[j]), PathFromUtf8(original[j])).ok()) paths[j] = original[j];
      // One that could not go back stays parked under its new number; Load takes it back there.
      BrushPreset back = std::move(presets[to]);
      std::string backPath = std::move(paths[to]);
      presets.erase(presets.begin() + to);
      paths.erase(paths.begin() + to);
      presets.insert(presets.begin() + from, std::move(back));
      paths.insert(paths.begin() + from, std::move(backPath));
      return kStatusWriteFailed;
    }
    paths[i] = PathToUtf8(temp);
    parked[i] = true;
  }

  // Second pass: each parked file goes to its final name, else back to its original name, else
  // to any free name; a file that cannot move at all stays parked and Load recovers it.
  for (int i = 0; i < n; ++i) {
    if (!parked[i]) continue;
    const fs::path temp = PathFromUtf8(paths[i]);
    std::vector<std::string> others = paths;
    others.erase(others.begin() + i);
    const std::string originalName = PathToUtf8(PathFromUtf8(original[i]).filename());
    std::vector<std::string> candidates;
    const std::string finalName = FreeFileName(folder, finalStem[i], ".ini", others);
    if (!finalName.empty()) candidates.push_back(finalName);
    if (!FileNameTaken(folder, originalName)) candidates.push_back(originalName);
    // Anything but the final name leaves the file out of the order asked for: that is told.
    if (candidates.empty() || candidates.front() != finalName)
      NoteBrushFileFailure(failure, BrushFileAct::kRename, original[i], SaveFault::kOther);
    for (const std::string& name : candidates) {
      const fs::path target = folder / PathFromUtf8(name);
      const WriteOutcome moved = RenameBrushFile(temp, target);
      if (moved.ok()) {
        paths[i] = PathToUtf8(target);
        break;
      }
      NoteBrushFileFailure(failure, BrushFileAct::kRename, original[i], moved.fault);
    }
  }
  return kOk;  // the library is in its new order; `failure` tells a file that did not follow
}

Status BrushLibrary::GetPreset(int index, BrushPreset& out) const {
  if (!ValidIndex(index)) return kStatusUnavailable;
  out = presets[index];
  return kOk;
}

Status BrushLibrary::SetPreset(int index, const BrushPreset& source) {
  if (!ValidIndex(index)) return kStatusUnavailable;
  BrushPreset& p = presets[index];
  p.radius = source.radius;
  p.hardness = source.hardness;
  p.flow = source.flow;
  p.opacity = source.opacity;
  p.spacing = source.spacing;
  p.sizeCurve = source.sizeCurve;
  p.flowCurve = source.flowCurve;
  p.velCurve = source.velCurve;
  p.tiltCurve = source.tiltCurve;
  p.blend = source.blend;
  p.dilution = source.dilution;
  p.persistence = source.persistence;
  p.airRate = source.airRate;
  p.textureStrength = source.textureStrength;
  p.textureScale = source.textureScale;
  p.stabilizer = source.stabilizer;
  p.tip = source.tip;
  p.texture = source.texture;
  ResolveAssets(p);
  return kOk;
}

const BrushPreset* BrushLibrary::PresetAt(int index) const {
  return ValidIndex(index) ? &presets[index] : nullptr;
}

Status BrushLibrary::SavePreset(int index, SaveFault* fault) {
  if (fault) *fault = SaveFault::kNone;
  if (!ValidIndex(index)) return kStatusUnavailable;
  if (root.empty() || paths[index].empty()) return kStatusInvalid;
  return WriteBrushIni(paths[index], presets[index], fault);
}

const std::string& BrushLibrary::PresetPath(int index) const {
  static const std::string none;
  return ValidIndex(index) ? paths[index] : none;
}

Status BrushLibrary::SaveAll() {
  Status result = kOk;
  for (int i = 0; i < Count(); ++i)
    if (const Status s = SavePreset(i); s != kOk) result = s;
  return result;
}

void BrushLibrary::ResolveAssets(BrushPreset& preset) const {
  preset.tipImage = FindTip(preset.tip);
  preset.textureImage = FindTexture(preset.texture);
}

std::vector<std::string> BrushLibrary::TipNames() const {
  std::vector<std::string> names;
  for (const auto& [name, tip] : tips) names.push_back(name);
  return names;
}

std::vector<std::string> BrushLibrary::TextureNames() const {
  std::vector<std::string> names;
  for (const auto& [name, paper] : textures) names.push_back(name);
  return names;
}

const BrushTip* BrushLibrary::FindTip(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto it = tips.find(name);
  return it == tips.end() ? nullptr : &it->second;
}

const BrushTip* BrushLibrary::FindTexture(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto it = textures.find(name);
  return it == textures.end() ? nullptr : &it->second;
}

std::string BrushLibrary::ImportRaster(const std::string& pngPath, const char* folderName, BrushTipMap& map,
                                       BrushFileFailure* failure) {
  if (failure) *failure = {};
  if (root.empty()) return {};
  BrushTip raster;
  if (OpenBrushTipPng(pngPath, raster) != kOk) return {};
  const fs::path folder = PathFromUtf8(root) / folderName;
  if (!MakeBrushFolder(folder, failure)) return {};
  // Unique among the loaded names and, ignoring case, among the files of the folder.
  std::vector<std::string> owned;
  for (const auto& [key, value] : map) owned.push_back(key + ".png");
  const std::string fileName =
      FreeFileName(folder, SafeFileName(PathToUtf8(PathFromUtf8(pngPath).stem())), ".png", owned);
  if (fileName.empty()) {
    NoteBrushFileFailure(failure, BrushFileAct::kWrite, PathToUtf8(folder), SaveFault::kOther);
    return {};
  }
  const std::string name = fileName.substr(0, fileName.size() - 4);
  const std::string file = PathToUtf8(folder / PathFromUtf8(name + ".png"));
  SaveFault fault = SaveFault::kNone;
  if (SaveBrushTipPng(raster, file, &fault) != kOk) {
    NoteBrushFileFailure(failure, BrushFileAct::kWrite, file, fault);
    return {};
  }
  map[name] = std::move(raster);
  return name;
}

std::string BrushLibrary::ImportTip(const std::string& pngPath, BrushFileFailure* failure) {
  return ImportRaster(pngPath, "tips", tips, failure);
}

std::string BrushLibrary::ImportTexture(const std::string& pngPath, BrushFileFailure* failure) {
  return ImportRaster(pngPath, "textures", textures, failure);
}

}  // namespace velmo
