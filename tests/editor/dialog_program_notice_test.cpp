// What the window says when nothing could open a page or a folder: each target named, so the user
// can go there by hand, and the package to install when the opener itself is missing.
#include "editor/dialog_program_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(ShellOpenNotice, NamesEveryTargetAndWhatToInstall) {
  struct Case {
    const char* name;
    std::vector<ShellOpenFailure> failures;
    const char* toInstall;
    std::vector<const char*> says;
    std::vector<const char*> saysNot;
  };
  const Case cases[] = {
      {"a page, no opener",
       {{"https://velmo.app/download", true}},
       "xdg-utils",
       {"could open the page https://velmo.app/download", "web browser", "sudo apt install xdg-utils"},
       {"the folder"}},
      {"a folder the opener gave up on",
       {{"/home/ann/velmo/poses", false}},
       "xdg-utils",
       {"could open the folder /home/ann/velmo/poses", "file manager"},
       {"install", "the page"}},
      {"two at once, where the system has its own opener",
       {{"http://ffmpeg.org/download.html", true}, {"C:\\Velmo\\poses", false}},
       "",
       {"the page http://ffmpeg.org/download.html", "the folder C:\\Velmo\\poses"},
       {"install"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = ShellOpenFailureText(c.failures, c.toInstall);
    for (const char* s : c.says) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const char* s : c.saysNot) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

}  // namespace
}  // namespace velmo
