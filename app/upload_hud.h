#pragma once
// The F10 readout of how many bytes the last frame uploaded to the graphics device. It sits in
// the canvas hole's bottom-left corner: the window's own bottom-left corner belongs to the
// transport strip, whose frame counter it would cover.

#include <cstddef>
#include <string>

#include "editor/app_requests.h"

namespace velmo {

// "upload 1.50 MB", "upload 2.0 KB", "upload 512 B".
std::string UploadHudText(std::size_t bytes);

// Where the readout's text of that size goes: its box inside `hole`, window pixels.
FloatRect UploadHudBox(const FloatRect& hole, float textWidth, float textHeight);

}  // namespace velmo
