// A second setup over an installed product: the same version is repaired (licence skipped,
// folder fixed, record and files restored, the user's settings kept), an older version is
// updated in the place where it was installed.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include "tests/scenarios/scenario.h"

namespace {

// Installs quickly, with every page skipped but the finish page.
void InstallUnattended(SCENARIO& s, std::vector<CONFIGLINE> changes) {
  const std::vector<CONFIGLINE> skips = UnattendedKeys();
  changes.insert(changes.end(), skips.begin(), skips.end());
  s.Configure(changes);
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), s.Tag + " first installation");
}

const char kUserSettings[] = "[Notely]\r\nFontSize=14\r\n";

TEST(SecondSetup, RepairOfTheSameVersion) {
  SCENARIO s("ScRepair");
  InstallUnattended(s, {});
  ASSERT_TRUE(FileExists(s.InstallDir + "\\notely.exe"));
  // What a repair puts right, and the user's settings that it keeps.
  DeleteFileA((s.InstallDir + "\\readme.txt").c_str());
  SHDeleteValueA(HKEY_LOCAL_MACHINE, s.UninstallKey().c_str(), "DisplayIcon");
  WriteText(s.InstallDir + "\\notely.ini", kUserSettings);

  s.Configure({});
  // The licence page does not come, and the folder cannot be changed.
  std::string script = s.Welcome() + s.Heading(2902) + "expect 201 \"" + s.InstallDir + "\"; click 149; " +
                       s.Copy() + s.Heading(2916) + "check 401; check 301; click 149; " +
                       s.Advertise() + s.Finish() + s.FinalBox() + "exit 0 60";
  ExpectCompleted(s.Run(script), "repair");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  EXPECT_EQ(ReadText(s.InstallDir + "\\notely.ini"), kUserSettings);
  s.Forget();
}

TEST(SecondSetup, UpdateOfAnOlderVersionInItsOwnFolder) {
  SCENARIO s("ScUpdate");
  std::string folder = s.InstallDir + " 1.0";
  DeleteTree(folder);
  std::string installPath = "*" + folder;
  InstallUnattended(s, {{"AppVersion", "1.0"}, {"InstallPath", installPath.c_str()}});
  std::string v;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "DisplayVersion", &v));
  EXPECT_EQ(v, "1.0");
  WriteText(folder + "\\notely.ini", kUserSettings);

  // Version 1.2 with the default InstallPath: the update stays where 1.0 is.
  s.Configure({});
  std::string script = s.Welcome() + s.License() + s.Heading(2902) + "expect 201 \"" + folder +
                       "\"; click 149; " + s.Copy() + s.Group(true) + s.Advertise() + s.Finish() +
                       s.FinalBox() + "exit 0 60";
  ExpectCompleted(s.Run(script), "update");
  ExpectInstalled(s, folder, "1.2", true, true);
  EXPECT_EQ(ReadText(folder + "\\notely.ini"), kUserSettings);
  EXPECT_FALSE(DirExists(s.InstallDir));
  DeleteTree(folder);
  s.Forget();
}

}  // namespace
