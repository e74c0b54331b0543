#pragma once
// Rewriting a file the user cannot afford to lose (preferences, palettes, presets, sound): the
// bytes go to a temporary of this writer's own beside the file (CreateTemporaryBeside), reach the
// disk, and only then replace the old file. A path that is a symbolic link is written where the
// link leads, and the link stays. On any failure the temporary is removed and the old file is
// left exactly as it was.

#include <string>
#include <string_view>

#include "io/save_fault.h"

namespace velmo {

enum class [[nodiscard]] ReplaceResult {
  kOk,
  kCannotCreate,   // the temporary file could not be created
  kWriteFailed,    // a short write, or the flush or close failed
  kMoveFailed,     // the finished file could not be put in place
};

// `text` writes in the platform's text mode (CR LF line ends on Windows). `fault`, when given, is
// set to why a failed write failed (kNone for kOk).
ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool text = false,
                                  SaveFault* fault = nullptr);

}  // namespace velmo
