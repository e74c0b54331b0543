/*
 * Walks through the main parts of the program without a window: it builds a film, paints two keys,
 * has the active back end make the drawing between them, sets the camera and renders the result.
 * Progress goes to standard output as it happens. The order matters, since the back end reads the
 * painted rasters and the timeline at the end shows the exposures made before it. A failed
 * in-between ends the run early, before the camera and timeline are reached.
 */
#include "harness/headless_demo.h"

#include <cstdio>
#include <string>

#include "editor/ai_backends.h"
#include "harness/fixtures.h"
#include "model/camera_key.h"
#include "model/document.h"
#include "paint/brush_preset.h"
#include "paint/compositor.h"

namespace velmo::harness {
namespace {

// A state other than the three named ones prints as dots.
const char* StateWord(std::int32_t state) {
  switch (state) {
    case kAiReady: return "ready";
    case kAiUnavailable: return "unavailable";
    case kAiError: return "error";
    default: return "...";
  }
}

void PrintBackends(const AiBackendRegistry& registry) {
  std::printf("\nAI backends:\n");
  for (std::int32_t i = 0; i < registry.Count(); ++i) {
    const AiBackend* b = registry.Get(i);
    const std::string& error = b->LastError();
    // The star marks the active back end, found by comparing pointers. The dash appears only when
    // there is an error text to follow it.
    std::printf("  [%s] %-16s %-11s inbetween=%s%s%s\n", b == registry.Active() ? "*" : " ", b->Info().name.c_str(),
                StateWord(b->State()), b->Caps().inbetween ? "yes" : "no", error.empty() ? "" : "  - ", error.c_str());
  }
}

}  // namespace

int RunHeadlessDemo() {
  std::printf("Velmo - headless demo\n");
  std::printf("------------------------------------------------\n");

  Document doc(512, 512);
  doc.fps = 12.0f;
  // The layer is added before the cuts, whose track 0 is used below as this layer's track.
  doc.AddLayer("line");
  // Cuts are held through owning pointers: these stay valid while more cuts are added.
  Cut* sc1 = doc.AddCut("SC 01", 13, 0);
  Cut* sc2 = doc.AddCut("SC 02", 6, 0);
  if (!sc1 || !sc2) return 1;
  ExposureTrack* track1 = sc1->Track(0);
  ExposureTrack* track2 = sc2->Track(0);
  std::printf("document: %dx%d, %.0f fps, %d cuts, %d frames assembled\n", doc.width, doc.height, double(doc.fps),
              doc.CutCount(), doc.FilmFrameCount());

  BrushPreset pen;  // the default "Ink Pen"
  pen.radius = 14.0f;
  pen.hardness = 0.6f;
  pen.color = BrushColorFromRgba(0xFF1E1414u);

  Cel* keyA = doc.NewCel("key A");
  Cel* keyB = doc.NewCel("key B");
  PaintTestStroke(keyA->raster, pen, 80, 420, 300, 90);
  PaintTestStroke(keyB->raster, pen, 300, 420, 440, 140);
  track1->Expose(0, keyA->id);
  // The cut has 13 frames, so frame 12 is its last.
  track1->Expose(12, keyB->id);
  // Key B is shared: the end of the first cut and the start of the second expose the same cel id.
  track2->Expose(0, keyB->id);
  std::printf("painted key A (%ld px) on frame %d, key B (%ld px) on frame %d\n", long(CountInkedPixels(keyA->raster)),
              0, long(CountInkedPixels(keyB->raster)), 12);

  AiBackendRegistry registry;
  registry.ConnectAll();
  PrintBackends(registry);

  Cel* between = doc.NewCel("inbetween");
  between->generated = true;
  AiBackend* backend = registry.Active();
  InbetweenRequest request;
  // The request borrows the key rasters, which must stay alive through the call. They belong to
  // cels made before the in-between cel was added.
  request.keyA = &keyA->raster;
  request.keyB = &keyB->raster;
  // One half matches frame 6, midway between the keys at 0 and 12.
  request.t = 0.5f;
  const Status status = backend->Inbetween(request, between->raster);
  if (status != kOk) {
    std::printf("inbetween failed (status %d)\n", int(status));
    return 1;
  }
  // Exposing only after success keeps an empty drawing off the timeline when the back end fails.
  track1->Expose(6, between->id);
  std::printf("generated inbetween via \"%s\" (%ld px) on frame %d, flagged generated=%s\n",
              backend->Info().name.c_str(), long(CountInkedPixels(between->raster)), 6,
              between->generated ? "yes" : "no");

  SetCameraKey(sc1->cameraKeys, CameraKey{0, 0.0f, 0.0f, 512.0f, 512.0f, kEaseLinear, 1.0f});
  SetCameraKey(sc1->cameraKeys, CameraKey{12, 128.0f, 128.0f, 256.0f, 256.0f, kEaseLinear, 1.0f});
  // Frame 6 is halfway between the keys, so a plain linear tween would give 64,64 and 384x384.
  const CameraKey cam = EvaluateCamera(*sc1, 6);
  std::printf("camera at frame %d: %.0f,%.0f %.0fx%.0f (tweened between %d keys)\n", 6, double(cam.x), double(cam.y),
              double(cam.w), double(cam.h), int(sc1->cameraKeys.size()));

  const std::int32_t frames = doc.FilmFrameCount();
  std::printf("\ntimeline (layer \"%s\", %d frames assembled):\n", doc.LayerAt(0)->name.c_str(), frames);
  Image scratch;
  for (std::int32_t f = 0; f < frames; ++f) {
    // CutAtFrame also gives the frame within the cut: film frame 13 is frame 0 of SC 02, because
    // SC 01 has 13 frames.
    std::int32_t local = 0;
    const Cut* cut = doc.CutAt(doc.CutAtFrame(f, &local));
    const ExposureTrack* track = cut ? cut->Track(0) : nullptr;
    const std::int32_t cel = track ? track->At(local) : -1;
    // Without a track cel is -1, so the first test keeps the null track from being used. A held
    // frame gets blanks instead of KEY.
    const char* marker = cel < 0 ? "--- " : track->IsKeyFrame(local) ? "KEY " : "    ";
    // Starting from zero for each frame keeps a failed render from showing the count of the frame
    // before.
    long inked = 0;
    if (RenderFrame(doc, f, scratch) == kOk) inked = long(CountInkedPixels(scratch));
    std::printf("  frame %2d  %s:%-2d %s cel=%-3d  composited=%ld px\n", f, cut ? cut->name.c_str() : "", local, marker,
                cel, inked);
  }
  std::printf("\ncels in document: %d, layers: %d, cuts: %d\n", doc.CelSlotCount(), doc.LayerCount(), doc.CutCount());
  std::printf("ok.\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace velmo::harness
