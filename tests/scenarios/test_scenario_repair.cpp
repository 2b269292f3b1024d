// A second setup over an installed product: the same version is repaired (licence skipped,
// folder fixed, record and files restored, the user's settings kept), an older version is
// updated in the place where it was installed; an update killed while copying is undone by the
// next start.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <map>

#include "setup/copyjournal.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/journalstandin.h"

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

// The journal folders below the common data folder that hold a journal of `tag`: the setup
// may have had to use folders of new names ("OxLan Setup.<hex>", "<tag>.<hex>").
std::vector<std::string> JournalsOf(const std::string& tag) {
  std::vector<std::string> found;
  std::string data = ShellFolder(CSIDL_COMMON_APPDATA);
  WIN32_FIND_DATAA base, run;
  HANDLE b = FindFirstFileA((data + "\\OxLan Setup*").c_str(), &base);
  for (bool more = b != INVALID_HANDLE_VALUE; more; more = FindNextFileA(b, &base)) {
    std::string folder = data + "\\" + base.cFileName;
    HANDLE r = FindFirstFileA((folder + "\\" + tag + "*").c_str(), &run);
    for (bool next = r != INVALID_HANDLE_VALUE; next; next = FindNextFileA(r, &run))
      if (FileExists(folder + "\\" + run.cFileName + "\\journal")) found.push_back(folder + "\\" + run.cFileName);
    if (r != INVALID_HANDLE_VALUE) FindClose(r);
  }
  if (b != INVALID_HANDLE_VALUE) FindClose(b);
  return found;
}

// An update killed while it copies (it waits at the ask-list question of the last entry of
// setup.fil, after the other entries were written) leaves its journal, from which the earlier
// version's files are put back; the record was never touched. The next start of the setup
// does so before its first page on Windows, where the journal's folder belongs to
// Administrators; Wine names its one user as every folder's owner, so the recovery runs here
// with the stand-in that answers as Windows would.
TEST(SecondSetup, KilledWhileCopyingIsUndoneFromItsJournal) {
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
  std::vector<std::string> journals = JournalsOf(s.Tag);
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_NE(Differences(Installed(s), before), "");

  UseJournalFolderStandIn();
  bool serviceStopped = false;
  STRING installDir;
  EXPECT_TRUE(COPYJOURNAL::Recover(STRING(s.Tag.c_str()), &serviceStopped, &installDir));
  EXPECT_EQ(Differences(Installed(s), before), "");
  EXPECT_FALSE(DirExists(journals[0]));

  // Nothing is left to undo: the next setup runs as usual.
  s.Configure({});
  PILOTRUN next = s.Run(s.Cancel(2912) + "exit");
  EXPECT_EQ(next.PilotExit, 0) << next.Report;
  EXPECT_EQ(Differences(Installed(s), before), "");
  s.Forget();
}

}  // namespace
