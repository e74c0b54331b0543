#include "app/upload_hud.h"

#include <algorithm>
#include <cstdio>

namespace velmo {

namespace {
constexpr float kInset = 8.0f;  // from the hole's left and bottom edges
}  // namespace

std::string UploadHudText(std::size_t bytes) {
  char text[64];
  if (bytes >= 1048576)
    std::snprintf(text, sizeof text, "upload %.2f MB", double(bytes) / 1048576.0);
  else if (bytes >= 1024)
    std::snprintf(text, sizeof text, "upload %.1f KB", double(bytes) / 1024.0);
  else
    std::snprintf(text, sizeof text, "upload %zu B", bytes);
  return text;
}

FloatRect UploadHudBox(const FloatRect& hole, float textWidth, float textHeight) {
  // A hole shorter than the text keeps the text at its top rather than above it.
  const float y = std::max(hole.y, hole.y + hole.height - kInset - textHeight);
  return FloatRect{hole.x + kInset, y, textWidth, textHeight};
}

}  // namespace velmo
