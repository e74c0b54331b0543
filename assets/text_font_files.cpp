/*
 * Finds a font file for the text tool, keeps the parsed font in a process-wide cache and draws
 * text with it. The first request that has text to draw pays for the search.
 */
#include "assets/text_font_files.h"

#include <utility>

#include "io/read_file.h"
#include "platform/font_folders.h"
#include "platform/paths.h"

namespace velmo {

bool LoadTextFontFile(TextFont& font, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(path, kMaxFontFileBytes, bytes) != ReadFileResult::kOk) return false;
  return font.LoadBytes(std::move(bytes));
}

const TextFont* TextFontCache::Get(const std::function<std::vector<std::string>()>& folders) {
  if (!tried_) {
    tried_ = true;
    const std::vector<std::string> dirs = folders ? folders() : std::vector<std::string>{};
    for (const char* name : kTextFontNames) {
      for (const std::string& dir : dirs) {
        const std::string path = dir + PathSeparator() + name;
        // This break leaves only the folder loop, so the check below ends the search. Names
        // outrank folders: segoeui.ttf in the last folder beats arial.ttf in the first.
        if (path.size() <= kMaxFontPath && LoadTextFontFile(font_, path)) break;
      }
      if (font_.Loaded()) break;
    }
  }
  return font_.Loaded() ? &font_ : nullptr;
}

const TextFont* SharedTextFont() {
  // Loaded lazily on the UI thread, which is the only caller of the text tool.
  static TextFontCache cache;
  return cache.Get(SystemFontFolders);
}

bool RenderTextToImage(const char* text, float pixelSize, TextBitmap& out) {
  // Cleared first, so the early returns below leave an empty bitmap, not the caller's previous
  // text.
  out = TextBitmap{};
  if (text == nullptr || text[0] == '\0') return false;
  const TextFont* font = SharedTextFont();
  if (font == nullptr) return false;
  return RenderTextWithFont(*font, text, pixelSize, out);
}

}  // namespace velmo
