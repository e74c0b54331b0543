#include "model/history.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/commands/canvas_size_command.h"
#include "model/commands/cel_patch_command.h"
#include "model/commands/layer_stack_command.h"
#include "model/document.h"

namespace velmo {
namespace {

// A command whose size, status and destruction the test controls and observes.
class Probe : public Command {
 public:
  Probe(std::uint64_t bytes, int* alive = nullptr, Status status = kOk) : bytes_(bytes), alive_(alive), status_(status) {
    if (alive_) ++*alive_;
  }
  ~Probe() override {
    if (alive_) --*alive_;
  }
  Status Apply(Document&) override { return status_; }
  Status Revert(Document&) override { return status_; }
  const char* Label() const override { return "Probe"; }
  std::uint64_t Bytes() const override { return bytes_; }

 private:
  std::uint64_t bytes_;
  int* alive_;
  Status status_;
};

// Its size changes every time it runs, as commands that re-measure what they took do.
class Drifting : public Command {
 public:
  Status Apply(Document&) override { bytes_ += 1000; return kOk; }
  Status Revert(Document&) override { bytes_ = 3; return kOk; }
  const char* Label() const override { return "Drift"; }
  std::uint64_t Bytes() const override { return bytes_; }

 private:
  std::uint64_t bytes_ = 7;
};

TEST(History, EmptyHistoryHasNothingToUndoOrRedo) {
  History h;
  Document doc(4, 4);
  EXPECT_EQ(h.Undo(doc), kStatusNotFound);
  EXPECT_EQ(h.Redo(doc), kStatusNotFound);
  EXPECT_EQ(h.Budget(), 268435456u);
  EXPECT_EQ(h.UndoLabel(), nullptr);
  h.Push(nullptr);
  EXPECT_EQ(h.PushCount(), 0u);
  EXPECT_EQ(h.Count(), 0);
}

TEST(History, BudgetAndCursorTable) {
  struct Step {
    char op;  // p push (bytes), u undo, b set budget then trim
    std::uint64_t value;
    std::int32_t count, cursor;
    std::uint64_t held;
  };
  const std::vector<Step> steps = {
      {'b', 100, 0, 0, 0},    {'p', 60, 1, 1, 60},  {'p', 60, 1, 1, 60},   // the oldest goes
      {'p', 500, 1, 1, 500},                                               // the newest always stays
      {'p', 10, 1, 1, 10},    {'p', 10, 2, 2, 20},  {'u', 0, 2, 1, 20},
      {'b', 5, 2, 1, 20},                                                  // cursor 1: nothing trims
      {'p', 30, 1, 1, 30},                                                 // tail dropped, then trimmed
      {'b', 1000, 1, 1, 30},  {'p', 40, 2, 2, 70},  {'b', 0, 1, 1, 40},
  };
  History h;
  Document doc(4, 4);
  int i = 0;
  for (const Step& s : steps) {
    if (s.op == 'p') h.Push(std::make_unique<Probe>(s.value));
    if (s.op == 'u') {
      EXPECT_EQ(h.Undo(doc), kOk) << "step " << i;
    }
    if (s.op == 'b') {
      h.SetBudget(s.value);
      h.Trim();
    }
    EXPECT_EQ(h.Count(), s.count) << "step " << i;
    EXPECT_EQ(h.Cursor(), s.cursor) << "step " << i;
    EXPECT_EQ(h.Held(), s.held) << "step " << i;
    ++i;
  }
}

TEST(History, PushAfterUndoDestroysTheRedoTail) {
  int alive = 0;
  History h;
  Document doc(4, 4);
  h.Push(std::make_unique<Probe>(1, &alive));
  h.Push(std::make_unique<Probe>(2, &alive));
  h.Push(std::make_unique<Probe>(4, &alive));
  EXPECT_EQ(h.Undo(doc), kOk);
  EXPECT_EQ(h.Undo(doc), kOk);
  EXPECT_STREQ(h.RedoLabel(), "Probe");
  h.Push(std::make_unique<Probe>(8, &alive));
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(h.Count(), 2);
  EXPECT_EQ(h.Cursor(), 2);
  EXPECT_EQ(h.Held(), 9u);
  EXPECT_EQ(h.PushCount(), 4u);
  h.Clear();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(h.Held(), 0u);
  EXPECT_EQ(h.Cursor(), 0);
  EXPECT_EQ(h.PushCount(), 4u);
}

TEST(History, FailingCommandKeepsTheCursor) {
  History h;
  Document doc(4, 4);
  h.Push(std::make_unique<Probe>(1, nullptr, kStatusNotFound));
  EXPECT_EQ(h.Undo(doc), kStatusNotFound);
  EXPECT_EQ(h.Cursor(), 1);
}

// held must always be the sum of what the queued commands weighed when pushed, even for
// commands whose size changes as they are applied and reverted.
TEST(History, HeldBytesNeverDriftFromWhatWasAdded) {
  Document doc(16, 16);
  doc.AddLayer("a");
  doc.AddCut("c", 4, 0);
  Cel* cel = doc.NewCel();
  History h;

  h.Push(std::make_unique<Drifting>());  // weighs 7 now, 3 after undo, 1003 after redo
  Image before = cel->raster;
  cel->raster.SetPixel(1, 1, 0xFFFFFFFFu);
  h.Push(std::make_unique<CelPatchCommand>(cel->id, PixelRect{0, 0, 3, 3}, before, cel->raster, "Paint Stroke"));
  auto resize = std::make_unique<CanvasSizeCommand>(8, 8, -2, -2);
  ASSERT_EQ(resize->Apply(doc), kOk);
  const std::uint64_t resizeBytes = resize->Bytes();
  h.Push(std::move(resize));
  Layer* added = doc.AddLayer("b");
  h.Push(std::make_unique<LayerStackCommand>(true, 1, *added, std::vector<ExposureTrack>{}));
  const std::uint64_t pushed = 7 + 128 + resizeBytes + 105;
  EXPECT_EQ(h.Held(), pushed);

  for (int round = 0; round < 3; ++round) {
    while (h.CanUndo()) ASSERT_EQ(h.Undo(doc), kOk);
    while (h.CanRedo()) ASSERT_EQ(h.Redo(doc), kOk);
    EXPECT_EQ(h.Held(), pushed) << "round " << round;
  }
  // Trimming and dropping the redo tail take off exactly what was added.
  EXPECT_EQ(h.Undo(doc), kOk);
  h.Push(std::make_unique<Probe>(5));
  EXPECT_EQ(h.Held(), pushed - 105 + 5);
  h.SetBudget(0);
  h.Trim();
  EXPECT_EQ(h.Count(), 1);
  EXPECT_EQ(h.Held(), 5u);
}

}  // namespace
}  // namespace velmo
