// The words the dialogs put on screen, as the dialog pass records them for the bridge's state:
// the notice and the question in front with their titles, paragraphs and buttons, following the
// dialogs as they open and close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/import_actions.h"
#include "tests/ui/dialogs/dialog_driver.h"
#include "ui/chrome_state_json.h"
#include "ui/dialogs/dialog_words.h"
#include "ui/theme.h"

namespace velmo {
namespace {

// The shown dialog of `id`; null when it is not on screen.
const DialogWords* Shown(const std::string& id) {
  for (const DialogWords& words : LatestDialogWords())
    if (words.id == id) return &words;
  return nullptr;
}

TEST(DialogWords, TheQuestionAndTheNoticeOverItAreToldAsDrawnAndGoWhenAnswered) {
  test::ImGuiScope scope;
  ApplyTheme(kThemeDark);
  auto app = test::FilmApp();
  test::DialogDriver d(*app);
  d.Frames(2);
  EXPECT_EQ(NoticeAndQuestionJson(LatestDialogWords()), "\"notice\": null, \"question\": null");

  // Two questions, one over the other: Unsaved Changes, and the project written by someone else.
  app->projectPath = "/films/walk \"cycle\".velmo";
  app->displayName = "walk \"cycle\"";
  app->requests.unsavedPrompt.unsavedPromptOpen = true;
  app->requests.unsavedPrompt.followUp = SaveFollowUp::kQuit;
  app->requests.file.changedOnDiskOpen = true;
  app->requests.file.changedOnDiskPath = app->projectPath;
  d.Frames(3);
  const DialogWords* question = Shown("changed-on-disk");
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->role, DialogRole::kQuestion);
  EXPECT_EQ(question->title, "Save");
  EXPECT_EQ(question->text, (std::vector<std::string>{
                                "walk \"cycle\".velmo was changed by another program since you opened it.",
                                "Overwrite replaces what it wrote with the film on screen."}));
  EXPECT_EQ(question->buttons, (std::vector<std::string>{"Overwrite", "Save As...", "Cancel"}));
  const DialogWords* unsaved = Shown("quit-dialog");
  ASSERT_NE(unsaved, nullptr) << "the question under it is on screen too";
  EXPECT_EQ(unsaved->title, "Unsaved Changes");
  EXPECT_EQ(unsaved->buttons, (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
  const std::string json = NoticeAndQuestionJson(LatestDialogWords());
  EXPECT_NE(json.find("\"question\": { \"id\": \"changed-on-disk\", \"title\": \"Save\", \"text\": \"walk "
                      "\\\"cycle\\\".velmo was changed by another program since you opened it.\\nOverwrite"),
            std::string::npos)
      << json;

  // A notice over both, titled as the action that raised it.
  ShowImportNotice(*app, "Couldn't save walk.velmo: the disk is full.", "Save");
  d.Frames(3);
  const DialogWords* notice = Shown("import-notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->role, DialogRole::kNotice);
  EXPECT_EQ(notice->title, "Save");
  EXPECT_EQ(notice->text, std::vector<std::string>{"Couldn't save walk.velmo: the disk is full."});
  EXPECT_EQ(notice->buttons, std::vector<std::string>{"OK"});

  // Answered, each goes from the words: the notice's OK, then the question's Cancel.
  d.Click("import-notice.OK");
  EXPECT_EQ(Shown("import-notice"), nullptr);
  EXPECT_NE(Shown("changed-on-disk"), nullptr);
  d.Click("changed-on-disk.Cancel");
  d.Frames(2);
  EXPECT_EQ(Shown("changed-on-disk"), nullptr);
  EXPECT_EQ(LatestDialogWords().back().id, "quit-dialog") << "the question left in front";
}

}  // namespace
}  // namespace velmo
