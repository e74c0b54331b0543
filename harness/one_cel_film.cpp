/*
 * Gives a document one cel layer, scene and cut, exposes a new cel at frame 0, and returns null
 * when one of these could not be made.
 */
#include "harness/color_index_tests.h"

#include "model/cut.h"

namespace velmo::harness {

Cel* BuildOneCelFilm(Document& doc, const std::string& celName) {
  Layer* layer = doc.AddLayer("line");
  if (layer == nullptr) return nullptr;
  layer->kind = kLayerCel;
  if (doc.AddScene("S") == nullptr) return nullptr;
  Cut* cut = doc.AddCut("01", 1, 0);
  Cel* cel = doc.NewCel(celName);
  if (cut == nullptr || cel == nullptr) return nullptr;
  cut->Track(0)->Expose(0, cel->id);
  doc.RecountFrames();
  return cel;
}

}  // namespace velmo::harness
