#include "editor/prefs_apply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "io/png_io.h"
#include "model/command.h"

namespace velmo {
namespace {

// An undo step of a stated size.
class Sized : public Command {
 public:
  explicit Sized(std::uint64_t bytes) : bytes_(bytes) {}
  Status Apply(Document&) override { return kOk; }
  Status Revert(Document&) override { return kOk; }
  const char* Label() const override { return "Sized"; }
  std::uint64_t Bytes() const override { return bytes_; }

 private:
  std::uint64_t bytes_;
};

// Applying the preferences reaches the encoder's switch and the undo budget at once: a smaller
// budget drops the oldest steps there and then, not at the next edit.
TEST(PrefsApply, EncoderSwitchAndUndoBudgetTakeEffectAtOnce) {
  const struct {
    std::uint8_t smallerFiles;
    std::int32_t budgetMb;
    std::int32_t stepsLeft;  // of four 10 MB steps
  } kCases[] = {{1, 256, 4}, {0, 64, 4}, {1, 30, 3}, {0, 16, 1}};
  const bool before = SmallerPngFiles();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.budgetMb);
    auto app = std::make_unique<AppState>();
    for (int i = 0; i < 4; ++i) app->editor.history.Push(std::make_unique<Sized>(std::uint64_t(10) << 20));
    app->prefs.smallerFiles = c.smallerFiles;
    app->prefs.undoBudgetMb = c.budgetMb;
    ApplyPrefs(*app);
    EXPECT_EQ(SmallerPngFiles(), c.smallerFiles != 0);
    EXPECT_EQ(app->editor.history.Budget(), std::uint64_t(c.budgetMb) << 20);
    EXPECT_EQ(app->editor.history.Count(), c.stepsLeft);
    EXPECT_LE(app->editor.history.Held(), std::uint64_t(c.budgetMb) << 20);
  }
  SetSmallerPngFiles(before);
}

}  // namespace
}  // namespace velmo
