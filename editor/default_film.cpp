/*
 * Builds a new film in a local document and moves it into `out` only when everything has
 * succeeded, so a failure leaves the caller's document as it was.
 */
#include "editor/default_film.h"

#include <utility>

#include "model/camera_key.h"
#include "model/cut.h"
#include "paint/paper_layout.h"

namespace velmo {

Status BuildDefaultDocument(Document& out, std::int32_t width, std::int32_t height, float fps, std::int32_t aspect) {
  // The negated test also refuses a NaN frame rate.
  if (width < 1 || height < 1 || !(fps > 0.0f)) return kStatusInvalid;
  Document doc(width, height);
  if (doc.width != width || doc.height != height) return kStatusInvalid;  // past the canvas limits
  doc.fps = fps;
  for (const char* name : {"bg", "color", "line"})
    if (doc.AddLayer(name) == nullptr) return kStatusOutOfMemory;
  if (doc.AddScene("SCENE 1") == nullptr) return kStatusOutOfMemory;
  Cut* cut = doc.AddCut("01", 24, 0);
  if (cut == nullptr) return kStatusOutOfMemory;
  const PaperLayout paper = ComputePaperLayout(width, height, aspect);
  // The key sits on frame 0 and takes its rectangle from the paper layout for the chosen aspect.
  SetCameraKey(cut->cameraKeys, {0, paper.cameraX, paper.cameraY, paper.cameraW, paper.cameraH, kEaseLinear, 1.0f});
  doc.RecountFrames();
  out = std::move(doc);
  return kOk;
}

}  // namespace velmo
