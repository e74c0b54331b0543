// A project in a folder named in any script saves and opens through the dialog layer: the
// dialogs hand back UTF-8 and every file call below them takes it as such.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/project_io.h"
#include "model/document.h"
#include "platform/file_dialogs.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// "Фильм 映画" and "проект" in UTF-8.
const std::string kFolderName = "\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xE6\x98\xA0\xE7\x94\xBB";
const std::string kProjectName = "\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82";

class NonAsciiProjectPath : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = TempFolder() + PathSeparator() + "velmo-" + velmo::testing::RunToken() + "-" + kFolderName;
    ASSERT_TRUE(RemoveTree(folder));
    ASSERT_TRUE(MakeFolder(folder));
  }
  void TearDown() override {
    SetDialogStandIn({});
    EXPECT_TRUE(RemoveTree(folder));
  }
  std::string folder;
};

TEST_F(NonAsciiProjectPath, SavesAndOpensThroughTheDialogs) {
  const std::string chosen = folder + PathSeparator() + kProjectName + ".velmo";
  SetDialogStandIn([&](const DialogRequest&) { return std::vector<std::string>{chosen}; });

  std::string savePath;
  ASSERT_TRUE(SaveProjectAsDialog(nullptr, kProjectName, savePath));
  EXPECT_EQ(savePath, chosen);
  Document doc(64, 48);
  ASSERT_NE(doc.AddLayer(kProjectName), nullptr);
  ASSERT_EQ(SaveProject(doc, savePath, nullptr), kOk);
  EXPECT_EQ(QueryPath(chosen), PathKind::kFile);

  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder, names));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], kProjectName + ".velmo") << "the name on disk is the one asked for";

  const std::string openPath = OpenProjectDialog(nullptr);
  ASSERT_EQ(openPath, chosen);
  Document back;
  ASSERT_EQ(LoadProject(openPath, back, nullptr), kOk);
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 48);
}

}  // namespace
}  // namespace velmo
