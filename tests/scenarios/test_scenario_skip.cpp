// A nearly unattended installation: every skip key set, so that only the finish page is shown;
// the result is the same product as after a walk through all pages.
#include <gtest/gtest.h>

#include "tests/scenarios/scenario.h"

namespace {

TEST(SkipKeys, OnlyTheFinishPageIsShown) {
  SCENARIO s("ScSkip", UnattendedKeys());
  // With NoFinalPopup the program ends when the finish page closes; a box would hold it.
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "skip keys");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
}

// Without AppVersion the product has no version: "4.00" is only how the choice of the KIV hooks
// reads a missing one.
TEST(SkipKeys, WithoutAppVersionNoVersionIsRecorded) {
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"AppVersion", nullptr});
  SCENARIO s("ScNoVersion", keys);
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "no version");
  ExpectInstalled(s, s.InstallDir, "", true, true);
}

// A complete path in InstallPath (leading "*") is taken as it is.
TEST(SkipKeys, CompleteInstallPath) {
  SCENARIO s("ScSkipPath");
  std::string folder = ShellFolder(CSIDL_COMMON_APPDATA) + "\\ScSkipPath Apps\\Notely";
  RemoveTree(ShellFolder(CSIDL_COMMON_APPDATA) + "\\ScSkipPath Apps");
  std::string installPath = "*" + folder;
  s.Configure({{"InstallPath", installPath.c_str()},
               {"InstallSkipInstallType", "1"},
               {"InstallLicenseAgree", "1"},
               {"InstallSkipLicense", "1"},
               {"InstallSkipInstallDir", "1"},
               {"InstallSkipCopyComplete", "1"},
               {"InstallProgramGroup", "3"},
               {"InstallDesktopIcon", "0"},
               {"InstallSkipStartMenu", "1"},
               {"InstallSkipAdvertise", "1"}});
  ExpectCompleted(s.Run(s.Finish() + s.FinalBox() + "exit 0 60"), "complete path");
  ExpectInstalled(s, folder, "1.2", false, false);
  RemoveTree(ShellFolder(CSIDL_COMMON_APPDATA) + "\\ScSkipPath Apps");
}

}  // namespace
