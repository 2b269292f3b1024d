// A cancel on each page of the wizard: the setup ends without the final message; before the
// copy step nothing is installed, not even the product's uninstall key, and the exit code is 2; after it the files stay, the DeleteAfterExtract files are deleted all the same and
// the exit code is 3.
#include <gtest/gtest.h>

#include "tests/scenarios/scenario.h"

namespace {

TEST(Cancel, OnEachPage) {
  struct Case {
    const char* tag;
    int pagesBefore;  // pages walked through before the cancelled one
    int heading;      // the cancelled page
    bool copied, grouped;
  } cases[] = {
      {"ScCancelWelcome", 0, 2912, false, false}, {"ScCancelLicense", 1, 2904, false, false},
      {"ScCancelDir", 2, 2902, false, false},     {"ScCancelCopy", 3, 2906, true, false},
      {"ScCancelGroup", 4, 2916, true, false},    {"ScCancelAdv", 5, 2914, true, true},
  };
  for (const Case& c : cases) {
    SCENARIO s(c.tag);
    const std::string walk[] = {s.Welcome(), s.License(), s.Directory(), s.Copy(), s.Group(false)};
    std::string script;
    for (int i = 0; i < c.pagesBefore; i++) script += walk[i];
    if (c.heading == 2906)  // the copy page is left only after copying
      script += s.Heading(2906) + "expect 201 " + Prefix(s.Text(2911)) + " 120; click 2; answer no * 20; ";
    else
      script += s.Cancel(c.heading);
    // A final message would keep the program running past this wait.
    DWORD exitCode = c.copied ? 3 : 2;
    ExpectCompleted(s.Run(script + "exit " + std::to_string(exitCode) + " 30"), c.tag, exitCode);

    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()), c.copied) << c.tag;
    EXPECT_FALSE(FileExists(s.InstallDir + "\\install.tmp")) << c.tag;
    if (c.copied) {
      EXPECT_TRUE(FileExists(s.InstallDir + "\\notely.exe")) << c.tag;
    } else {
      EXPECT_FALSE(DirExists(s.InstallDir)) << c.tag;
    }
    EXPECT_EQ(DirExists(s.GroupDir), c.grouped) << c.tag;
    // Only a completed wizard opens the group in the shell.
    EXPECT_FALSE(s.FolderShown) << c.tag;
    s.Forget();
  }
}

// Yes to the cancel question stays in the wizard, which then completes.
TEST(Cancel, YesToTheQuestionGoesOn) {
  SCENARIO s("ScCancelStay");
  std::string script = s.Heading(2912) + "click 2; answer yes * 20; click 149; " + s.License() +
                       s.Directory() + s.Copy() + s.Group(true) + s.Advertise() + s.Finish() +
                       s.FinalBox() + "exit 0 60";
  ExpectCompleted(s.Run(script), "stay");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  s.Forget();
}

}  // namespace
