#include "platform/gui/interface_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmo {
namespace {

std::int64_t Area(const PixelRect& r) {
  return r.Empty() ? 0 : std::int64_t(r.x1 - r.x0 + 1) * std::int64_t(r.y1 - r.y0 + 1);
}

PixelRect Union(PixelRect a, const PixelRect& b) {
  a.Include(b);
  return a;
}

bool Overlap(const PixelRect& a, const PixelRect& b) { return !Intersection(a, b).Empty(); }

// What merging costs: the pixels the union covers that neither rectangle does (at most).
std::int64_t MergeCost(const PixelRect& a, const PixelRect& b) { return Area(Union(a, b)) - Area(a) - Area(b); }

// Merging wastes little: a few pixels' worth in absolute terms, or a small share of the two. A
// share, not a sum alone, so that a long strip cannot creep sideways one neighbour at a time.
bool CheapMerge(const PixelRect& a, const PixelRect& b) {
  const std::int64_t cost = MergeCost(a, b);
  return cost <= kDamageMergeSlack || cost * 4 <= Area(a) + Area(b);
}

std::int32_t Floor(float v) { return std::int32_t(std::floor(std::clamp(v, -1.0e6f, 1.0e6f))); }
std::int32_t Ceil(float v) { return std::int32_t(std::ceil(std::clamp(v, -1.0e6f, 1.0e6f))); }

bool SameVec(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }
bool SameVec(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
bool SameTexture(const ImTextureRef& a, const ImTextureRef& b) { return a._TexData == b._TexData && a._TexID == b._TexID; }

// Draw data this comparison cannot follow: callbacks draw what it cannot see, and a texture the
// back end is still to create or update changes pixels under unchanged triangles.
bool Followable(const ImDrawData& data) {
  if (data.Textures != nullptr)
    for (const ImTextureData* t : *data.Textures)
      if (t != nullptr && t->Status != ImTextureStatus_OK && t->Status != ImTextureStatus_Destroyed) return false;
  for (const ImDrawList* list : data.CmdLists)
    for (const ImDrawCmd& c : list->CmdBuffer)
      if (c.UserCallback != nullptr) return false;
  return true;
}

// Merges `r` with every rectangle it overlaps, again and again, so the list stays disjoint.
void Absorb(std::vector<PixelRect>& rects, PixelRect r) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (Overlap(rects[i], r)) {
        r.Include(rects[i]);
        rects.erase(rects.begin() + std::ptrdiff_t(i));
        merged = true;
        break;
      }
    }
  }
  rects.push_back(r);
}

// Pieces of pieces go this deep at most; past it overlaps are merged whole, which always ends.
constexpr int kMaxSplitDepth = 8;

void AddDamageRect(std::vector<PixelRect>& rects, PixelRect r, int depth) {
  if (r.Empty()) return;
  // Take in every rectangle that lies so close the union wastes little, unless the union would
  // overlap a third (that would undo the split below); the union may reach further ones.
  const auto clearOfOthers = [&rects](std::size_t i, const PixelRect& joined) {
    for (std::size_t j = 0; j < rects.size(); ++j)
      if (j != i && Overlap(rects[j], joined)) return false;
    return true;
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (CheapMerge(rects[i], r) && clearOfOthers(i, Union(rects[i], r))) {
        r.Include(rects[i]);
        rects.erase(rects.begin() + std::ptrdiff_t(i));
        merged = true;
        break;
      }
    }
  }
  // One it overlaps but would cost much to merge with (two edges of an outline meeting at a
  // corner): only what lies outside it is added, in up to four pieces.
  const auto overlapped = std::find_if(rects.begin(), rects.end(), [&r](const PixelRect& e) { return Overlap(e, r); });
  if (overlapped != rects.end() && depth < kMaxSplitDepth) {
    const PixelRect e = *overlapped;
    const PixelRect pieces[] = {{r.x0, r.y0, r.x1, e.y0 - 1},
                                {r.x0, e.y1 + 1, r.x1, r.y1},
                                {r.x0, std::max(r.y0, e.y0), e.x0 - 1, std::min(r.y1, e.y1)},
                                {e.x1 + 1, std::max(r.y0, e.y0), r.x1, std::min(r.y1, e.y1)}};
    for (const PixelRect& piece : pieces) AddDamageRect(rects, piece, depth + 1);
    return;
  }
  Absorb(rects, r);
  while (rects.size() > kMaxDamageRects) {
    // Too many: the pair whose union wastes least becomes one, with whatever that union overlaps.
    std::size_t bestA = 0, bestB = 1;
    std::int64_t best = MergeCost(rects[0], rects[1]);
    for (std::size_t a = 0; a < rects.size(); ++a)
      for (std::size_t b = a + 1; b < rects.size(); ++b)
        if (const std::int64_t cost = MergeCost(rects[a], rects[b]); cost < best) {
          best = cost;
          bestA = a;
          bestB = b;
        }
    const PixelRect joined = Union(rects[bestA], rects[bestB]);
    rects.erase(rects.begin() + std::ptrdiff_t(bestB));
    rects.erase(rects.begin() + std::ptrdiff_t(bestA));
    Absorb(rects, joined);
  }
}

}  // namespace

void AddDamageRect(std::vector<PixelRect>& rects, PixelRect r) { AddDamageRect(rects, r, 0); }

bool InterfaceDamage::SameTriangle(const List& a, const Command& ca, std::uint32_t ta, const List& b, const Command& cb,
                                   std::uint32_t tb) {
  for (std::uint32_t m = 0; m < 3; ++m) {
    const ImDrawVert& va = a.vertices[ca.vtxOffset + a.indices[ca.idxOffset + ta * 3 + m]];
    const ImDrawVert& vb = b.vertices[cb.vtxOffset + b.indices[cb.idxOffset + tb * 3 + m]];
    if (std::memcmp(&va, &vb, sizeof(ImDrawVert)) != 0) return false;
  }
  return true;
}

void InterfaceDamage::AddTriangles(const List& list, const Command& command, std::uint32_t first, std::uint32_t end,
                                   std::vector<PixelRect>& rects) const {
  const ImVec2 o = origin_, s = scale_;
  const PixelRect frame{0, 0, std::int32_t(size_.x * s.x) - 1, std::int32_t(size_.y * s.y) - 1};
  // The clip rectangle, a pixel wider than any back end's scissor box of it.
  const PixelRect clip = Intersection(frame, {Floor((command.clip.x - o.x) * s.x), Floor((command.clip.y - o.y) * s.y),
                                           Ceil((command.clip.z - o.x) * s.x), Ceil((command.clip.w - o.y) * s.y)});
  if (clip.Empty()) return;
  for (std::uint32_t t = first; t < end; ++t) {
    float x0 = 1.0e9f, y0 = 1.0e9f, x1 = -1.0e9f, y1 = -1.0e9f;
    for (std::uint32_t m = 0; m < 3; ++m) {
      const ImVec2 p = list.vertices[command.vtxOffset + list.indices[command.idxOffset + t * 3 + m]].pos;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // A pixel of margin around the triangle's box: rasterisation and smoothing round outward.
    AddDamageRect(rects, Intersection(clip, {Floor((x0 - o.x) * s.x) - 1, Floor((y0 - o.y) * s.y) - 1,
                                          Ceil((x1 - o.x) * s.x), Ceil((y1 - o.y) * s.y)}));
  }
}

void InterfaceDamage::Remember(const ImDrawData& data) {
  intact_ = true;
  origin_ = data.DisplayPos;
  size_ = data.DisplaySize;
  scale_ = data.FramebufferScale;
  lists_.resize(std::size_t(data.CmdLists.Size));
  for (int i = 0; i < data.CmdLists.Size; ++i) {
    const ImDrawList& from = *data.CmdLists[i];
    List& to = lists_[std::size_t(i)];
    to.vertices.assign(from.VtxBuffer.begin(), from.VtxBuffer.end());
    to.indices.assign(from.IdxBuffer.begin(), from.IdxBuffer.end());
    to.commands.clear();
    for (const ImDrawCmd& c : from.CmdBuffer) {
      // Every index of the command and every vertex it names must be there, or nothing is compared.
      std::size_t end = std::size_t(c.IdxOffset) + c.ElemCount;
      intact_ = intact_ && end <= to.indices.size();
      for (std::size_t k = c.IdxOffset; intact_ && k < end; ++k)
        intact_ = std::size_t(c.VtxOffset) + to.indices[k] < to.vertices.size();
      to.commands.push_back({c.ClipRect, c.TexRef, c.VtxOffset, c.IdxOffset, c.ElemCount});
    }
  }
  known_ = true;
}

FrameDamage InterfaceDamage::Next(const ImDrawData& data, bool whole) {
  FrameDamage out;
  const bool comparable = known_ && intact_ && !whole && Followable(data) && SameVec(data.DisplayPos, origin_) &&
                          SameVec(data.DisplaySize, size_) && SameVec(data.FramebufferScale, scale_) &&
                          std::size_t(data.CmdLists.Size) == lists_.size();
  if (!comparable) {
    Remember(data);
    return out;
  }
  lists_.swap(previous_);  // the buffers of two frames ago take this frame's draw data
  Remember(data);
  if (!intact_) return out;
  const std::vector<List>& last = previous_;
  std::vector<PixelRect>& rects = out.rects;
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    const List& was = last[l];
    const List& now = lists_[l];
    if (was.commands.size() != now.commands.size()) {
      for (const Command& c : was.commands) AddTriangles(was, c, 0, c.elemCount / 3, rects);
      for (const Command& c : now.commands) AddTriangles(now, c, 0, c.elemCount / 3, rects);
      continue;
    }
    for (std::size_t k = 0; k < now.commands.size(); ++k) {
      const Command& p = was.commands[k];
      const Command& c = now.commands[k];
      const std::uint32_t np = p.elemCount / 3, nc = c.elemCount / 3;
      if (!SameVec(p.clip, c.clip) || !SameTexture(p.texture, c.texture)) {
        AddTriangles(was, p, 0, np, rects);
        AddTriangles(now, c, 0, nc, rects);
        continue;
      }
      const auto same = [&](std::uint32_t i, std::uint32_t j) { return SameTriangle(was, p, i, now, c, j); };
      if (np == nc) {
        for (std::uint32_t t = 0; t < np; ++t) {
          if (same(t, t)) continue;
          AddTriangles(was, p, t, t + 1, rects);
          AddTriangles(now, c, t, t + 1, rects);
        }
        continue;
      }
      // Triangles were added or dropped (a dash more on an outline): the runs the two share at
      // the start and at the end are unchanged, whatever lies between is not.
      const std::uint32_t shared = std::min(np, nc);
      std::uint32_t head = 0, tail = 0;
      while (head < shared && same(head, head)) ++head;
      while (tail < shared - head && same(np - 1 - tail, nc - 1 - tail)) ++tail;
      AddTriangles(was, p, head, np - tail, rects);
      AddTriangles(now, c, head, nc - tail, rects);
    }
  }
  std::int64_t area = 0;
  for (const PixelRect& r : rects) area += Area(r);
  const double frame = double(size_.x * scale_.x) * double(size_.y * scale_.y);
  if (double(area) > kDamageWholeShare * frame) return FrameDamage{};
  out.whole = false;
  return out;
}

}  // namespace velmo
