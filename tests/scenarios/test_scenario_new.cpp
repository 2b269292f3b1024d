// A new installation of the demo product walked page by page, as a user does it: under the
// Windows version Wine reports by default, under Windows XP and Windows 10, and in German.
#include <gtest/gtest.h>

#include "tests/scenarios/scenario.h"

namespace {

TEST(NewInstallation, PageByPageOnEachWindowsVersion) {
  struct Case {
    const char* tag;
    const char* version;  // null: the prefix's own
    const char* language;
  } cases[] = {
      {"ScNew7", nullptr, "ENGL"},
      {"ScNewXP", "winxp", "ENGL"},
      {"ScNew10", "win10", "ENGL"},
      {"ScNewGer", nullptr, "GER"},
  };
  for (const Case& c : cases) {
    SCENARIO s(c.tag);
    s.Language = c.language;
    if (c.version) s.UseWindowsVersion(c.version);
    std::string script = s.Welcome(401) + s.License() + s.Directory() + s.Copy() + s.Group(true) +
                         s.Advertise() + s.Finish() + s.FinalBox() + "exit 0 60";
    ExpectCompleted(s.Run(script), c.tag);
    ExpectInstalled(s, s.InstallDir, "1.2", true, true);
    EXPECT_TRUE(s.FolderShown) << c.tag;
  }
}

// The directory typed on the page is where the product goes and what the record keeps.
TEST(NewInstallation, IntoAFolderTypedOnTheDirectoryPage) {
  SCENARIO s("ScNewTyped");
  std::string folder = s.InstallDir + " typed";
  RemoveTree(folder);
  std::string script = s.Welcome() + s.License() + s.Directory(folder) + s.Copy() +
                       s.Group(false) + s.Advertise() + s.Finish() + s.FinalBox() + "exit 0 60";
  ExpectCompleted(s.Run(script), "typed folder");
  ExpectInstalled(s, folder, "1.2", true, false);
  EXPECT_FALSE(DirExists(s.InstallDir));
  RemoveTree(folder);
}

}  // namespace
