/*
 * Loads and saves one Palette as JSON text. OpenPaletteFile gathers the file in memory and leaves
 * the judging to ParsePaletteText, which fills a separate Palette and then moves it into the
 * caller's. SavePaletteFile goes the other way and builds the whole text before
 * ReplaceFileContents is asked to write it.
 */
#include "io/palette_io.h"

#include <cstdio>
#include <vector>

#include "io/json.h"
#include "io/project_json.h"
#include "io/replace_file.h"
#include "platform/read_only_file.h"

namespace velmo {

Status OpenPaletteFile(const std::string& path, Palette& palette) {
  std::FILE* f = OpenFileToRead(path);
  if (!f) return kStatusInvalid;
  std::string text;
  char buf[65536];
  std::size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before the append, so the text held never passes the limit; a file of exactly
    // kMaxPaletteFileBytes is still accepted.
    if (text.size() + n > kMaxPaletteFileBytes) {
      tooLarge = true;
      break;
    }
    text.append(buf, n);
  }
  std::fclose(f);
  if (tooLarge) {
    std::fprintf(stderr, "[palette_io] %s is too large for a colour model\n", path.c_str());
    return kStatusBadFormat;
  }
  return ParsePaletteText(text, path, palette);
}

Status ParsePaletteText(const std::string& text, const std::string& label, Palette& palette) {
  JsonValue root;
  std::string error;
  if (!JsonValue::Parse(text, root, &error)) {
    std::fprintf(stderr, "[palette_io] %s: %s\n", label.c_str(), error.c_str());
    return kStatusInvalid;
  }
  // Only the key's presence counts here; its value isn't compared with the 1 that SavePaletteFile
  // writes.
  if (!root.IsObject() || !root.Has("velmo_palette")) {
    std::fprintf(stderr, "[palette_io] %s isn't a colour model\n", label.c_str());
    return kStatusInvalid;
  }
  // Starting from a fresh object keeps the caller's old groups and swatches from mixing with those
  // read.
  Palette fresh;
  ReadPaletteObject(root, fresh, "palette_io");
  palette = std::move(fresh);
  return kOk;
}

Status SavePaletteFile(const Palette& palette, const std::string& path, SaveFault* fault) {
  JsonValue root = JsonValue::MakeObject();
  root.Set("velmo_palette", JsonValue(std::int32_t{1}));
  WritePaletteMembers(palette, root);
  const std::string text = root.Dump();

  switch (ReplaceFileContents(path, text, false, fault)) {
    case ReplaceResult::kOk:
      return kOk;
    case ReplaceResult::kCannotCreate:
      std::fprintf(stderr, "[palette_io] cannot write %s\n", path.c_str());
      return kStatusBadFormat;
    case ReplaceResult::kWriteFailed:
      return kStatusBadFormat;
    case ReplaceResult::kMoveFailed:
      std::fprintf(stderr, "[palette_io] could not put %s in place\n", path.c_str());
      return kStatusBadFormat;
  }
  return kStatusBadFormat;
}

}  // namespace velmo
