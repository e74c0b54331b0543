/*
 * Runs the editor's AI back ends without a real plug-in. MockBackend is called directly, while
 * PluginAiBackend is driven through a function table whose lambdas read and write one shared Fake.
 * A plug-in test sets the answers it wants in that Fake, builds a table with MakeTable, wraps it
 * with RecordFor and gives the record to the back end, then checks statuses, error texts and call
 * counts. The last test puts such a back end into the registry beside the mock.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "editor/ai_backends.h"

namespace velmo {
namespace {

Image Filled(std::int32_t w, std::int32_t h, std::uint32_t rgba) {
  Image img(w, h);
  img.Fill(rgba);
  return img;
}

struct MockCase {
  float t;
  std::uint8_t expected;  // from bytes 10 and 200
};
class MockBackendTest : public ::testing::TestWithParam<MockCase> {};

TEST_P(MockBackendTest, CrossDissolvesEveryByte) {
  // 0x0A is 10 and 0xC8 is 200, repeated in all four channels, so one expected value serves for
  // every byte of the result.
  const Image a = Filled(3, 2, 0x0A0A0A0Au), b = Filled(3, 2, 0xC8C8C8C8u);
  MockBackend mock;
  InbetweenRequest r{&a, &b, GetParam().t};
  Image out;
  ASSERT_EQ(mock.Inbetween(r, out), kOk);
  for (std::uint8_t v : out.pixels) EXPECT_EQ(v, GetParam().expected);
}
// Halfway is 10 + 190 * 0.5 = 105. Unclamped, -1 would give -180 and 2 would give 390, so a t
// outside 0..1 has to end on the nearer key.
INSTANTIATE_TEST_SUITE_P(T, MockBackendTest,
                         ::testing::Values(MockCase{0.0f, 10}, MockCase{1.0f, 200}, MockCase{0.5f, 105},
                                           MockCase{-1.0f, 10}, MockCase{2.0f, 200}));

TEST(MockBackend, KeysOfDifferentSizesLeaveOutUntouched) {
  const Image a(10, 10), b(10, 11);
  // A 1 x 1 image of a known colour shows up any resize or write made before the refusal.
  Image out = Filled(1, 1, 0x12345678u);
  MockBackend mock;
  InbetweenRequest r{&a, &b, 0.5f};
  EXPECT_EQ(mock.Inbetween(r, out), kStatusSizeMismatch);
  EXPECT_EQ(out.width, 1);
  EXPECT_EQ(out.GetPixel(0, 0), 0x12345678u);
  // A missing key has its own status, so it has to be noticed before the two sizes are compared.
  r.keyB = nullptr;
  EXPECT_EQ(mock.Inbetween(r, out), kStatusInvalid);
}

// A fake "ai" plug-in table of the test's own.
struct Fake {
  // State() maps 1 to kAiReady, so a fresh Fake can be selected at once.
  std::uint32_t state = 1;
  std::int32_t connectAnswer = 0, inbetweenAnswer = 0;
  int v1 = 0, v2 = 0;
  std::string prompt;
};
// The table's lambdas capture nothing, so this global is how a test steers them and sees what they
// were called with.
Fake f;
const char* FakeError() { return "fake reason"; }

// `size` is what the table claims, whatever is filled in: MakeTable(48, true) sets inbetweenV2 and
// still declares 48.
VelmoAiBackendV1 MakeTable(std::uint32_t size, bool v2) {
  VelmoAiBackendV1 t{};
  t.size = size;
  t.connect = [] { return f.connectAnswer; };
  t.disconnect = [] {};
  t.state = [] { return f.state; };
  t.query = [](std::int32_t* ib, std::int32_t* a, std::int32_t* b, char* models, std::int32_t cap) {
    *ib = 1;
    *a = 7;
    *b = 9;
    // The doubled semicolon yields an empty name, which must not reach Caps().models. The copy is
    // limited to cap - 1 bytes, so the buffer's last byte is never touched.
    std::strncpy(models, "fast;;slow", std::size_t(cap) - 1);
    return std::int32_t(0);
  };
  t.inbetweenV1 = [](const PluginFrame*, const PluginFrame*, float, std::int32_t, const char*, PluginFrame* out, void*) {
    ++f.v1;
    // Writes without allocating, so the caller has to supply a pixel buffer along with the output
    // frame.
    out->pixels[3] = 255;
    return f.inbetweenAnswer;
  };
  if (v2)
    t.inbetweenV2 = [](const PluginFrame*, const PluginFrame*, float, std::int32_t, const char*, const char* prompt,
                       PluginFrame*, void*) {
      ++f.v2;
      f.prompt = prompt;
      return f.inbetweenAnswer;
    };
  return t;
}

// The record keeps the table's address, not a copy, so the table has to outlive the record and any
// back end still using it.
PluginRecord RecordFor(const VelmoAiBackendV1* table) {
  PluginRecord r;
  r.id = "zav.fake_ai";
  r.name = "Fake AI";
  r.category = kPluginAi;
  r.table = table;
  r.lastError = FakeError;
  return r;
}

class PluginAiTest : public ::testing::Test {
 protected:
  // Answers, counts and the prompt left by an earlier test would otherwise leak into the next one.
  void SetUp() override { f = Fake{}; }
  Image a = Filled(4, 4, 0xFF000000u), b = Filled(4, 4, 0xFFFFFFFFu);
};

TEST_F(PluginAiTest, ConnectReadsCapsAndDropsEmptyModelNames) {
  const VelmoAiBackendV1 t = MakeTable(48, false);
  PluginAiBackend backend(RecordFor(&t));
  EXPECT_EQ(backend.Info().connectLater, 1u);
  // The caps are filled by Connect: only afterwards do the fake query's *ib = 1 and *a = 7 appear
  // as `inbetween` and `value1`.
  EXPECT_FALSE(backend.Caps().inbetween);
  ASSERT_EQ(backend.Connect(), kOk);
  EXPECT_TRUE(backend.Caps().inbetween);
  EXPECT_EQ(backend.Caps().value1, 7);
  EXPECT_EQ(backend.Caps().models, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(PluginAiTest, TableOf48UsesTheFirstCallAnd56WithV2UsesThePrompt) {
  // Both tables carry inbetweenV2, so the declared size alone decides: at 48 the entry is ignored
  // and the prompt with it, at 56 it is called.
  const VelmoAiBackendV1 t48 = MakeTable(48, true), t56 = MakeTable(56, true);
  PluginAiBackend old(RecordFor(&t48)), current(RecordFor(&t56));
  InbetweenRequest r{&a, &b, 0.5f, 1, "", "walk"};
  Image out;
  EXPECT_EQ(old.Inbetween(r, out), kOk);
  EXPECT_EQ(f.v1, 1);
  EXPECT_EQ(current.Inbetween(r, out), kOk);
  EXPECT_EQ(f.v2, 1);
  EXPECT_EQ(f.prompt, "walk");
}

TEST_F(PluginAiTest, PluginCancelBecomes8WithItsReason) {
  const VelmoAiBackendV1 t = MakeTable(48, false);
  PluginAiBackend backend(RecordFor(&t));
  // 100 is the plug-in's cancel answer; Connect and the inbetween run both have to turn it into
  // kStatusCancelled.
  f.connectAnswer = 100;
  EXPECT_EQ(backend.Connect(), kStatusCancelled);
  EXPECT_EQ(backend.LastError(), "fake reason");
  f.inbetweenAnswer = 100;
  InbetweenOutcome outcome;
  RunInbetween(backend, InbetweenRequest{&a, &b, 0.5f}, outcome);
  EXPECT_EQ(outcome.status, kStatusCancelled);
  EXPECT_EQ(outcome.error, "fake reason");  // copied on the calling thread, into the job's own record
}

TEST_F(PluginAiTest, SmallTableAndBadKeysAreRefusedWithTheirReasons) {
  const VelmoAiBackendV1 t = MakeTable(40, false);
  PluginAiBackend small(RecordFor(&t));
  EXPECT_EQ(small.Connect(), kStatusBadFormat);
  EXPECT_EQ(small.LastError(), "plugin vtable too small for VelmoAiBackendV1");
  const VelmoAiBackendV1 ok = MakeTable(48, false);
  PluginAiBackend backend(RecordFor(&ok));
  Image out;
  // An image without pixels counts as a missing key, just as a null pointer does for the mock.
  const Image empty;
  EXPECT_EQ(backend.Inbetween(InbetweenRequest{&empty, &b}, out), kStatusInvalid);
  EXPECT_EQ(backend.LastError(), "missing keyframes");
  const Image other = Filled(4, 5, 0);
  EXPECT_EQ(backend.Inbetween(InbetweenRequest{&a, &other}, out), kStatusSizeMismatch);
  EXPECT_EQ(backend.LastError(), "keyframes differ in size");
}

struct StateCase {
  std::uint32_t plugin;
  std::int32_t state;
};
class PluginAiStateTest : public ::testing::TestWithParam<StateCase> {};
TEST_P(PluginAiStateTest, MapsThePluginsAnswer) {
  // This fixture doesn't reset `f`, so each case writes the one field it depends on.
  f.state = GetParam().plugin;
  const VelmoAiBackendV1 t = MakeTable(48, false);
  PluginAiBackend backend(RecordFor(&t));
  EXPECT_EQ(backend.State(), GetParam().state);
}
// A number with no meaning to the editor, such as 7, is treated like 0.
INSTANTIATE_TEST_SUITE_P(States, PluginAiStateTest,
                         ::testing::Values(StateCase{1, kAiReady}, StateCase{2, kAiBusy}, StateCase{0, kAiUnavailable},
                                           StateCase{7, kAiUnavailable}));

TEST_F(PluginAiTest, RegistrySelectsOnlyKnownReadyBackEnds) {
  const VelmoAiBackendV1 t = MakeTable(48, false);
  AiBackendRegistry registry;
  ASSERT_EQ(registry.Count(), 1);
  EXPECT_EQ(registry.Active()->Info().id, "mock");
  registry.AddPlugin(std::make_unique<PluginAiBackend>(RecordFor(&t)));
  EXPECT_EQ(registry.Count(), 2);
  EXPECT_EQ(registry.Get(2), nullptr);
  EXPECT_EQ(registry.Select("nope"), kStatusNotFound);
  // The same back end is refused while busy and accepted once ready, so its state has to be read
  // at the time of Select, not when it was added.
  f.state = 2;
  EXPECT_EQ(registry.Select("zav.fake_ai"), kStatusDevice);
  f.state = 1;
  EXPECT_EQ(registry.Select("zav.fake_ai"), kOk);
  EXPECT_EQ(registry.Active()->Info().id, "zav.fake_ai");
}

}  // namespace
}  // namespace velmo
