// The KIV hooks called directly for each reason, with a test step table, gSetupConfig and the
// install state set by the test: the inserted pages, the previous version found in the
// registry, the hint and the existing-data check of the directory page, "admin.ini" byte for
// byte, the records of older versions, the data folder at removal, the start of the product,
// and the KIV4 hook's question and take-over. Questions are answered by the pilot.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "hooks/kivhookcommon.h"
#include "hooks/kivsetuphooks.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "tests/hooks/kivfixture.h"
#include "tests/support/testfolders.h"
#include "tests/tools/pilot/pilot_client.h"

using namespace kivtest;

namespace {

const char kOxLan[] = "Software\\OxLan";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

HMODULE English() { return LoadBeside("setupenglish.dll"); }

std::string Str(int id) { return OSYS::GetStringFromResource(id).Safe(); }

// A text as a value of a table file writes it.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

typedef int(WINAPI* HOOK)(int, int, INT_PTR, INT_PTR, INT_PTR, INT_PTR);

// A stand-in for the install-directory page: entry 201 and hint 202 in a hidden window.
class DIRECTORYPAGE {
 public:
  explicit DIRECTORYPAGE(const std::string& folder) {
    Window = CreateWindowA("STATIC", "page", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
    CreateWindowA("EDIT", folder.c_str(), WS_CHILD, 0, 0, 50, 10, Window, (HMENU)201, nullptr,
                  nullptr);
    CreateWindowA("STATIC", "", WS_CHILD, 0, 20, 50, 10, Window, (HMENU)202, nullptr, nullptr);
  }
  ~DIRECTORYPAGE() { DestroyWindow(Window); }
  std::string Hint() const {
    char text[512] = "";
    GetDlgItemTextA(Window, 202, text, sizeof text);
    return text;
  }
  HWND Window;
};

class KivHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(English(), nullptr) << "setupenglish.dll";
    gResourceModule = English();
    Root = CurrentDir() + "\\kivhook";
    RemoveTree(Root);
    MakeDirs(Root);
    Install = Root + "\\Program";
    MakeDirs(Install);
    DeleteFileA("admin.ini.bak");
    // Only the product's own keys: other tests keep theirs under the same key.
    for (const char* k : {"KIV4", "KIV5", "KIV6"})
      DeleteKey(HKEY_CURRENT_USER, std::string(kOxLan) + "\\" + k);
    DeleteKey(HKEY_CURRENT_USER, "Software\\Kiv-A-Tel ");
    for (const char* k : {"KIV", "KIV4", "KIV5", "KIV6"})
      DeleteKey(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\" + k);
    DeleteKey(HKEY_CURRENT_USER, kRexxKey);
    gSetupConfig.Parse("IniKey=KIV6\nAppName=KIV\n");
    gInstallDir = Install.c_str();
    gInstallType = "0";
    gAllUsersGroup = "0";
    SETUP::Kiv6Hook().Reset();
    SETUP::Kiv5Hook().Reset();
    SETUP::ResetKiv4Hook();
  }
  void TearDown() override {
    RemoveTree(Root);
    DeleteFileA("admin.ini.bak");
  }
  std::string Root, Install;
};

TEST_F(KivHookTest, PagesGoBeforeTheAdvertisingStep) {
  struct {
    HOOK hook;
    const char* source;
  } hooks[] = {{SETUP::NewSetupHookKIV6, "kivsetuphook6"}, {SETUP::NewSetupHookKIV5, "kivsetuphook5"}};
  for (const auto& h : hooks) {
    std::vector<STEP> steps(15, STEP{0, 0, 0, 0, nullptr, nullptr, 0});
    for (int id = STEPWELCOME; id <= STEPFINISH; id++) steps[id - 1].idstep = id;
    steps[14].idstep = STEPCLOSING;
    int before = gAssertFailures;
    EXPECT_EQ(h.hook(HOOKSTEPS, 0, 0, 0, 0, (INT_PTR)steps.data()), 1);
    EXPECT_EQ(gAssertFailures, before) << h.source;
    std::vector<int> ids;
    for (const STEP& s : steps) ids.push_back(s.idstep);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 16, 15, 6, 7, 0, 0, 0, 0, 0, 9})) << h.source;
    EXPECT_EQ(steps[5].iddialog, IDD_KIV_USAGE);
    EXPECT_EQ(steps[5].idtitle, IDS_KIV_USAGE_TITLE);
    EXPECT_EQ(steps[5].idsubtitle, IDS_KIV_USAGE_SUBTITLE);
    EXPECT_EQ(steps[6].iddialog, IDD_KIV_DATAFOLDER);
    EXPECT_EQ(steps[6].idtitle, IDS_KIV_DATAFOLDER_TITLE);
    EXPECT_EQ(steps[6].idsubtitle, IDS_KIV_DATAFOLDER_SUBTITLE);
    EXPECT_TRUE(steps[5].callback && steps[6].callback && steps[5].callback != steps[6].callback);
  }
}

struct VALUE {
  const char* key;  // below HKEY_CURRENT_USER
  const char* name;
  const char* text;
};

TEST_F(KivHookTest, PreviousVersionFromTheRegistry) {
  const std::string k5 = "Software\\OxLan\\KIV5", k4 = "Software\\OxLan\\KIV4",
                    k3 = "Software\\Kiv-A-Tel ";
  struct {
    const char* name;
    std::vector<VALUE> values;
    const char* home6;
    const char* work6;
    const char* version6;
    const char* home5;  // what the KIV5 hook finds
  } cases[] = {
      {"nothing", {}, "", "<null>", "", ""},
      {"KIV5 with both folders",
       {{k5.c_str(), "%KIV%", "C:\\KIV5"}, {k5.c_str(), "%KIVFILES%", "C:\\KIV5 Data"}},
       "C:\\KIV5", "C:\\KIV5 Data", "V5", "C:\\KIV5"},
      {"KIV5 without its data folder counts as none; KIV4 next",
       {{k5.c_str(), "%KIV%", "C:\\KIV5"}, {k4.c_str(), "HomePath", "C:\\KIV4"},
        {k4.c_str(), "WorkPath", "C:\\KIV4 Work"}},
       "C:\\KIV4", "C:\\KIV4 Work", "V4", "C:\\KIV4"},
      {"KIV4 without a work folder: no version tag",
       {{k4.c_str(), "HomePath", "C:\\KIV4"}}, "C:\\KIV4", "C:\\KIV4", "", "C:\\KIV4"},
      {"KIV4 key without HomePath, then the old KIV3",
       {{k4.c_str(), "WorkPath", "C:\\W"}, {k3.c_str(), "HomePath", "C:\\KIV3"}}, "C:\\KIV3",
       "<null>", "V3", ""},
      {"the KIV5 hook prefers KIV4 over an earlier KIV5",
       {{k4.c_str(), "HomePath", "C:\\KIV4"}, {k5.c_str(), "%KIV%", "C:\\KIV5"},
        {k5.c_str(), "%KIVFILES%", "C:\\KIV5 Data"}},
       "C:\\KIV5", "C:\\KIV5 Data", "V5", "C:\\KIV4"},
      {"empty values count as absent", {{k4.c_str(), "HomePath", ""}, {k5.c_str(), "%KIV%", ""}},
       "", "", "", ""},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const VALUE& v : c.values) SetText(HKEY_CURRENT_USER, v.key, v.name, v.text);
    SETUP::NewSetupHookKIV6(HOOKINIT, 9, 0, 0, 0, (INT_PTR)&gSetupConfig);
    KIVHOOK& h6 = SETUP::Kiv6Hook();
    EXPECT_STREQ(h6.HomePath.Safe(), c.home6) << c.name;
    EXPECT_STREQ(h6.WorkPath.IsNull() ? "<null>" : h6.WorkPath.Text(), c.work6) << c.name;
    EXPECT_STREQ(h6.OldVersion.Safe(), c.version6) << c.name;
    EXPECT_EQ(h6.Language, 9);
    SETUP::NewSetupHookKIV5(HOOKINIT, 7, 0, 0, 0, (INT_PTR)&gSetupConfig);
    EXPECT_STREQ(SETUP::Kiv5Hook().HomePath.Safe(), c.home5) << c.name;
  }
}

TEST_F(KivHookTest, DirectoryPageHintAndExistingData) {
  struct {
    const char* name;
    TREE folder;
    const char* installType;
    bool emptyEntry;
    int found6, found5;
    bool adminMoved;  // admin.ini went to admin.ini.bak in the current folder
  } cases[] = {
      {"empty folder", {}, "0", false, 0, 0, false},
      {"empty entry", {}, "0", true, 1, 1, false},
      {"phonebk", {{"PHONEBK", "x"}}, "0", false, 1, 1, false},
      {"standard.cfg", {{"Options\\standard.cfg", "x"}}, "0", false, 1, 1, false},
      {"standard.kiv alone", {{"options\\standard.kiv", "x"}}, "0", false, 1, 1, false},
      {"standard.kfg: KIV6 data only", {{"options\\standard.kfg", "x"}}, "0", false, 1, 0, false},
      {"admin.ini of a new install is set aside", {{"admin.ini", "old"}}, "0", false, 0, 0, true},
      {"admin.ini of a repair stays and counts", {{"admin.ini", "old"}}, "1", false, 1, 1, false},
  };
  struct {
    HOOK hook;
    KIVHOOK& state;
    int hint;
    bool kiv6;
  } hooks[] = {{SETUP::NewSetupHookKIV6, SETUP::Kiv6Hook(), IDS_KIV6_DIRECTORY_HINT, true},
               {SETUP::NewSetupHookKIV5, SETUP::Kiv5Hook(), IDS_KIV5_DIRECTORY_HINT, false}};
  for (const auto& h : hooks) {
    for (const auto& c : cases) {
      SetUp();
      WriteTree(Install, c.folder);
      gInstallType = c.installType;
      SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", "C:\\KIV4");
      h.hook(HOOKINIT, 9, 0, 0, 0, 0);
      DIRECTORYPAGE page(c.emptyEntry ? "" : Install);
      h.hook(HOOKSTEPENTER, STEPDIRECTORY, 0, (INT_PTR)page.Window, 0, 0);
      EXPECT_EQ(page.Hint(), std::string(c.installType) == "0" ? Str(h.hint) : "") << c.name;
      h.hook(HOOKSTEPLEAVE, STEPDIRECTORY, 0, (INT_PTR)page.Window, 0, STEPNEXT);
      EXPECT_EQ(h.state.DataFound, h.kiv6 ? c.found6 : c.found5) << c.name << " " << h.hint;
      EXPECT_EQ(Exists(Install + "\\admin.ini"), c.folder.count("admin.ini") && !c.adminMoved)
          << c.name;
      EXPECT_EQ(GetFile("admin.ini.bak"), c.adminMoved ? "old" : "<missing>") << c.name;
    }
  }
  // No previous version: no hint. An earlier backup is never overwritten, and the folder's
  // admin.ini then stays (and counts as KIV data).
  SetUp();
  SETUP::NewSetupHookKIV6(HOOKINIT, 9, 0, 0, 0, 0);
  PutFile(Install + "\\admin.ini", "current");
  PutFile("admin.ini.bak", "earlier");
  DIRECTORYPAGE page(Install);
  SETUP::NewSetupHookKIV6(HOOKSTEPENTER, STEPDIRECTORY, 0, (INT_PTR)page.Window, 0, 0);
  EXPECT_EQ(page.Hint(), "");
  SETUP::NewSetupHookKIV6(HOOKSTEPLEAVE, STEPDIRECTORY, 0, (INT_PTR)page.Window, 0, 0);
  EXPECT_EQ(GetFile("admin.ini.bak"), "earlier");
  EXPECT_EQ(GetFile(Install + "\\admin.ini"), "current");
  EXPECT_EQ(SETUP::Kiv6Hook().DataFound, 1);
}

// Runs the two added pages of KIV6 without showing them (the configuration skips both).
int RunKiv6Pages(SETUPDIALOGBOX& frame) {
  DATADIALOG usage(IDD_KIV_USAGE, frame.Hwnd(), English());
  DATADIALOG folder(IDD_KIV_DATAFOLDER, frame.Hwnd(), English());
  int r1 = SETUP::Kiv6Hook().UsagePage(&frame, &usage);
  int r2 = SETUP::Kiv6Hook().DataFolderPage(&frame, &folder);
  return r1 * 1000 + r2;
}

TEST_F(KivHookTest, AdminIniByteForByte) {
  struct {
    const char* name;
    const char* config;  // besides the keys that skip both pages
    bool script;         // the install folder holds "Script"
    const char* adminIni;
    const char* recorded;  // "%KIVFILES%" in the uninstall record, "<none>" when not written
  } cases[] = {
      {"usage 4, misc 2, own folder in the profile",
       "InstallKivUsageType=4\nInstallKivUsageTypeMisc=3\nInstallKivDataFolderType=1\n", false,
       "ConfigDataFolder=\"%USERPROFILE%\\KIV6 Files\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"4\"\r\nSetupSubsystems=\"21200000.11200000\"",
       "%USERPROFILE%\\KIV6 Files"},
      {"usage 5, misc 1, application data",
       "InstallKivUsageType=5\nInstallKivUsageTypeMisc=2\nInstallKivDataFolderType=5\n", false,
       "ConfigDataFolder=\"%APPDATA%\\KIV6\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"5\"\r\nSetupSubsystems=\"11100000.11100000\"",
       "<none>"},
      {"usage 2, misc 0, the install folder itself with a Script folder",
       "InstallKivUsageType=2\nInstallKivUsageTypeMisc=1\nInstallKivDataFolderType=4\n"
       "InstallKivCustomDirectory=$INSTALL\n",
       true,
       "ConfigDataFolder=\"$INSTALL\"\r\nDefaultScriptFolder=\"$INSTALL\\Script\"\r\n"
       "SetupCreatedConfig=yes\r\nSetupDefaultConfig=\"2\"\r\n"
       "SetupSubsystems=\"12000000.11000000\"",
       "$INSTALL"},
      {"defaults: usage 5, misc 2, below the install folder", "InstallKivDataFolderType=2\n",
       false,
       "ConfigDataFolder=\"$INSTALL\\Userfiles\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"5\"\r\nSetupSubsystems=\"11200000.11200000\"",
       "$INSTALL\\Userfiles"},
  };
  auto fill = [this](std::string s) {
    for (size_t at; (at = s.find("$INSTALL")) != std::string::npos;) s.replace(at, 8, Install);
    return s;
  };
  for (const auto& c : cases) {
    SetUp();
    // Backslashes are escaped in a table file.
    std::string config = c.config;
    for (size_t at; (at = config.find("$INSTALL")) != std::string::npos;)
      config.replace(at, 8, Escaped(Install));
    gSetupConfig.Parse(STRING(("IniKey=KIV6\nInstallSkipKivUsageType=1\n"
                               "InstallSkipKivDataFolder=1\n" + config).c_str()));
    if (c.script) MakeDirs(Install + "\\Script");
    MakeKey(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\KIV6");
    MakeKey(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6");
    SetText(HKEY_CURRENT_USER, "Software\\Oxlan\\KIV6", "UserConfigFolder", "C:\\old");
    SETUP::NewSetupHookKIV6(HOOKINIT, 9, 0, 0, 0, 0);
    SETUPDIALOGBOX frame("KIV test", "Stay?", -1);
    EXPECT_EQ(RunKiv6Pages(frame), STEPNEXT * 1000 + STEPNEXT) << c.name;
    EXPECT_EQ(GetFile(Install + "\\admin.ini"), fill(c.adminIni)) << c.name;
    EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\KIV6", "%KIVFILES%"),
              fill(c.recorded))
        << c.name;
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6", "SetupForceWorkdir"),
              "dword:2");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, "Software\\Oxlan\\KIV6", "UserConfigFolder"), "<none>");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kRexxKey, "GlobalSCBs"), "dword:0");
  }
  // The data folder is created, placeholders expanded.
  char appdata[MAX_PATH] = "";
  GetEnvironmentVariableA("APPDATA", appdata, sizeof appdata);
  EXPECT_TRUE(Exists(std::string(appdata) + "\\KIV6"));

  // KIV5's data folders; its all-users folder carries SharedInstall.
  KIVHOOK& h5 = SETUP::Kiv5Hook();
  h5.Language = 9;
  EXPECT_EQ(std::string(h5.DataFolder(4, "").Safe()), "%ALLUSERPROFILE%");
  EXPECT_EQ(std::string(h5.DataFolder(1, "").Safe()), "%USERPROFILE%\\KIV Files");
  EXPECT_EQ(std::string(h5.DataFolder(3, "").Safe()), Install + "\\Userfiles");
  EXPECT_EQ(std::string(h5.DataFolder(5, "D:\\x").Safe()), "D:\\x");
  EXPECT_EQ(std::string(h5.DataFolder(9, "").Safe()), "%USERPROFILE%\\KIV Files");
  h5.Language = 7;
  EXPECT_EQ(std::string(h5.DataFolder(3, "").Safe()), Install + "\\Benutzerdateien");
  h5.UsageType = "4";
  h5.SetSubsystems(2);
  EXPECT_EQ(std::string(h5.AdminIni("%ALLUSERPROFILE%", 4).Safe()),
            "ConfigDataFolder=\"%ALLUSERPROFILE%\"\nSharedInstall=yes\nSetupCreatedConfig=yes\n"
            "SetupDefaultConfig=\"4\"\nSetupSubsystems=\"21200000.11200000\"");
}

TEST_F(KivHookTest, ReinstallSkipsThePagesAndWritesTheSecondForm) {
  for (const char* type : {"1", "2"}) {
    SetUp();
    gInstallType = type;
    MakeKey(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6");
    SETUP::NewSetupHookKIV6(HOOKINIT, 9, 0, 0, 0, 0);
    SETUPDIALOGBOX frame("KIV test", "Stay?", -1);
    EXPECT_EQ(RunKiv6Pages(frame), STEPPASS * 1000 + STEPPASS);
    EXPECT_EQ(GetFile(Install + "\\admin.ini"),
              "ConfigDataFolder=\"%KIV%\"\r\nInstallerConfig=yes\r\n");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6", "SetupForceWorkdir"), "dword:1");
  }
  // An admin.ini that exists stays as it is; a missing product key is not created.
  SetUp();
  gInstallType = "1";
  PutFile(Install + "\\admin.ini", "mine");
  SETUPDIALOGBOX frame("KIV test", "Stay?", -1);
  EXPECT_EQ(RunKiv6Pages(frame), STEPPASS * 1000 + STEPPASS);
  EXPECT_EQ(GetFile(Install + "\\admin.ini"), "mine");
  DeleteFileA((Install + "\\admin.ini").c_str());
  RunKiv6Pages(frame);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6"));
}

TEST_F(KivHookTest, TakeOverQuestionOnTheDataFolderPage) {
  struct {
    const char* name;
    const char* version;  // which key is prepared: V4 (HomePath and WorkPath) or V5
    bool options;         // the old folder holds Options
    const char* answer;   // the pilot's answer, null: no question expected
    const char* force;
  } cases[] = {
      {"V4, yes", "V4", true, "yes", "dword:1"},
      {"V4, no", "V4", true, "no", "dword:2"},
      {"V4 without Options: no question", "V4", false, nullptr, "dword:2"},
      {"V5, yes", "V5", true, "yes", "dword:1"},
  };
  for (const auto& c : cases) {
    SetUp();
    gSetupConfig.Parse(STRING((std::string("IniKey=KIV6\nInstallSkipKivUsageType=1\n"
                                           "InstallSkipKivDataFolder=1\nInstallKivDataFolderType=4\n"
                                           "InstallKivCustomDirectory=") +
                               Escaped(Root) + "\\\\Data\n")
                                  .c_str()));
    std::string old = Root + "\\Old";
    if (c.options) WriteTree(old, {{"Options\\standard.cfg", "Path=\"" + old + "\\dl\"\r\n"}});
    MakeDirs(old);
    MakeKey(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6");
    if (std::string(c.version) == "V4") {
      SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", old);
      SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "WorkPath", old);
    } else {
      SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV5", "%KIV%", Root + "\\Program5");
      SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV5", "%KIVFILES%", old);
    }
    SETUP::NewSetupHookKIV6(HOOKINIT, 9, 0, 0, 0, 0);
    SETUPDIALOGBOX frame("KIV test", "Stay?", -1);
    std::string home = std::string(c.version) == "V4" ? old : Root + "\\Program5";
    PILOTSESSION pilot(c.answer ? std::string("answer ") + c.answer + " \"" + Str(IDS_SETUP_CAPTION) + "\""
                                : std::string("timeout 2; answer yes"));
    RunKiv6Pages(frame);
    std::string report;
    int pilotExit = pilot.Finish(&report);
    EXPECT_EQ(pilotExit, c.answer ? 0 : 1) << c.name << "\n" << report;
    if (c.answer) {
      EXPECT_NE(report.find(home), std::string::npos) << c.name << "\n" << report;
    }
    bool copied = c.answer && std::string(c.answer) == "yes";
    EXPECT_EQ(GetFile(Root + "\\Data\\Options\\standard.cfg"),
              copied ? (std::string(c.version) == "V4" ? "Path=\"%KIVFILES%\\dl\"\r\n"
                                                       : "Path=\"" + old + "\\dl\"\r\n")
                     : "<missing>")
        << c.name;
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6", "SetupForceWorkdir"), c.force)
        << c.name;
  }
}

TEST_F(KivHookTest, OlderRecordsInTheSameFolder) {
  struct RECORD {
    const char* key;
    bool sameFolder;
  };
  struct {
    const char* name;
    HOOK hook;
    std::vector<RECORD> records;
    const char* startmenuFrom;      // the record whose program group reason 9 takes
    std::vector<std::string> kept;  // records left afterwards
    bool groupRemoved;
    bool newGroupIsOld;             // StartmenuName names the older group's folder
  } cases[] = {
      {"KIV6: KIV4 in the same folder", SETUP::NewSetupHookKIV6,
       {{"KIV4", true}, {"KIV", false}}, "KIV4", {"KIV"}, true, false},
      {"KIV6: KIV5 alone keeps its group", SETUP::NewSetupHookKIV6, {{"KIV5", true}}, "KIV5", {},
       false, false},
      {"KIV6: KIV5 before KIV4", SETUP::NewSetupHookKIV6, {{"KIV4", true}, {"KIV5", true}}, "KIV5",
       {}, true, false},
      {"KIV6: nothing in the same folder", SETUP::NewSetupHookKIV6,
       {{"KIV4", false}, {"KIV5", false}}, nullptr, {"KIV4", "KIV5"}, false, false},
      {"KIV5: KIV4 keeps its group", SETUP::NewSetupHookKIV5, {{"KIV4", true}}, "KIV4", {}, false,
       false},
      {"KIV5: KIV removes its group", SETUP::NewSetupHookKIV5, {{"KIV", true}}, "KIV", {}, true,
       false},
      {"KIV5: a KIV5 record is not its business", SETUP::NewSetupHookKIV5,
       {{"KIV5", true}, {"KIV4", false}}, nullptr, {"KIV4", "KIV5"}, false, false},
      {"KIV6: KIV4's group is the new one", SETUP::NewSetupHookKIV6, {{"KIV4", true}}, "KIV4", {},
       false, true},
      {"KIV5: KIV's group is the new one", SETUP::NewSetupHookKIV5, {{"KIV", true}}, "KIV", {},
       false, true},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const RECORD& r : c.records) {
      std::string key = std::string(kUninstall) + "\\" + r.key;
      SetText(HKEY_LOCAL_MACHINE, key, "UninstallPath",
              r.sameFolder ? Lower(Install) + "\\" : Root + "\\Elsewhere");
      std::string group = Root + "\\Group " + r.key;
      SetText(HKEY_LOCAL_MACHINE, key, "UninstallStartmenu", group);
      WriteTree(group, {{"KIV.lnk", "link"}, {"Help.url", "url"}});
      MakeKey(HKEY_LOCAL_MACHINE, key + "\\Sub");
    }
    gProgramGroupDir = "C:\\new group";
    if (c.newGroupIsOld) gProgramGroupDir = (Root + "\\GROUP " + c.startmenuFrom + "\\").c_str();
    c.hook(HOOKGROUPCHOSEN, 0, 0, 0, 0, (INT_PTR)&gProgramGroupDir);
    c.hook(HOOKSHORTCUTSDONE, 0, 0, 0, 0, (INT_PTR) "KIV6");
    std::vector<std::string> kept;
    for (const char* k : {"KIV", "KIV4", "KIV5"})
      if (KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\" + k)) kept.push_back(k);
    EXPECT_EQ(kept, c.kept) << c.name;
    for (const RECORD& r : c.records) {
      std::string group = Root + "\\Group " + r.key;
      bool gone = c.groupRemoved && c.startmenuFrom && std::string(r.key) == c.startmenuFrom;
      EXPECT_EQ(Exists(group), !gone) << c.name << " " << r.key;
      EXPECT_EQ(Exists(group + "\\KIV.lnk"), !gone) << c.name << " " << r.key;
    }
  }
}

TEST_F(KivHookTest, DataFolderAtRemoval) {
  struct {
    const char* name;
    const char* folder;  // below the root; null: no value
    INT_PTR removeAll;
    const char* answer;  // null: no question expected
    bool deleted;
  } cases[] = {
      {"KIV in the last component, yes", "Docs\\KIV6 Files", 1, "yes", true},
      {"KIV in the last component, no", "Docs\\kiv6 files", 1, "no", false},
      {"folder named Data: no question", "KIV6\\Data", 1, nullptr, false},
      {"without remove-everything nothing is asked", "Docs\\KIV6 Files", 0, nullptr, false},
      {"no value", nullptr, 1, nullptr, false},
  };
  for (const auto& c : cases) {
    SetUp();
    std::string folder = c.folder ? Root + "\\" + c.folder : Root + "\\none";
    WriteTree(folder, {{"Options\\standard.cfg", "x"}, {"a.txt", "a"}});
    if (c.folder) SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6", "%KIVFILES%", folder);
    PILOTSESSION pilot(c.answer ? std::string("answer ") + c.answer + " \"KIV Uninstall\""
                                : std::string("timeout 2; answer yes"));
    SETUP::NewSetupHookKIV6(HOOKREMOVESTART, 0, 0, 0, 0, c.removeAll);
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), c.answer ? 0 : 1) << c.name << "\n" << report;
    if (c.answer) {
      EXPECT_NE(report.find(folder), std::string::npos) << c.name << "\n" << report;
    }
    EXPECT_EQ(Exists(folder), !c.deleted) << c.name;
  }
}

TEST_F(KivHookTest, ProductStartsAtTheEnd) {
  ASSERT_TRUE(CopyFileA(PilotProgramPath("startprobe.exe").c_str(), (Install + "\\kiv.exe").c_str(),
                        FALSE));
  SETUP::NewSetupHookKIV6(HOOKFINISHED, 1, 0, 0, 0, 0);
  std::string out;
  for (int i = 0; i < 100 && (out = GetFile(Install + "\\startprobe.out")) == "<missing>"; i++)
    Sleep(100);
  EXPECT_NE(Lower(out).find(Lower(Install)), std::string::npos) << out;
}

TEST_F(KivHookTest, Kiv4QuestionAndTakeOver) {
  struct {
    const char* name;
    bool home;          // a KIV4 key with HomePath
    TREE target;        // the chosen folder before
    bool sameFolder;    // the chosen folder is the earlier one
    const char* answer; // null: no question
    bool copied;
  } cases[] = {
      {"another folder, yes", true, {}, false, "yes", true},
      {"another folder, no", true, {}, false, "no", false},
      {"a folder with phonebk", true, {{"phonebk", "mine"}}, false, nullptr, false},
      {"a folder with kiv.exe", true, {{"kiv.exe", "x"}}, false, nullptr, false},
      {"the earlier folder itself", true, {}, true, nullptr, false},
      {"no HomePath", false, {}, false, nullptr, false},
  };
  for (const auto& c : cases) {
    SetUp();
    std::string old = Root + "\\KIV4", target = c.sameFolder ? old : Root + "\\New";
    WriteTree(old, {{"OPTIONS\\standard.cfg", "cfg"}, {"SCRIPT\\a.rex", "rexx"}, {"PHONEBK", "hosts"}});
    WriteTree(target, c.target);
    if (c.home) SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", old);
    SETUP::NewSetupHookKIV4(HOOKINIT, 9, 0, 0, 0, 0);
    DIRECTORYPAGE page(target);
    PILOTSESSION pilot(c.answer ? std::string("answer ") + c.answer + " \"KIV Setup\""
                                : std::string("timeout 2; answer yes"));
    SETUP::NewSetupHookKIV4(HOOKSTEPLEAVE, STEPDIRECTORY, 0, (INT_PTR)page.Window, 0, STEPNEXT);
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), c.answer ? 0 : 1) << c.name << "\n" << report;
    SETUP::NewSetupHookKIV4(HOOKCOPYDONE, 0, 0, 0, 0, 0);
    EXPECT_EQ(GetFile(target + "\\SCRIPT\\a.rex"), c.copied || c.sameFolder ? "rexx" : "<missing>")
        << c.name;
    EXPECT_EQ(GetFile(target + "\\PHONEBK"),
              c.copied || c.sameFolder ? "hosts" : c.target.count("phonebk") ? "mine" : "<missing>")
        << c.name;
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kRexxKey, "GlobalSCBs"), "dword:0") << c.name;
  }
  // A later visit of the page with a folder holding KIV files cancels an earlier yes.
  SetUp();
  std::string old = Root + "\\KIV4";
  WriteTree(old, {{"SCRIPT\\a.rex", "rexx"}});
  SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", old);
  SETUP::NewSetupHookKIV4(HOOKINIT, 9, 0, 0, 0, 0);
  {
    DIRECTORYPAGE first(Root + "\\New");
    PILOTSESSION pilot("answer yes");
    SETUP::NewSetupHookKIV4(HOOKSTEPLEAVE, STEPDIRECTORY, 0, (INT_PTR)first.Window, 0, STEPBACK);
    EXPECT_EQ(pilot.Finish(), 0);
  }
  WriteTree(Root + "\\Other", {{"phonebk", "mine"}});
  DIRECTORYPAGE second(Root + "\\Other");
  SETUP::NewSetupHookKIV4(HOOKSTEPLEAVE, STEPDIRECTORY, 0, (INT_PTR)second.Window, 0, STEPNEXT);
  SETUP::NewSetupHookKIV4(HOOKCOPYDONE, 0, 0, 0, 0, 0);
  EXPECT_FALSE(Exists(Root + "\\Other\\SCRIPT"));
  EXPECT_FALSE(Exists(Root + "\\New\\SCRIPT"));
}

}  // namespace
