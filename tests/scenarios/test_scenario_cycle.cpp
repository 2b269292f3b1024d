// Whole cycles: the demo product installed nearly unattended, then removed through the command
// its uninstall record holds, as the system's software list would run it; the machine is then
// checked from outside for what stays and what goes.
#include <gtest/gtest.h>

#include "tests/scenarios/scenario.h"

namespace {

// The removal ends in a copy of the program in TEMP; it holds the product's mutex until then.
void WaitForRemovalEnd(const std::string& appName) {
  std::string name = "OxLan_Uninstall_" + appName;
  for (int i = 0; i < 300; i++) {
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!m) return;
    CloseHandle(m);
    Sleep(100);
  }
  ADD_FAILURE() << "the removal of " << appName << " did not end";
}

SCENARIO Installed(const std::string& tag) {
  SCENARIO s(tag, UnattendedKeys());
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "installation");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  return s;
}

// Runs the record's UninstallString with the pilot following the relaunched copy.
PILOTRUN RemoveAsTheSoftwareListWould(const SCENARIO& s, const std::string& pages) {
  std::string command;
  EXPECT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
  std::string title = Replaced(s.Text(2901), "OxLan", "Notely");
  std::string script = "anyprocess; answer yes \"" + title + "\" 30; wait \"" + title + "\" 30; " +
                       "click 149; " + pages + "wait \"" + title + "\" 30; expect 666 " +
                       Prefix(s.Text(2938)) + " 60; click 2";
  PILOTRUN run = PilotRun(command, script, 120000);
  WaitForRemovalEnd("Notely");
  return run;
}

TEST(Cycle, InstallThenRemoveKeepingTheData) {
  SCENARIO s = Installed("ScCycleKeep");
  PILOTRUN run = RemoveAsTheSoftwareListWould(s, "check 401; click 149; ");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  ExpectRemoved(s);
  EXPECT_TRUE(FileExists(s.InstallDir + "\\notely.ini")) << "the protected settings file stays";
  s.Forget();
}

TEST(Cycle, InstallThenRemoveEverything) {
  SCENARIO s = Installed("ScCycleAll");
  PILOTRUN run = RemoveAsTheSoftwareListWould(
      s, "check 402; click 149; answer yes \"" + s.Text(2901) + "\" 30; ");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  ExpectRemoved(s);
  ExpectFolderGoes(s);
  s.Forget();
}

}  // namespace
