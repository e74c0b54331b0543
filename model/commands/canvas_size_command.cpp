#include "model/commands/canvas_size_command.h"

#include <algorithm>
#include <cstring>

#include "model/document.h"
#include "model/reader_guard.h"

namespace velmo {
namespace {

// A grid of fixed-size elements (RGBA pixels or 16-bit ids), read or written by rectangles.
struct Grid {
  std::uint8_t* data;
  std::int32_t width;
  std::int32_t height;
  std::size_t elem;
};

// Copies a w x h block from src (sx, sy) to dst (dx, dy), clipped to both grids.
void CopyBlock(const Grid& src, std::int64_t sx, std::int64_t sy, const Grid& dst, std::int64_t dx, std::int64_t dy,
               std::int64_t w, std::int64_t h) {
  // Clip against the source and the destination in 64 bits: offsets come from the user.
  std::int64_t x0 = std::max<std::int64_t>({0, -sx, -dx});
  std::int64_t y0 = std::max<std::int64_t>({0, -sy, -dy});
  std::int64_t x1 = std::min<std::int64_t>({w, src.width - sx, dst.width - dx});
  std::int64_t y1 = std::min<std::int64_t>({h, src.height - sy, dst.height - dy});
  if (x1 <= x0 || y1 <= y0 || src.data == nullptr || dst.data == nullptr) return;
  const std::size_t bytes = std::size_t(x1 - x0) * src.elem;
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::uint8_t* from = src.data + (std::size_t(sy + y) * std::size_t(src.width) + std::size_t(sx + x0)) * src.elem;
    std::uint8_t* to = dst.data + (std::size_t(dy + y) * std::size_t(dst.width) + std::size_t(dx + x0)) * dst.elem;
    std::memcpy(to, from, bytes);
  }
}

Grid GridOf(Image& img) { return {img.pixels.empty() ? nullptr : img.pixels.data(), img.width, img.height, 4}; }
Grid GridOf(CelStrips::IdStrip& s) {
  return {s.stored.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(s.stored.data()), s.width, s.height, 2};
}
Grid GridOf(SwatchIndexPlane& p) {
  return {p.stored.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(p.stored.data()), p.width, p.height, 2};
}

// Storage for a strip of w x h elements.
void Shape(Image& img, std::int32_t w, std::int32_t h) {
  if (w < 1 || h < 1) {
    img = Image();
    return;
  }
  (void)img.Resize(w, h);
}
void Shape(CelStrips::IdStrip& s, std::int32_t w, std::int32_t h) {
  if (w < 1 || h < 1) {
    s = CelStrips::IdStrip();
    return;
  }
  s.width = w;
  s.height = h;
  s.stored.assign(std::size_t(w) * std::size_t(h), kStoredNoSwatch);
}
void Shape(SwatchIndexPlane& p, std::int32_t w, std::int32_t h) { (void)p.Allocate(w, h); }

void TakeWhole(Image& strip, Image&& old) { strip = std::move(old); }
void TakeWhole(CelStrips::IdStrip& strip, SwatchIndexPlane&& old) {
  strip.width = old.width;
  strip.height = old.height;
  strip.stored = std::move(old.stored);
}

struct Kept {
  std::int32_t sx = 0, sy = 0, kw = 0, kh = 0;
};

// Resizes `grid` (raster or plane) to W x H with the old content at (dx, dy); what falls off
// goes into the four strips, in old coordinates.
template <typename G, typename S>
Kept CutAway(G& grid, std::int32_t W, std::int32_t H, std::int32_t dx, std::int32_t dy, S& top, S& bottom, S& left,
             S& right) {
  const std::int32_t w0 = grid.width;
  const std::int32_t h0 = grid.height;
  Kept k;
  const std::int64_t sx = std::max<std::int64_t>(0, -std::int64_t(dx));
  const std::int64_t sy = std::max<std::int64_t>(0, -std::int64_t(dy));
  const std::int64_t kw = std::max<std::int64_t>(0, std::min<std::int64_t>(std::int64_t(W) - dx, w0) - sx);
  const std::int64_t kh = std::max<std::int64_t>(0, std::min<std::int64_t>(std::int64_t(H) - dy, h0) - sy);
  G old = std::move(grid);
  grid = G();
  Shape(grid, W, H);
  if (kw < 1 || kh < 1) {
    TakeWhole(top, std::move(old));  // nothing survives: the whole drawing is the receipt
    bottom = S();
    left = S();
    right = S();
    return k;
  }
  k.sx = std::int32_t(sx);
  k.sy = std::int32_t(sy);
  k.kw = std::int32_t(kw);
  k.kh = std::int32_t(kh);
  Grid from = GridOf(old);
  auto strip = [&](S& s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    Shape(s, w, h);
    if (w >= 1 && h >= 1) CopyBlock(from, x, y, GridOf(s), 0, 0, w, h);
  };
  strip(top, 0, 0, w0, k.sy);
  strip(bottom, 0, k.sy + k.kh, w0, h0 - (k.sy + k.kh));
  strip(left, 0, k.sy, k.sx, k.kh);
  strip(right, k.sx + k.kw, k.sy, w0 - (k.sx + k.kw), k.kh);
  CopyBlock(from, k.sx, k.sy, GridOf(grid), std::int64_t(k.sx) + dx, std::int64_t(k.sy) + dy, k.kw, k.kh);
  return k;
}

// Rebuilds `grid` at w0 x h0 from its current content (the kept block at offset dx, dy) and
// the strips CutAway kept.
template <typename G, typename S>
void PutBack(G& grid, std::int32_t w0, std::int32_t h0, const Kept& k, std::int32_t dx, std::int32_t dy, S& top,
             S& bottom, S& left, S& right) {
  G cur = std::move(grid);
  grid = G();
  if (w0 < 1 || h0 < 1) return;
  Shape(grid, w0, h0);
  Grid to = GridOf(grid);
  if (k.kw < 1 || k.kh < 1) {
    CopyBlock(GridOf(top), 0, 0, to, 0, 0, top.width, top.height);
    return;
  }
  CopyBlock(GridOf(cur), std::int64_t(k.sx) + dx, std::int64_t(k.sy) + dy, to, k.sx, k.sy, k.kw, k.kh);
  CopyBlock(GridOf(top), 0, 0, to, 0, 0, top.width, top.height);
  CopyBlock(GridOf(bottom), 0, 0, to, 0, k.sy + k.kh, bottom.width, bottom.height);
  CopyBlock(GridOf(left), 0, 0, to, 0, k.sy, left.width, left.height);
  CopyBlock(GridOf(right), 0, 0, to, k.sx + k.kw, k.sy, right.width, right.height);
}

void MoveStrokes(Cel& cel, std::int32_t dx, std::int32_t dy) {
  for (LineStroke& s : cel.strokes)
    for (LinePoint& p : s.points) {
      p.x += float(dx);
      p.y += float(dy);
    }
}

void MoveKeys(Document& doc, std::int32_t dx, std::int32_t dy) {
  for (auto& cut : doc.cuts) {
    for (CameraKey& k : cut->cameraKeys) {
      k.x += float(dx);
      k.y += float(dy);
    }
    SortCameraKeys(cut->cameraKeys);
  }
}

// Resizes one cel to W x H with its old content at (dx, dy), keeping what is cut away.
CelStrips CutCel(Cel& cel, std::int32_t W, std::int32_t H, std::int32_t dx, std::int32_t dy) {
  CelStrips rec;
  rec.celId = cel.id;
  rec.oldWidth = cel.raster.width;
  rec.oldHeight = cel.raster.height;
  if (!cel.raster.pixels.empty()) {
    const Kept k = CutAway(cel.raster, W, H, dx, dy, rec.top, rec.bottom, rec.left, rec.right);
    rec.sx = k.sx, rec.sy = k.sy, rec.kw = k.kw, rec.kh = k.kh;
  }
  if (cel.indexPlane.HasStorage()) {
    rec.hadPlane = true;
    rec.oldPlaneWidth = cel.indexPlane.width;
    rec.oldPlaneHeight = cel.indexPlane.height;
    const Kept k = CutAway(cel.indexPlane, W, H, dx, dy, rec.planeTop, rec.planeBottom, rec.planeLeft, rec.planeRight);
    rec.psx = k.sx, rec.psy = k.sy, rec.pkw = k.kw, rec.pkh = k.kh;
  }
  rec.strokes = cel.strokes;
  MoveStrokes(cel, dx, dy);
  return rec;
}

// Undoes CutCel(cel, ..., dx, dy) exactly.
void RestoreCel(Cel& cel, CelStrips& rec, std::int32_t dx, std::int32_t dy) {
  if (rec.oldWidth >= 1 && rec.oldHeight >= 1) {
    const Kept k{rec.sx, rec.sy, rec.kw, rec.kh};
    PutBack(cel.raster, rec.oldWidth, rec.oldHeight, k, dx, dy, rec.top, rec.bottom, rec.left, rec.right);
  }
  if (rec.hadPlane) {
    const Kept k{rec.psx, rec.psy, rec.pkw, rec.pkh};
    PutBack(cel.indexPlane, rec.oldPlaneWidth, rec.oldPlaneHeight, k, dx, dy, rec.planeTop, rec.planeBottom,
            rec.planeLeft, rec.planeRight);
    if (!cel.indexPlane.HasStorage()) cel.indexPlane.Release();
  } else if (cel.indexPlane.HasStorage() &&
             (cel.indexPlane.width != cel.raster.width || cel.indexPlane.height != cel.raster.height)) {
    // A plane that appeared outside the history since the resize: it follows the raster so
    // the two never disagree in size, though what falls off it cannot come back.
    CelStrips::IdStrip t, b, l, r;
    CutAway(cel.indexPlane, cel.raster.width, cel.raster.height, -dx, -dy, t, b, l, r);
  }
  cel.strokes = rec.strokes;
}

CelStrips* FindStrips(std::vector<CelStrips>& list, std::uint32_t celId) {
  for (CelStrips& s : list)
    if (s.celId == celId) return &s;
  return nullptr;
}

std::uint64_t StripBytes(const std::vector<CelStrips>& list) {
  std::uint64_t bytes = 0;
  for (const CelStrips& s : list) {
    bytes += 320;
    for (const Image* img : {&s.top, &s.bottom, &s.left, &s.right})
      bytes += 4 * std::uint64_t(img->width > 0 && img->height > 0 ? std::uint64_t(img->width) * img->height : 0);
    for (const CelStrips::IdStrip* p : {&s.planeTop, &s.planeBottom, &s.planeLeft, &s.planeRight})
      bytes += 2 * std::uint64_t(p->stored.size());
    for (const LineStroke& stroke : s.strokes) bytes += sizeof(LinePoint) * std::uint64_t(stroke.points.size());
  }
  return bytes;
}

}  // namespace

Status CanvasSizeCommand::Apply(Document& doc) {
  if (newWidth_ < 1 || newHeight_ < 1) return kStatusInvalid;
  oldWidth_ = doc.width;
  oldHeight_ = doc.height;
  if (newWidth_ == oldWidth_ && newHeight_ == oldHeight_ && dx_ == 0 && dy_ == 0) return kOk;
  // Every raster and plane is reallocated: a background reader must not be walking them.
  GuardMutation("CanvasSizeCommand::Apply");
  strips_.clear();
  for (auto& slot : doc.cels) {
    if (!slot) continue;
    // A cel made after an earlier resize and cut back by its undo: put back what undo took.
    if (CelStrips* later = FindStrips(laterStrips_, slot->id)) {
      RestoreCel(*slot, *later, -dx_, -dy_);
      continue;
    }
    strips_.push_back(CutCel(*slot, newWidth_, newHeight_, dx_, dy_));
  }
  laterStrips_.clear();
  keysBefore_.clear();
  for (const auto& cut : doc.cuts) keysBefore_.emplace_back(cut->id, cut->cameraKeys);
  MoveKeys(doc, dx_, dy_);
  return doc.SetCanvasSize(newWidth_, newHeight_);
}

Status CanvasSizeCommand::Revert(Document& doc) {
  if (oldWidth_ < 1 || oldHeight_ < 1) return kStatusInvalid;
  if (newWidth_ == oldWidth_ && newHeight_ == oldHeight_ && dx_ == 0 && dy_ == 0) return doc.SetCanvasSize(oldWidth_, oldHeight_);
  GuardMutation("CanvasSizeCommand::Revert");
  laterStrips_.clear();
  for (auto& slot : doc.cels) {
    if (!slot) continue;
    if (CelStrips* rec = FindStrips(strips_, slot->id)) {
      RestoreCel(*slot, *rec, dx_, dy_);
      continue;
    }
    // Made after the resize: it goes back to the old paper too, keeping what that cuts away.
    laterStrips_.push_back(CutCel(*slot, oldWidth_, oldHeight_, -dx_, -dy_));
  }
  for (auto& cut : doc.cuts) {
    const auto kept = std::find_if(keysBefore_.begin(), keysBefore_.end(),
                                   [&](const auto& entry) { return entry.first == cut->id; });
    if (kept != keysBefore_.end()) {
      cut->cameraKeys = kept->second;
      continue;
    }
    // A cut the resize never saw (none, in a history undone in order) only moves back.
    for (CameraKey& k : cut->cameraKeys) {
      k.x -= float(dx_);
      k.y -= float(dy_);
    }
  }
  return doc.SetCanvasSize(oldWidth_, oldHeight_);
}

std::uint64_t CanvasSizeCommand::Bytes() const {
  std::uint64_t keys = 0;
  for (const auto& entry : keysBefore_) keys += 8 + sizeof(CameraKey) * std::uint64_t(entry.second.size());
  return StripBytes(strips_) + StripBytes(laterStrips_) + keys;
}

void CanvasSizeCommand::CollectCelIds(std::vector<std::uint32_t>& out) const {
  for (const CelStrips& s : strips_) out.push_back(s.celId);
  for (const CelStrips& s : laterStrips_) out.push_back(s.celId);
}

}  // namespace velmo
