// Libraries planted where an elevated setup must not load from: copies of a marker library named
// like system libraries beside setup.exe (in the distribution folder and in the installed
// folder), and a "SETUPHOOK.dll" only in a folder of the PATH. An installation with the printer
// dialog and a removal run; none of them may be loaded.
#include <gtest/gtest.h>

#include <thread>

#include "tests/scenarios/scenario.h"
#include "tests/support/testpaths.h"

namespace {

const char* const kSystemNames[] = {
    "dbghelp.dll", "version.dll",  "uxtheme.dll",  "winspool.drv", "dwmapi.dll",   "msimg32.dll",
    "shfolder.dll", "propsys.dll", "profapi.dll",  "cryptbase.dll", "winmm.dll",   "userenv.dll",
    "secur32.dll",  "wintrust.dll", "riched20.dll", "compstui.dll", "mswsock.dll", "iphlpapi.dll",
    "dnsapi.dll",   "netapi32.dll", "rsaenh.dll",   "apphelp.dll",  "msctf.dll",   "ntmarta.dll"};

void Plant(const std::string& folder) {
  for (const char* name : kSystemNames) {
    std::string path = folder + "\\" + name;
    DeleteFileA((path + ".loaded").c_str());
    ASSERT_TRUE(CopyFileA(PilotProgramPath("planted.dll").c_str(), path.c_str(), FALSE)) << path;
  }
}

// The markers that loaded libraries left in `folder`.
std::vector<std::string> Markers(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*.loaded").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return found;
  do found.push_back(data.cFileName);
  while (FindNextFileA(h, &data));
  FindClose(h);
  return found;
}

BOOL CALLBACK FindPrintButton(HWND child, LPARAM found) {
  char kind[16] = "";
  GetClassNameA(child, kind, sizeof kind);
  if (GetDlgCtrlID(child) != 101 || lstrcmpiA(kind, "Button") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

TEST(Planted, NoLibraryLoadedFromTheProgramsFolderOrThePath) {
  // Every page skipped but the licence, whose print button opens the printer dialog.
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"InstallSkipLicense", "0"});
  keys.push_back({"InstallLicenseAgree", "0"});
  SCENARIO s("ScPlanted", keys);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string onPath = std::string(cwd) + "\\planted_path";
  CreateDirectoryA(onPath.c_str(), nullptr);
  std::string hook = onPath + "\\SETUPHOOK.dll";
  DeleteFileA((hook + ".loaded").c_str());
  ASSERT_TRUE(CopyFileA(PilotProgramPath("planted.dll").c_str(), hook.c_str(), FALSE));
  char path[8192];
  DWORD n = GetEnvironmentVariableA("PATH", path, sizeof path);
  std::string oldPath(path, n < sizeof path ? n : 0);
  SetEnvironmentVariableA("PATH", (onPath + ";" + oldPath).c_str());
  Plant(s.Dist);

  std::string frame = Replaced(s.Text(2900), "OxLan", "Notely");
  std::string licence = s.Heading(2904) + "wait Print 20; click 2; wait \"" + frame +
                        "\" 20; check 301; click 149; ";
  // The page's print button shares its id with a line of the frame, so it is pressed from here.
  std::thread press([frame] {
    for (int i = 0; i < 300; i++, Sleep(100)) {
      HWND window = FindWindowA("#32770", frame.c_str());
      HWND button = nullptr;
      if (window) EnumChildWindows(window, FindPrintButton, reinterpret_cast<LPARAM>(&button));
      if (button && IsWindowVisible(button)) {
        PostMessageA(button, BM_CLICK, 0, 0);
        return;
      }
    }
  });
  PILOTRUN install = s.Run(licence + s.Finish() + "exit 0 60");
  press.join();
  ExpectCompleted(install, "planted install");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);

  // The removal from the installed folder, keeping the data so that the folder stays to look at.
  Plant(s.InstallDir);
  std::string title = Replaced(s.Text(2901), "OxLan", "Notely");
  std::string script = "anyprocess; answer yes \"" + title + "\" 20; wait \"" + title + "\" 20; "
                       "click 149; check 401; click 149; expect 666 \"" + Replaced(s.Text(2938), "$PROGRAM", "Notely") + "\" 30; "
                       "click 2";
  PILOTRUN run = PilotRun("\"" + s.InstallDir + "\\setup.exe\" -remove " + s.Tag, script, 120000);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  // The copy in TEMP holds the removal's mutex until it ends.
  for (int i = 0; i < 200; i++) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "OxLan_Uninstall_Notely");
    if (!mutex) break;
    CloseHandle(mutex);
    Sleep(100);
  }
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << "the removal ran";
  SetEnvironmentVariableA("PATH", oldPath.c_str());

  for (const std::string& folder : {s.Dist, s.InstallDir, onPath})
    EXPECT_TRUE(Markers(folder).empty()) << folder << ": " << (Markers(folder).empty() ? "" : Markers(folder)[0]);
}

// A language library with start-up code planted as setupenglish.dll (in a download folder
// beside setup.exe): the installation and its removal take their texts and pages from it, and
// its code never runs, neither in the distribution folder, nor installed, nor in the removal's
// copy in TEMP.
TEST(Planted, LanguageLibraryWithStartUpCodeRunsNothing) {
  SCENARIO s("ScPlantedLang");
  std::string planted = s.Dist + "\\setupenglish.dll";
  ASSERT_TRUE(CopyFileA(PilotProgramPath("plantedlanguage.dll").c_str(), planted.c_str(), FALSE));
  WATCHEDRUN install = RunWatched(s.Command("/VERYSILENT"));
  ASSERT_TRUE(install.Ended);
  EXPECT_EQ(install.Exit, 0u);
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  std::string command;
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
  WATCHEDRUN removal = RunWatched(command + " /VERYSILENT \"/LOGIT:" + s.Dist + "\\remove.log\"");
  ASSERT_TRUE(removal.Ended);
  EXPECT_EQ(removal.Exit, 0u);
  ExpectRemoved(s);
  for (const std::string& folder : {s.Dist, s.InstallDir})
    EXPECT_TRUE(Markers(folder).empty()) << folder << ": " << (Markers(folder).empty() ? "" : Markers(folder)[0]);
  std::string log = ReadFile(s.Dist + "\\setup.log") + ReadFile(s.Dist + "\\remove.log");
  EXPECT_NE(log.find("LoadResourceLibrary " + planted + " handle="), std::string::npos) << log;
  // The removal's copy in TEMP leaves its marker beside itself, in a folder of its own.
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((std::string(temp) + "*").c_str(), &found);
  for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileA(h, &found)) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != '.') {
      EXPECT_TRUE(Markers(std::string(temp) + found.cFileName).empty()) << found.cFileName;
    }
  }
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
  s.Forget();
}

// A run folder planted as a link to a folder of someone else's files: a completed installation
// neither journals through it nor deletes through it, and logs why.
TEST(Planted, RunFolderThatIsALink) {
  SCENARIO s("ScPlantedLink", UnattendedKeys());
  std::string data = ShellFolder(CSIDL_COMMON_APPDATA);
  std::string base = data + "\\OxLan Setup", link = base + "\\" + s.Tag;
  std::string victim = data + "\\ScPlantedLinkVictim";
  RemoveTree(victim);
  CreateDirectoryA(victim.c_str(), nullptr);
  WriteFile(victim + "\\keep.txt", "someone else's");
  WriteFile(victim + "\\journal", "someone else's journal");
  CreateDirectoryA(base.c_str(), nullptr);
  ASSERT_TRUE(MakeHostLink(victim, link));
  ASSERT_TRUE(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);

  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "linked run folder");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  EXPECT_EQ(ReadFile(victim + "\\keep.txt"), "someone else's");
  EXPECT_EQ(ReadFile(victim + "\\journal"), "someone else's journal");
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("is not used and not deleted through: "), std::string::npos) << log;
  EXPECT_TRUE(RunHostShell("rm -f '" + UnixPath(link) + "'"));
  RemoveTree(victim);
  RemoveDirectoryA(base.c_str());
  s.Forget();
}

// An IniKey that is no plain name (".." would make the run folder the common data folder
// itself): the run folder gets a plain name of its own, and a completed installation leaves
// the files of the data folder alone.
TEST(Planted, IniKeyThatIsNoPlainName) {
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.push_back({"IniKey", ".."});
  SCENARIO s("ScBadKey", keys);
  std::string data = ShellFolder(CSIDL_COMMON_APPDATA), marker = data + "\\ScBadKey-marker.txt";
  std::string record = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\..";
  WriteFile(marker, "the data folder's");
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "IniKey ..");
  EXPECT_TRUE(FileExists(s.InstallDir + "\\notely.exe"));
  EXPECT_EQ(ReadFile(marker), "the data folder's");
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("SETUP::CopyJournal begins in " + data + "\\OxLan Setup"), std::string::npos) << log;
  EXPECT_NE(log.find("\\__ for "), std::string::npos) << log;
  DeleteFileA(marker.c_str());
  // Deleted only as the subkey ".." that the enumeration lists, never as a path.
  HKEY uninstall;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, record.substr(0, record.size() - 3).c_str(), 0, KEY_READ, &uninstall) ==
      ERROR_SUCCESS) {
    char name[256];
    bool listed = false;
    for (DWORD i = 0, n = sizeof name; RegEnumKeyExA(uninstall, i, name, &n, nullptr, nullptr, nullptr, nullptr) ==
                                       ERROR_SUCCESS; i++, n = sizeof name)
      listed = listed || strcmp(name, "..") == 0;
    RegCloseKey(uninstall);
    if (listed) RegDeleteTree(HKEY_LOCAL_MACHINE, record);
  }
  s.Forget();
}

}  // namespace
