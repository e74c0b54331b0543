// The file stem that names lessons, brush presets and imported sound tracks after their files.
#include <gtest/gtest.h>

#include "platform/path_ops.h"

namespace velmo {
namespace {

TEST(FileStemOf, DropsTheFolderAndOnlyTheLastExtension) {
  struct Case {
    const char* path;
    const char* stem;
  };
  const Case cases[] = {
      {"/a/b.c/name.tar.ini", "name.tar"},  // a dot in a folder name is not the extension
      {"a.b.c", "a.b"},
      {"noext", "noext"},
      {"dir.d/noext", "noext"},
      {"C:\\x\\.hidden", ".hidden"},  // a leading dot starts the name, not an extension
      {".hidden.wav", ".hidden"},
      {"trailing.", "trailing"},
      {"07 My Lesson.ini", "07 My Lesson"},
      {"folder/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileStemOf(c.path), c.stem) << c.path;
}

}  // namespace
}  // namespace velmo
