/*
 * Checks undo and redo on one small film, then a history's byte budget. The first part keeps one
 * Document and one History throughout, and each block starts from the film the block before left,
 * so cuts added or undone must balance out. An edit is made on the document first and its command
 * pushed after; Undo then takes it back and Redo repeats it. The last part pushes Weight commands
 * of known size into a second History, where only count, held bytes and cursor matter.
 */
#include "harness/struct_test.h"

#include <cmath>
#include <memory>
#include <utility>

#include "harness/report.h"
#include "model/commands/camera_key_command.h"
#include "model/commands/move_layer_command.h"
#include "model/commands/structure_command.h"
#include "model/document.h"
#include "model/history.h"

namespace velmo::harness {
namespace {

// A command of a chosen size that changes nothing: it stands for any step in the budget checks.
class Weight : public Command {
 public:
  explicit Weight(std::uint64_t bytes) : bytes_(bytes) {}
  Status Apply(Document&) override { return kOk; }
  Status Revert(Document&) override { return kOk; }
  const char* Label() const override { return "Weight"; }
  std::uint64_t Bytes() const override { return bytes_; }

 private:
  std::uint64_t bytes_;
};

bool Near(float a, float b) { return std::fabs(a - b) <= 0.001f; }

// A missing cut or track reads as -1, the value a frame without an exposure gives too, so a wrong
// index fails its check instead of crashing.
std::int32_t Shows(const Document& doc, std::int32_t cut, std::int32_t layer, std::int32_t frame) {
  const Cut* c = doc.CutAt(cut);
  const ExposureTrack* t = c ? c->Track(layer) : nullptr;
  return t ? t->At(frame) : -1;
}

constexpr std::uint64_t kMiB = 1024 * 1024;

}  // namespace

int RunStructTest() {
  PrintTitle("structural undo");
  Checks check(24);

  Document doc(400, 300);
  History history;
  history.SetBudget(268435456);
  doc.AddLayer("bg");
  doc.AddScene("SCENE 1");
  doc.AddCut("01", 12, 0);
  const std::uint32_t keptCut = doc.AddCut("02", 8, 0)->id;
  doc.AddScene("SCENE 2");
  doc.AddCut("03", 6, 1);
  const std::int32_t celA = std::int32_t(doc.NewCel("A")->id);
  doc.CutAt(1)->Track(0)->Expose(0, std::uint32_t(celA));

  // Cuts: a new one, undone and redone.
  {
    StructureSnapshot before;
    // The snapshot has to come before the edit and the command after it, since StructureCommand
    // takes the new state from doc as it stands when built.
    doc.CaptureStructure(before);
    doc.AddCut("04", 12, 0);
    doc.RecountFrames();
    history.Push(std::make_unique<StructureCommand>("New Cut", std::move(before), doc));
  }
  check(doc.CutCount() == 4 && history.Count() == 1, "new cut logs a receipt");
  check(history.Undo(doc) == kOk && doc.CutCount() == 3, "undo takes the cut back");
  // 12 + 8 + 6 = 26 frames; with the fourth cut still counted it would be 38.
  check(doc.FilmFrameCount() == 26 && doc.frameCount == 26, "and the frame count with it");
  check(doc.CutIndexById(keptCut) == 1, "ids survive the restore");
  check(doc.CelAt(celA) != nullptr && Shows(doc, 1, 0, 0) == celA, "the drawing is untouched");
  check(history.Redo(doc) == kOk && doc.CutCount() == 4 && doc.CutAt(3) && doc.CutAt(3)->name == "04", "redo puts it back");
  static_cast<void>(history.Undo(doc));
  {
    Cut* fresh = doc.AddCut("04", 4, 0);
    // The restore must not wind the id counter back onto an id in use: the new cut's id has to be
    // above keptCut's, and keptCut must still lead to index 1.
    const bool ok = fresh != nullptr && fresh->id != kNoId && fresh->id > keptCut && doc.CutIndexById(keptCut) == 1;
    check(ok, "next id is still fresh");
    // This cut never went through the history, so it is removed by hand to leave three cuts for
    // the blocks below.
    if (fresh) static_cast<void>(doc.RemoveCut(doc.CutIndexById(fresh->id)));
  }

  // Scenes: deleting one re-homes its cuts; undo sends them home.
  {
    doc.CutAt(2)->scene = 1;
    StructureSnapshot before;
    doc.CaptureStructure(before);
    static_cast<void>(doc.RemoveScene(0));
    history.Push(std::make_unique<StructureCommand>("Delete Scene", std::move(before), doc));
  }
  // With scene 0 gone, SCENE 2 moves to index 0, so cut 2 must follow from 1 to 0.
  check(doc.SceneCount() == 1 && doc.CutAt(2)->scene == 0, "delete re-homes the orphans");
  check(history.Undo(doc) == kOk && doc.SceneCount() == 2 && doc.SceneAt(1)->name == "SCENE 2", "undo brings the scene back");
  check(doc.CutAt(0)->scene == 0 && doc.CutAt(2)->scene == 1, "every cut goes home again");

  // Layers: a move carries its exposures and keeps every id.
  const std::uint32_t bgId = doc.LayerAt(0)->id;
  doc.AddLayer("line");
  doc.AddLayer("paint");
  const std::int32_t celL = std::int32_t(doc.NewCel("L")->id);
  doc.CutAt(0)->Track(1)->Expose(0, std::uint32_t(celL));
  {
    auto move = std::make_unique<MoveLayerCommand>(1, 2);
    const Status s = move->Apply(doc);
    check(s == kOk, "layer re-stacks");
    // Pushed already applied, and only if Apply succeeded, so a refused move leaves no step to
    // undo.
    if (s == kOk) history.Push(std::move(move));
  }
  check(doc.LayerAt(2)->name == "line" && doc.LayerAt(1)->name == "paint", "the def moved");
  check(Shows(doc, 0, 2, 0) == celL && Shows(doc, 0, 1, 0) == -1, "the exposures moved with it");
  check(doc.LayerIndexById(bgId) == 0, "the ids didn't change");
  check(history.Undo(doc) == kOk && doc.LayerAt(1)->name == "line" && Shows(doc, 0, 1, 0) == celL, "undo puts the stack back");

  // Camera: easing between two keys, and an ease edit through the history.
  Cut& cut0 = *doc.CutAt(0);
  SetCameraKey(cut0.cameraKeys, CameraKey{0, 0.0f, 0.0f, 400.0f, 300.0f, kEaseLinear, 1.0f});
  SetCameraKey(cut0.cameraKeys, CameraKey{10, 100.0f, 0.0f, 200.0f, 150.0f, kEaseLinear, 1.0f});
  check(Near(EvaluateCamera(cut0, 5).x, 50.0f), "linear camera is half way at half time");
  cut0.cameraKeys[0].ease = kEaseSlowIn;
  cut0.cameraKeys[0].easeStrength = 1.0f;
  // Only asks for less than half way, so the exact ease curve may change without failing here.
  check(EvaluateCamera(cut0, 5).x < 49.999f, "a slow-in holds the camera back at half time");
  {
    const CameraKey a = EvaluateCamera(cut0, 0);
    check(a.x == 0.0f && a.w == 400.0f, "the ease never slides key A");
    const CameraKey b = EvaluateCamera(cut0, 10);
    check(b.x == 100.0f && b.w == 200.0f, "the ease never slides key B");
  }
  cut0.cameraKeys[0].easeStrength = 0.0f;
  check(Near(EvaluateCamera(cut0, 5).x, 50.0f), "strength 0 folds slow-in back to linear");
  // Back to 1, the strength the undo check below expects to find.
  cut0.cameraKeys[0].easeStrength = 1.0f;
  {
    CameraKeyList before = cut0.cameraKeys;
    CameraKeyList after = before;
    after[0].ease = kEaseBoth;
    after[0].easeStrength = 0.25f;
    cut0.cameraKeys = after;
    history.Push(std::make_unique<CameraKeyCommand>(cut0.id, std::move(before), std::move(after), "Camera Key"));
  }
  check(doc.CutAt(0)->cameraKeys[0].ease == kEaseBoth, "the live ease edit takes");
  static_cast<void>(history.Undo(doc));
  {
    const CameraKey& k = doc.CutAt(0)->cameraKeys[0];
    check(k.ease == kEaseSlowIn && Near(k.easeStrength, 1.0f), "undo puts the old ease back");
  }
  static_cast<void>(history.Redo(doc));
  {
    const CameraKey& k = doc.CutAt(0)->cameraKeys[0];
    check(k.ease == kEaseBoth && Near(k.easeStrength, 0.25f), "redo applies it again");
  }

  // The memory ceiling.
  History memory;
  memory.SetBudget(100 * kMiB);
  memory.Trim();
  for (int i = 0; i < 10; ++i) memory.Push(std::make_unique<Weight>(10 * kMiB));
  // The ceiling is inclusive: exactly 100 MiB held is allowed, so nothing is dropped yet.
  check(memory.Count() == 10 && memory.Held() == 100 * kMiB, "ten 10MB steps sit inside a 100MB ceiling");
  memory.Push(std::make_unique<Weight>(10 * kMiB));
  check(memory.Count() == 10 && memory.Held() == 100 * kMiB, "the eleventh retires the first");
  memory.SetBudget(35 * kMiB);
  memory.Trim();
  // Four steps would hold 40 MiB, over 35, so the oldest go until three are left with 30.
  check(memory.Count() == 3 && memory.Held() == 30 * kMiB, "lowering the ceiling sheds history on the spot");
  check(memory.Cursor() > 0, "...and what's left is still undoable");
  memory.SetBudget(1);
  memory.Trim();
  // One 10 MiB step stays although the budget is a single byte: trimming stops at the last step.
  check(memory.Count() == 1 && memory.Cursor() >= 1, "an impossible ceiling still leaves one step standing");
  {
    Document scratch(4, 4);
    // Weight touches no document, so any will do. The undone step still counts, which leaves the
    // cursor below Count() and the step open to redo.
    check(memory.Undo(scratch) == kOk && memory.Cursor() < 1 && memory.Cursor() < memory.Count(), "and that last step spends like any other");
  }

  return PrintSummary("structural undo", check.failures());
}

}  // namespace velmo::harness
