#pragma once
// Which parts of the window a frame changes. The interface's draw data is compared with the last
// frame's, triangle by triangle: wherever the sequence of triangles covering a pixel (with their
// vertices, clip rectangles and textures) is the same in both frames, the pixel is the same, so
// only the changed triangles' boxes need drawing again. A crawling selection outline then costs
// a few thin strips a step instead of the whole window, and a frame that changes nothing is not
// drawn at all. What the draw data does not show (the canvas texture, a window that was resized
// or uncovered, textures whose pixels changed) the caller reports as a whole frame.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/pixel_rect.h"

namespace velmo {

// The parts of the window a frame changes, physical pixels with the origin at the top left.
struct FrameDamage {
  bool whole = true;             // everything is drawn again
  std::vector<PixelRect> rects;  // otherwise only these, which do not overlap; none: no change

  bool Nothing() const { return !whole && rects.empty(); }
};

// At most this many rectangles: past it neighbours merge, since each costs a pass over the
// interface's draw lists.
inline constexpr std::size_t kMaxDamageRects = 12;
// Two rectangles merge when their union covers at most this many pixels more than they do (or
// a quarter more): neighbouring dashes of an outline become one strip.
inline constexpr std::int64_t kDamageMergeSlack = 256;
// Past this share of the window the frame is drawn whole: fewer passes for the same pixels.
inline constexpr double kDamageWholeShare = 0.5;

// Adds `r` to `rects`, merging it with those it overlaps or lies close to, so that the list
// never holds more than kMaxDamageRects and no two of its rectangles overlap.
void AddDamageRect(std::vector<PixelRect>& rects, PixelRect r);

class InterfaceDamage {
 public:
  // Compares `data` with the draw data of the last call and remembers it. `whole`: the frame
  // changes everything whatever the draw data say.
  FrameDamage Next(const ImDrawData& data, bool whole);

 private:
  struct Command {
    ImVec4 clip;
    ImTextureRef texture;
    std::uint32_t vtxOffset = 0;
    std::uint32_t idxOffset = 0;
    std::uint32_t elemCount = 0;
  };
  struct List {
    std::vector<Command> commands;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
  };

  // Whether triangle `ta` of `ca` in `a` has the very vertices of triangle `tb` of `cb` in `b`.
  static bool SameTriangle(const List& a, const Command& ca, std::uint32_t ta, const List& b, const Command& cb,
                           std::uint32_t tb);
  // Adds the boxes of triangles [first, end) of `command` in `list`.
  void AddTriangles(const List& list, const Command& command, std::uint32_t first, std::uint32_t end,
                    std::vector<PixelRect>& rects) const;
  // Keeps a copy of `data`; intact_ says whether every command's indices and vertices are there.
  void Remember(const ImDrawData& data);

  std::vector<List> lists_;
  std::vector<List> previous_;
  ImVec2 origin_{0.0f, 0.0f};
  ImVec2 size_{0.0f, 0.0f};
  ImVec2 scale_{1.0f, 1.0f};
  bool known_ = false;  // a frame has been remembered
  bool intact_ = true;
};

}  // namespace velmo
