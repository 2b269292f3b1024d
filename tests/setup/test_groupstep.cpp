// The program group step in the wizard frame with the language library's page 2005, driven by
// the pilot: shell links and Internet shortcuts in the group and on the desktop, sub-folders,
// the uninstall shortcut, the record, the hook reasons 9 and 10, the presets, the moved group,
// the firewall exceptions through the stand-in and the hand-over to the CE application manager.
// The links are copied to "groupstep-lnk" for groupstep_lnkinfo.sh, which reads them with lnkinfo.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/main.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/uninstallrecord.h"
#include "tests/support/firewallstandin.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testregistry.h"
#include "tests/tools/pilot/pilot_client.h"
#include "tests/watchdog.h"

namespace {

// What a file that is not there reads as, so that a failure says so.
const char kMissing[] = "<missing>";

const char kCaption[] = "Group test";
const char kIniKey[] = "OxlanGroupStepTest";
const char kGroup[] = "Oxlan Group Test";
const char kOptions[] =
    "Kiv 6;*kiv.exe;-start;kiv.exe:0|Manual;viewer.exe;manual.pdf|"
    "Home page;https://www.oxlan.de/kiv|Tools\\Editor;editor.exe";

std::string Folder(int csidl) {
  char path[MAX_PATH + 1] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, 0, path))) return std::string();
  return path;
}

std::string RecordPath() { return std::string(UNINSTALL_ROOTKEY) + "\\" + kIniKey; }

std::string RecordValue(const char* name) { return RegistryText(HKEY_LOCAL_MACHINE, RecordPath(), name); }

void SetRecordValue(const char* name, const std::string& value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, RecordPath().c_str(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(key);
}

// The firewall stand-in in place of the platform's objects for the run of this program.
testing::Environment* const gFirewall =
    testing::AddGlobalTestEnvironment(new FIREWALLSTANDIN(BinDir() + "fwstandin.dll"));

std::vector<std::string> gTrace;

// Reason 9 must carry gProgramGroupDir itself, reason 10 the IniKey.
int WINAPI TraceHook(int reason, int, INT_PTR, INT_PTR, INT_PTR, INT_PTR p6) {
  if (reason == HOOKGROUPCHOSEN) {
    STRING* group = reinterpret_cast<STRING*>(p6);
    gTrace.push_back(std::string("9 ") + (group == &gProgramGroupDir ? group->Safe() : "(other)"));
  } else if (reason == HOOKSHORTCUTSDONE) {
    gTrace.push_back(std::string("10 ") + (p6 ? reinterpret_cast<const char*>(p6) : "<null>"));
  }
  return 1;
}

std::string Joined() {
  std::string out;
  for (const std::string& l : gTrace) out += l + "\n";
  return out;
}

std::string FirewallList() {
  std::string text = ReadFile("fwlist.txt", kMissing), out;
  if (text == "<missing>") return text;
  for (char c : text) out += c == '\t' ? '|' : c;
  return out;
}

class GroupStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static HMODULE english = LoadBeside("setupenglish.dll");
    ASSERT_NE(english, nullptr);
    gResourceModule = english;
    static std::string start;
    if (start.empty()) {
      char dir[MAX_PATH + 1] = "";
      GetCurrentDirectoryA(sizeof dir, dir);
      start = dir;
    }
    SetCurrentDirectoryA(start.c_str());
    run = start + "\\groupstep-run";
    install = run + "\\install";
    lnkOut = start + "\\groupstep-lnk";
    RemoveTree(run);
    CreateDirectoryA(run.c_str(), nullptr);
    CreateDirectoryA(install.c_str(), nullptr);
    CreateDirectoryA(lnkOut.c_str(), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(run.c_str()));
    SetEnvironmentVariableA("OXLAN_FWSTANDIN_LIST", (run + "\\fwlist.txt").c_str());
    for (const char* program : {"kiv.exe", "viewer.exe", "editor.exe", "setup.exe"})
      WriteFile(install + "\\" + program, "MZ");

    userPrograms = Folder(CSIDL_PROGRAMS);
    commonPrograms = Folder(CSIDL_COMMON_PROGRAMS);
    desktop = Folder(CSIDL_DESKTOPDIRECTORY);
    ASSERT_FALSE(userPrograms.empty());
    ASSERT_FALSE(desktop.empty());
    CleanShortcuts();

    gSetupConfig = HASH();
    gSetupConfig.Get("AppName") = "Kiv";
    gSetupConfig.Get("IniKey") = kIniKey;
    gSetupConfig.Get("StartmenuName") = kGroup;
    gSetupConfig.Get("StartmenuOpts") = kOptions;
    gInstallDir = install.c_str();
    gInstallType = "0";
    gProgramGroupDir = STRING();
    gAllUsersGroup = "0";
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, RecordPath().c_str());
    // The copy step made the record before the group step runs.
    SetRecordValue("AppName", "Kiv");
    gTrace.clear();
    fpNewSetupHook = TraceHook;
  }
  void TearDown() override {
    CleanShortcuts();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, RecordPath().c_str());
    fpNewSetupHook = nullptr;
  }
  void CleanShortcuts() {
    RemoveTree(userPrograms + "\\" + kGroup);
    RemoveTree(userPrograms + "\\Old Oxlan Group");
    if (!commonPrograms.empty()) RemoveTree(commonPrograms + "\\" + kGroup);
    DeleteFileA((desktop + "\\Kiv 6.LNK").c_str());
  }

  // Runs the group step (and a closing step behind it); `script` drives the page.
  int RunGroupStep(const std::string& script, std::string* report) {
    STEP steps[] = {
        {STEPGROUP, IDS_GROUP_HEADING, IDS_GROUP_SUBHEADING, IDD_GROUPPAGE, nullptr, GroupStep, 0},
        {STEPFINISH, IDS_GROUP_HEADING, IDS_GROUP_SUBHEADING, IDD_GROUPPAGE, nullptr,
         [](SETUPDIALOGBOX*, DATADIALOG*) { return STEPCANCEL; }, 0},
        {0, 0, 0, 0, nullptr, nullptr, 0},
        {STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0}};
    SETUPDIALOGBOX frame(kCaption, "Stay in the wizard?", -1);
    EXPECT_TRUE(frame.IsValid());
    WATCHDOG dog(90000);
    if (script.empty()) return frame.Run(steps, STEPFINISH);
    PILOTSESSION pilot(script);
    int result = frame.Run(steps, STEPFINISH);
    EXPECT_EQ(pilot.Finish(report), 0) << *report;
    return result;
  }

  std::string run, install, lnkOut, userPrograms, commonPrograms, desktop;
};

TEST_F(GroupStepTest, GroupDesktopUninstallShortcutRecordAndFirewall) {
  gSetupConfig.Get("DesktopIcon") = "2";
  gSetupConfig.Get("StartmenuUninstall") = "1";
  gSetupConfig.Get("AddToFirewall") = "kiv.exe|tool.exe";
  std::string report;
  // The desktop box is offered checked; the page names the group; it is left as it is.
  int result = RunGroupStep(
      "wait \"Group test\" 20; dump; expect 202 \"Program group: Oxlan Group Test\"; click 149", &report);
  EXPECT_EQ(result, 1);
  EXPECT_NE(report.find("[301]"), std::string::npos) << report;

  std::string group = userPrograms + "\\" + kGroup;
  EXPECT_STREQ(gProgramGroupDir.Safe(), group.c_str());
  for (const char* file : {"Kiv 6.LNK", "Manual.LNK", "Home page.URL", "Tools\\Editor.LNK",
                           "Uninstall Kiv.LNK"})
    EXPECT_TRUE(Exists(group + "\\" + file)) << file;
  EXPECT_TRUE(Exists(desktop + "\\Kiv 6.LNK"));
  EXPECT_NE(ReadFile(group + "\\Home page.URL", kMissing).find("URL=https://www.oxlan.de/kiv"),
            std::string::npos)
      << ReadFile(group + "\\Home page.URL", kMissing);

  EXPECT_EQ(RecordValue("UninstallStartmenu"), group);
  EXPECT_EQ(RecordValue("UninstallStartmenuFiles"),
            "Kiv 6|Manual|Home page|Tools\\Editor|Uninstall Kiv");
  EXPECT_EQ(RecordValue("UninstallDesktopFiles"), "Kiv 6");
  EXPECT_EQ(Joined(), "9 " + group + "\n10 " + kIniKey + "\n");
  EXPECT_EQ(FirewallList(), "1|" + install + "\\kiv.exe|Kiv 6\n1|" + install + "\\tool.exe|Kiv\n");
  // The page was shown: its skip key, missing, was read with its default, which stays.
  EXPECT_STREQ(gSetupConfig.Get("InstallSkipStartMenu").Safe(), "0");

  // For lnkinfo, with the install folder named so that the script can find it.
  WriteFile(lnkOut + "\\install-folder.txt", install);
  const char* const copies[][2] = {{"Kiv 6.LNK", "group-kiv6.lnk"},
                                   {"Manual.LNK", "group-manual.lnk"},
                                   {"Tools\\Editor.LNK", "group-editor.lnk"},
                                   {"Uninstall Kiv.LNK", "group-uninstall.lnk"}};
  for (const auto& c : copies)
    EXPECT_TRUE(CopyFileA((group + "\\" + c[0]).c_str(), (lnkOut + "\\" + c[1]).c_str(), FALSE));
  EXPECT_TRUE(
      CopyFileA((desktop + "\\Kiv 6.LNK").c_str(), (lnkOut + "\\desktop-kiv6.lnk").c_str(), FALSE));
}

// No group with the desktop icon: only the desktop link, no group values in the record.
TEST_F(GroupStepTest, NoGroupMakesOnlyTheDesktopLink) {
  gSetupConfig.Get("StartmenuUninstall") = "1";
  std::string report;
  int result =
      RunGroupStep("wait \"Group test\" 20; click 403; check 301; click 149", &report);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(Exists(userPrograms + "\\" + kGroup));
  EXPECT_TRUE(Exists(desktop + "\\Kiv 6.LNK"));
  EXPECT_EQ(RecordValue("UninstallStartmenu"), "<absent>");
  EXPECT_EQ(RecordValue("UninstallStartmenuFiles"), "<absent>");
  EXPECT_EQ(RecordValue("UninstallDesktopFiles"), "Kiv 6");
}

// The page's presets and their effect, without showing the page (InstallSkipStartMenu).
TEST_F(GroupStepTest, PresetsAndRepairDefaults) {
  struct CASE {
    const char* installType;
    const char* programGroup;  // InstallProgramGroup, "" unset
    const char* desktopIcon;   // InstallDesktopIcon, "" unset
    bool common;               // the group lands among the common programs
    const char* groupFiles;    // "" none
    bool desktopLink;
  } cases[] = {
      {"0", "", "", false, "Kiv 6|Manual|Home page|Tools\\Editor", true},
      {"0", "2", "0", true, "Kiv 6|Manual|Home page|Tools\\Editor", false},
      {"1", "", "", false, "", false},  // repair: no group, desktop box unchecked
      {"1", "1", "1", false, "Kiv 6|Manual|Home page|Tools\\Editor", true},
      {"0", "3", "", false, "", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.installType) + " " + c.programGroup + " " + c.desktopIcon);
    SetUp();
    gInstallType = c.installType;
    gSetupConfig.Get("DesktopIcon") = "2";
    gSetupConfig.Get("InstallSkipStartMenu") = "1";
    if (*c.programGroup) gSetupConfig.Get("InstallProgramGroup") = c.programGroup;
    if (*c.desktopIcon) gSetupConfig.Get("InstallDesktopIcon") = c.desktopIcon;
    EXPECT_EQ(RunGroupStep("", nullptr), 1);
    std::string root = c.common ? commonPrograms : userPrograms;
    std::string group = root + "\\" + kGroup;
    EXPECT_STREQ(gProgramGroupDir.Safe(), group.c_str());
    EXPECT_STREQ(gAllUsersGroup.Safe(), c.common ? "1" : "0");
    EXPECT_EQ(RecordValue("UninstallStartmenuFiles"), *c.groupFiles ? c.groupFiles : "<absent>");
    EXPECT_EQ(Exists(group + "\\Manual.LNK"), *c.groupFiles != 0);
    EXPECT_EQ(Exists(desktop + "\\Kiv 6.LNK"), c.desktopLink);
    TearDown();
  }
}

// A group recorded under another name is renamed to the chosen one, with its contents.
TEST_F(GroupStepTest, MovedGroupIsRenamed) {
  std::string old = userPrograms + "\\Old Oxlan Group";
  CreateDirectoryA(old.c_str(), nullptr);
  WriteFile(old + "\\kept.txt", "kept");
  SetRecordValue("UninstallStartmenu", old);
  gSetupConfig.Get("StartmenuOpts") = "Manual;viewer.exe;manual.pdf";
  gSetupConfig.Get("InstallSkipStartMenu") = "1";
  EXPECT_EQ(RunGroupStep("", nullptr), 1);
  std::string group = userPrograms + "\\" + kGroup;
  EXPECT_FALSE(Exists(old));
  EXPECT_EQ(ReadFile(group + "\\kept.txt", kMissing), "kept");
  EXPECT_TRUE(Exists(group + "\\Manual.LNK"));
  EXPECT_EQ(RecordValue("UninstallStartmenu"), group);
}

// A repair in another language names the uninstall shortcut differently: the earlier one, still
// in the group, stays in the record so that the removal takes it too; recorded names that are
// gone, or that would leave the group, are not carried over.
TEST_F(GroupStepTest, EarlierShortcutsStillThereStayRecorded) {
  std::string group = userPrograms + "\\" + kGroup;
  CreateDirectoryA(group.c_str(), nullptr);
  WriteFile(group + "\\Kiv deinstallieren.LNK", "earlier");
  SetRecordValue("UninstallStartmenu", group);
  SetRecordValue("UninstallStartmenuFiles", "Manual|Kiv deinstallieren|Gone|..\\..\\Outside");
  gSetupConfig.Get("StartmenuOpts") = "Manual;viewer.exe;manual.pdf";
  gSetupConfig.Get("StartmenuUninstall") = "1";
  gSetupConfig.Get("InstallSkipStartMenu") = "1";
  EXPECT_EQ(RunGroupStep("", nullptr), 1);
  EXPECT_TRUE(Exists(group + "\\Uninstall Kiv.LNK"));
  EXPECT_EQ(RecordValue("UninstallStartmenuFiles"), "Manual|Uninstall Kiv|Kiv deinstallieren");
}

// Names that would leave the start menu: a shortcut climbing out of the group, a StartmenuName
// climbing out of the programs folder, a recorded old group outside the start menu. Nothing is
// made or renamed outside; the well-formed shortcut is made.
TEST_F(GroupStepTest, NamesOutsideTheStartMenuAreRefused) {
  char full[MAX_PATH];
  std::string group = userPrograms + "\\" + kGroup;
  GetFullPathNameA((group + "\\..\\..\\..\\victim_groupstep\\evil.LNK").c_str(), MAX_PATH, full, nullptr);
  std::string victim = full;
  CreateDirectoryA(victim.substr(0, victim.rfind('\\')).c_str(), nullptr);
  WriteFile(victim, "victim");
  std::string outsideOld = run + "\\outside_group";
  CreateDirectoryA(outsideOld.c_str(), nullptr);
  SetRecordValue("UninstallStartmenu", outsideOld);
  gSetupConfig.Get("StartmenuOpts") = "..\\..\\..\\victim_groupstep\\evil;kiv.exe|Good;kiv.exe";
  gSetupConfig.Get("InstallSkipStartMenu") = "1";
  EXPECT_EQ(RunGroupStep("", nullptr), 1);
  EXPECT_EQ(ReadFile(victim, kMissing), "victim");
  EXPECT_TRUE(Exists(outsideOld)) << "a recorded folder outside the start menu is not renamed";
  EXPECT_TRUE(Exists(group + "\\Good.LNK"));
  EXPECT_EQ(RecordValue("UninstallStartmenuFiles"), "Good");

  CleanShortcuts();
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, RecordPath().c_str());
  GetFullPathNameA((userPrograms + "\\..\\..\\..\\victim_groupname").c_str(), MAX_PATH, full, nullptr);
  std::string climbing = full;
  gSetupConfig.Get("StartmenuName") = "..\\..\\..\\victim_groupname";
  EXPECT_EQ(RunGroupStep("", nullptr), 1);
  EXPECT_FALSE(Exists(climbing)) << "no group outside the programs folder";
  EXPECT_EQ(RecordValue("UninstallStartmenu"), "<absent>");
  DeleteFileA(victim.c_str());
}

// "%PATH%\\" targets: the full name the library search finds; a name it does not find is kept.
TEST_F(GroupStepTest, PathTargetsTakeTheSearchedFullName) {
  gSetupConfig.Get("StartmenuOpts") =
      "Notepad;%PATH%\\notepad.exe|Missing;%PATH%\\oxlan-nosuch.dll";
  gSetupConfig.Get("InstallSkipStartMenu") = "1";
  EXPECT_EQ(RunGroupStep("", nullptr), 1);
  std::string group = userPrograms + "\\" + kGroup;
  char found[MAX_PATH + 1] = "";
  HMODULE notepad = LoadLibraryA("notepad.exe");
  ASSERT_NE(notepad, nullptr);
  GetModuleFileNameA(notepad, found, MAX_PATH);
  FreeLibrary(notepad);
  EXPECT_EQ(RecordValue("UninstallStartmenuFiles"), "Notepad|Missing");
  WriteFile(lnkOut + "\\notepad-path.txt", found);
  EXPECT_TRUE(CopyFileA((group + "\\Notepad.LNK").c_str(), (lnkOut + "\\group-notepad.lnk").c_str(),
                        FALSE));
}

// ActiveSync: no page, the application manager (found under its App Paths key) gets the quoted
// path of pcinstall.ini and the setup caption as its title; nothing else happens.
TEST_F(GroupStepTest, ActiveSyncHandsThePackageToTheApplicationManager) {
  const char* appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";
  std::string manager = run + "\\CEAppMgr.exe";
  ASSERT_TRUE(CopyFileA((BinDir() + "standin_ceappmgr.exe").c_str(), manager.c_str(), FALSE));
  ASSERT_EQ(RegSetValueA(HKEY_LOCAL_MACHINE, appPaths, REG_SZ, manager.c_str(), (DWORD)manager.size()),
            ERROR_SUCCESS);
  char found[MAX_PATH + 1] = "";
  LONG size = sizeof found;
  ASSERT_EQ(RegQueryValueA(HKEY_LOCAL_MACHINE, appPaths, found, &size), ERROR_SUCCESS);
  gCEAppMgrPath = found;
  gSetupConfig.Get("ActiveSyncInstall") = "1";
  EXPECT_EQ(RunGroupStep("", nullptr), 1);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, appPaths);
  EXPECT_EQ(ReadFile(run + "\\ceappmgr.log", kMissing), "\"" + install + "\\pcinstall.ini\"\nOxLan Setup\n");
  EXPECT_FALSE(Exists(userPrograms + "\\" + kGroup));
  EXPECT_EQ(RecordValue("UninstallStartmenu"), "<absent>");
  EXPECT_EQ(Joined(), "");
}

}  // namespace
