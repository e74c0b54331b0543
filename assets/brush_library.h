#pragma once
// The brush library: the presets the user picks from, one brush.ini file each under
// root/"presets", with the tip and paper rasters of root/"tips" and root/"textures". The order
// shown to the user is the file-name order, carried by a numeric prefix ("010 Ink Pen.ini").
//
// Sections: folder operations (brush_library.cpp), built-in presets (builtin_brushes.cpp),
// .vbrush packs (brush_pack.cpp).
//
// No user file is ever replaced by another preset's: new and renamed files take a name that no
// file of the folder uses, compared without regard to case.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "model/status.h"
#include "paint/brush_preset.h"
#include "paint/brush_tip.h"

namespace velmo {

using BrushTipMap = std::map<std::string, BrushTip>;

// What the library did to a file when it failed.
enum class BrushFileAct {
  kNone,
  kWrite,       // writing a preset, tip or paper file
  kRemove,      // taking a preset file away
  kRename,      // moving a preset file to its new name or number
  kMakeFolder,  // making the presets, tips or textures folder
};

// A file the library could not write, remove, rename or make a folder for, and why: for the
// caller to tell the user as it tells any failed write.
struct BrushFileFailure {
  BrushFileAct act = BrushFileAct::kNone;
  std::string path;
  SaveFault fault = SaveFault::kNone;
  bool failed() const { return act != BrushFileAct::kNone; }
};

// Keeps the first failure of an operation (the one the user is told); a fault with no cause the
// user can act on reads as kOther.
inline void NoteBrushFileFailure(BrushFileFailure* failure, BrushFileAct act, const std::string& path, SaveFault fault) {
  if (failure && !failure->failed()) *failure = {act, path, fault == SaveFault::kNone ? SaveFault::kOther : fault};
}

// A name that is not a key of the map: base, else "base 2", "base 3"...
std::string UniqueMapName(const BrushTipMap& map, const std::string& base);

class BrushLibrary {
 public:
  BrushLibrary() = default;

  // Reads root afresh (presets in file-name order, the first preset of each name winning, and
  // every tip and paper). Missing folders read as empty. Always kOk.
  Status Load(const std::string& rootFolder);

  // Each operation that writes, removes or renames a file or makes a folder says, in `failure`
  // when given, which file failed it and why (left empty when none did).

  // Adds a copy under a unique name with the next order prefix and writes it; index or -1.
  int AddPreset(const BrushPreset& preset, BrushFileFailure* failure = nullptr);
  // Adds "<name> copy" right after the preset; index + 1, or -1 when no copy was made. A copy
  // that could not be moved after its source stays last (its index, with `failure` set).
  int DuplicatePreset(int index, BrushFileFailure* failure = nullptr);
  // Removes the preset and its file. kOk; kStatusUnavailable bad index; kStatusWriteFailed when
  // the file cannot be removed: the preset stays, so the library shows what the next start reads.
  Status DeletePreset(int index, BrushFileFailure* failure = nullptr);
  // kOk, kStatusInvalid (a blank name, or a file that cannot be written or moved: the preset keeps
  // its name and file), kStatusUnavailable.
  Status RenamePreset(int index, const std::string& newName, BrushFileFailure* failure = nullptr);
  // Moves a preset and renumbers every preset file through temporary names; kOk, kStatusUnavailable.
  // kStatusWriteFailed when a file cannot be moved aside: the files go back to their names and the
  // order stays as it was. kOk with `failure` set when the order changed but a file could not take
  // its new number: it keeps its earlier name (or its temporary one, which Load takes back), so
  // the next start may show it in its earlier place.
  Status Reorder(int from, int to, BrushFileFailure* failure = nullptr);

  Status GetPreset(int index, BrushPreset& out) const;              // kOk, kStatusUnavailable
  // Takes every setting of source but its name, mode and colour; memory only. kOk, kStatusUnavailable.
  Status SetPreset(int index, const BrushPreset& source);
  // Borrowed until the next add, delete or move; null when out of range.
  const BrushPreset* PresetAt(int index) const;
  int Count() const { return static_cast<int>(presets.size()); }

  Status SavePreset(int index, SaveFault* fault = nullptr);                                     // kOk, kStatusInvalid, kStatusUnavailable
  Status SaveAll();                                                 // kOk or the last failure

  void ResolveAssets(BrushPreset& preset) const;
  std::vector<std::string> TipNames() const;
  std::vector<std::string> TextureNames() const;
  // Null when the name is empty or not present.
  const BrushTip* FindTip(const std::string& name) const;
  const BrushTip* FindTexture(const std::string& name) const;
  // Store a PNG as a new grey tip or paper under a unique name; the name, or empty on failure.
  std::string ImportTip(const std::string& pngPath, BrushFileFailure* failure = nullptr);
  std::string ImportTexture(const std::string& pngPath, BrushFileFailure* failure = nullptr);

  // base, or "base 2", "base 3"... : a name no preset but the one at `ignore` has.
  std::string UniquePresetName(const std::string& base, int ignore) const;

  // Writes the fifteen built-in presets and their three generated rasters into root, each only
  // when neither a preset of its name nor a file of its file name is there; with force, built-in
  // presets found by name are put back to their stock values. kOk; kStatusInvalid when the
  // folders cannot be created; kStatusWriteFailed when a file could not be written (the others
  // are; a missing one is written again at the next start). Loads nothing.
  static Status InstallDefaults(const std::string& rootFolder, bool force, BrushFileFailure* failure = nullptr);

  // A .vbrush pack (stored ZIP of "brush.ini", "tip.png", "paper.png") of the preset's file.
  // kOk; kStatusUnavailable bad index; kStatusInvalid no file, the archive cannot be created or written;
  // kStatusNotFound the preset file cannot be read; kStatusBadFormat the finished pack does not read
  // back as written or cannot be put in place. A failure leaves `out` as it was.
  // `fault`, when given, says why a failed write of the pack failed; `detail`, what disagreed when
  // the pack did not read back (SaveFault::kNotReadBack).
  Status ExportPack(int index, const std::string& out, SaveFault* fault = nullptr, std::string* detail = nullptr);
  // The file a preset is kept in; empty for an index out of range.
  const std::string& PresetPath(int index) const;
  // Adds the pack's preset with its tip and paper; the new index, or -1. The pack is unpacked in a
  // folder of this import's own (PrivateFolder, io/file_moves.h) inside scratchParent, removed
  // afterwards, so two imports at once, or a folder or link someone else made there, never touch it.
  int ImportPack(const std::string& packPath, BrushFileFailure* failure = nullptr);

  // Read by callers; changed only through the operations above. presets and paths are parallel.
  std::string root;
  std::vector<BrushPreset> presets;
  std::vector<std::string> paths;
  BrushTipMap tips;
  BrushTipMap textures;
  // Where ImportPack unpacks a pack; empty for the system's temporary folder.
  std::string scratchParent;

 private:
  struct DefaultsInstall;
  static void InstallDefaultPreset(const DefaultsInstall& install, const std::string& fileName,
                                   const BrushPreset& preset, BrushFileFailure* failure);

  std::string PresetsFolder() const;
  bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
  std::string ImportRaster(const std::string& pngPath, const char* folder, BrushTipMap& map,
                           BrushFileFailure* failure);
};

// Renames the "__reorder_N.tmp" files an interrupted reorder left in a presets folder back to
// preset files, so that their presets are not lost; the temporaries that cannot be renamed are
// returned so that the caller may still read them.
std::vector<std::string> RecoverReorderTemporaries(const std::string& presetsFolder);

}  // namespace velmo
