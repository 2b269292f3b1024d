// setup.exe -remove run as the system's software list runs it: an installed product prepared
// by the test (files, uninstall record, shortcuts, file types, autostart value, settings), the
// removal wizard driven by the pilot, and the machine checked from outside afterwards.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/setup/setupchild.h"
#include "tests/support/firewallstandin.h"
#include "tests/support/testregistry.h"
#include "tests/support/testtext.h"

namespace {

const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kPending[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char kRemoved[] = "* has been removed";

std::string Cwd() {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  return cwd;
}

void SetString(HKEY root, const std::string& key, const char* name, const std::string& value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS) << key;
  RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(k);
}

// The data of a value (multi-strings with their zeros), or "<absent>".
std::string ValueOf(HKEY root, const std::string& key, const char* name) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<absent>";
  std::vector<char> data(65536);
  DWORD size = (DWORD)data.size();
  LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, (BYTE*)data.data(), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(data.data(), size) : "<absent>";
}

std::string ShellFolder(const char* name) {
  return ValueOf(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 name).c_str();
}

void Touch(const std::string& path) {
  std::string folder = path.substr(0, path.rfind('\\'));
  SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
  WriteFile(path, "x");
}

// The final instance holds the removal's mutex until it ends.
void WaitForRemovalEnd(const std::string& appName) {
  std::string name = "OxLan_Uninstall_" + appName;
  for (int i = 0; i < 200; i++) {
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!m) return;
    CloseHandle(m);
    Sleep(100);
  }
  ADD_FAILURE() << "the removal of " << appName << " did not end";
}

// One installed product: its folder (with setup.exe and the language libraries), the files a
// record lists, shortcuts, a file type, the autostart value and the settings.
struct PRODUCT {
  std::string Key, Dir, Group, Desktop, Outside, DataDir;

  PRODUCT(const std::string& key, const char* hook = nullptr) : Key(key) {
    Dir = MakeFolder(key, hook);
    Group = ShellFolder("Programs") + "\\group_" + key;
    Desktop = ShellFolder("Desktop") + "\\Remove " + key + ".LNK";
    Outside = Cwd() + "\\outside_" + key + ".txt";
    DataDir = ShellFolder("AppData") + "\\OxLan\\" + key;
    for (const char* f : {"a.exe", "data\\b.ini", "c.dll", "sub\\d.txt", "user.dat"})
      Touch(Dir + "\\" + f);
    for (const char* f : {"Demo.LNK", "Readme.URL"}) Touch(Group + "\\" + f);
    Touch(Desktop);
    Touch(Outside);
    Touch(DataDir + "\\settings.xml");
    std::string record = kUninstallRoot + key;
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, record.c_str());
    SetString(HKEY_LOCAL_MACHINE, record, "AppName", "App" + key);
    SetString(HKEY_LOCAL_MACHINE, record, "Version", "1.5");
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallPath", Dir);
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallPathCreated", "1");
    // An empty entry, a trailing separator, and two entries that point outside the folder.
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallFiles",
              "a.exe|data/b.ini||c.dll|sub/d.txt|..\\outside_" + key + ".txt|" + Outside + "|");
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallProtect", "B.INI");
    // A usable mail setting: the removal starts with its feedback page.
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallEmail", "feedback@example.org;smtp.example.org");
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallStartmenu", Group);
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallStartmenuFiles", "Demo|Readme");
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallDesktopFiles", "Remove " + key);
    SetString(HKEY_LOCAL_MACHINE, record, "UninstallRootClasses", ".rm" + key + "|Rm" + key + ".File");
    SetString(HKEY_CLASSES_ROOT, ".rm" + key, "", "Rm" + key + ".File");
    SetString(HKEY_CLASSES_ROOT, "Rm" + key + ".File\\Shell\\open\\command", "", "x.exe %1");
    SetString(HKEY_CURRENT_USER, kRunKey, key.c_str(), "\"" + Dir + "\\a.exe\"");
    SetString(HKEY_CURRENT_USER, "Software\\OxLan\\" + key, "ApplicationDataDir", DataDir);
    SetString(HKEY_LOCAL_MACHINE, "Software\\OxLan\\" + key, "Licence", "1");
  }

  std::string Record() const { return kUninstallRoot + Key; }
  std::string Title() const { return "App" + Key + " Uninstall"; }

  // What goes in every removal, whatever the choice.
  void ExpectRecordedPartsGone() const {
    for (const char* f : {"a.exe", "c.dll", "sub\\d.txt"})
      EXPECT_FALSE(Exists(Dir + "\\" + f)) << f;
    EXPECT_TRUE(Exists(Outside)) << "entries outside the folder are skipped";
    EXPECT_FALSE(Exists(Group)) << "the emptied group folder goes";
    EXPECT_FALSE(Exists(Desktop));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".rm" + Key));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Rm" + Key + ".File"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Record()));
    EXPECT_EQ(ValueOf(HKEY_CURRENT_USER, kRunKey, Key.c_str()), "<absent>");
  }
};

// TEMP of the child: a fresh, empty folder.
std::string FreshTemp(const std::string& name) {
  std::string temp = Cwd() + "\\temp_" + name;
  RemoveTree(temp);
  CreateDirectoryA(temp.c_str(), nullptr);
  SetEnvironmentVariableA("TEMP", temp.c_str());
  return temp;
}

TEST(Uninstall, KeepDataWithoutTempWithTheHook) {
  PRODUCT p("RmKeep", "full");
  // Without TEMP there is no relaunch: the removal runs here, with the folder's hook library.
  SetEnvironmentVariableA("TEMP", nullptr);
  ASSERT_TRUE(CopyFileA(PilotProgramPath("standin_service.exe").c_str(),
                        (p.Dir + "\\service.exe").c_str(), FALSE));
  std::string script = "answer yes \"" + p.Title() + "\" 20; waitbox \"" + p.Title() + "\" 10; expect 65535 "
                       "\"Cannot copy to temp directory. Local uninstall.\"; answer ok; "
                       "wait \"" + p.Title() + "\" 20; click 149; "
                       "expect 666 \"What to remove\"; check 401; click 149; "
                       "expect 666 \"" + kRemoved + "\" 30; expect 667 \"\"; click 2; exit 0 20";
  ExpectRun(RunSetup(p.Dir, "-remove " + p.Key, script), 0, "keep");
  p.ExpectRecordedPartsGone();
  for (const char* f : {"data\\b.ini", "user.dat", "setup.exe"})
    EXPECT_TRUE(Exists(p.Dir + "\\" + f)) << f;
  EXPECT_TRUE(Exists(p.DataDir + "\\settings.xml"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\OxLan\\" + p.Key));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\OxLan\\" + p.Key));
  std::string service = "|" + p.Dir + "|Oxlan Service-Control\n";
  EXPECT_EQ(ReadFile(p.Dir + "\\service.log"), "/STOP" + service + "/UNINSTALL" + service);

  std::string log = ReadFile(p.Dir + "\\setuphook.log");
  const std::string order[] = {
      "NewSetupHook 3 0 " + p.Key + "\r\n",   "NewSetupHook 5 11 0\r\n",
      "NewSetupHook 6 11 149\r\n",           "NewSetupHook 5 12 0\r\n",
      "NewSetupHook 6 12 149\r\n",           "NewSetupHook 5 7 0\r\n",
      "NewSetupHook 11 0 ",                  "SetupHook 3 " + p.Dir + "\r\n",
      "NewSetupHook 14 0 " + p.Dir + "\r\n", "SetupHook 4 <NULL>\r\n",
      "NewSetupHook 12 0 ",                  "NewSetupHook 6 7 ",
      "NewSetupHook 4 0 ",
  };
  size_t at = 0;
  for (const std::string& line : order) {
    size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << log;
    if (found != std::string::npos) at = found + line.size();
  }
  // Reason 11 carries "keep the data" as 0 in its last slot.
  size_t start = log.find("NewSetupHook 11 0 ");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(log.substr(log.find("\r\n", start) - 8, 8), "00000000") << log;
}

// The folders below `temp` that a removal made for its copy.
std::vector<std::string> RemovalFolders(const std::string& temp) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((temp + "\\OxLanRemoval-*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return found;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) found.push_back(temp + "\\" + data.cFileName);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return found;
}

TEST(Uninstall, EverythingThroughTheCopyInTemp) {
  PRODUCT p("RmAll");
  std::string temp = FreshTemp("all");
  // A program prepared in TEMP under the relaunch's name, which leaves service.log when run.
  ASSERT_TRUE(CopyFileA(PilotProgramPath("standin_service.exe").c_str(), (temp + "\\setup.exe").c_str(),
                        FALSE));
  std::string confirm = "*" + p.Dir + "*";
  std::string script = "anyprocess; answer yes \"" + p.Title() + "\" 20; "
                       "wait \"" + p.Title() + "\" 20; click 149; check 402; click 149; "
                       "waitbox \"" + p.Title() + "\" 10; expect 65535 \"" + confirm + "\"; answer no; "
                       "wait \"" + p.Title() + "\" 10; expect 666 \"What to remove\"; click 149; "
                       "answer yes \"" + p.Title() + "\" 10; wait \"" + p.Title() + "\" 10; "
                       "expect 666 \"" + kRemoved + "\" 30; expect 202 \"*your data*\"; click 2";
  PILOTRUN run = RunSetup(p.Dir, "-remove " + p.Key, script);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  WaitForRemovalEnd("App" + p.Key);
  p.ExpectRecordedPartsGone();
  std::string pending = Lower(ValueOf(HKEY_LOCAL_MACHINE, kPending, "PendingFileRenameOperations"));
  // The copy deleted the first instance's program and libraries once it had ended, then the
  // folder: nothing of it waits for a restart.
  EXPECT_FALSE(Exists(p.Dir)) << "the install folder goes at once";
  EXPECT_EQ(pending.find(Lower(p.Dir)), std::string::npos) << "nothing of the folder waits";
  EXPECT_FALSE(Exists(p.DataDir)) << "the data folder in the application-data place goes";
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\OxLan\\" + p.Key));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\OxLan\\" + p.Key));
  EXPECT_FALSE(Exists(temp + "\\service.log")) << "the prepared program in TEMP ran";
  std::vector<std::string> folders = RemovalFolders(temp);
  ASSERT_EQ(folders.size(), 1u) << "one new folder below TEMP for the copy";
  std::string folder = folders[0];
  for (const char* f : {"setup.exe", "setupenglish.dll", "setupgerman.dll"})
    EXPECT_TRUE(Exists(folder + "\\" + f)) << f;
  // The files of the copy's folder, then the folder itself, go at the next restart.
  size_t last = 0;
  for (const char* f : {"\\setup.exe", "\\setupenglish.dll", "\\setupgerman.dll"}) {
    size_t at = pending.find(Lower(folder + f));
    EXPECT_NE(at, std::string::npos) << f << " not scheduled";
    if (at != std::string::npos) last = std::max(last, at);
  }
  size_t self = pending.rfind(Lower(folder) + std::string(1, '\0'));
  EXPECT_NE(self, std::string::npos) << "the folder is not scheduled";
  if (self != std::string::npos) {
    EXPECT_GT(self, last) << "the folder before its files";
  }
}

// A record whose folder is a system folder: only the listed file goes, whatever the choice.
TEST(Uninstall, EverythingInASystemFolderRemovesOnlyTheLists) {
  std::string desktop = ShellFolder("Desktop");
  ASSERT_FALSE(desktop.empty());
  std::string key = "RmUnsafe", record = kUninstallRoot + key;
  std::string dir = MakeFolder(key);
  Touch(desktop + "\\rm_listed.txt");
  Touch(desktop + "\\rm_sentinel.txt");
  Touch(desktop + "\\rmsub\\inner.txt");
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, record.c_str());
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallPath", desktop);
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallFiles", "rm_listed.txt");
  SetString(HKEY_CURRENT_USER, "Software\\OxLan\\" + key, "ApplicationDataDir", desktop);
  FreshTemp("unsafe");
  // No mail setting: the wizard begins with the remove-mode page.
  std::string script = "wait \"" + key + " Uninstall\" 20; check 402; click 149; "
                       "answer yes \"" + key + " Uninstall\" 10; wait \"" + key + " Uninstall\" 10; expect 666 \"" + std::string(kRemoved) + "\" 30; click 2; exit 0 20";
  ExpectRun(RunSetup(dir, "-remove " + key + " -final", script), 0, "unsafe");
  EXPECT_FALSE(Exists(desktop + "\\rm_listed.txt"));
  EXPECT_TRUE(Exists(desktop + "\\rm_sentinel.txt"));
  EXPECT_TRUE(Exists(desktop + "\\rmsub\\inner.txt"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, record));
  DeleteFileA((desktop + "\\rm_sentinel.txt").c_str());
  DeleteFileA((desktop + "\\rmsub\\inner.txt").c_str());
  RemoveDirectoryA((desktop + "\\rmsub").c_str());
}

// The top-level keys of the classes root.
int ClassesRootKeys() {
  DWORD count = 0;
  RegQueryInfoKeyA(HKEY_CLASSES_ROOT, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr);
  return (int)count;
}

std::string RemoveEverythingScript(const std::string& title, int exitCode = 0) {
  return "wait \"" + title + "\" 20; click 149; check 402; click 149; answer yes \"" + title + "\" 10; "
         "wait \"" + title + "\" 10; expect 666 \"" + std::string(kRemoved) + "\" 30; click 2; exit " +
         std::to_string(exitCode) + " 20";
}

// A record that names system keys, names outside its folders and a group outside the start
// menu, with remove-everything: only the product's own files and keys go.
TEST(Uninstall, HostileRecordTouchesNothingElse) {
  PRODUCT p("RmHostile");
  std::string record = p.Record(), appData = ShellFolder("AppData");
  std::string victim = Cwd() + "\\victim_RmHostile", emptyGroup = Cwd() + "\\emptygroup_RmHostile";
  Touch(victim + "\\evil.LNK");
  Touch(appData + "\\rmhostile_marker.txt");
  CreateDirectoryA(emptyGroup.c_str(), nullptr);
  SetString(HKEY_CLASSES_ROOT, ".rmhtaken", "", "OtherApp.File");
  SetString(HKEY_CLASSES_ROOT, "RmHTaken.File\\Shell", "", "");
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallRootClasses",
            ".rm" + p.Key + "|Rm" + p.Key + ".File|\\|OxRmRoot|CLSID|OxRmClsid|*|OxRmStar|"
            ".txt|txtfile|.oxrmx|CLSID|.rmhtaken|RmHTaken.File|\\");
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallStartmenu", emptyGroup);
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallDesktopFiles", "..\\..\\..\\..\\victim_RmHostile\\evil");
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallFiles",
            "a.exe|c.dll|sub/d.txt|%APPDATA%\\rmhostile_marker.txt|" + victim + "\\evil.LNK");
  int keysBefore = ClassesRootKeys();
  FreshTemp("hostile");
  // The program runs from the folder it removes: it waits for the next restart, and says so.
  ExpectRun(RunSetup(p.Dir, "-remove " + p.Key + " -final", RemoveEverythingScript(p.Title(), 3010)),
            3010, "hostile");
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".rm" + p.Key));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Rm" + p.Key + ".File"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "RmHTaken.File")) << "the product's class goes";
  EXPECT_EQ(ValueOf(HKEY_CLASSES_ROOT, ".rmhtaken", ""), std::string("OtherApp.File") + '\0')
      << "an extension another program took over stays";
  for (const char* key : {"CLSID", "*", ".txt", "txtfile"})
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  EXPECT_GE(ClassesRootKeys(), keysBefore - 3) << "only the product's keys went";
  EXPECT_TRUE(Exists(emptyGroup)) << "an empty folder outside the start menu stays";
  EXPECT_TRUE(Exists(victim + "\\evil.LNK"));
  EXPECT_TRUE(Exists(appData + "\\rmhostile_marker.txt"));
  // The folder the installation created goes as a whole; the running program at the restart.
  EXPECT_FALSE(Exists(p.Dir + "\\user.dat"));
  EXPECT_FALSE(Exists(p.Dir + "\\data"));
  std::string pending = Lower(ValueOf(HKEY_LOCAL_MACHINE, kPending, "PendingFileRenameOperations"));
  EXPECT_NE(pending.find(Lower(p.Dir + "\\setup.exe")), std::string::npos) << "program not scheduled";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, record));
  SHDeleteKeyA(HKEY_CLASSES_ROOT, ".rmhtaken");
  DeleteFileA(p.Desktop.c_str());
  DeleteFileA((appData + "\\rmhostile_marker.txt").c_str());
}

// Remove-everything where the installation did not create the folder (no mark, or a folder of
// the system whatever the mark says): the recorded files and their emptied folders go, the
// folder and everything else in it stay.
TEST(Uninstall, EverythingInAFolderNotCreatedByTheInstallation) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  struct Case {
    const char* key;
    const char* mark;  // null: no mark
    std::string dir;
  } cases[] = {
      {"RmNoMark", nullptr, ""},
      {"RmExisted", "0", ShellFolder("Personal") + "\\rmexisted"},
      {"RmBelowWin", "1", std::string(windows) + "\\rmbelowwin"},
  };
  for (const Case& c : cases) {
    PRODUCT p(c.key);
    std::string dir = c.dir.empty() ? p.Dir : c.dir;
    for (const char* f : {"a.exe", "data\\b.ini", "c.dll", "sub\\d.txt", "user.dat", "other\\keep.txt"})
      Touch(dir + "\\" + f);
    SetString(HKEY_LOCAL_MACHINE, p.Record(), "UninstallPath", dir);
    HKEY k;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, p.Record().c_str(), 0, KEY_ALL_ACCESS, &k);
    RegDeleteValueA(k, "UninstallPathCreated");
    RegCloseKey(k);
    if (c.mark) SetString(HKEY_LOCAL_MACHINE, p.Record(), "UninstallPathCreated", c.mark);
    FreshTemp(c.key);
    ExpectRun(RunSetup(p.Dir, "-remove " + p.Key + " -final", RemoveEverythingScript(p.Title())), 0,
              c.key);
    for (const char* f : {"a.exe", "c.dll", "sub\\d.txt"}) EXPECT_FALSE(Exists(dir + "\\" + f)) << c.key << " " << f;
    EXPECT_FALSE(Exists(dir + "\\sub")) << c.key << ": the emptied folder goes";
    for (const char* f : {"data\\b.ini", "user.dat", "other\\keep.txt"})
      EXPECT_TRUE(Exists(dir + "\\" + f)) << c.key << " " << f;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, p.Record())) << c.key;
  }
}

// A record whose UninstallPath is empty, "." or relative counts as missing: nothing is removed.
TEST(Uninstall, UnusableUninstallPathCountsAsMissing) {
  for (const char* path : {"", ".", "rmrelative", "C:rel", "C:\\Program Files\\..\\Windows"}) {
    PRODUCT p("RmBadPath");
    SetString(HKEY_LOCAL_MACHINE, p.Record(), "UninstallPath", path);
    FreshTemp("badpath");
    ExpectRun(RunSetup(p.Dir, "-remove " + p.Key,
                       BoxScript(p.Title().c_str(),
                                 "Files missing or this software has already been uninstalled!", 1)),
              1, path);
    EXPECT_TRUE(Exists(p.Dir + "\\a.exe")) << path;
    EXPECT_TRUE(Exists(p.Desktop)) << path;
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".rm" + p.Key)) << path;
  }
}

// A product below the Windows CE application manager's folder: the manager runs instead of the
// remove-mode page, and everything goes.
TEST(Uninstall, ProductOfTheApplicationManager) {
  const char appPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";
  std::string manager = Cwd() + "\\cemgr", product = manager + "\\Device\\RmCe";
  std::string key = "RmCe", record = kUninstallRoot + key;
  std::string dir = MakeFolder(key);
  SHCreateDirectoryExA(nullptr, manager.c_str(), nullptr);
  DeleteFileA((manager + "\\ceappmgr.log").c_str());
  ASSERT_TRUE(CopyFileA(PilotProgramPath("standin_ceappmgr.exe").c_str(),
                        (manager + "\\CEAppMgr.exe").c_str(), FALSE));
  Touch(product + "\\app.cab");
  Touch(product + "\\user\\notes.txt");
  SetString(HKEY_LOCAL_MACHINE, appPaths, "", manager + "\\CEAppMgr.exe");
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, record.c_str());
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallPath", product);
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallPathCreated", "1");
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallFiles", "app.cab");
  std::string script = "wait \"RmCe Uninstall\" 20; expect 666 \"" + std::string(kRemoved) +
                       "\" 30; expect 202 \"*your data*\"; click 2; exit 0 20";
  ExpectRun(RunSetup(dir, "-remove " + key + " -final", script), 0, "ce");
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, appPaths);
  EXPECT_EQ(ReadFile(manager + "\\ceappmgr.log"), "\nOxLan Uninstall\n");
  EXPECT_FALSE(Exists(product)) << "everything goes";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, record));
}

// The exceptions the record lists leave the firewall's list (the stand-in firewall of the tests,
// registered under the platform's class ids for this run); others stay.
TEST(Uninstall, FirewallExceptionsOfTheRecordGo) {
  FIREWALLSTANDIN standin(PilotProgramPath("fwstandin.dll"));
  ASSERT_NO_FATAL_FAILURE(standin.SetUp());
  std::string key = "RmFw", record = kUninstallRoot + key;
  std::string dir = MakeFolder(key), list = Cwd() + "\\fwlist_" + key + ".txt";
  SetEnvironmentVariableA("OXLAN_FWSTANDIN_LIST", list.c_str());
  WriteFile(list, "1\t" + dir + "\\a.exe\tApp\n1\tC:\\Other\\b.exe\tOther\n");
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, record.c_str());
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallPath", dir);
  SetString(HKEY_LOCAL_MACHINE, record, "UninstallFirewall", "a.exe||");
  std::string script = "wait \"RmFw Uninstall\" 20; click 149; expect 666 \"" +
                       std::string(kRemoved) + "\" 30; click 2; exit 0 20";
  ExpectRun(RunSetup(dir, "-remove " + key + " -final", script), 0, "firewall");
  standin.TearDown();
  EXPECT_EQ(ReadFile(list), "1\tC:\\Other\\b.exe\tOther\n");
}

// Without TEMP, or with fewer than two "setup*.dll" beside the program, the removal stays here.
TEST(Uninstall, LocalRemovalWhenTheCopyIsImpossible) {
  struct Case {
    const char* key;
    bool temp;
    const char* dropLibrary;
  } cases[] = {{"RmNoTemp", false, nullptr}, {"RmOneLib", true, "setupgerman.dll"}};
  for (const Case& c : cases) {
    PRODUCT p(c.key);
    std::string temp = FreshTemp(c.key);
    if (!c.temp) SetEnvironmentVariableA("TEMP", nullptr);
    if (c.dropLibrary) {
      ASSERT_TRUE(DeleteFileA((p.Dir + "\\" + c.dropLibrary).c_str()));
    }
    std::string script = "answer yes \"" + p.Title() + "\" 20; waitbox \"" + p.Title() + "\" 10; expect 65535 "
                         "\"Cannot copy to temp directory. Local uninstall.\"; answer ok; "
                         "wait \"" + p.Title() + "\" 20; expect 666 \"Your opinion\"; click 2; "
                         "answer no; exit 2 20";
    ExpectRun(RunSetup(p.Dir, "-remove " + p.Key, script), 2, c.key);
    EXPECT_FALSE(Exists(temp + "\\setup.exe")) << c.key;
    EXPECT_TRUE(Exists(p.Dir + "\\a.exe")) << c.key;
  }
}

TEST(Uninstall, NoRecordGivesTheErrorBoxAndMakesNoKey) {
  std::string key = "RmMissing", record = kUninstallRoot + key;
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, record.c_str());
  std::string dir = MakeFolder(key);
  ExpectRun(RunSetup(dir, "-remove " + key,
                     BoxScript((key + " Uninstall").c_str(),
                               "Files missing or this software has already been uninstalled!", 1)),
            1, "missing");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, record));
}

// Empty values are missing ones: a nameless record is called by its key, one without a folder
// is no record. (setup.cfg without AppName writes an empty AppName.)
TEST(Uninstall, EmptyValuesOfTheRecordCountAsMissing) {
  PRODUCT p("RmNoName");
  SetString(HKEY_LOCAL_MACHINE, p.Record(), "AppName", "");
  FreshTemp("noname");
  std::string script = "wait \"RmNoName Uninstall\" 20; expect 65535 \"*RmNoName*\"; answer no; "
                       "exit 2 20";
  ExpectRun(RunSetup(p.Dir, "-remove " + p.Key, script), 2, "no name");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, p.Record()));

  SetString(HKEY_LOCAL_MACHINE, p.Record(), "UninstallPath", "");
  ExpectRun(RunSetup(p.Dir, "-remove " + p.Key,
                     BoxScript("RmNoName Uninstall",
                               "Files missing or this software has already been uninstalled!", 1)),
            1, "no folder");
  EXPECT_TRUE(Exists(p.Dir + "\\a.exe"));
}

TEST(Uninstall, NoToTheConfirmationChangesNothing) {
  PRODUCT p("RmNo");
  std::string temp = FreshTemp("no");
  std::string script = "wait \"" + p.Title() + "\" 20; expect 65535 \"*AppRmNo*\"; answer no; exit 2 20";
  ExpectRun(RunSetup(p.Dir, "-remove " + p.Key, script), 2, "no");
  EXPECT_FALSE(Exists(temp + "\\setup.exe"));
  EXPECT_TRUE(Exists(p.Dir + "\\a.exe"));
  EXPECT_TRUE(Exists(p.Desktop));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, p.Record()));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".rm" + p.Key));
}

TEST(Uninstall, SecondRemovalDoesNotStart) {
  PRODUCT p("RmTwice");
  HANDLE running = CreateMutexA(nullptr, FALSE, "OxLan_Uninstall_AppRmTwice");
  ASSERT_TRUE(running);
  // One box says why nothing happens; no confirmation or wizard comes before or after it.
  ExpectRun(RunSetup(p.Dir, "-remove " + p.Key,
                     "waitbox \"" + p.Title() + "\" 10; expect 65535 \"Another setup or removal of App" + p.Key +
                         " is running*\"; answer ok; exit 1618 10"),
            1618, "second");
  CloseHandle(running);
  EXPECT_TRUE(Exists(p.Dir + "\\a.exe"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, p.Record()));
}

// The copy in TEMP starts while the first instance may still hold the mutex.
TEST(Uninstall, RelaunchedCopyWaitsForTheFirstInstance) {
  PRODUCT p("RmWait");
  HANDLE first = CreateMutexA(nullptr, FALSE, "OxLan_Uninstall_AppRmWait");
  ASSERT_TRUE(first);
  std::thread release([first] {
    Sleep(1500);
    CloseHandle(first);
  });
  std::string script = "wait \"" + p.Title() + "\" 20; expect 666 \"Your opinion\"; click 2; "
                       "answer no; exit 2 20";
  PILOTRUN run = RunSetup(p.Dir, "-remove " + p.Key + " -final", script);
  release.join();
  ExpectRun(run, 2, "wait");
  EXPECT_TRUE(Exists(p.Dir + "\\a.exe")) << "cancelled before the removal";
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, p.Record()));
}

// A keep-data removal through the copy in TEMP of a product whose folder holds nothing else:
// with CopyToDest recorded, the program and its libraries go once the first instance has ended,
// and the folder with them, nothing waiting for a restart; an older record without that value
// leaves them and the folder as before.
TEST(Uninstall, CopyToDestFilesGoWithTheFolderAtOnce) {
  struct Case {
    const char* key;
    bool recorded;
  } cases[] = {{"RmCopied", true}, {"RmOldRecord", false}};
  for (const Case& c : cases) {
    PRODUCT p(c.key);
    DeleteFileA((p.Dir + "\\user.dat").c_str());
    SetString(HKEY_LOCAL_MACHINE, p.Record(), "UninstallProtect", "");
    if (c.recorded)
      SetString(HKEY_LOCAL_MACHINE, p.Record(), "UninstallCopyToDest",
                "setup.exe|setupenglish.dll|setupgerman.dll");
    FreshTemp(c.key);
    std::string script = "anyprocess; answer yes \"" + p.Title() + "\" 20; wait \"" + p.Title() +
                         "\" 20; click 149; check 401; click 149; expect 666 \"" + kRemoved +
                         "\" 30; click 2";
    PILOTRUN run = RunSetup(p.Dir, "-remove " + p.Key, script);
    EXPECT_EQ(run.PilotExit, 0) << c.key << run.Report;
    EXPECT_TRUE(run.ChildEnded && run.ChildExit == 0) << c.key << " " << run.ChildExit;
    WaitForRemovalEnd("App" + p.Key);
    p.ExpectRecordedPartsGone();
    EXPECT_FALSE(Exists(p.Dir + "\\data")) << c.key << ": the emptied folder goes";
    for (const char* f : {"setup.exe", "setupenglish.dll", "setupgerman.dll"})
      EXPECT_EQ(Exists(p.Dir + "\\" + f), !c.recorded) << c.key << " " << f;
    EXPECT_EQ(Exists(p.Dir), !c.recorded) << c.key;
    std::string pending = Lower(ValueOf(HKEY_LOCAL_MACHINE, kPending, "PendingFileRenameOperations"));
    EXPECT_EQ(pending.find(Lower(p.Dir)), std::string::npos) << c.key << ": nothing waits for a restart";
  }
}

// A file of the record held open by another program: it is scheduled for deletion at the next
// restart and named in the log, the record goes, and the silent run ends with 3010, not 0.
TEST(Uninstall, FileInUseWaitsForTheRestartAndTheRunSaysSo) {
  PRODUCT p("RmInUse");
  std::string log = Cwd() + "\\inuse.log", held = p.Dir + "\\a.exe";
  DeleteFileA(log.c_str());
  FreshTemp("inuse");
  HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  PILOTRUN run = RunSetup(p.Dir, "-remove " + p.Key + " /VERYSILENT \"/LOGIT:" + log + "\"", "exit 3010 60");
  CloseHandle(file);
  ExpectRun(run, 3010, "in use");
  WaitForRemovalEnd("App" + p.Key);
  EXPECT_TRUE(Exists(held)) << "held open: it could not go now";
  for (const char* f : {"c.dll", "sub\\d.txt"}) EXPECT_FALSE(Exists(p.Dir + "\\" + f)) << f;
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, p.Record())) << "deleted or scheduled: the record goes";
  std::string pending = Lower(ValueOf(HKEY_LOCAL_MACHINE, kPending, "PendingFileRenameOperations"));
  EXPECT_NE(pending.find(Lower(held) + std::string(1, '\0')), std::string::npos) << "not scheduled";
  std::string text = Lower(ReadFile(log));
  EXPECT_NE(text.find("waits for the next restart: " + Lower(held)), std::string::npos) << text;
  EXPECT_NE(text.find("reported exit code 3010"), std::string::npos) << "the first instance's line";
  DeleteFileA(held.c_str());
}

// Only a record with a usable mail setting gives the removal its feedback page; without one the
// wizard begins with the remove-mode page.
TEST(Uninstall, NoUsableMailSettingNoFeedbackPage) {
  for (const char* setting : {(const char*)nullptr, "nobody;nohost", ""}) {
    PRODUCT p("RmNoMail");
    if (setting)
      SetString(HKEY_LOCAL_MACHINE, p.Record(), "UninstallEmail", setting);
    else
      SHDeleteValueA(HKEY_LOCAL_MACHINE, p.Record().c_str(), "UninstallEmail");
    FreshTemp("nomail");
    std::string script = "wait \"" + p.Title() + "\" 20; expect 666 \"What to remove\"; click 2; "
                         "answer no; exit 2 20";
    ExpectRun(RunSetup(p.Dir, "-remove " + p.Key + " -final", script), 2, setting ? setting : "none");
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, p.Record()));
  }
}

}  // namespace
