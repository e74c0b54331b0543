/*
 * Checks stroke blending first on bare stroke lists, then through the editor on a small two-cut
 * document. The pure part fixes the expected geometry, colour and fading, and the editor part
 * reuses the same two records as key drawings, so a tweened frame can be compared with a direct
 * blend. The editor steps build on each other: refusals, a tween, undo and redo, an edited key
 * with a second tween, and finally a save and load. Each step leaves the document as the next one
 * needs it, so their order matters.
 */
#include "harness/tween_test.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "editor/editor.h"
#include "harness/fixtures.h"
#include "harness/line_strokes.h"
#include "harness/report.h"
#include "harness/scratch_folder.h"
#include "io/project_io.h"
#include "assets/brush_files.h"
#include "paint/linework.h"
#include "platform/paths.h"

namespace velmo::harness {
namespace {

namespace fs = std::filesystem;

// The second stroke has no partner in RecordB, so every blend of the two records also exercises
// the fade of an unmatched stroke.
StrokeList RecordA() {
  return {MakeLineStroke(100, 200, 300, 200, 4, 0xFA283CC8u), MakeLineStroke(400, 100, 500, 100, 3, 0xFE181414u)};
}
StrokeList RecordB() { return {MakeLineStroke(100, 400, 300, 400, 8, 0xFA501464u)}; }

StrokeList Blend(const StrokeList& a, const StrokeList& b, float t) {
  StrokeList out;
  BlendLinework(out, a, b, t);
  return out;
}

std::uint64_t BakeHash(const StrokeList& strokes, std::int32_t w, std::int32_t h) {
  Image image;
  if (image.Resize(w, h) != kOk) return 0;
  Linework::Rasterize(strokes, image);
  return HashImage(image);
}

// Answers the id of the cel on the first layer, with the frame counted from the start of the cut,
// which must exist. A missing track gives -1, the same answer the undo check expects for an empty
// frame.
std::int32_t Shown(const Editor& ed, std::int32_t cut, std::int32_t frame) {
  const ExposureTrack* track = ed.document.CutAt(cut)->Track(0);
  return track ? track->At(frame) : -1;
}

// Tween answers null on success and a reason on refusal, so null matches no expected text.
bool Equals(const char* answer, const char* expected) {
  return answer != nullptr && std::string(answer) == expected;
}

// The raster is drawn from the strokes the cel now owns, so a key starts with its record and its
// picture in agreement.
Cel* BakedCel(Document& doc, const char* name, StrokeList strokes) {
  Cel* cel = doc.NewCel(name);
  cel->strokes = std::move(strokes);
  Linework::Rasterize(cel->strokes, cel->raster);
  return cel;
}

}  // namespace

int RunTweenTest() {
  PrintTitle("tween");
  Checks check(40);
  const StrokeList a = RecordA();
  const StrokeList b = RecordB();

  check(StrokeListsEqual(Blend(a, b, 0.0f), a), "t=0 answers a, exactly");
  check(StrokeListsEqual(Blend(a, b, 1.0f), b), "t=1 answers b, exactly");
  check(StrokeListsEqual(Blend(a, b, -0.5f), a), "t below 0 clamps to a");
  check(StrokeListsEqual(Blend(a, b, 1.5f), b), "t past 1 clamps to b");

  const StrokeList mid = Blend(a, b, 0.5f);
  check(mid.size() == 2, "paired plus a's fading extra");
  const bool twoNodes = mid.size() == 2 && mid[0].points.size() == 2;
  check(twoNodes && mid[0].points[0].x == 100 && mid[0].points[0].y == 300 && mid[0].points[1].x == 300 &&
            mid[0].points[1].y == 300,
        "midpoint geometry is exact");
  check(twoNodes && mid[0].points[0].radius == 6 && mid[0].points[1].radius == 6, "width rides the same lerp");
  // Red is the low byte and alpha the high one: red is (200 + 100) / 2 = 150, green (60 + 20) / 2
  // = 40 and blue (40 + 80) / 2 = 60.
  check(!mid.empty() && mid[0].r == 150 && mid[0].g == 40 && mid[0].b == 60 && mid[0].a == 250,
        "color lerps per channel");
  check(mid.size() == 2 && mid[1].points.size() == 2 && mid[1].points[0].x == 400, "the fade keeps its geometry");
  check(mid.size() == 2 && mid[1].a == 127, "...and halves its alpha, rounded");

  const StrokeList back = Blend(b, a, 0.25f);
  bool extraFadesIn = false;
  // The extra stroke is found by its x of 400, wherever it stands in the list. Its alpha is 254 *
  // 0.25 = 63.5, rounded to 64.
  for (const LineStroke& s : back)
    if (!s.points.empty() && s.points[0].x == 400) extraFadesIn = s.a == 64;
  check(extraFadesIn, "b's extras ride in on t");

  {
    LineStroke three = MakeLineStroke(0, 50, 100, 50, 2, 0xFF000000u);
    three.points.insert(three.points.begin() + 1, LinePoint{50, 60, 2});
    const StrokeList denser = Blend({MakeLineStroke(0, 0, 100, 0, 2, 0xFF000000u)}, {three}, 0.5f);
    check(denser.size() == 1 && denser[0].points.size() == 3, "node count follows the denser stroke");
    // Blending the ends in drawn order would put both at x = 50 halfway, squeezing the line to a
    // point. Matched the other way round, they stay near 0 and 100.
    const StrokeList flipped =
        Blend({MakeLineStroke(0, 0, 100, 0, 2, 0xFF000000u)}, {MakeLineStroke(100, 20, 0, 20, 2, 0xFF000000u)}, 0.5f);
    check(flipped.size() == 1 && !flipped[0].points.empty() && flipped[0].points.front().x < 10 &&
              flipped[0].points.back().x > 90,
          "a reversed b flips, no collapse");
    LineStroke tap;
    tap.points = {{50, 50, 3}};
    tap.SetRgba(0xFF000000u);
    const StrokeList tapLine = Blend({tap}, {three}, 0.5f);
    check(tapLine.size() == 1 && tapLine[0].points.size() == three.points.size(), "tap-line takes the line's count");
    // Opaque white shows the rounding direction: 255 * 0.5 = 127.5 must become 128.
    const LineStroke white = MakeLineStroke(0, 0, 40, 40, 2, 0xFFFFFFFFu);
    const StrokeList faded = Blend({white}, {}, 0.5f);
    check(faded.size() == 1 && faded[0].points.size() == 2 && faded[0].a == 128,
          "an empty partner falls back to the fade");
    check(Blend({}, {}, 0.5f).empty(), "two empties copy through");
  }

  check(BakeHash(Blend(a, b, 0.5f), 600, 500) == BakeHash(Blend(a, b, 0.5f), 600, 500),
        "two runs bake the same picture");

  Editor ed;
  Document& doc = ed.document;
  doc.AddLayer("lines")->kind = kLayerLinework;
  doc.AddLayer("paint");
  doc.AddScene("SCENE 1");
  // Tween counts frames over the whole document: the first cut holds 0 to 7 and the second 8 to
  // 12. So Tween(2) lands between the keys of the first cut, Tween(8) on the first frame of the
  // second, and 999 past the end.
  doc.AddCut("01", 8, 0);
  doc.AddCut("02", 5, 0);
  const std::int32_t a1 = std::int32_t(BakedCel(doc, "A1", a)->id);
  const std::int32_t a7 = std::int32_t(BakedCel(doc, "A7", b)->id);
  doc.CutAt(0)->Track(0)->Expose(0, std::uint32_t(a1));
  doc.CutAt(0)->Track(0)->Expose(6, std::uint32_t(a7));
  doc.RecountFrames();
  // Taken after the setup, so the count covers only what Tween records. The direct Expose calls
  // below must not add to it either.
  const std::int32_t startCount = ed.history.Count();

  check(Equals(ed.Tween(999), "no cut here"), "past the end refuses");
  ed.activeLayer = 1;
  check(Equals(ed.Tween(2), "not a linework layer"), "a raster layer refuses");
  ed.activeLayer = 0;
  doc.LayerAt(0)->locked = true;
  check(Equals(ed.Tween(2), "layer locked"), "the padlock holds");
  // The layer choice and the lock are put back before the next step, or every later call would be
  // refused for the wrong reason.
  doc.LayerAt(0)->locked = false;
  ExposureTrack& second = *doc.CutAt(1)->Track(0);
  // The second cut is built up one key at a time, so each call meets a different refusal: a key
  // alone, then an empty drawing at frame 4, then an inked one at frame 1 right beside the first.
  second.Expose(0, std::uint32_t(a1));
  check(Equals(ed.Tween(8), "no next key"), "a lone key refuses");
  second.Expose(4, doc.NewCel("A5")->id);
  check(Equals(ed.Tween(8), "keys need strokes"), "an inkless key refuses");
  // A drawing held on a second frame is no key of its own; a second drawing right after is.
  second.Expose(1, std::uint32_t(a7));
  check(Equals(ed.Tween(8), "no gap between the keys"), "adjacent keys refuse");
  check(ed.history.Count() == startCount, "no refusal touched the undo stack");

  check(ed.Tween(2) == nullptr, "the gap accepts the tween");
  check(ed.history.Count() == startCount + 1, "one receipt for five frames");
  bool own = true, generated = true, baked = true;
  for (std::int32_t f = 1; f <= 5; ++f) {
    const std::int32_t id = Shown(ed, 0, f);
    const Cel* cel = id >= 0 ? doc.CelAt(id) : nullptr;
    // Frame 1 is not compared with its neighbour, since that is key A1, already ruled out by id.
    own = own && cel && id != a1 && id != a7 && (f == 1 || id != Shown(ed, 0, f - 1));
    generated = generated && cel && cel->generated;
    baked = baked && cel && LineworkBakeMatches(*cel);
  }
  check(own, "frames 1-5 each get their own cel");
  check(generated, "every inbetween is Generated");
  check(baked, "every inbetween's image is its bake");
  // With keys at 0 and 6, frame 3 sits at t = 3 / 6 = 0.5, so a direct blend at 0.5 must match it
  // exactly.
  const std::int32_t firstMid = Shown(ed, 0, 3);
  check(firstMid >= 0 && StrokeListsEqual(doc.CelAt(firstMid)->strokes, Blend(a, b, 0.5f)),
        "frame 3 is the analytic midpoint");

  static_cast<void>(ed.history.Undo(doc));
  bool unwound = true;
  for (std::int32_t f = 1; f <= 5; ++f) unwound = unwound && Shown(ed, 0, f) == -1;
  check(unwound, "one undo unwinds all five exposures");
  check(Shown(ed, 0, 0) == a1 && Shown(ed, 0, 6) == a7, "the keys never moved");
  // Redo must bring back the same cel id, not an equal copy, so the generated cels have to outlive
  // the undo.
  check(ed.history.Redo(doc) == kOk && Shown(ed, 0, 3) == firstMid, "redo hangs the same cels back up");

  Cel* keyB = doc.CelAt(a7);
  // The key is edited in place and baked again, so its picture still matches its strokes. Its
  // right end moves from 300 to 340, and the midpoint with A1's 300 becomes 320.
  for (LineStroke& s : keyB->strokes)
    for (LinePoint& p : s.points) p.x += 40.0f;
  Linework::Rasterize(keyB->strokes, keyB->raster);
  // The generated cels now filling frames 1 to 5 must not count as keys, or no gap would be found
  // here.
  check(ed.Tween(2) == nullptr, "the re-tween finds the same gap");
  const std::int32_t secondMid = Shown(ed, 0, 3);
  check(secondMid >= 0 && secondMid != firstMid, "the re-tween mints fresh cels");
  const Cel* moved = secondMid >= 0 ? doc.CelAt(secondMid) : nullptr;
  check(moved && moved->generated && !moved->strokes.empty() && moved->strokes[0].points.size() > 1 &&
            moved->strokes[0].points[1].x == 320.0f,
        "frame 3 follows the moved key");
  check(ed.history.Undo(doc) == kOk && Shown(ed, 0, 3) == firstMid, "undoing the re-tween restores the first");
  // Puts the second tween back, so the file saved below holds generated cels on frames 1 to 5.
  static_cast<void>(ed.history.Redo(doc));

  const ScratchFolder scratch("velmo_tweentest");
  const fs::path work = PathFromUtf8(scratch.Path());
  const std::string path = PathToUtf8(work / "tween_roundtrip.velmo");
  const bool saved = SaveProject(doc, path, nullptr) == kOk;
  check(saved, "the project saves");
  Document loaded;
  const bool read = saved && LoadProject(path, loaded, nullptr) == kOk;
  check(read, "...and loads");
  const Cel* before = doc.CelAt(Shown(ed, 0, 3));
  const Cel* after = nullptr;
  // The cel is looked up through the loaded document's own track, so the exposure has to survive
  // the trip as well as the drawing.
  if (read && loaded.CutAt(0) && loaded.CutAt(0)->Track(0)) after = loaded.CelAt(loaded.CutAt(0)->Track(0)->At(3));
  check(after && after->generated, "the Generated flag survives the trip");
  check(after && before && StrokeListsEqual(after->strokes, before->strokes), "the inbetween's record survives");
  check(after && before && HashImage(after->raster) == HashImage(before->raster), "...and so does its bake");

  return PrintSummary("tween", check.failures());
}

}  // namespace velmo::harness
