#include "platform/posix/gui/gl_interface_pass.h"

#include <algorithm>
#include <limits>

namespace velmo {
namespace {

constexpr std::size_t kIndexLimit = std::size_t(std::numeric_limits<ImDrawIdx>::max()) + 1;

}  // namespace

PixelRect GlScissorBox(const ImVec4& clip, ImVec2 origin, ImVec2 scale, std::int32_t framebufferHeight) {
  // The back end's own arithmetic, float for float.
  const ImVec2 min((clip.x - origin.x) * scale.x, (clip.y - origin.y) * scale.y);
  const ImVec2 max((clip.z - origin.x) * scale.x, (clip.w - origin.y) * scale.y);
  if (max.x <= min.x || max.y <= min.y) return {};
  const int x = int(min.x);
  const int y = int(float(framebufferHeight) - max.y);  // from the bottom
  const int w = int(max.x - min.x);
  const int h = int(max.y - min.y);
  return {x, framebufferHeight - y - h, x + w - 1, framebufferHeight - y - 1};
}

ImVec4 GlClipRectFor(const PixelRect& box, ImVec2 origin, ImVec2 scale) {
  // The same offsets suit every framebuffer height. A quarter pixel inside each truncation's step, far from the rounding of the back end's
  // multiplication: x = int(x0 + 0.25), width = int(w + 0.25), from the bottom
  // int(H - (y1 + 0.75)) = H - 1 - y1, height = int(h + 0.25).
  const float minX = float(box.x0) + 0.25f, maxX = float(box.x1) + 1.5f;
  const float maxY = float(box.y1) + 0.75f, minY = float(box.y0) - 0.5f;
  return {minX / scale.x + origin.x, minY / scale.y + origin.y, maxX / scale.x + origin.x, maxY / scale.y + origin.y};
}

bool InterfacePass::CutList(const ImDrawList& from, const ImDrawData& data, const PixelRect& rect, ImDrawList& to,
                            bool cull) {
  to.CmdBuffer.resize(0);
  to.IdxBuffer.resize(0);
  to.VtxBuffer.resize(0);
  const ImVec2 o = data.DisplayPos, s = data.FramebufferScale;
  const std::int32_t height = std::int32_t(data.DisplaySize.y * s.y);
  if (!cull) {
    to.VtxBuffer = from.VtxBuffer;  // every vertex where it was
  } else {
    if (++generation_ == 0) {  // the stamps wrapped: start them over
      std::fill(seen_.begin(), seen_.end(), 0u);
      generation_ = 1;
    }
    if (seen_.size() < std::size_t(from.VtxBuffer.Size)) {
      seen_.resize(std::size_t(from.VtxBuffer.Size), 0u);
      moved_.resize(std::size_t(from.VtxBuffer.Size), 0u);
    }
  }
  for (const ImDrawCmd& c : from.CmdBuffer) {
    const PixelRect box = Intersection(rect, GlScissorBox(c.ClipRect, o, s, height));
    if (box.Empty() || c.UserCallback != nullptr) continue;
    ImDrawCmd cut = c;
    cut.ClipRect = GlClipRectFor(box, o, s);
    cut.IdxOffset = std::uint32_t(to.IdxBuffer.Size);
    cut.ElemCount = 0;
    if (cull) cut.VtxOffset = 0;
    const std::size_t end = std::min<std::size_t>(std::size_t(c.IdxOffset) + c.ElemCount, std::size_t(from.IdxBuffer.Size));
    for (std::size_t i = c.IdxOffset; i + 3 <= end; i += 3) {
      if (!cull) {
        for (std::size_t m = 0; m < 3; ++m) to.IdxBuffer.push_back(from.IdxBuffer[int(i + m)]);
        cut.ElemCount += 3;
        continue;
      }
      float x0 = 1.0e9f, y0 = 1.0e9f, x1 = -1.0e9f, y1 = -1.0e9f;
      bool inRange = true;
      for (std::size_t m = 0; m < 3; ++m) {
        const std::size_t v = c.VtxOffset + from.IdxBuffer[int(i + m)];
        if (v >= std::size_t(from.VtxBuffer.Size)) {
          inRange = false;
          break;
        }
        const ImVec2 p = from.VtxBuffer[int(v)].pos;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      // Outside the box by more than a pixel: no sample of the rectangle lies in it.
      if (!inRange || (x1 - o.x) * s.x < float(box.x0) - 1.0f || (x0 - o.x) * s.x > float(box.x1) + 2.0f ||
          (y1 - o.y) * s.y < float(box.y0) - 1.0f || (y0 - o.y) * s.y > float(box.y1) + 2.0f)
        continue;
      for (std::size_t m = 0; m < 3; ++m) {
        const std::size_t v = c.VtxOffset + from.IdxBuffer[int(i + m)];
        if (seen_[v] != generation_) {
          if (std::size_t(to.VtxBuffer.Size) >= kIndexLimit) return false;
          seen_[v] = generation_;
          moved_[v] = std::uint32_t(to.VtxBuffer.Size);
          to.VtxBuffer.push_back(from.VtxBuffer[int(v)]);
        }
        to.IdxBuffer.push_back(ImDrawIdx(moved_[v]));
      }
      cut.ElemCount += 3;
    }
    if (cut.ElemCount > 0) to.CmdBuffer.push_back(cut);
  }
  return true;
}

ImDrawData& InterfacePass::Build(const ImDrawData& data, const PixelRect& rect) {
  data_.Clear();
  data_.Valid = true;
  data_.DisplayPos = data.DisplayPos;
  data_.DisplaySize = data.DisplaySize;
  data_.FramebufferScale = data.FramebufferScale;
  data_.OwnerViewport = data.OwnerViewport;
  data_.Textures = nullptr;  // a partial frame has none to create or update
  // Lists of no context: they hold buffers only, and may outlive the context that drew them.
  while (lists_.size() < std::size_t(data.CmdLists.Size)) lists_.push_back(std::make_unique<ImDrawList>(nullptr));
  for (int i = 0; i < data.CmdLists.Size; ++i) {
    ImDrawList& to = *lists_[std::size_t(i)];
    // Past the index type's reach the list keeps all its vertices and loses only its commands.
    if (!CutList(*data.CmdLists[i], data, rect, to, true)) static_cast<void>(CutList(*data.CmdLists[i], data, rect, to, false));
    if (to.CmdBuffer.Size == 0) continue;
    data_.CmdLists.push_back(&to);
    data_.TotalVtxCount += to.VtxBuffer.Size;
    data_.TotalIdxCount += to.IdxBuffer.Size;
  }
  data_.CmdListsCount = data_.CmdLists.Size;
  return data_;
}

}  // namespace velmo
