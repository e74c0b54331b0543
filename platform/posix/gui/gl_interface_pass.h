#pragma once
// One rectangle of a partial frame, as the interface's OpenGL back end draws it. The draw data
// is cut down to the triangles that reach into the rectangle, and each command's clip rectangle
// is narrowed to it, chosen so that the scissor box the back end computes from it is exactly the
// part of the command's own box inside the rectangle: no pixel outside is touched (the pixels
// there keep the last frame, and blending over them again would darken them) and none inside is
// missed.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/pixel_rect.h"

namespace velmo {

// The scissor box (physical pixels, origin top left, inclusive) the OpenGL back end sets for a
// command's clip rectangle; empty when it skips the command.
PixelRect GlScissorBox(const ImVec4& clip, ImVec2 origin, ImVec2 scale, std::int32_t framebufferHeight);
// A clip rectangle the back end turns into exactly `box` (not empty, inside the framebuffer).
ImVec4 GlClipRectFor(const PixelRect& box, ImVec2 origin, ImVec2 scale);

class InterfacePass {
 public:
  // The draw data's triangles inside `rect`; valid until the next Build.
  ImDrawData& Build(const ImDrawData& data, const PixelRect& rect);

 private:
  // Copies what of `from` falls in `rect` into `to`; false when its vertices outgrow the index type.
  bool CutList(const ImDrawList& from, const ImDrawData& data, const PixelRect& rect, ImDrawList& to, bool cull);

  std::vector<std::unique_ptr<ImDrawList>> lists_;
  ImDrawData data_;
  std::vector<std::uint32_t> seen_;  // per source vertex: the generation that copied it
  std::vector<std::uint32_t> moved_;  // its index in the cut list
  std::uint32_t generation_ = 0;
};

}  // namespace velmo
