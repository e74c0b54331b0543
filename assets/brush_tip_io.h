#pragma once
// Brush tips and papers as PNG files: a grey image read by brightness, or any image with
// transparency read by its alpha.

#include <string>

#include "io/save_fault.h"
#include "model/status.h"
#include "paint/brush_tip.h"

namespace velmo {

// The PNG reader's status on failure, leaving the tip unchanged.
Status OpenBrushTipPng(const std::string& path, BrushTip& tip);
// kStatusInvalid for an empty tip; else the PNG writer's status. Each texel t becomes (t, t, t, 255).
// `fault`, when given, says why a failed write failed.
Status SaveBrushTipPng(const BrushTip& tip, const std::string& path, SaveFault* fault = nullptr);

}  // namespace velmo
