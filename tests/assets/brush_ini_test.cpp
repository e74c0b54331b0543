/*
 * Writes and parses brush preset files in a scratch folder and pins down the format: key order,
 * which keys a mode writes, how numbers are read and what happens on failure. Some tests go round
 * through WriteBrushIni and ParseBrushIni, while others write the text by hand to reach lines the
 * writer would not produce. Parsing starts from default values, so a key that is absent resets its
 * field, but a file that is missing or too large leaves the caller's preset as it was.
 */
#include "assets/brush_ini.h"
#include "tests/io/temporary_fault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmo {
namespace {

namespace fs = std::filesystem;

class BrushIniFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmo_brush_ini_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode keeps the CR and LF bytes just as the test gave them.
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  // The file's text with line ends as LF: Windows writes presets with CR LF.
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
  fs::path dir_;
};

TEST_F(BrushIniFiles, DefaultPresetIsWrittenInTheFixedOrderAndReadsBackEqual) {
  BrushPreset def;
  ASSERT_EQ(WriteBrushIni(Path("a.ini"), def), kOk);
  EXPECT_EQ(Read(Path("a.ini")),
            "[brush]\nname=Ink Pen\nmode=pen\nradius=8\nhardness=0.8\nflow=1\nopacity=1\nspacing=0.15\n"
            "size.mode=0\nsize.strength=1\nsize.lo=0\nsize.hi=1\n"
            "flow.mode=0\nflow.strength=1\nflow.lo=1\nflow.hi=1\n"
            "vel.mode=0\nvel.strength=1\nvel.lo=1\nvel.hi=1\n"
            "tilt.mode=0\ntilt.strength=1\ntilt.lo=1\ntilt.hi=1\nstabilizer=0\n");
  BrushPreset back;
  // A value unlike the default, so that the comparison shows the parser really set the field.
  back.radius = 99;
  ASSERT_EQ(ParseBrushIni(Path("a.ini"), back), kOk);
  EXPECT_EQ(back, def);
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(Path("a.ini")));
}

TEST_F(BrushIniFiles, ModeSpecificKeysAreWrittenOnlyForTheirMode) {
  BrushPreset marker;
  marker.mode = kBrushMarker;
  marker.blend = 0.25f;
  marker.dilution = 0.5f;
  marker.persistence = 0.125f;
  marker.tip = "chalk";
  marker.texture = "paper1";
  marker.textureStrength = 0.4f;
  marker.textureScale = 2.0f;
  marker.stabilizer = 7;
  marker.name = "a=b";
  ASSERT_EQ(WriteBrushIni(Path("m.ini"), marker), kOk);
  // The searched text is one unbroken run, so it proves the order and also that no other key
  // stands between tilt.hi and stabilizer.
  const std::string text = Read(Path("m.ini"));
  EXPECT_NE(text.find("tilt.hi=1\nblend=0.25\ndilution=0.5\npersistence=0.125\ntip=chalk\ntexture=paper1\n"
                      "textureStrength=0.4\ntextureScale=2\nstabilizer=7\n"),
            std::string::npos);
  EXPECT_EQ(text.find("airRate"), std::string::npos);
  BrushPreset back;
  ASSERT_EQ(ParseBrushIni(Path("m.ini"), back), kOk);
  EXPECT_EQ(back, marker);  // the name with '=' survives: only the first '=' splits

  // The pen copy still carries the marker's values, but its mode and empty texture keep those keys
  // out of the file. back also holds them from the last parse, so blend going from 0.25 to 0.5
  // shows that the parser puts defaults back first.
  BrushPreset pen = marker;
  pen.mode = kBrushPen;
  pen.texture.clear();
  ASSERT_EQ(WriteBrushIni(Path("p.ini"), pen), kOk);
  ASSERT_EQ(ParseBrushIni(Path("p.ini"), back), kOk);
  EXPECT_EQ(back.blend, 0.5f);
  EXPECT_EQ(back.dilution, 0.0f);
  EXPECT_EQ(back.persistence, 0.8f);
  EXPECT_EQ(back.airRate, 90.0f);
  EXPECT_EQ(back.textureStrength, 0.0f);
  EXPECT_EQ(back.textureScale, 1.0f);
}

// The member pointer lets one table check different fields of the preset.
struct ParseCase {
  const char* line;
  float BrushPreset::*field;
  float expected;
};

// Three outcomes are told apart. A known key with a number takes its leading part, so 7px gives 7,
// and values too large for a float are held at FLT_MAX. A known key without a usable number gives
// 0, which includes the words nan and inf. A line that is a comment, a section or no known key
// leaves the default radius of 8. No range is applied here: -3 and 1e30 pass through.
TEST_F(BrushIniFiles, ToleratesOddLinesAndRefusesNonNumbers) {
  const ParseCase cases[] = {
      {"  radius  =  12.5  \r", &BrushPreset::radius, 12.5f},
      {"radius=7px", &BrushPreset::radius, 7.0f},
      {"radius=abc", &BrushPreset::radius, 0.0f},
      {"radius=", &BrushPreset::radius, 0.0f},
      {"radius=-3", &BrushPreset::radius, -3.0f},
      {"radius=.5", &BrushPreset::radius, 0.5f},
      {"radius=+2e1", &BrushPreset::radius, 20.0f},
      {"radius=nan", &BrushPreset::radius, 0.0f},
      {"radius=inf", &BrushPreset::radius, 0.0f},
      {"radius=-infinity", &BrushPreset::radius, 0.0f},
      {"radius=1e39", &BrushPreset::radius, FLT_MAX},
      {"radius=-1e999", &BrushPreset::radius, -FLT_MAX},
      {"radius=1e-999", &BrushPreset::radius, 0.0f},
      {"; radius=5", &BrushPreset::radius, 8.0f},
      {"[radius=5]", &BrushPreset::radius, 8.0f},
      {"Radius=5", &BrushPreset::radius, 8.0f},
      {"=5", &BrushPreset::radius, 8.0f},
      {"radius 5", &BrushPreset::radius, 8.0f},
      {"airRate=1e30", &BrushPreset::airRate, 1e30f},
  };
  for (const ParseCase& c : cases) {
    const std::string path = Write("c.ini", std::string("[brush]\r\n") + c.line + "\r\n");
    BrushPreset p;
    ASSERT_EQ(ParseBrushIni(path, p), kOk) << c.line;
    EXPECT_EQ(p.*c.field, c.expected) << c.line;
  }
}

// Fractions are cut towards zero, so -1.5 gives -1 and not -2, and values outside 32 bits stop at
// the nearest limit. Each case also checks the field it does not name, which must stay 0.
TEST_F(BrushIniFiles, IntegerFieldsTruncateAndSaturate) {
  struct IntCase {
    const char* line;
    std::int32_t stabilizer, sizeMode;
  } cases[] = {
      {"stabilizer=3.9", 3, 0},        {"size.mode=-1.5", 0, -1},
      {"stabilizer=1e20", INT32_MAX, 0}, {"stabilizer=-1e20", INT32_MIN, 0},
      {"size.mode=nan", 0, 0},
  };
  for (const IntCase& c : cases) {
    BrushPreset p;
    ASSERT_EQ(ParseBrushIni(Write("i.ini", std::string(c.line) + "\n"), p), kOk);
    EXPECT_EQ(p.stabilizer, c.stabilizer) << c.line;
    EXPECT_EQ(p.sizeCurve.mode, c.sizeMode) << c.line;
  }
}

TEST_F(BrushIniFiles, NumbersIgnoreTheProcessLocale) {
  const char* comma = nullptr;
  // setlocale returns null for a locale that is not installed, so the loop keeps the first one
  // that works. In such a locale the C library would print 12.5 as 12,5.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"})
    if ((comma = std::setlocale(LC_ALL, name)) != nullptr) break;
  BrushPreset p;
  p.radius = 12.5f;
  ASSERT_EQ(WriteBrushIni(Path("l.ini"), p), kOk);
  BrushPreset back;
  ASSERT_EQ(ParseBrushIni(Path("l.ini"), back), kOk);
  // The locale belongs to the whole process, so it is put back before the checks and before later
  // tests run.
  std::setlocale(LC_ALL, "C");
  EXPECT_NE(Read(Path("l.ini")).find("radius=12.5\n"), std::string::npos);
  EXPECT_EQ(back.radius, 12.5f);
  // Without such a locale the round trip proved nothing about commas, so the test reports a skip
  // instead of a pass.
  if (comma == nullptr) GTEST_SKIP() << "no comma-decimal locale installed";
}

// Only the exact lower-case words choose a mode; Marker and 2 fall back to 0, the pen.
TEST_F(BrushIniFiles, ModeWordsAndOldPressureKeys) {
  const struct {
    const char* text;
    std::int32_t mode;
  } modes[] = {{"mode=marker", 1}, {"mode=eraser", 2}, {"mode=airbrush", 3}, {"mode=smudge", 4},
               {"mode=Marker", 0}, {"mode=2", 0},      {"mode=pen", 0}};
  for (const auto& m : modes) {
    BrushPreset p;
    ASSERT_EQ(ParseBrushIni(Write("m.ini", std::string(m.text) + "\n"), p), kOk);
    EXPECT_EQ(p.mode, m.mode) << m.text;
  }
  BrushPreset p;
  // An old key sets the low and high ends of a curve: 0 makes it constant at 1, and 1 makes it run
  // from 0 to 1. The flow.hi line comes later and overrides only the high end, giving 0 to 0.5.
  ASSERT_EQ(ParseBrushIni(Write("o.ini", "pressureToRadius=0\npressureToFlow=1\nflow.hi=0.5\n"), p), kOk);
  EXPECT_EQ(p.sizeCurve, (DynamicsCurve{0, 1, 1, 1}));
  EXPECT_EQ(p.flowCurve, (DynamicsCurve{0, 1, 0, 0.5f}));
  ASSERT_EQ(ParseBrushIni(Write("o.ini", "pressureToRadius=1\n"), p), kOk);
  EXPECT_EQ(p.sizeCurve, (DynamicsCurve{0, 1, 0, 1}));
}

TEST_F(BrushIniFiles, NameComesFromTheStemUntilANameLine) {
  BrushPreset p;
  ASSERT_EQ(ParseBrushIni(Write("010 Ink Pen.ini", "[brush]\n"), p), kOk);
  EXPECT_EQ(p.name, "010 Ink Pen");
  EXPECT_EQ(p.radius, 8.0f);
  // The stem "brush" gives way to the name line, whose blanks are trimmed.
  ASSERT_EQ(ParseBrushIni(Write("brush.ini", "name=  Soft  \n"), p), kOk);
  EXPECT_EQ(p.name, "Soft");
}

TEST_F(BrushIniFiles, MissingFileLeavesThePresetAlone) {
  BrushPreset p;
  p.radius = 42;
  EXPECT_EQ(ParseBrushIni(Path("nope.ini"), p), kStatusNotFound);
  EXPECT_EQ(p.radius, 42.0f);
}

TEST_F(BrushIniFiles, OversizedFilesAreRefusedWithoutTouchingThePreset) {
  BrushPreset p;
  p.radius = 42;
  // The 2 MiB of semicolons would be a harmless comment line, so only the size can be the reason
  // for refusal. The radius line stands first to show that nothing was applied before the size was
  // checked.
  const std::string path = Write("big.ini", "[brush]\nradius=3\n" + std::string(2 << 20, ';'));
  EXPECT_EQ(ParseBrushIni(path, p), kStatusBadFormat);
  EXPECT_EQ(p.radius, 42.0f);
}

TEST_F(BrushIniFiles, FailedWriteKeepsTheOldFileAndReportsIt) {
  const std::string path = Write("keep.ini", "[brush]\nradius=3\n");
  {
    const velmo::testing::TemporaryFaultScope refused(TemporaryFault::kCannotCreate);
    EXPECT_NE(WriteBrushIni(path, BrushPreset{}), kOk);
  }
  EXPECT_EQ(Read(path), "[brush]\nradius=3\n");
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(path));
  EXPECT_EQ(WriteBrushIni(Path("no/such/dir/x.ini"), BrushPreset{}), kStatusInvalid);
  EXPECT_FALSE(fs::exists(Path("no/such/dir/x.ini")));
}

// Only blanks, tabs, CR and LF are stripped. The vertical tab stays, so the set is narrower than
// what isspace accepts.
TEST(TrimWhitespace, StripsBlanksTabsAndLineEnds) {
  const std::pair<const char*, const char*> cases[] = {
      {"  a b \t\r\n", "a b"}, {" \t\r\n", ""}, {"", ""}, {"x", "x"}, {"\vx\v", "\vx\v"}};
  for (const auto& [in, out] : cases) {
    std::string s = in;
    TrimWhitespace(s);
    EXPECT_EQ(s, out);
  }
}

}  // namespace
}  // namespace velmo
