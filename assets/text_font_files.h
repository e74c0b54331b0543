#pragma once
// Where the text tool's font comes from: a TrueType file in one of the system's font folders,
// read whole (at most kMaxFontFileBytes) and found once per process.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "paint/text_font.h"
#include "paint/text_rasterizer.h"

namespace velmo {

// File names tried in every font folder, in this order.
inline constexpr const char* kTextFontNames[] = {"segoeui.ttf", "arial.ttf", "DejaVuSans.ttf"};
// Longest font path we try, and the largest font file we read.
inline constexpr std::size_t kMaxFontPath = 511;
inline constexpr std::size_t kMaxFontFileBytes = std::size_t(64) << 20;

// False (font left unloaded) unless the file opens, holds 1 byte to kMaxFontFileBytes, reads
// whole and parses.
bool LoadTextFontFile(TextFont& font, const std::string& path);

// Looks for the font once: the first call asks `folders` and tries every name of
// kTextFontNames in each; later calls answer the same, found or not, without the disk.
class TextFontCache {
 public:
  const TextFont* Get(const std::function<std::vector<std::string>()>& folders);
  bool Tried() const { return tried_; }

 private:
  bool tried_ = false;
  TextFont font_;
};

// The process-wide font, searched for in the system's font folders on first use.
const TextFont* SharedTextFont();

// RenderTextWithFont with the process-wide font; also false when none could be loaded.
bool RenderTextToImage(const char* text, float pixelSize, TextBitmap& out);

}  // namespace velmo
