// The colour cards' arithmetic: bytes survive every HSV and hex round trip, only the moved HSV
// component is written, typed values wrap or clamp, and the ring's geometry picks the right drag.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/colour_values.h"

namespace velmo {
namespace {

TEST(ColourValues, EveryByteOfOneChannelSurvivesHsvAndHexRoundTrips) {
  for (const BrushColor others : {BrushColor{0, 0, 0, 255}, BrushColor{0, 37, 200, 255}, BrushColor{0, 255, 255, 9}}) {
    for (int b = 0; b < 256; ++b) {
      BrushColor c = others;
      c.r = std::uint8_t(b);
      SCOPED_TRACE(FormatHexColour(c));
      // Derive HSV and write it straight back: no byte moves.
      ColourRingState state;
      SyncHsvFromColour(state, c);
      BrushColor back = c;
      SetColourFromHsv(state, back);
      EXPECT_EQ(back, c);
      // Editing one HSV slider back to the value it showed writes nothing.
      const HsvInts shown = HsvDisplay(state);
      BrushColor same = c;
      EXPECT_FALSE(ApplyHsvSliders(state, same, shown, shown));
      EXPECT_EQ(same, c);
      // Hex text out and in.
      BrushColor parsed{1, 1, 1, c.a};
      ASSERT_TRUE(ParseHexColour(FormatHexColour(c), parsed));
      EXPECT_EQ(parsed, c);
    }
  }
}

TEST(ColourValues, MovingHueKeepsSaturationAndValueExact) {
  // Value 129/255 is not a whole percent: writing all three quantised sliders would give 130.
  BrushColor c{129, 64, 64, 255};
  ColourRingState state;
  SyncHsvFromColour(state, c);
  HsvInts edited = HsvDisplay(state);
  const float s = state.saturation, v = state.value;
  edited.h = 120;
  ASSERT_TRUE(ApplyHsvSliders(state, c, HsvDisplay(state), edited));
  EXPECT_EQ(state.saturation, s);
  EXPECT_EQ(state.value, v);
  EXPECT_EQ(c, (BrushColor{64, 129, 64, 255}));
}

TEST(ColourValues, GreysKeepTheHueTheRingShowed) {
  ColourRingState state;
  BrushColor c{255, 128, 0, 255};
  SyncHsvFromColour(state, c);
  const float hue = state.hue;
  state.value = 0.0f;  // the square dragged to black
  SetColourFromHsv(state, c);
  EXPECT_EQ(c, (BrushColor{0, 0, 0, 255}));
  SyncHsvFromColour(state, c);
  EXPECT_EQ(state.hue, hue);
  state.value = 1.0f;
  SetColourFromHsv(state, c);
  SyncHsvFromColour(state, c);
  EXPECT_NEAR(state.hue, hue, 1e-6f);
}

TEST(ColourValues, TypedValuesWrapOrClamp) {
  struct Case {
    std::int64_t typed;
    std::int32_t maximum;
    bool wrap;
    std::int32_t want;
  } cases[] = {{400, 359, true, 40}, {-10, 359, true, 350}, {400, 100, false, 100}, {-5, 255, false, 0},
               {360, 359, true, 0},  {77, 255, false, 77}};
  for (const Case& c : cases) EXPECT_EQ(TypedSliderValue(c.typed, c.maximum, c.wrap), c.want) << c.typed;
}

TEST(ColourValues, HexTextNeedsSixCharactersAndReadsEitherCase) {
  BrushColor c{1, 2, 3, 77};
  ASSERT_TRUE(ParseHexColour("ff8000", c));
  EXPECT_EQ(c, (BrushColor{255, 128, 0, 77}));
  EXPECT_EQ(FormatHexColour(c), "FF8000");
  EXPECT_FALSE(ParseHexColour("FF80", c));
  EXPECT_FALSE(ParseHexColour("FF80001", c));
  EXPECT_EQ(c, (BrushColor{255, 128, 0, 77}));
  ASSERT_TRUE(ParseHexColour("zz10A0", c));  // a stray character counts as 0
  EXPECT_EQ(c, (BrushColor{0, 16, 160, 77}));
}

TEST(ColourValues, RingPicksTheDragByWhereThePressLands) {
  const RingGeometry g = MakeRingGeometry(0, 0, 200);  // centre (100, 100), radii 74..100, square 52..148
  EXPECT_EQ(RingDragModeAt(g, 100, 10), 1);   // on the ring
  EXPECT_EQ(RingDragModeAt(g, 100, 100), 2);  // in the square
  EXPECT_EQ(RingDragModeAt(g, 100, 45), 0);   // the hole between them
  EXPECT_EQ(RingDragModeAt(g, 100, 170), 0);

  ColourRingState state;
  ASSERT_TRUE(RingDragTo(state, g, 1, 100, 10));  // top: hue 0
  EXPECT_NEAR(state.hue, 0.0f, 1e-6f);
  ASSERT_TRUE(RingDragTo(state, g, 1, 10, 100));  // a quarter turn counter-clockwise: 0.25
  EXPECT_NEAR(state.hue, 0.25f, 1e-6f);
  ASSERT_TRUE(RingDragTo(state, g, 2, g.squareLeft + g.side, g.squareTop));
  EXPECT_EQ(state.saturation, 1.0f);
  EXPECT_EQ(state.value, 1.0f);
  EXPECT_FALSE(RingDragTo(state, g, 0, 0, 0));
}

TEST(ColourValues, SliderTrackMapsTheMouseToWholeValues) {
  // Track 0..100 wide: usable 91 px from x 4.5.
  EXPECT_EQ(SliderValueAt(0, 0, 100, 255), 0);
  EXPECT_EQ(SliderValueAt(95.5f, 0, 100, 255), 255);
  EXPECT_EQ(SliderValueAt(4.5f + 45.5f, 0, 100, 100), 50);
  EXPECT_FLOAT_EQ(SliderThumbX(50, 0, 100, 100), 50.0f);
}

}  // namespace
}  // namespace velmo
