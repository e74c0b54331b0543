#pragma once
// brush.ini: a "[brush]" line and key=value lines, shared by the library's preset files and the
// brush.ini entry of a .vbrush pack.

#include <string>

#include "io/save_fault.h"
#include "model/status.h"
#include "paint/brush_preset.h"

namespace velmo {

// Writes beside the target and moves the file into place, so a failed write never leaves a truncated
// preset: kOk once in place; kStatusInvalid when the file cannot be created; kStatusWriteFailed when
// a write or the close fails; kStatusBadFormat when it cannot be moved into place.
// `fault`, when given, says why a failed write failed.
Status WriteBrushIni(const std::string& path, const BrushPreset& preset, SaveFault* fault = nullptr);

// kOk when read to its end (preset reset to defaults, named after the file's stem, then the
// keys applied); kStatusNotFound when it cannot be opened, and the preset is left as it was.
Status ParseBrushIni(const std::string& path, BrushPreset& preset);

// The same parse on text already in memory; the stem names the preset until a "name" line.
void ParseBrushIniText(const std::string& text, const std::string& stem, BrushPreset& preset);

// Removes space, tab, CR and LF from both ends.
void TrimWhitespace(std::string& s);

}  // namespace velmo
