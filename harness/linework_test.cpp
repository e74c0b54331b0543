/*
 * Tests layers whose drawings are stroke records and whose pixels are a bake of those records. It
 * starts with the bake, distance and encoding on a hand-made record, then drives one Editor
 * through pen, eraser, refused tools, forking, saving and node edits, and ends with bounds and
 * transforms on plain records. The editor part is one running story: cel, its two strokes and the
 * history carry over from step to step, so reordering steps changes what later ones see. The
 * recurring rule is that the raster must equal a fresh bake of the strokes.
 */
#include "harness/linework_test.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/brush_files.h"
#include "editor/editor.h"
#include "harness/fixtures.h"
#include "harness/layer_film.h"
#include "harness/line_strokes.h"
#include "harness/report.h"
#include "harness/scratch_folder.h"
#include "io/cel_payloads.h"
#include "io/project_io.h"
#include "paint/bucket_fill.h"
#include "paint/free_transform.h"
#include "paint/image_transform.h"
#include "paint/linework.h"
#include "platform/paths.h"

namespace velmo::harness {
namespace {

namespace fs = std::filesystem;

// Alpha is 250, not 255, so checks on this ink ask for alpha above 0 instead of full opacity.
constexpr std::uint32_t kInk = 0xFA283CC8u;

// Outside the image counts as clear paper, so a probe past the edge reads 0 and never touches the
// pixel buffer.
std::uint8_t AlphaAt(const Image& image, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
  return std::uint8_t(image.GetPixel(x, y) >> 24);
}

Image Bake(const StrokeList& strokes, std::int32_t w, std::int32_t h) {
  Image image;
  (void)image.Resize(w, h);
  Linework::Rasterize(strokes, image);
  return image;
}

// Starts at byte 3 and steps by 4 to visit the alpha bytes. Fully clear and fully opaque pixels
// are skipped, so for opaque ink the count measures the soft edge.
std::int32_t RimCount(const Image& image) {
  std::int32_t n = 0;
  for (std::size_t i = 3; i < image.pixels.size(); i += 4)
    if (image.pixels[i] >= 1 && image.pixels[i] <= 254) ++n;
  return n;
}

FreeTransform Scale(float sx, float sy) {
  FreeTransform t;
  t.scaleX = sx;
  t.scaleY = sy;
  return t;
}

BrushPreset Preset(std::int32_t mode, float radius) {
  BrushPreset preset;
  preset.mode = mode;
  preset.radius = radius;
  return preset;
}

// One node edit of the cel at the playhead, committed as one step.
template <typename Edit>
void CommitNodeEdit(Editor& ed, Cel* cel, const char* label, Edit edit) {
  // The old record is copied before the edit, since the commit needs it for undo. Callers first
  // call CelForDrawing, which may fork a shared drawing, and pass in the cel it returned.
  StrokeList before = cel->strokes;
  edit(cel->strokes);
  // The rectangle has inclusive corners and covers the whole canvas, so it holds for any move of a
  // node.
  ed.CommitLineworkEdit(cel, true, {0, 0, ed.document.width - 1, ed.document.height - 1}, label, std::move(before),
                        nullptr);
}

}  // namespace

int RunLineworkTest() {
  PrintTitle("linework");
  Checks check(38);

  // Bake and distance.
  const StrokeList record = {MakeLineStroke(40, 60, 120, 60, 5, kInk)};
  const Image baked = Bake(record, 160, 120);
  check(AlphaAt(baked, 80, 60) > 0, "bake lays ink on the centerline");
  check(AlphaAt(baked, 10, 10) == 0, "clear paper stays clear");
  check(HashImage(Bake(record, 160, 120)) == HashImage(baked), "bake is deterministic");
  check(Linework::DistanceTo(record, 80, 60) <= 0.0f, "distance signs on the ink");
  const float daylight = Linework::DistanceTo(record, 80, 100);
  // The point is 40 below the centerline and the radius is 5, so the distance to the ink is about
  // 35.
  check(daylight > 30.0f && daylight < 40.0f, "distance sees daylight");
  check(CountInkedPixels(Bake({}, 160, 120)) == 0, "empty record bakes to nothing");

  // Encoding.
  std::vector<std::uint8_t> bytes;
  check(EncodeLinework(bytes, record) == kOk, "encode answers Ok");
  StrokeList decoded;
  check(DecodeLinework(bytes.data(), bytes.size(), decoded) == kOk, "decode answers Ok");
  check(StrokeListsEqual(decoded, record), "the record survives the trip");
  // Starts as a full copy of the record, so finding it empty afterwards proves that the failed
  // decode cleared it.
  StrokeList truncated = record;
  check(bytes.size() > 4 && DecodeLinework(bytes.data(), bytes.size() - 4, truncated) != kOk,
        "a truncated blob is refused");
  check(truncated.empty(), "...and comes back empty");
  std::vector<std::uint8_t> foreign = bytes;
  // The comma expression keeps all four writes under the size check.
  if (foreign.size() >= 4) foreign[0] = 'X', foreign[1] = 'Y', foreign[2] = 'Z', foreign[3] = 'W';
  StrokeList foreignOut;
  check(DecodeLinework(foreign.data(), foreign.size(), foreignOut) != kOk, "a foreign magic is refused");
  std::vector<std::uint8_t> none;
  check(EncodeLinework(none, {}) != kOk, "an empty record won't encode");

  // Capture from the pen.
  Editor ed;
  ed.document.AddLayer("lines")->kind = kLayerLinework;
  ed.document.AddScene("SCENE 1");
  ed.document.AddCut("01", 8, 0);
  const BrushPreset pen = Preset(kBrushPen, 6.0f);
  Cel* cel = AddTestStroke(ed, pen, 100, 100, 200, 180);
  check(cel != nullptr, "the stroke lands a cel");
  // The checks that follow dereference cel, so without one the run stops here and reports what
  // failed so far.
  if (!cel) return PrintSummary("linework", check.failures());
  const std::int32_t celId = std::int32_t(cel->id);
  check(ShownAt(ed.document, 0) == celId, "the mint is exposed");
  check(cel->strokes.size() == 1, "one stroke on the record");
  // Falls back to an empty list when nothing was recorded, which makes the node checks below fail
  // without indexing into nothing.
  const std::vector<LinePoint> nodes = cel->strokes.empty() ? std::vector<LinePoint>{} : cel->strokes[0].points;
  check(nodes.size() >= 10, "nodes track the path length");
  check(!nodes.empty() && std::fabs(nodes.front().x - 100) <= 2 && std::fabs(nodes.front().y - 100) <= 2,
        "the stroke starts where the pen did");
  check(!nodes.empty() && std::fabs(nodes.back().x - 200) <= 2 && std::fabs(nodes.back().y - 180) <= 2,
        "...and ends where it lifted");
  check(!nodes.empty() && std::fabs(nodes.front().radius - 6.0f) <= 0.05f, "width resolved at capture");
  check(LineworkBakeMatches(*cel), "the image is the bake, exactly");
  check(ed.history.Count() == 1, "one receipt for the gesture");

  const std::uint64_t firstBake = HashImage(cel->raster);
  static_cast<void>(ed.history.Undo(ed.document));
  // Looked up again by id: undo takes away the exposure and the strokes, but the cel itself is
  // still found.
  cel = ed.document.CelAt(celId);
  check(cel->strokes.empty(), "undo empties the record");
  check(CountInkedPixels(cel->raster) == 0, "undo scrubs the bake");
  check(ShownAt(ed.document, 0) == -1, "undo takes the mint back");
  check(ed.history.Redo(ed.document) == kOk && cel->strokes.size() == 1, "redo restores the record");
  check(HashImage(cel->raster) == firstBake, "redo restores the bake");

  AddTestStroke(ed, pen, 300, 300, 430, 300);
  check(cel->strokes.size() == 2, "second stroke joins the record");

  // The eraser takes whole strokes.
  AddTestStroke(ed, Preset(kBrushEraser, 8.0f), 150, 140, 160, 146);
  check(cel->strokes.size() == 1, "the eraser takes the whole stroke");
  check(cel->strokes.size() == 1 && !cel->strokes[0].points.empty() && cel->strokes[0].points[0].x > 250,
        "...the right one");
  check(AlphaAt(cel->raster, 150, 140) == 0 && AlphaAt(cel->raster, 350, 300) > 0, "the bake follows the deletion");
  check(ed.history.Undo(ed.document) == kOk && cel->strokes.size() == 2 && AlphaAt(cel->raster, 150, 140) > 0, "the erase undoes whole too");

  // No pixel verbs on a linework layer.
  std::int32_t count = ed.history.Count();
  std::uint64_t hash = HashImage(cel->raster);
  BrushPreset bucket = pen;
  bucket.color = {255, 0, 0, 255};
  ed.Fill(20, 20, FillOptions{}, bucket, nullptr, -1, nullptr);
  check(ed.history.Count() == count, "the fill refuses the linework layer");
  check(HashImage(cel->raster) == hash, "...and touched nothing");
  AddTestStroke(ed, Preset(kBrushAirbrush, 6.0f), 500, 400, 560, 400);
  check(cel->strokes.size() == 2 && ed.history.Count() == count, "the airbrush has no verb here");
  check(HashImage(cel->raster) == hash, "its dabs are scrubbed by the rebake");

  Cel* again = ed.CelForDrawing();
  check(again == cel, "re-acquire finds the same cel");
  // This pixel goes into the raster alone and no stroke describes it. The commit passes the
  // current strokes as the earlier record, so nothing differs there, and the rebake wipes the
  // pixel.
  cel->raster.SetPixel(600, 500, 0xFFFFFFFFu);
  ed.CommitLineworkEdit(cel, true, {600, 500, 600, 500}, "Vandal", cel->strokes, nullptr);
  check(ed.history.Count() == count, "a session-less commit refuses");
  check(AlphaAt(cel->raster, 600, 500) == 0, "the vandal pixel is scrubbed");

  // A drawing shared with frame 3 forks for a gesture there.
  ed.document.CutAt(0)->Track(0)->Expose(3, cel->id);
  ed.playhead = 3;
  Cel* fork = AddTestStroke(ed, pen, 700, 300, 800, 360);
  check(fork != nullptr && fork != cel, "the shared record forks");
  check(fork && fork->strokes.size() == 3, "the fork carries the strokes");
  check(cel->strokes.size() == 2, "the original keeps its own");
  check(fork && LineworkBakeMatches(*fork), "the fork's image is its own bake");

  // Round trip through a project file.
  const ScratchFolder scratch("velmo_lineworktest");
  const fs::path work = PathFromUtf8(scratch.Path());
  const std::string path = PathToUtf8(work / "linework_roundtrip.velmo");
  const bool saved = SaveProject(ed.document, path, nullptr) == kOk;
  // A failed save short-circuits the load, and a failed load leaves the pointers below null, so
  // the later checks fail without dereferencing them.
  check(saved, "the project saves");
  Document loaded;
  const bool read = saved && LoadProject(path, loaded, nullptr) == kOk;
  check(read, "...and loads");
  check(read && loaded.LayerAt(0) && loaded.LayerAt(0)->kind == kLayerLinework, "the kind survives the trip");
  const ExposureTrack* loadedTrack = read && loaded.CutAt(0) ? loaded.CutAt(0)->Track(0) : nullptr;
  // The loaded cels are reached through the track, so the comparison does not rely on cel ids
  // staying the same in the file.
  const Cel* loaded0 = loadedTrack ? loaded.CelAt(loadedTrack->At(0)) : nullptr;
  const Cel* loaded3 = loadedTrack ? loaded.CelAt(loadedTrack->At(3)) : nullptr;
  check(loaded0 && StrokeListsEqual(loaded0->strokes, cel->strokes), "the record survives the save");
  check(loaded0 && HashImage(loaded0->raster) == HashImage(cel->raster), "the bake survives the save");
  check(loaded3 && loaded3->strokes.size() == 3, "the fork's record rides too");

  // Node edits.
  ed.playhead = 0;
  Cel* drawn = ed.CelForDrawing();
  check(drawn == cel, "the node edit finds the drawn cel");
  const StrokeList beforeMove = cel->strokes;
  const std::uint64_t beforeMoveHash = HashImage(cel->raster);
  StrokeList edited = beforeMove;
  edited[0].points[0].x += 12.0f;
  CommitNodeEdit(ed, cel, "Move Node", [&](StrokeList& s) { s = edited; });
  check(StrokeListsEqual(cel->strokes, edited), "the move lands on the record");
  check(LineworkBakeMatches(*cel), "...and the image is its bake");
  check(ed.history.Undo(ed.document) == kOk && StrokeListsEqual(cel->strokes, beforeMove), "undo restores the record");
  check(HashImage(cel->raster) == beforeMoveHash, "...and rebakes the old picture");

  const LinePoint node = cel->strokes[1].points[0];
  // The probe sits 8 above a node of radius about 6, so it is about 2 clear of the ink. The
  // retaper adds 4 to the radius, and the distance becomes about -2.
  const float probeX = node.x, probeY = node.y - 8.0f;
  check(Linework::DistanceTo(cel->strokes, probeX, probeY) > 0.0f, "the probe starts in daylight");
  ed.CelForDrawing();
  CommitNodeEdit(ed, cel, "Retaper Node", [](StrokeList& s) { s[1].points[0].radius += 4.0f; });
  check(Linework::DistanceTo(cel->strokes, probeX, probeY) <= 0.0f, "the retaper reaches it");
  check(LineworkBakeMatches(*cel), "the fatter stroke bakes true");
  static_cast<void>(ed.history.Undo(ed.document));

  const StrokeList beforeDrag = cel->strokes;
  ed.CelForDrawing();
  CommitNodeEdit(ed, cel, "Move Stroke", [](StrokeList& s) {
    for (LinePoint& p : s[1].points) p.x += 25.0f, p.y += 10.0f;
  });
  // The first node moves from about (300, 300) to (325, 310). With radius 6 the ink now begins
  // near x = 319, which leaves (305, 300) clear, while (350, 310) is on the new centerline.
  check(cel->strokes[1].points[0].x > 320.0f, "the whole stroke rides the drag");
  check(AlphaAt(cel->raster, 305, 300) == 0 && AlphaAt(cel->raster, 350, 310) > 0, "the ink moved with it");
  check(LineworkBakeMatches(*cel), "...as a true bake");
  check(ed.history.Undo(ed.document) == kOk && StrokeListsEqual(cel->strokes, beforeDrag), "one undo per gesture, whole");

  // A held drawing forks for a node edit and one undo returns the hold.
  for (std::int32_t f : {5, 6}) ed.document.CutAt(0)->Track(0)->Expose(f, cel->id);
  ed.playhead = 5;
  const std::int32_t cursor = ed.history.Cursor();
  Cel* held = ed.CelForDrawing();
  check(held != nullptr && held != cel, "the held drawing forks for the edit");
  if (held) CommitNodeEdit(ed, held, "Move Node", [](StrokeList& s) { s[0].points[0].x += 30.0f; });
  // The fallback is -2 because ShownAt answers -1 for an empty frame; with -1, a missing fork
  // could pass the comparison below.
  const std::int32_t heldId = held ? std::int32_t(held->id) : -2;
  check(ShownAt(ed.document, 5) == heldId && ShownAt(ed.document, 6) == heldId, "both held frames follow the fork");
  // The original node is near x = 100, and the edit adds 30, so a value below 110 shows that the
  // change went to the fork.
  check(cel->strokes[0].points[0].x < 110.0f, "the original never felt the edit");
  check(ed.history.Undo(ed.document) == kOk && ShownAt(ed.document, 5) == celId && ShownAt(ed.document, 6) == celId, "one undo returns the hold");
  // The cursor was noted before the fork, so a single undo returning to it shows that fork and
  // edit share one history entry.
  check(ed.history.Cursor() == cursor, "...one receipt for the lot");

  count = ed.history.Count();
  Cel* dry = ed.CelForDrawing();
  check(dry != nullptr && dry != cel, "the dry tap forked first");
  // The commit says nothing changed and passes an empty rectangle, yet it is still required:
  // CelForDrawing has already moved the exposures to the fork, and this call moves them back.
  ed.CommitLineworkEdit(dry, false, {0, 0, -1, -1}, "Move Node", dry ? dry->strokes : StrokeList{}, nullptr);
  check(ShownAt(ed.document, 5) == celId && ShownAt(ed.document, 6) == celId, "the dry commit puts the hold back");
  check(ed.history.Count() == count, "...and writes no receipt");

  // Bounds.
  PixelRect box;
  // Each side is the node plus radius 5 plus one pixel for the soft rim: 40 - 6 = 34, 120 + 6 =
  // 126, 60 - 6 = 54 and 60 + 6 = 66.
  check(Linework::Bounds(record, box) && box.x0 == 34 && box.x1 == 126 && box.y0 == 54 && box.y1 == 66,
        "the box hugs the ink, rim included");
  const PixelRect kept{1, 2, 3, 4};
  // Filled with recognisable values so that a call answering false can be shown to leave the
  // caller's rectangle alone.
  PixelRect untouched = kept;
  check(!Linework::Bounds({}, untouched) && untouched.x0 == 1 && untouched.y1 == 4,
        "an empty record answers with no box");
  const StrokeList nodeless(1);
  check(nodeless.size() == 1, "a nodeless stroke is not an empty record");
  untouched = kept;
  check(!Linework::Bounds(nodeless, untouched) && untouched.x0 == 1 && untouched.x1 == 3 && untouched.y0 == 2,
        "...but it still answers with no box, and leaves the rect");
  StrokeList taper(1);
  // The left edge comes from the thin node, 50 - 2 - 1 = 47; padding by the stroke's largest
  // radius would give 29. The top and right come from the thick one, 50 - 20 - 1 = 29 and 100 + 20
  // + 1 = 121.
  taper[0].points = {{50, 50, 2}, {100, 50, 20}};
  PixelRect taperBox;
  check(Linework::Bounds(taper, taperBox) && taperBox.x0 == 47 && taperBox.y0 == 29 && taperBox.x1 == 121,
        "a taper pads per node, not per stroke");

  // Transforms.
  StrokeList scaled = record;
  TransformStrokes(scaled, Scale(4, 4));
  check(std::fabs(scaled[0].points[0].x - 160) <= 0.01f && std::fabs(scaled[0].points[0].y - 240) <= 2.0f,
        "4x moves the node four times out");
  check(scaled[0].points[0].radius == 20.0f, "...and the line gets four times fatter");
  StrokeList squashed = record;
  TransformStrokes(squashed, Scale(4, 1));
  // The radius scales by the square root of 4 x 1, which is 2, so 5 becomes 10.
  check(squashed[0].points[0].radius == 10.0f, "a squash takes the geometric mean");
  // Undoes the 4x scaling. The factors are powers of two, so a multiply by 4 and then by 0.25 adds
  // no rounding error of its own.
  TransformStrokes(scaled, Scale(0.25f, 0.25f));
  check(StrokeListsEqual(scaled, record), "out and back lands where it started");

  // Re-baking the scaled record stays sharp where resampling the small bake blurs.
  const StrokeList small = {MakeLineStroke(30.7f, 24.3f, 96.3f, 71.7f, 4, 0xFF000000u)};
  const Image smallBake = Bake(small, 160, 120);
  StrokeList big = small;
  TransformStrokes(big, Scale(4, 4));
  const Image rebake = Bake(big, 640, 480);
  Image resampled;
  (void)resampled.Resize(640, 480);
  PixelRect written;
  TransformImage(resampled, smallBake, 0, 0, Scale(4, 4), written);
  // The small stroke's midpoint is (63.5, 48), which 4x scaling carries to (254, 192).
  check(AlphaAt(rebake, 254, 192) > 250 && AlphaAt(resampled, 254, 192) > 250,
        "both routes ink the scaled centerline");
  const std::int32_t rimSmall = RimCount(smallBake);
  const std::int32_t rimRebake = RimCount(rebake);
  const std::int32_t rimResample = RimCount(resampled);
  // At 4x a perimeter grows about 4 times and an area 16 times. The limits of 8 and 10 lie between
  // them, so a sharp edge passes the first check and a blurred one the second.
  check(rimRebake < 8 * rimSmall, "the re-bake's rim tracks the perimeter");
  check(rimResample >= 10 * rimSmall, "the resample's tracks the area");
  check(rimResample > 2 * rimRebake, "...so the resample is the blurry one");

  return PrintSummary("linework", check.failures());
}

}  // namespace velmo::harness
