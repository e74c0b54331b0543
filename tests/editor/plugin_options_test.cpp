/*
 * Checks how option descriptors become starting values, one per descriptor in the same order, and
 * which option keys count as the host's.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/plugin_options.h"

namespace velmo {
namespace {

PluginOptionDesc Desc(const char* key, std::uint32_t type, double def, const char* text = nullptr) {
  return PluginOptionDesc{key, key, type, 0, 0.0, 0.0, def, nullptr, text};
}

TEST(BuildPluginOptionValues, TakesEachTypesDefault) {
  const std::string longText(400, 'x');
  const PluginOptionDesc descs[] = {
      Desc("int", kOptionInteger, -3.9),  Desc("real", kOptionReal, 0.75),   Desc("bool", kOptionBool, 1.0),
      Desc("choice", kOptionChoice, 2.7), Desc("colour", kOptionColor, 4278190335.0),
      Desc("text", kOptionText, 0.0, "ffmpeg"), Desc("long", kOptionText, 0.0, longText.c_str()),
      Desc("null", kOptionText, 0.0, nullptr)};
  const auto v = BuildPluginOptionValues(descs, 8);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0].intValue, -3);  // toward zero
  EXPECT_EQ(v[1].realValue, 0.75);
  EXPECT_EQ(v[1].intValue, 0);   // unused bytes stay zero
  EXPECT_EQ(v[2].intValue, 1);
  EXPECT_EQ(v[3].intValue, 2);
  // 4278190335 is 0xFF0000FF, past the largest signed 32-bit value, so the double has to be
  // converted as unsigned.
  EXPECT_EQ(v[4].color, 0xFF0000FFu);
  EXPECT_STREQ(v[5].text, "ffmpeg");
  // The 400 characters are cut to 259, and the text must still end in a terminator for this read.
  EXPECT_EQ(std::string(v[6].text).size(), 259u);
  EXPECT_STREQ(v[7].text, "");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[std::size_t(i)].type, descs[i].type);
}

TEST(BuildPluginOptionValues, NothingForNoDescriptors) {
  // A null array wins over the count of 3, so nothing is read through it.
  EXPECT_TRUE(BuildPluginOptionValues(nullptr, 3).empty());
  const PluginOptionDesc d = Desc("a", kOptionInteger, 1);
  EXPECT_TRUE(BuildPluginOptionValues(&d, 0).empty());
}

// The match is case-sensitive and needs the dot after "host"; a null key is answered with false.
TEST(PluginOptions, HostKeysAreTheHostPrefixOnly) {
  EXPECT_TRUE(IsHostOptionKey("host.ffmpeg"));
  EXPECT_FALSE(IsHostOptionKey("Host.ffmpeg"));
  EXPECT_FALSE(IsHostOptionKey("host"));
  EXPECT_FALSE(IsHostOptionKey(nullptr));
}

}  // namespace
}  // namespace velmo
