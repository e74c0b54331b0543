#pragma once
// palette_io: a Palette on its own as a ".vpal" colour-model file (JSON: "velmo_palette",
// "name", "groups", "swatches"), so a colour model can travel from one film to another.
//
// Limits of the reader: files above kMaxPaletteFileBytes are refused; swatch ids outside
// 0..65534 and repeated ids are skipped with a message.

#include <cstdint>
#include <string>

#include "io/save_fault.h"
#include "model/palette.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::uint64_t kMaxPaletteFileBytes = std::uint64_t{64} << 20;

// kOk; kStatusInvalid when the file cannot be opened (no message), is not JSON ("[palette_io] %s:
// %s") or is not a colour model ("[palette_io] %s isn't a colour model"); kStatusBadFormat when
// it is above kMaxPaletteFileBytes, like every reader's file that is too large. The palette
// changes only on success, in one step.
Status OpenPaletteFile(const std::string& path, Palette& palette);

// The reading of OpenPaletteFile over text already in memory; `label` names it in messages.
Status ParsePaletteText(const std::string& text, const std::string& label, Palette& palette);

// Written to a temporary beside the target (ReplaceFileContents), flushed and moved over it: kOk,
// or kStatusBadFormat when the temporary file cannot be created or written or moved into place
// (an existing file is never damaged and no temporary is left). `fault`, when given, is set to
// why a failed write failed.
Status SavePaletteFile(const Palette& palette, const std::string& path, SaveFault* fault = nullptr);

}  // namespace velmo
