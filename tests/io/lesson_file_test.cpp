// Lesson files: every kind of line, the errors that stop a lesson, and the hostile files a user
// may drop into the tutorials folder (each bad line skipped with a warning, never a crash).
#include "io/lesson_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace velmo {
namespace {

// Keeps the two outcomes apart: lesson.error is set when the lesson as a whole is refused, while
// warnings name single lines that were skipped.
struct Parsed {
  Lesson lesson;
  std::vector<std::string> warnings;
};

// The name is set beforehand, as parsing a text alone has no file to take it from. A lesson
// without a name= line therefore still reads "stem" afterwards, which later tests rely on.
Parsed ParseLesson(const std::string& text) {
  Parsed p;
  p.lesson.name = "stem";
  ParseLessonText(text, p.lesson, &p.warnings);
  return p;
}

TEST(LessonFile, EveryLineKind) {
  // Spaces around keys and values are trimmed. Within a step each say= adds a paragraph, while a
  // repeated point= or until= replaces the earlier one.
  const Parsed p = ParseLesson(
      "; a comment\n"
      "\n"
      "name = Bouncing Ball \n"
      "[step]\n"
      "say=First paragraph.\n"
      "  say =  Second paragraph.  \n"
      "point=strip.hole\n"
      "point=transport.play\n"  // the last one wins
      "until=tool brush\n"
      "[step]\n"
      "say=Only one.\n"
      "until=stroke\n"
      "until=next\n");
  EXPECT_EQ(p.lesson.error, "");
  EXPECT_EQ(p.lesson.name, "Bouncing Ball");
  ASSERT_EQ(p.lesson.steps.size(), 2u);
  EXPECT_EQ(p.lesson.steps[0].say, (std::vector<std::string>{"First paragraph.", "Second paragraph."}));
  EXPECT_EQ(p.lesson.steps[0].point, "transport.play");
  EXPECT_EQ(p.lesson.steps[0].until, "tool brush");
  EXPECT_EQ(p.lesson.steps[1].point, "");
  EXPECT_EQ(p.lesson.steps[1].until, "next");
  EXPECT_TRUE(p.warnings.empty());
}

TEST(LessonFile, Errors) {
  struct Case {
    const char* text;
    const char* error;
    // Steps left in the lesson beside the error. A stray key before the first [step] leaves none,
    // even if a good step follows; a step without say= is counted along with the others, so that
    // row expects 2.
    std::size_t steps;
  };
  // Before the first [step] an unknown key such as author= is an error that refuses the lesson.
  // The same kind of line inside a step only earns a warning.
  const Case cases[] = {
      {"say=hello\n[step]\nsay=x\n", "say= before the first [step]", 0},
      {"name=A\npoint=strip.hole\n", "point= before the first [step]", 0},
      {"until=stroke\n", "until= before the first [step]", 0},
      {"name=Nothing here\n", "no [step] in the file", 0},
      {"", "no [step] in the file", 0},
      {"[step]\nsay=a\n[step]\npoint=strip.hole\n", "a [step] with nothing to say", 2},
      {"author=me\n[step]\nsay=a\n", "author= before the first [step]", 0},
      {"name=A\nsay_=x\n[step]\nsay=a\n", "say_= before the first [step]", 0},
      {"[step]\npoint=strip.hole\nsay\n", "a [step] with nothing to say", 1},  // no '=': not a say line
  };
  for (const Case& c : cases) {
    const Parsed p = ParseLesson(c.text);
    EXPECT_EQ(p.lesson.error, c.error) << c.text;
    EXPECT_EQ(p.lesson.steps.size(), c.steps) << c.text;
  }
}

TEST(LessonFile, NameAfterTheFirstStepStillRenames) {
  const Parsed p = ParseLesson("[step]\nsay=a\nname=Late Name\n");
  EXPECT_EQ(p.lesson.name, "Late Name");
  EXPECT_EQ(p.lesson.error, "");
}

TEST(LessonFile, ByteOrderMarkAndCrLfReadLikePlainText) {
  const Parsed plain = ParseLesson("name=N\n[step]\nsay=hi there\nuntil=frame 1\n");
  // The three leading bytes are the UTF-8 byte order mark. If it were kept, the first key would
  // not match name, and a kept carriage return would end up in the values, as in "frame 1\r".
  const Parsed windows = ParseLesson("\xEF\xBB\xBFname=N\r\n[step]\r\nsay=hi there\r\nuntil=frame 1\r\n");
  EXPECT_EQ(windows.lesson.name, plain.lesson.name);
  ASSERT_EQ(windows.lesson.steps.size(), 1u);
  EXPECT_EQ(windows.lesson.steps[0].say, plain.lesson.steps[0].say);
  EXPECT_EQ(windows.lesson.steps[0].until, "frame 1");
  EXPECT_TRUE(windows.warnings.empty());
}

TEST(LessonFile, HostileLinesAreSkippedWithAWarning) {
  struct Case {
    // A std::string because one row holds a zero byte. Its length, 11, is passed by hand, since a
    // plain literal would end at "say=bin"; change the two together.
    std::string line;
    const char* warning;  // a part of it
  };
  // The first row is four bytes over the limit, as the "say=" counts toward the line's length.
  const Case cases[] = {
      {"say=" + std::string(kLessonLineMaxBytes, 'x'), "longer than 4096 bytes"},
      {std::string("say=bin\0ary", 11), "not text"},
      {"say=\x01\x02\x03", "not text"},
      {"say=\xC3\x28", "not text"},               // a broken UTF-8 sequence
      {"say=\xED\xA0\x80", "not text"},           // a surrogate
      {"say=\xC0\xAF", "not text"},               // an overlong form
      {"colour=red", "unknown key colour"},
      {"[chapter]", "unknown section [chapter]"},
      {"just some words", "no '='"},
      {"=value", "no key"},
  };
  for (const Case& c : cases) {
    const Parsed p = ParseLesson("name=Kept\n[step]\nsay=good\n" + c.line + "\nsay=after\n");
    EXPECT_EQ(p.lesson.error, "") << c.warning;
    EXPECT_EQ(p.lesson.name, "Kept") << c.warning;
    ASSERT_EQ(p.lesson.steps.size(), 1u) << c.warning;
    EXPECT_EQ(p.lesson.steps[0].say, (std::vector<std::string>{"good", "after"})) << c.warning;
    // Exactly one warning for a bad line, so it is not reported twice under different reasons.
    ASSERT_EQ(p.warnings.size(), 1u) << c.warning;
    EXPECT_NE(p.warnings[0].find("line 4: "), std::string::npos) << p.warnings[0];
    EXPECT_NE(p.warnings[0].find(c.warning), std::string::npos) << p.warnings[0];
  }
}

// An empty name= empties the name (the menus then show the file's stem); an empty say= is an
// empty paragraph, so its step has something to say.
TEST(LessonFile, EmptyNameAndSayLines) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<std::string> say;
  };
  // Setting the name to nothing differs from not setting it: the first row ends with an empty
  // name, the third keeps "stem". A say= with only spaces is trimmed to an empty paragraph and
  // keeps its place between a and b.
  const Case cases[] = {
      {"name=Set\nname=\n[step]\nsay=a\n", "", {"a"}},
      {"name=\n[step]\nname=Late\nsay=a\n", "Late", {"a"}},
      {"[step]\nsay=\n", "stem", {""}},
      {"[step]\nsay=a\nsay=   \nsay=b\n", "stem", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    Parsed p = ParseLesson(c.text);
    // Set after parsing, since LessonTitle needs the path only when the name is empty. It then
    // drops the folder and the extension, giving "07 Mine".
    p.lesson.path = "/lessons/07 Mine.ini";
    EXPECT_EQ(p.lesson.error, "") << c.text;
    EXPECT_EQ(p.lesson.name, c.name) << c.text;
    EXPECT_EQ(LessonTitle(p.lesson), c.name[0] ? c.name : "07 Mine") << c.text;
    ASSERT_EQ(p.lesson.steps.size(), 1u) << c.text;
    EXPECT_EQ(p.lesson.steps[0].say, c.say) << c.text;
    EXPECT_TRUE(p.warnings.empty()) << c.text;
  }
}

TEST(LessonFile, BinaryJunkFileGivesAnErrorNotACrash) {
  std::string junk;
  // The factor is odd, so every run of 256 bytes contains each byte value once, zero bytes and
  // line ends among them. The junk is the same on each run, so a failure can be repeated.
  for (int i = 0; i < 5000; ++i) junk += char((i * 7919) & 0xFF);
  const Parsed p = ParseLesson(junk);
  EXPECT_FALSE(p.lesson.error.empty());
}

TEST(LessonFile, FileStemAndOpenErrors) {
  testing::ScratchDir dir("lesson");
  const std::string path = dir.File("07 My Lesson.ini");
  {
    // Written in binary mode so the line ends stay as given, and closed before the parse so that
    // the buffered text has reached the file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[step]\nsay=hello\n", f);
    std::fclose(f);
  }
  Lesson lesson;
  ParseLessonFile(path, lesson);
  // The text has no name= line, so the name comes from the file name without its extension.
  EXPECT_EQ(lesson.name, "07 My Lesson");
  EXPECT_EQ(lesson.error, "");

  Lesson missing;
  ParseLessonFile(dir.File("gone.ini"), missing);
  EXPECT_EQ(missing.error, "could not open the file");
  EXPECT_TRUE(missing.steps.empty());
}

TEST(LessonFile, StockRevisionFromTheFirstLine) {
  struct Case {
    const char* line;
    std::int32_t revision;
  };
  // -1 means the line does not start with the exact mark, which is case-sensitive; 0 means the
  // mark is there but no digit follows. Digits are read up to the first other character, so "12
  // and more" gives 12, and a byte order mark before the semicolon is ignored.
  const Case cases[] = {
      {"; velmo stock lesson, revision 4", 4},
      {"; velmo stock lesson, revision 12 and more", 12},
      {"\xEF\xBB\xBF; velmo stock lesson, revision 3", 3},
      {"; velmo stock lesson, revision ", 0},
      {"; velmo stock lesson, revision x", 0},
      {"; velmo stock lesson, revision 99999999999999999999", 1000000},  // stops before it overflows
      {"; Velmo stock lesson, revision 4", -1},
      {"; velmo stock lesson, revisio", -1},
      {"name=Mine", -1},
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(StockLessonRevisionOf(c.line), c.revision) << c.line;
}

}  // namespace
}  // namespace velmo
