#include <array>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "io/checked_archive_writer.h"
#include "io/zip_reader.h"
#include "assets/brush_ini.h"
#include "assets/brush_files.h"
#include "assets/brush_library.h"
#include "io/file_moves.h"
#include "platform/paths.h"

// .vbrush packs: a stored ZIP of "brush.ini" (the preset file as saved), "tip.png" and
// "paper.png". Limits: a pack is read whole, so packs larger than kMaxBrushFileBytes are
// refused; entries other than those three names are refused, so no archive name becomes a path.

namespace velmo {
namespace fs = std::filesystem;

namespace {

inline constexpr const char* kPackIni = "brush.ini";
inline constexpr const char* kPackTip = "tip.png";
inline constexpr const char* kPackPaper = "paper.png";
// The start of the name of an import's own scratch folder; a random part follows.
inline constexpr const char* kImportFolderPrefix = "velmo-vbrush-import-";

// A pack's entries are exactly the expected names, each at most once.
bool PackEntriesValid(const std::vector<std::string>& names) {
  std::array<int, 3> seen{};
  for (const std::string& name : names) {
    if (name == kPackIni) ++seen[0];
    else if (name == kPackTip) ++seen[1];
    else if (name == kPackPaper) ++seen[2];
    else return false;
  }
  return seen[0] == 1 && seen[1] <= 1 && seen[2] <= 1;
}

// A tip or paper the preset names but the folder lacks is simply left out of the pack.
Status AddRasterEntry(CheckedArchiveWriter& zip, const fs::path& file, const char* entry) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(PathToUtf8(file), bytes)) return kOk;
  return zip.AddEntry(entry, bytes.data(), bytes.size());
}

}  // namespace

Status BrushLibrary::ExportPack(int index, const std::string& out, SaveFault* fault, std::string* detail) {
  if (fault) *fault = SaveFault::kNone;
  if (!ValidIndex(index)) return kStatusUnavailable;
  if (paths[index].empty()) return kStatusInvalid;

  // Through the writer: a failed export never leaves a truncated pack where a good file was, and
  // a link stays a link.
  CheckedArchiveWriter zip;
  if (zip.Open(out) != kOk) {
    if (fault) *fault = zip.Fault();
    return kStatusInvalid;
  }
  auto abandon = [&](Status status) {
    if (fault) *fault = zip.Fault();
    if (detail) *detail = zip.ReadBackCause();
    zip.Close();
    return status;
  };
  std::vector<std::uint8_t> ini;
  if (!ReadFileBytes(paths[index], ini)) return abandon(kStatusNotFound);
  if (zip.AddEntry(kPackIni, ini.data(), ini.size()) != kOk) return abandon(kStatusInvalid);

  const BrushPreset& preset = presets[index];
  const fs::path base = PathFromUtf8(root);
  if (!preset.tip.empty()) {
    if (const Status s = AddRasterEntry(zip, base / "tips" / PathFromUtf8(preset.tip + ".png"), kPackTip); s != kOk)
      return abandon(s);
  }
  if (!preset.texture.empty()) {
    const fs::path paper = base / "textures" / PathFromUtf8(preset.texture + ".png");
    if (const Status s = AddRasterEntry(zip, paper, kPackPaper); s != kOk) return abandon(s);
  }
  if (const Status s = zip.Finish(); s != kOk) return abandon(s);
  return kOk;
}

int BrushLibrary::ImportPack(const std::string& packPath, BrushFileFailure* failure) {
  if (failure) *failure = {};
  if (root.empty()) return -1;
  std::vector<std::uint8_t> packBytes;
  if (!ReadFileBytes(packPath, packBytes)) return -1;
  ZipReader zip;
  if (zip.OpenMemory(std::move(packBytes)) != kOk) return -1;
  if (!PackEntriesValid(zip.EntryNames())) return -1;
  std::vector<std::uint8_t> ini;
  if (!zip.ReadStored(kPackIni, ini)) return -1;

  // A folder of this import's own, removed on every way out: a shared name in a shared folder
  // would let two imports delete each other's files, and another user's folder or link take it.
  PrivateFolder scratch;
  const std::string parent = scratchParent.empty() ? TempFolder() : scratchParent;
  // A parent of the caller's choosing is made when missing; the system's temporary folder is there.
  WriteOutcome made = scratchParent.empty() ? WriteOutcome{} : MakeFoldersOutcome(parent);
  if (made.ok()) made = scratch.Make(parent, kImportFolderPrefix);
  if (!made.ok()) {
    NoteBrushFileFailure(failure, BrushFileAct::kMakeFolder, PathToUtf8(PathFromUtf8(parent) / kImportFolderPrefix),
                         made.fault);
    return -1;
  }
  const fs::path dir = PathFromUtf8(scratch.path());

  const std::string iniPath = PathToUtf8(dir / kPackIni);
  SaveFault iniFault = SaveFault::kNone;
  if (!WriteFileBytes(iniPath, ini, &iniFault)) {
    NoteBrushFileFailure(failure, BrushFileAct::kWrite, iniPath, iniFault);
    return -1;
  }
  BrushPreset preset;
  if (ParseBrushIni(iniPath, preset) != kOk) return -1;

  // The raster's file name comes from the preset's own name for it, made safe; the archive's
  // entry name never reaches the file system.
  auto importRaster = [&](const char* entry, const std::string& named, const char* fallback,
                          bool asTip) -> std::string {
    std::vector<std::uint8_t> bytes;
    if (!zip.Has(entry) || !zip.ReadStored(entry, bytes)) return {};
    const std::string stem = named.empty() ? std::string(fallback) : SafeFileName(named);
    const std::string file = PathToUtf8(dir / PathFromUtf8(stem + ".png"));
    SaveFault rasterFault = SaveFault::kNone;
    if (!WriteFileBytes(file, bytes, &rasterFault)) {
      NoteBrushFileFailure(failure, BrushFileAct::kWrite, file, rasterFault);
      return {};
    }
    BrushFileFailure rasterFailure;
    const std::string name = asTip ? ImportTip(file, &rasterFailure) : ImportTexture(file, &rasterFailure);
    if (rasterFailure.failed())
      NoteBrushFileFailure(failure, rasterFailure.act, rasterFailure.path, rasterFailure.fault);
    return name;
  };
  preset.tip = importRaster(kPackTip, preset.tip, "tip", true);
  preset.texture = importRaster(kPackPaper, preset.texture, "paper", false);
  // A tip or paper that could not be kept is told, and the preset comes in without it.
  BrushFileFailure added;
  const int index = AddPreset(preset, &added);
  if (added.failed()) {
    if (failure) *failure = added;  // the preset itself is what failed
  }
  return index;
}

}  // namespace velmo
