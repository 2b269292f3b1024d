// The pages that the KIV5 and KIV6 hooks add, run in the wizard frame and driven by the pilot:
// the labels and enable rules of the data-folder page, the usage choice and its list, and what
// Next on both pages writes (admin.ini, the record's "%KIVFILES%", SetupForceWorkdir).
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

const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

HMODULE English() { return LoadBeside("setupenglish.dll"); }

// "$INSTALL" and "$ROOT" of a case filled in.
std::string Fill(std::string s, const std::string& install, const std::string& root) {
  for (size_t at; (at = s.find("$INSTALL")) != std::string::npos;) s.replace(at, 8, install);
  for (size_t at; (at = s.find("$ROOT")) != std::string::npos;) s.replace(at, 5, root);
  return s;
}

typedef int(WINAPI* HOOK)(int, int, INT_PTR, INT_PTR, INT_PTR, INT_PTR);

int Next(SETUPDIALOGBOX*, DATADIALOG*) { return STEPNEXT; }
int Pass(SETUPDIALOGBOX*, DATADIALOG*) { return STEPPASS; }
int Close(SETUPDIALOGBOX*, DATADIALOG*) { return STEPCANCEL; }

// The tail of an install table: program group, advertising, finish, free slots, closing slot;
// the hook puts its pages in.
std::vector<STEP> Steps(HOOK hook) {
  std::vector<STEP> steps(8, STEP{0, 0, 0, 0, nullptr, nullptr, 0});
  steps[0] = STEP{STEPGROUP, IDS_SETUP_CAPTION, IDS_SETUP_CAPTION, IDD_KIV_USAGE, nullptr, Next, 0};
  steps[1] = STEP{STEPADV, IDS_SETUP_CAPTION, IDS_SETUP_CAPTION, IDD_KIV_USAGE, nullptr, Pass, 0};
  steps[2] = STEP{STEPFINISH, IDS_SETUP_CAPTION, IDS_SETUP_CAPTION, IDD_KIV_USAGE, nullptr, Close, 0};
  steps[7].idstep = STEPCLOSING;
  hook(HOOKSTEPS, 0, 0, 0, 0, (INT_PTR)steps.data());
  return steps;
}

struct PAGECASE {
  const char* name;
  HOOK hook;
  const char* product;
  const char* allUsersGroup;
  const char* script;               // pilot lines between the page headings
  std::vector<std::string> seen;    // dump lines the pilot must report; "\n": line ends there
  const char* adminIni;             // $INSTALL: the install folder
  const char* recorded;
  const char* kiv4 = nullptr;       // folders of an earlier KIV4 ("Options", "Options|Script")
  const char* force = "dword:2";    // SetupForceWorkdir afterwards
};

TEST(KivPages, DrivenByThePilot) {
  ASSERT_NE(English(), nullptr);
  gResourceModule = English();
  const std::string root = CurrentDir() + "\\kivpages", install = root + "\\Program";
  const std::vector<PAGECASE> cases = {
      {"KIV6: usage 4 with all subsystems, own folder", SETUP::NewSetupHookKIV6, "KIV6", "0",
       "click 404; select 501 \"With all subsystems\"; click 149; "
       "expect 666 \"Data folder\"; dump; click 149;",
       {"[401] Button \"In my documents, folder \"KIV6 Files\"\"",
        // Wine reports Windows 7: the program folder is never offered there.
        "[402] Button \"In the program folder ($INSTALL\\Userfiles)\" disabled",
        "[403] Button \"Shared by all users of this computer (KIV6)\" disabled",
        "[201] Edit \"%USERPROFILE%\" disabled", "[101] Button \"B&rowse...\" disabled"},
       "ConfigDataFolder=\"%USERPROFILE%\\KIV6 Files\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"4\"\r\nSetupSubsystems=\"21200000.11200000\"",
       "%USERPROFILE%\\KIV6 Files"},
      {"KIV6: custom folder entered", SETUP::NewSetupHookKIV6, "KIV6", "1",
       "select 501 \"Without subsystems\"; click 149; expect 666 \"Data folder\"; dump; "
       "check 404; settext 201 \"C:\\KIV data\"; click 149;",
       {"[403] Button \"Shared by all users of this computer (KIV6)\"\n"},
       "ConfigDataFolder=\"C:\\KIV data\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"5\"\r\nSetupSubsystems=\"11000000.11000000\"",
       "C:\\KIV data"},
      {"KIV5: all users, shared install", SETUP::NewSetupHookKIV5, "KIV5", "1",
       "click 149; expect 666 \"Data folder\"; dump; check 404; click 149;",
       {"[401] Button \"In my documents, folder \"KIV Files\"\"",
        "[403] Button \"In the program folder ($INSTALL\\Userfiles)\" disabled",
        "[404] Button \"Shared by all users of this computer\"", "[201] Edit \"%USERPROFILE%\" disabled"},
       "ConfigDataFolder=\"%ALLUSERPROFILE%\"\r\nSharedInstall=yes\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"5\"\r\nSetupSubsystems=\"11200000.11200000\"",
       "%ALLUSERPROFILE%"},
      {"KIV5: custom folder is not recorded", SETUP::NewSetupHookKIV5, "KIV5", "0",
       "click 401; click 149; expect 666 \"Data folder\"; dump; check 405; "
       "settext 201 \"C:\\KIV5 data\"; click 149;",
       {"[404] Button \"Shared by all users of this computer\" disabled"},
       "ConfigDataFolder=\"C:\\KIV5 data\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"1\"\r\nSetupSubsystems=\"12200000.11200000\"",
       "<none>"},
      {"KIV5: an earlier KIV4 with Options and Script is taken over", SETUP::NewSetupHookKIV5,
       "KIV5", "0",
       "click 149; expect 666 \"Data folder\"; check 405; settext 201 \"$ROOT\\Data\"; "
       "click 149; answer yes \"OxLan Setup\";",
       {}, "ConfigDataFolder=\"$ROOT\\Data\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"5\"\r\nSetupSubsystems=\"11200000.11200000\"",
       "<none>", "Options|Script", "dword:1"},
      {"KIV5: an earlier KIV4 without Script is not asked about", SETUP::NewSetupHookKIV5,
       "KIV5", "0",
       "click 149; expect 666 \"Data folder\"; check 405; settext 201 \"$ROOT\\Data\"; "
       "click 149;",
       {}, "ConfigDataFolder=\"$ROOT\\Data\"\r\nSetupCreatedConfig=yes\r\n"
       "SetupDefaultConfig=\"5\"\r\nSetupSubsystems=\"11200000.11200000\"",
       "<none>", "Options", "dword:2"},
  };
  for (const PAGECASE& c : cases) {
    RemoveTree(root);
    MakeDirs(install);
    std::string uninstall = std::string(kUninstall) + "\\" + c.product;
    DeleteKey(HKEY_LOCAL_MACHINE, uninstall);
    MakeKey(HKEY_LOCAL_MACHINE, uninstall);
    for (const char* k : {"KIV4", "KIV5", "KIV6"})
      DeleteKey(HKEY_CURRENT_USER, std::string("Software\\OxLan\\") + k);
    MakeKey(HKEY_CURRENT_USER, std::string("Software\\OxLan\\") + c.product);
    gSetupConfig.Parse(STRING((std::string("IniKey=") + c.product + "\n").c_str()));
    const std::string kiv4 = root + "\\KIV4";
    if (c.kiv4) {
      WriteTree(kiv4, {{"Options\\standard.cfg", "Path=\"" + kiv4 + "\\dl\"\r\n"}});
      if (std::string(c.kiv4).find("Script") != std::string::npos)
        WriteTree(kiv4, {{"Script\\a.rex", "rexx"}});
      SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", kiv4);
    }
    gInstallDir = install.c_str();
    gInstallType = "0";
    gAllUsersGroup = c.allUsersGroup;
    SETUP::Kiv6Hook().Reset();
    SETUP::Kiv5Hook().Reset();
    c.hook(HOOKINIT, 9, 0, 0, 0, (INT_PTR)&gSetupConfig);
    std::vector<STEP> steps = Steps(c.hook);
    SETUPDIALOGBOX frame("KIV pages", "Stay?", -1);
    PILOTSESSION pilot(std::string("wait \"KIV pages\"; expect 666 \"Usage type\"; ") +
                       Fill(c.script, install, root) + " expect 2 \"Close\"; click 2");
    int result = frame.Run(steps.data(), STEPFINISH);
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), 0) << c.name << "\n" << report;
    EXPECT_EQ(result, 1) << c.name;
    auto fill = [&install, &root](const std::string& s) { return Fill(s, install, root); };
    for (const std::string& line : c.seen) {
      std::string want = fill(line);
      bool whole = !want.empty() && want.back() == '\n';
      if (whole) want.pop_back();
      size_t at = report.find(want);
      bool ok = at != std::string::npos &&
                (!whole || at + want.size() == report.size() || report[at + want.size()] == '\r' ||
                 report[at + want.size()] == '\n');
      EXPECT_TRUE(ok) << c.name << ": " << line << "\n" << report;
    }
    EXPECT_EQ(GetFile(install + "\\admin.ini"), fill(c.adminIni)) << c.name;
    EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, uninstall, "%KIVFILES%"), fill(c.recorded)) << c.name;
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, std::string("Software\\OxLan\\") + c.product,
                       "SetupForceWorkdir"),
              c.force)
        << c.name;
    if (c.kiv4) {
      bool asked = std::string(c.force) == "dword:1";
      EXPECT_EQ(GetFile(root + "\\Data\\Options\\standard.cfg"),
                asked ? "Path=\"%KIVFILES%\\dl\"\r\n" : "<missing>")
          << c.name;
      EXPECT_EQ(GetFile(root + "\\Data\\Script\\a.rex"), asked ? "rexx" : "<missing>") << c.name;
      EXPECT_EQ(Exists(kiv4 + "\\OptionsV4.bak\\standard.cfg"), asked) << c.name;
    }
  }
  RemoveTree(root);
}

}  // namespace
