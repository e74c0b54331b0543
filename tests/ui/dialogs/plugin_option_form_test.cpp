// The plug-in option form: slider bounds from hostile doubles (out of range, NaN) never reach an
// integer or float they do not fit; the choice list; the colour round trip; and the form drawn
// in a private interface context (host options left out, same labels kept apart).
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <string>

#include "editor/plugin_options.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialogs/plugin_option_form.h"

namespace velmo {
namespace {

// Checks how plug-in option descriptors become values and widgets. BuildPluginOptionValues turns
// the descriptors' defaults into one value per descriptor, matched by index, and DrawPluginOptions
// edits those values in place; the range, choice and colour helpers are tested directly on numbers
// and strings. Descriptors made here use the key as the label too, so the test of equal labels
// spells its own out.
PluginOptionDesc Desc(const char* key, std::uint32_t type, double lo, double hi, double def,
                      const char* choices = nullptr) {
  return PluginOptionDesc{key, key, type, 0, lo, hi, def, choices, nullptr};
}

TEST(PluginOptionRanges, HostileBoundsAreClampedBeforeConverting) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double lo, hi, def;
    int wantLo, wantHi;
  };
  const Case ints[] = {
      {0.0, 51.0, 23.0, 0, 51},
      {-1e300, 1e300, 0.0, -(INT32_MAX / 2), INT32_MAX / 2},
      {-inf, inf, 0.0, -(INT32_MAX / 2), INT32_MAX / 2},
      {nan, 10.0, 4.0, 4, 10},  // a bound that is not a number takes the default's place
      {nan, nan, nan, 0, 0},
      {2.9, -2.9, 0.0, 2, -2},  // toward zero, order kept as given
  };
  for (const Case& c : ints) {
    // No row expects 7, so an output left unwritten fails.
    int lo = 7, hi = 7;
    IntSliderRange(Desc("i", kOptionInteger, c.lo, c.hi, c.def), lo, hi);
    EXPECT_EQ(lo, c.wantLo) << c.lo;
    EXPECT_EQ(hi, c.wantHi) << c.hi;
  }
  float lo = 0.0f, hi = 0.0f;
  RealSliderRange(Desc("r", kOptionReal, -1e300, nan, 0.5), lo, hi);
  EXPECT_EQ(lo, -std::numeric_limits<float>::max() / 2);
  EXPECT_EQ(hi, 0.5f);
  const PluginOptionDesc real = Desc("r", kOptionReal, 0.0, 1.0, 0.25);
  EXPECT_EQ(RealForSlider(nan, real), 0.25f);
  // The value is limited to what a float can hold, not to the descriptor's 0 to 1 range.
  EXPECT_EQ(RealForSlider(1e300, real), std::numeric_limits<float>::max());
  EXPECT_EQ(RealForSlider(0.5, real), 0.5f);
}

TEST(PluginOptionValues, HostileDefaultsSaturate) {
  const double nan = std::nan("");
  // Defaults saturate at the full integer limits, not at the slider's half range or the
  // descriptor's bound of 1. A colour default that is too large becomes 0, not the highest colour.
  const PluginOptionDesc descs[] = {Desc("a", kOptionInteger, 0, 1, 1e300), Desc("b", kOptionChoice, 0, 1, -1e300),
                                    Desc("c", kOptionBool, 0, 1, nan), Desc("d", kOptionColor, 0, 1, 1e300),
                                    Desc("e", kOptionColor, 0, 1, nan)};
  const auto v = BuildPluginOptionValues(descs, 5);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].intValue, INT32_MAX);
  EXPECT_EQ(v[1].intValue, INT32_MIN);
  EXPECT_EQ(v[2].intValue, 0);
  EXPECT_EQ(v[3].color, 0u);
  EXPECT_EQ(v[4].color, 0u);
}

TEST(PluginOptionChoices, SplitAndCut) {
  char buffer[kChoiceBufferBytes];
  EXPECT_EQ(ChoiceItems("fast;good;best", buffer), 3);
  EXPECT_STREQ(buffer, "fast");
  EXPECT_STREQ(buffer + 5, "good");
  EXPECT_STREQ(buffer + 10, "best");
  // Dear ImGui's combo reads items separated by zeros and ended by an empty one. "best" fills 10
  // to 13 and its own terminator is at 14, so the zero at 15 ends the list.
  EXPECT_EQ(buffer[15], '\0');
  EXPECT_EQ(ChoiceItems(nullptr, buffer), 0);
  EXPECT_EQ(ChoiceItems("", buffer), 0);
  const std::string longList(700, 'x');
  EXPECT_EQ(ChoiceItems(longList.c_str(), buffer), 1);
  // The cut leaves room for two zeros after the text, one ending the item and one ending the list.
  EXPECT_EQ(std::string(buffer).size(), 510u);
  EXPECT_EQ(buffer[510], '\0');
  EXPECT_EQ(buffer[511], '\0');
}

TEST(PluginOptionColour, RoundTrip) {
  float rgba[4];
  ColorToFloats(0x80FF0000u, rgba);  // alpha 128, red 255
  EXPECT_EQ(rgba[0], 1.0f);
  EXPECT_EQ(rgba[1], 0.0f);
  EXPECT_EQ(rgba[2], 0.0f);
  EXPECT_NEAR(rgba[3], 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(FloatsToColor(rgba), 0x80FF0000u);
  // Going back needs rounding, because n / 255 * 255 can land just below n. The four different
  // bytes of 0x12345678 would also reveal swapped channels.
  for (std::uint32_t c : {0u, 0xFFFFFFFFu, 0x12345678u, 0x7F00FF01u}) {
    ColorToFloats(c, rgba);
    EXPECT_EQ(FloatsToColor(rgba), c);
  }
  const float wild[4] = {2.0f, -1.0f, std::nanf(""), 0.5f};
  // Red 2.0 is cut to 255, while green -1.0 and the NaN in blue become 0; alpha 0.5 gives 127.5,
  // which rounds to 128, or 0x80.
  EXPECT_EQ(FloatsToColor(wild), 0x80FF0000u);
}

TEST(PluginOptionForm, DrawsOnlyUserOptionsAndKeepsSameLabelsApart) {
  test::ImGuiScope scope;
  const PluginOptionDesc hostOnly[] = {Desc("host.ffmpeg", kOptionText, 0, 0, 0), Desc("host.audio", kOptionText, 0, 0, 0)};
  auto values = BuildPluginOptionValues(hostOnly, 2);
  int items = -1;
  test::Frame([&] {
    ImGui::Begin("form");
    const float y0 = ImGui::GetCursorPosY();
    EXPECT_FALSE(DrawPluginOptions(hostOnly, 2, values));
    // Any submitted widget would move the cursor down, so an unchanged y means nothing was drawn.
    // The initial -1 would show that the frame body never ran.
    items = ImGui::GetCursorPosY() == y0 ? 0 : 1;
    ImGui::End();
  });
  EXPECT_EQ(items, 0);  // an empty form

  // Two options labelled the same: each keeps its own widget id (the option index is pushed).
  const PluginOptionDesc twins[] = {PluginOptionDesc{"a", "Same", kOptionBool, 0, 0, 1, 0, nullptr, nullptr},
                                    PluginOptionDesc{"b", "Same", kOptionBool, 0, 0, 1, 0, nullptr, nullptr}};
  auto twinValues = BuildPluginOptionValues(twins, 2);
  ImVec2 second{};
  test::Frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("twins");
    DrawPluginOptions(twins, 2, twinValues);
    // The last item drawn is the second checkbox, so this is its corner; pinning the window at 0,0
    // keeps that position valid in later frames.
    second = ImGui::GetItemRectMin();
    ImGui::End();
  });
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 at(second.x + 5, second.y + 5);
  auto frame = [&] {
    test::Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("twins");
      DrawPluginOptions(twins, 2, twinValues);
      ImGui::End();
    });
  };
  // Move, press and release each get a frame of their own, because a checkbox toggles on release
  // after it was hovered and pressed.
  io.AddMousePosEvent(at.x, at.y);
  frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  frame();
  EXPECT_EQ(twinValues[0].intValue, 0);
  EXPECT_EQ(twinValues[1].intValue, 1);

  // Fewer values than descriptors: nothing is drawn or touched.
  std::vector<PluginOptionValue> few(1);
  test::Frame([&] {
    ImGui::Begin("few");
    // With one value for two descriptors, drawing the second would index past the end of the
    // vector, so the form has to refuse as a whole.
    EXPECT_FALSE(DrawPluginOptions(twins, 2, few));
    ImGui::End();
  });
}

}  // namespace
}  // namespace velmo
