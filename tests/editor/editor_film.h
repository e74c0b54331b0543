#pragma once
// A small film for editor tests: a tiny canvas, named layers and cuts, cels placed by frame.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor.h"

namespace velmo::test {

inline constexpr std::int32_t kFilmW = 32;
inline constexpr std::int32_t kFilmH = 24;

// Layers named in order (kinds default to plain cel layers), one cut per length.
inline void BuildFilm(Editor& ed, std::initializer_list<const char*> layers, std::initializer_list<int> cutLengths,
                      std::int32_t w = kFilmW, std::int32_t h = kFilmH) {
  Document doc(w, h);
  for (const char* name : layers) doc.AddLayer(name);
  int n = 1;
  for (int length : cutLengths) doc.AddCut("0" + std::to_string(n++), length, 0);
  doc.RecountFrames();
  ed.AdoptDoc(std::move(doc));
}

// A new cel shown on the given frames of one layer in one cut; returns its id.
inline std::int32_t PutCel(Editor& ed, std::int32_t cut, std::int32_t layer, std::initializer_list<int> frames,
                           const char* name = "X") {
  Cel* cel = ed.document.NewCel(name);
  cel->raster.SetPixel(1, 1, 0xFF0000FFu);  // something drawn, so copies can be told apart
  for (int f : frames) ed.document.CutAt(cut)->Track(layer)->Expose(f, cel->id);
  return std::int32_t(cel->id);
}

inline std::int32_t Shown(const Editor& ed, std::int32_t cut, std::int32_t layer, std::int32_t frame) {
  const ExposureTrack* track = ed.document.CutAt(cut)->Track(layer);
  return track ? track->At(frame) : -1;
}

// Every exposure of the film, for "nothing changed" comparisons.
inline std::vector<std::vector<std::uint32_t>> AllExposures(const Editor& ed) {
  std::vector<std::vector<std::uint32_t>> out;
  for (const auto& cut : ed.document.cuts)
    for (const ExposureTrack& track : cut->tracks) {
      std::vector<std::uint32_t> cels = track.cels;
      while (!cels.empty() && cels.back() == kNoCel) cels.pop_back();  // trailing blanks read the same
      out.push_back(std::move(cels));
    }
  return out;
}

// The cel ids a pushed command names, in child order (see Command::CollectCelIds).
inline std::vector<std::uint32_t> NamedCels(const Command* command) {
  std::vector<std::uint32_t> ids;
  if (command) command->CollectCelIds(ids);
  return ids;
}

// Paints one pixel into the cel for drawing and ends the stroke as stroke input would.
inline Cel* DabAt(Editor& ed, std::int32_t x, std::int32_t y, std::uint32_t rgba = 0xFF2040C0u,
                  const char* label = "Paint Stroke") {
  Cel* cel = ed.CelForDrawing();
  if (!cel) return nullptr;
  ed.beforeImage = cel->raster;
  cel->raster.SetPixel(x, y, rgba);
  ed.EndStroke(cel, true, {x, y, x, y}, label, nullptr);
  return cel;
}

}  // namespace velmo::test
