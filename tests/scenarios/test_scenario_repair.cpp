// A second setup over an installed product: the same version is repaired (licence skipped,
// folder fixed, record and files restored, the user's settings kept), an older version is
// updated in the place where it was installed; an update killed while copying is undone by the
// next start.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <map>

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
  WriteFile(s.InstallDir + "\\notely.ini", kUserSettings);

  s.Configure({});
  // The licence page does not come, and the folder cannot be changed.
  std::string script = s.Welcome() + s.Heading(2902) + "expect 201 \"" + s.InstallDir + "\"; click 149; " +
                       s.Copy() + s.Heading(2916) + "check 401; check 301; click 149; " +
                       s.Advertise() + s.Finish() + s.FinalBox() + "exit 0 60";
  ExpectCompleted(s.Run(script), "repair");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  EXPECT_EQ(ReadFile(s.InstallDir + "\\notely.ini"), kUserSettings);
  s.Forget();
}

TEST(SecondSetup, UpdateOfAnOlderVersionInItsOwnFolder) {
  SCENARIO s("ScUpdate");
  std::string folder = s.InstallDir + " 1.0";
  RemoveTree(folder);
  std::string installPath = "*" + folder;
  InstallUnattended(s, {{"AppVersion", "1.0"}, {"InstallPath", installPath.c_str()}});
  std::string v;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "DisplayVersion", &v));
  EXPECT_EQ(v, "1.0");
  WriteFile(folder + "\\notely.ini", kUserSettings);

  // Version 1.2 with the default InstallPath: the update stays where 1.0 is.
  s.Configure({});
  std::string script = s.Welcome() + s.License() + s.Heading(2902) + "expect 201 \"" + folder +
                       "\"; click 149; " + s.Copy() + s.Group(true) + s.Advertise() + s.Finish() +
                       s.FinalBox() + "exit 0 60";
  ExpectCompleted(s.Run(script), "update");
  ExpectInstalled(s, folder, "1.2", true, true);
  EXPECT_EQ(ReadFile(folder + "\\notely.ini"), kUserSettings);
  EXPECT_FALSE(DirExists(s.InstallDir));
  RemoveTree(folder);
  s.Forget();
}

// The installed files and the record values a second setup could change.
std::map<std::string, std::string> Installed(const SCENARIO& s) {
  std::map<std::string, std::string> out;
  for (const char* name : {"readme.txt", "notely-tool.bat", "sample.note", "notely.ini",
                           "notely.exe", "docs\\manual.txt", "welcome.note", "notes of the user.txt"})
    out[name] = FileExists(s.InstallDir + "\\" + name) ? ReadFile(s.InstallDir + "\\" + name) : "<none>";
  for (const char* value : {"DisplayVersion", "UninstallFiles", "UninstallPath", "UninstallString"}) {
    std::string v = "<none>";
    RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), value, &v);
    out[value] = v;
  }
  return out;
}

// The names whose values differ between two snapshots (the contents are too long to show).
std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
  std::string out;
  for (const auto& entry : a)
    if (!b.count(entry.first) || b.at(entry.first) != entry.second) out += entry.first + " ";
  return out;
}

// Waits until no window with `caption` is left; false after 20 s.
bool WindowGone(const std::string& caption) {
  for (int i = 0; i < 200; i++) {
    if (!FindWindowA(nullptr, caption.c_str())) return true;
    Sleep(100);
  }
  return false;
}

// An update killed while it copies (it waits at the ask-list question of the last entry of
// setup.fil, after the other entries were written): the next start of the setup puts the
// earlier version's files back before its first page; the record was never touched.
TEST(SecondSetup, KilledWhileCopyingIsUndoneAtTheNextStart) {
  SCENARIO s("ScKilled");
  InstallUnattended(s, {{"AppVersion", "1.0"}});
  for (const char* name : {"readme.txt", "notely-tool.bat", "sample.note", "notely.exe"})
    WriteFile(s.InstallDir + "\\" + name, std::string("version 1.0 of ") + name);
  WriteFile(s.InstallDir + "\\notes of the user.txt", kUserSettings);
  auto before = Installed(s);

  std::vector<CONFIGLINE> changes = UnattendedKeys();
  changes.push_back({"AskOverwrite", "docs/manual.txt"});
  s.Configure(changes);
  // The script fails on purpose once the question shows (it is still there after a second),
  // and the pilot's runner then terminates the setup, as a crash would end it.
  PILOTRUN killed = s.Run("wait \"" + s.Text(2993) + "\" 60; waitgone 1");
  EXPECT_NE(killed.Report.find(s.Text(2993)), std::string::npos) << killed.Report;
  EXPECT_FALSE(killed.ChildEnded);
  ASSERT_TRUE(WindowGone(s.Text(2993)));
  std::string runFolder = ShellFolder(CSIDL_COMMON_APPDATA) + "\\OxLan Setup\\" + s.Tag;
  ASSERT_TRUE(FileExists(runFolder + "\\journal"));
  EXPECT_NE(Differences(Installed(s), before), "");

  s.Configure({});
  PILOTRUN next = s.Run(s.Cancel(2912) + "exit");
  EXPECT_EQ(next.PilotExit, 0) << next.Report;
  EXPECT_EQ(Differences(Installed(s), before), "");
  EXPECT_FALSE(DirExists(runFolder));
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("unfinished copy of ScKilled into " + s.InstallDir + " found"), std::string::npos) << log;
  s.Forget();
}

}  // namespace
