// pose.ini: the two keys, values taken as written, and hostile files skipped line by line.
#include "io/pose_ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

struct Case {
  std::string text;
  std::string name;
  bool hasCredit;
  std::string credit;
  std::size_t warnings;
};

TEST(PoseIni, Table) {
  const Case cases[] = {
      {"name=Run Cycle\ncredit=Photographed by T.\n", "Run Cycle", true, "Photographed by T.", 0},
      {"name=Run Cycle\r\ncredit=T.\r\n", "Run Cycle", true, "T.", 0},  // CR LF reads like LF
      {"name=\ncredit=\n", "", true, "", 0},                            // empty name keeps the folder's
      {"name= spaced \n", " spaced ", false, "", 0},                    // values are not trimmed
      {"Name=Other\nname =x\n", "", false, "", 2},                      // keys are case- and blank-sensitive
      {"name=a=b\n", "a=b", false, "", 0},                              // split at the first '='
      {"; comment\n# comment\n[pose]\n\n", "", false, "", 0},
      {"just words\n", "", false, "", 1},
      {"\xEF\xBB\xBFname=Bom\n", "Bom", false, "", 0},
      {"name=" + std::string(kPoseIniLineMaxBytes, 'x') + "\nname=Short\n", "Short", false, "", 1},
      {std::string("name=a\0b\ncredit=ok\n", 19), "", true, "ok", 1},
      {"name=\xFF\xFE\n", "", false, "", 1},
      {"author=me\nname=Kept\n", "Kept", false, "", 1},
  };
  for (const Case& c : cases) {
    PoseIni ini;
    std::vector<std::string> warnings;
    ParsePoseIniText(c.text, ini, &warnings);
    EXPECT_EQ(ini.name, c.name) << c.text.substr(0, 40);
    EXPECT_EQ(ini.hasCredit, c.hasCredit) << c.text.substr(0, 40);
    EXPECT_EQ(ini.credit, c.credit) << c.text.substr(0, 40);
    EXPECT_EQ(warnings.size(), c.warnings) << c.text.substr(0, 40);
  }
}

TEST(PoseIni, BinaryJunkDoesNotCrash) {
  std::string junk;
  for (int i = 0; i < 70000; ++i) junk += char((i * 2654435761u) >> 24);
  PoseIni ini;
  std::vector<std::string> warnings;
  ParsePoseIniText(junk, ini, &warnings);
  EXPECT_FALSE(warnings.empty());
}

}  // namespace
}  // namespace velmo
