/*
 * Pins down the exact bytes that Dump writes, the exact phrase that Parse reports for each kind of
 * bad text, and what the getters return when the value is of another kind or missing. The first
 * tests hold the two directions apart, with tables of literal texts, and the last one joins them
 * by dumping a document, parsing it and dumping it again. Each test builds its own values, so the
 * tests share no state and can run in any order.
 */
#include "io/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmo {
namespace {

JsonValue Obj() { return JsonValue::MakeObject(); }
JsonValue Arr() { return JsonValue::MakeArray(); }

TEST(Json, WriterFormatTable) {
  struct Case {
    const char* what;
    JsonValue value;
    const char* text;
  };
  // Passed on below without std::move, because the same value goes into nested, into obj and into
  // a row of its own. Each of those rows expects the full [ 1, 2 ].
  JsonValue nums = Arr();
  nums.Push(1);
  nums.Push(2);
  JsonValue nested = Arr();
  nested.Push(Arr());
  nested.Push(nums);
  JsonValue obj = Obj();
  obj.Set("a", nums);
  obj.Set("b", Obj());
  JsonValue mixed = Arr();
  mixed.Push("x");
  mixed.Push(true);
  mixed.Push(JsonValue());
  JsonValue deep = Obj();
  JsonValue inner = Obj();
  inner.Set("k", 1);
  deep.Set("o", std::move(inner));
  JsonValue order = Obj();
  order.Set("z", 1);
  order.Set("a", 2);
  order.Set("z", 3);  // replaced in place, keeps its first position

  const Case cases[] = {
      {"null", JsonValue(), "null\n"},
      {"bool", JsonValue(false), "false\n"},
      {"integral double", JsonValue(24.0), "24\n"},
      {"negative", JsonValue(-1), "-1\n"},
      {"negative zero", JsonValue(-0.0), "0\n"},
      {"fraction", JsonValue(0.5), "0.5\n"},
      {"tenth", JsonValue(0.1), "0.1\n"},
      {"third", JsonValue(1.0 / 3.0), "0.3333333333\n"},
      {"integral bound is exclusive", JsonValue(9e15), "9e+15\n"},
      {"just under the bound", JsonValue(8999999999999999.0), "8999999999999999\n"},
      {"large integer", JsonValue(std::int64_t{100000000000}), "100000000000\n"},
      {"1e16", JsonValue(1e16), "1e+16\n"},
      {"nan writes null", JsonValue(std::numeric_limits<double>::quiet_NaN()), "null\n"},
      {"inf writes null", JsonValue(-std::numeric_limits<double>::infinity()), "null\n"},
      {"escapes", JsonValue(std::string("\t\"\x1f\\/\n\r\b\x7f")), "\"\\t\\\"\\u001f\\\\/\\n\\r\\u0008\x7f\"\n"},
      {"utf8 unchanged", JsonValue("\xc3\xa9\xe2\x82\xac"), "\"\xc3\xa9\xe2\x82\xac\"\n"},
      {"empty object", Obj(), "{}\n"},
      {"empty array", Arr(), "[]\n"},
      {"scalar array one line", nums, "[ 1, 2 ]\n"},
      {"mixed scalars one line", mixed, "[ \"x\", true, null ]\n"},
      {"array of arrays", nested, "[\n  [],\n  [ 1, 2 ]\n]\n"},
      {"object", obj, "{\n  \"a\": [ 1, 2 ],\n  \"b\": {}\n}\n"},
      {"nested object indents", deep, "{\n  \"o\": {\n    \"k\": 1\n  }\n}\n"},
      {"key order and repeated key", order, "{\n  \"z\": 3,\n  \"a\": 2\n}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.Dump(), c.text) << c.what;
}

TEST(Json, LongTextIsWrittenWhole) {
  // Text far past the writer's internal block size, in one string and across many values.
  const std::string big(200000, 'x');
  EXPECT_EQ(JsonValue(big).Dump(), "\"" + big + "\"\n");
  JsonValue arr = JsonValue::MakeArray();
  std::string expected = "[ ";
  for (int i = 0; i < 30000; ++i) {
    arr.Push(i);
    // The separator goes before each number except the first, so the text grows as "[ 0, 1, 2" and
    // needs only " ]" and the newline at the end.
    expected += (i ? ", " : "") + std::to_string(i);
  }
  EXPECT_EQ(arr.Dump(), expected + " ]\n");
}

TEST(Json, ErrorPhraseTable) {
  struct Case {
    // A std::string rather than a pointer, because the two deepest rows are built at run time and
    // the row has to own their text.
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "unexpected end"},
      {"   ", "unexpected end"},
      {"[1,", "unexpected end"},
      {"1 2", "trailing garbage"},
      {"[1,]", "unexpected character"},
      {"{\"a\":1,}", "expected string"},
      {"{1:2}", "expected string"},
      {"{\"a\" 1}", "expected ':'"},
      {"{\"a\":1 \"b\":2}", "expected ',' or '}'"},
      {"[1 2]", "expected ',' or ']'"},
      {"\"abc", "unterminated string"},
      {"\"abc\\", "unterminated string"},
      {"\"\\q\"", "unknown escape"},
      {"\"\\u00zz\"", "bad \\u escape"},
      {"\"\\u+0ff\"", "bad \\u escape"},
      {"\"\\u 0ff\"", "bad \\u escape"},
      {"\"\\u0x1f\"", "bad \\u escape"},
      {"\"\\u12\"", "bad \\u escape"},
      {"@", "unexpected character"},
      {"nan", "unexpected character"},
      {"-inf", "unexpected character"},
      {"Infinity", "unexpected character"},
      {"0x10", "trailing garbage"},
      {"[0x10]", "expected ',' or ']'"},
      {"1e999", "number out of range"},
      {std::string(300, '['), "nesting too deep"},
      {[] {
         std::string s;
         // Objects count toward the depth limit just as arrays do. At 100000 levels, a parser that
         // recursed without a limit could exhaust the stack.
         for (int i = 0; i < 100000; ++i) s += "{\"a\":";
         return s;
       }(),
       "nesting too deep"},
  };
  for (const Case& c : cases) {
    JsonValue v;
    std::string error;
    // Only the first 20 bytes go into a failure message, as the longest row is 500000 bytes.
    EXPECT_FALSE(JsonValue::Parse(c.text, v, &error)) << c.text.substr(0, 20);
    EXPECT_EQ(error, c.error) << c.text.substr(0, 20);
  }
  JsonValue v;
  EXPECT_FALSE(JsonValue::Parse("[", v, nullptr));  // error out-pointer is optional
}

TEST(Json, NestingUpToTheLimitParses) {
  const int n = kJsonMaxDepth;
  const std::string text = std::string(std::size_t(n), '[') + std::string(std::size_t(n), ']');
  JsonValue v;
  std::string error;
  ASSERT_TRUE(JsonValue::Parse(text, v, &error)) << error;
  // One more pair of brackets around a text that just parsed gives n + 1 levels, so both sides of
  // the limit are tested.
  const std::string over = "[" + text + "]";
  EXPECT_FALSE(JsonValue::Parse(over, v, &error));
  EXPECT_EQ(error, "nesting too deep");
}

TEST(Json, ParsesValuesAndEscapes) {
  JsonValue v;
  std::string error;
  // Whitespace around the document is skipped, and numbers are read more loosely than the JSON
  // grammar allows: +.5 and 007 are accepted.
  ASSERT_TRUE(JsonValue::Parse(
      " {\"k\":1, \"s\":\"a\\u00e9\\u20ac\\ud83d\\/\\b\", \"k\":2, \"n\":[true,false,null,-2.5e1,+.5,007]}\r\n", v,
      &error))
      << error;
  // Four keys are written but k appears twice, which leaves three members.
  ASSERT_EQ(v.members.size(), 3u);
  EXPECT_EQ(v.Get("k").number, 2.0);  // repeated key: last value, first position
  EXPECT_EQ(v.members[0].first, "k");
  EXPECT_EQ(v.Get("s").AsString(), "a\xc3\xa9\xe2\x82\xac\xed\xa0\xbd/\b");
  const JsonValue& n = v.Get("n");
  ASSERT_EQ(n.items.size(), 6u);
  // The fallback is the opposite of the expected value, so a getter that merely returned its
  // fallback would fail here.
  EXPECT_TRUE(n.At(0).GetBool(false));
  EXPECT_FALSE(n.At(1).GetBool(true));
  EXPECT_TRUE(n.At(2).IsNull());
  EXPECT_EQ(n.At(3).number, -25.0);
  EXPECT_EQ(n.At(4).number, 0.5);
  EXPECT_EQ(n.At(5).number, 7.0);

  // Underflow reads as zero rather than failing.
  ASSERT_TRUE(JsonValue::Parse("1e-999", v, &error));
  EXPECT_EQ(v.number, 0.0);
  // Prefix match: "trueX" reads true and then meets X.
  EXPECT_FALSE(JsonValue::Parse("truex", v, &error));
  EXPECT_EQ(error, "trailing garbage");
  // Raw control bytes inside strings are kept.
  ASSERT_TRUE(JsonValue::Parse(std::string("\"a\tb\x01\""), v, &error));
  EXPECT_EQ(v.text, std::string("a\tb\x01"));
}

TEST(Json, ManyMembersKeepFirstPositionsAndLastValues) {
  // Large objects switch to an index while parsing; the result must not change.
  std::string text = "{";
  // Keys k0 to k49 come round a second time with values 150 to 199. So k3 is first 3 and then 153,
  // while k149 is written once. With "end" that makes 151 members.
  for (int i = 0; i < 200; ++i) text += "\"k" + std::to_string(i % 150) + "\":" + std::to_string(i) + ",";
  text += "\"end\":0}";
  JsonValue v;
  std::string error;
  ASSERT_TRUE(JsonValue::Parse(text, v, &error)) << error;
  ASSERT_EQ(v.members.size(), 151u);
  EXPECT_EQ(v.members[3].first, "k3");
  EXPECT_EQ(v.Get("k3").GetInt(0), 153);
  EXPECT_EQ(v.Get("k149").GetInt(0), 149);
  EXPECT_EQ(v.members.back().first, "end");
}

TEST(Json, GettersFallBackAndNeverConvertOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Fractions are cut toward zero and values beyond the int32 range stop at its ends.
  EXPECT_EQ(JsonValue(3.9).GetInt(-7), 3);
  EXPECT_EQ(JsonValue(-3.9).GetInt(-7), -3);
  EXPECT_EQ(JsonValue(1e300).GetInt(0), INT32_MAX);
  EXPECT_EQ(JsonValue(-1e300).GetInt(0), INT32_MIN);
  EXPECT_EQ(JsonValue(2147483647.5).GetInt(0), INT32_MAX);
  EXPECT_EQ(JsonValue(-2147483648.0).GetInt(0), INT32_MIN);
  // NaN is still a number, so the result is 0 and not the fallback 5. The fallback is for values
  // of another kind, such as the string "12" below.
  EXPECT_EQ(JsonValue(nan).GetInt(5), 0);
  EXPECT_EQ(JsonValue(1e300).GetFloat(0), std::numeric_limits<float>::max());
  EXPECT_EQ(JsonValue(nan).GetFloat(5), 0.0f);
  EXPECT_EQ(JsonValue(0.25).GetFloat(0), 0.25f);
  EXPECT_EQ(JsonValue("12").GetInt(-1), -1);
  // The number 1 does not count as true: both calls return the fallback they were given.
  EXPECT_EQ(JsonValue(1).GetBool(true), true);
  EXPECT_EQ(JsonValue(1).GetBool(false), false);
  EXPECT_EQ(JsonValue(true).GetFloat(2.0f), 2.0f);

  JsonValue obj = JsonValue::MakeObject();
  obj.Set("a", "x");
  EXPECT_TRUE(obj.Has("a"));
  EXPECT_FALSE(obj.Has("A"));  // keys are exact bytes
  // Addresses are compared, not contents: every failed lookup returns the one shared null value.
  // That lets callers chain Get and At without checking each step.
  EXPECT_EQ(&obj.Get("missing"), &JsonNull());
  EXPECT_EQ(&obj.Get(nullptr), &JsonNull());
  EXPECT_EQ(&JsonValue::MakeArray().Get("a"), &JsonNull());
  EXPECT_EQ(&JsonValue().Get("a"), &JsonNull());
  // At indexes arrays only; an object with one member still gives the null value.
  EXPECT_EQ(&obj.At(0), &JsonNull());
  EXPECT_EQ(obj.Get("missing").AsString(), "");
  EXPECT_EQ(obj.Get("missing").items.size(), 0u);
  EXPECT_EQ(JsonValue(3).AsString(), "");
  // A null char pointer makes a string value, not a null one.
  EXPECT_EQ(JsonValue(static_cast<const char*>(nullptr)).kind, JsonKind::kString);

  JsonValue arr = JsonValue::MakeArray();
  arr.Push(1);
  EXPECT_EQ(&arr.At(-1), &JsonNull());
  EXPECT_EQ(&arr.At(1), &JsonNull());
  EXPECT_EQ(arr.At(0).GetInt(0), 1);
}

TEST(Json, DumpThenParseRoundTrips) {
  JsonValue doc = JsonValue::MakeObject();
  doc.Set("name", "film \"one\"\n");
  doc.Set("fps", 24);
  doc.Set("gain", 0.8);
  JsonValue cels = JsonValue::MakeArray();
  for (int i = 0; i < 3; ++i) {
    JsonValue cel = JsonValue::MakeObject();
    cel.Set("id", i);
    cel.Set("file", "cels/000" + std::to_string(i) + ".png");
    JsonValue rect = JsonValue::MakeArray();
    // Gives 0, 1.25, 2.5 and 3.75, which the writer's ten digits hold exactly.
    for (int k = 0; k < 4; ++k) rect.Push(k * 1.25);
    cel.Set("rect", std::move(rect));
    cels.Push(std::move(cel));
  }
  doc.Set("cels", std::move(cels));
  const std::string text = doc.Dump();
  JsonValue back;
  std::string error;
  ASSERT_TRUE(JsonValue::Parse(text, back, &error)) << error;
  // The texts are compared because the writer rounds fractions to ten digits: a number such as 1/3
  // would not come back as the same double, yet it would dump to the same text.
  EXPECT_EQ(back.Dump(), text);
  EXPECT_EQ(back.Get("cels").At(2).Get("file").AsString(), "cels/0002.png");
  EXPECT_EQ(back.Get("gain").GetFloat(0), 0.8f);
}

}  // namespace
}  // namespace velmo
