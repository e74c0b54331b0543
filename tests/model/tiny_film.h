#pragma once
// A small film for model tests: layers, cuts and cels named by the test, 8 x 8 canvas.

#include <initializer_list>
#include <string>
#include <vector>

#include "model/document.h"

namespace velmo::testing {

struct TinyFilm {
  Document doc{8, 8};

  TinyFilm(std::initializer_list<const char*> layers, std::initializer_list<int> cutLengths) {
    for (const char* l : layers) doc.AddLayer(l);
    int n = 0;
    for (int len : cutLengths) doc.AddCut("c" + std::to_string(n++), len, 0);
  }

  // A new cel exposed on `frame` of `cut`, `layer`; returns its id.
  std::uint32_t Expose(int cut, int layer, int frame) {
    Cel* cel = doc.NewCel();
    doc.CutAt(cut)->Track(layer)->Expose(frame, cel->id);
    return cel->id;
  }

  std::int32_t Shows(int cut, int layer, int frame) const {
    const Cut* c = doc.CutAt(cut);
    const ExposureTrack* t = c ? c->Track(layer) : nullptr;
    return t ? t->At(frame) : -2;
  }

  // Names of the layers bottom to top.
  std::vector<std::string> Stack() const {
    std::vector<std::string> out;
    for (const auto& l : doc.layers) out.push_back(l->name);
    return out;
  }

  // Every cut holds exactly one track per layer.
  bool TracksMatchLayers() const {
    for (const auto& c : doc.cuts)
      if (c->TrackCount() != doc.LayerCount()) return false;
    return true;
  }
};

}  // namespace velmo::testing
