/*
 * Builds small in-memory films for the tests and reads them back. BuildLayerFilm comes first
 * because it replaces the whole document; PutRectCel then paints a cel and exposes it. ShownCel
 * reads the result through the same cut and track lookup.
 */
#include "harness/layer_film.h"

#include <algorithm>

namespace velmo::harness {

void FillImageRect(Image& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::uint32_t rgba) {
  // Clamping drops the off-canvas part: at width 64, x1 = 70 becomes 63, while a rectangle
  // starting at x0 = 70 would run from 70 to 63 and paint nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width - 1);
  y1 = std::min(y1, image.height - 1);
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x) image.SetPixel(x, y, rgba);
}

void BuildLayerFilm(Document& doc, std::int32_t w, std::int32_t h, std::initializer_list<const char*> layers,
                    std::int32_t frames) {
  doc = Document(w, h);
  for (const char* name : layers) doc.AddLayer(name);
  doc.AddScene("S");
  doc.AddCut("01", frames, 0);
  doc.RecountFrames();
}

std::uint32_t PutRectCel(Document& doc, const std::string& name, std::int32_t layer, std::int32_t frame,
                         std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t rgba,
                         std::int32_t cut) {
  Cel* cel = doc.NewCel(name);
  if (!cel) return kNoCel;
  if (cel->raster.width != doc.width || cel->raster.height != doc.height)
    (void)cel->raster.Resize(doc.width, doc.height);
  FillImageRect(cel->raster, x0, y0, x1, y1, rgba);
  const std::uint32_t id = cel->id;
  // A missing cut or track leaves the new cel unexposed, but its id is still returned.
  if (Cut* c = doc.CutAt(cut); c && c->Track(layer)) c->Track(layer)->Expose(frame, id);
  return id;
}

std::int32_t ShownCel(const Document& doc, std::int32_t cut, std::int32_t layer, std::int32_t frame) {
  const Cut* c = doc.CutAt(cut);
  const ExposureTrack* track = c ? c->Track(layer) : nullptr;
  return track ? track->At(frame) : -1;
}

}  // namespace velmo::harness
