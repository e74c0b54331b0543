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

// A name that is not a key of the map: base, else "base 2", "base 3"...
std::string UniqueMapName(const BrushTipMap& map, const std::string& base);

class BrushLibrary {
 public:
  BrushLibrary() = default;

  // Reads root afresh (presets in file-name order, the first preset of each name winning, and
  // every tip and paper). Missing folders read as empty. Always kOk.
  Status Load(const std::string& rootFolder);

  // Adds a copy under a unique name with the next order prefix and writes it; index or -1.
  int AddPreset(const BrushPreset& preset);
  // Adds "<name> copy" right after the preset; index + 1 or -1.
  int DuplicatePreset(int index);
  Status DeletePreset(int index);                                   // kOk, kStatusUnavailable
  Status RenamePreset(int index, const std::string& newName);       // kOk, kStatusInvalid, kStatusUnavailable
  // Moves a preset and renumbers every preset file through temporary names; kOk, kStatusUnavailable.
  Status Reorder(int from, int to);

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
  std::string ImportTip(const std::string& pngPath);
  std::string ImportTexture(const std::string& pngPath);

  // base, or "base 2", "base 3"... : a name no preset but the one at `ignore` has.
  std::string UniquePresetName(const std::string& base, int ignore) const;

  // Writes the fifteen built-in presets and their three generated rasters into root, each only
  // when neither a preset of its name nor a file of its file name is there; with force, built-in
  // presets found by name are put back to their stock values. kOk, or kStatusInvalid when the
  // folders cannot be created. Loads nothing.
  static Status InstallDefaults(const std::string& rootFolder, bool force);

  // A .vbrush pack (stored ZIP of "brush.ini", "tip.png", "paper.png") of the preset's file.
  // kOk; kStatusUnavailable bad index; kStatusInvalid no file, the archive cannot be created or written;
  // kStatusNotFound the preset file cannot be read; kStatusBadFormat the finished pack cannot be put in
  // place. A failure leaves `out` as it was.
  // `fault`, when given, says why a failed write of the pack failed.
  Status ExportPack(int index, const std::string& out, SaveFault* fault = nullptr);
  // The file a preset is kept in; empty for an index out of range.
  const std::string& PresetPath(int index) const;
  // Adds the pack's preset with its tip and paper; the new index, or -1.
  int ImportPack(const std::string& packPath);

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
                                   const BrushPreset& preset);

  std::string PresetsFolder() const;
  bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
  std::string ImportRaster(const std::string& pngPath, const char* folder, BrushTipMap& map);
};

// Renames the "__reorder_N.tmp" files an interrupted reorder left in a presets folder back to
// preset files, so that their presets are not lost; the temporaries that cannot be renamed are
// returned so that the caller may still read them.
std::vector<std::string> RecoverReorderTemporaries(const std::string& presetsFolder);

}  // namespace velmo
