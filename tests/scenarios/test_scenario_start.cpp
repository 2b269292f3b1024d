// The start of the setup: the three start errors and the configuration check end it with a
// message before any page, leave nothing behind and end with the could-not-start code; the checks that pass lead to the wizard.
// Where the default directory comes from when an earlier installation is recorded.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "setup/exitcodes.h"
#include "tests/scenarios/scenario.h"

namespace {

const char kSharedTools[] = "Software\\Microsoft\\Shared Tools\\";
const char kCEAppMgr[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";

// `view` 0 is this process's own view of the registry, else KEY_WOW64_64KEY or _32KEY.
void SetText(HKEY root, const std::string& key, const char* name, const std::string& value,
             REGSAM view = 0) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &h,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(h, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(h);
}

void ForgetDaoAndActiveSync() {
  for (const char* sub : {"dao360.dll", "dao350.dll", "DAO350"})
    RegDeleteTree(HKEY_LOCAL_MACHINE, std::string(kSharedTools) + sub);
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kCEAppMgr, view, 0);
}

bool CEAppMgrKeyInAnyView() {
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCEAppMgr, 0, KEY_READ | view, &h) != ERROR_SUCCESS)
      continue;
    RegCloseKey(h);
    return true;
  }
  return false;
}

// A library that loads, under the name that the DAO 3.5 entry leads to (350 becomes 360).
void RegisterDao350(const SCENARIO& s) {
  CreateDirectoryA((s.Dist + "\\dao").c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(PilotProgramPath("setupenglish.dll").c_str(),
                        (s.Dist + "\\dao\\MyDao360.dll").c_str(), FALSE));
  SetText(HKEY_LOCAL_MACHINE, std::string(kSharedTools) + "dao350.dll", "Path",
          s.Dist + "\\dao\\MyDao350.DLL");
}

// In one view only when `view` is given: a 32-bit setup on 64-bit Windows finds the manager in
// the 64-bit view (64-bit Device Center) as well as in its own (older 32-bit ActiveSync).
void RegisterCEAppMgr(const SCENARIO& s, bool fileExists, REGSAM view = 0) {
  std::string path = s.Dist + "\\CEAppMgr.exe";
  if (fileExists) {
    ASSERT_TRUE(CopyFileA((s.Dist + "\\setup.exe").c_str(), path.c_str(), FALSE));
  }
  SetText(HKEY_LOCAL_MACHINE, kCEAppMgr, "", path, view);
}

void RecordEarlierInstallation(const SCENARIO& s, const std::string& folder) {
  SetText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallPath", folder);
}

struct START {
  const char* tag;
  std::vector<CONFIGLINE> changes;
  bool withConfig;
  const char* version;                            // null: the prefix's own
  std::function<void(const SCENARIO&)> prepare;   // null: nothing
  int error;                                      // 0: the wizard starts
  const char* missingKey;                         // the key named by error 2979
};

TEST(Start, ErrorsBeforeAnyPageAndChecksThatPass) {
  const START cases[] = {
      {"ScNoCfg", {}, false, nullptr, nullptr, 2985, nullptr},
      {"ScDaoXP", {{"CheckDll", "other|DAO360"}}, true, "winxp", nullptr, 2986, nullptr},
      {"ScDao350", {{"CheckDll", "dao360"}}, true, "winxp", RegisterDao350, 0, nullptr},
      {"ScDaoVista", {{"CheckDll", "dao360"}}, true, "vista", nullptr, 0, nullptr},
      {"ScDaoOther", {{"CheckDll", "dao350"}}, true, "winxp", nullptr, 0, nullptr},
      {"ScCeNone", {{"ActiveSyncInstall", "1"}}, true, nullptr, nullptr, 2983, nullptr},
      {"ScCeNoFile", {{"ActiveSyncInstall", "1"}}, true, nullptr,
       [](const SCENARIO& s) { RegisterCEAppMgr(s, false); }, 2983, nullptr},
      {"ScCeFound", {{"ActiveSyncInstall", "1"}}, true, nullptr,
       [](const SCENARIO& s) { RegisterCEAppMgr(s, true); }, 0, nullptr},
      {"ScCe64", {{"ActiveSyncInstall", "1"}}, true, nullptr,
       [](const SCENARIO& s) { RegisterCEAppMgr(s, true, KEY_WOW64_64KEY); }, 0, nullptr},
      {"ScCe32", {{"ActiveSyncInstall", "1"}}, true, nullptr,
       [](const SCENARIO& s) { RegisterCEAppMgr(s, true, KEY_WOW64_32KEY); }, 0, nullptr},
      {"ScNoIniKey", {{"IniKey", nullptr}}, true, nullptr, nullptr, 2979, "IniKey"},
      {"ScNoPath", {{"InstallPath", nullptr}}, true, nullptr, nullptr, 2979, "InstallPath"},
      // An earlier installation tells where the product goes, so InstallPath is not needed.
      {"ScNoPathEarlier", {{"InstallPath", nullptr}}, true, nullptr,
       [](const SCENARIO& s) {
         CreateDirectoryA((s.Dist + "\\earlier").c_str(), nullptr);
         RecordEarlierInstallation(s, s.Dist + "\\earlier");
       },
       0, nullptr},
  };
  for (const START& c : cases) {
    ForgetDaoAndActiveSync();
    SCENARIO s(c.tag, c.changes, c.withConfig);
    if (c.version) s.UseWindowsVersion(c.version);
    if (c.prepare) c.prepare(s);
    bool hadKey = KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey());
    std::string script;
    if (c.error) {
      std::string text = s.Text(c.error);
      if (c.missingKey) text = Replaced(text, "$KEY", c.missingKey);
      // Once setup.cfg is read, the boxes name the product.
      std::string caption = c.withConfig ? s.ProductCaption() : s.Text(2900);
      script = "waitbox \"" + caption + "\" 30; expect 65535 " + BoxPattern(text) +
               "; answer ok; exit 1 30";
    } else {
      script = s.Cancel(2912) + "exit 2 30";
    }
    // Could not start (1), or cancelled before anything was installed (2).
    ExpectCompleted(s.Run(script), c.tag, c.error ? 1 : 2);
    // The record stays as it was: only the copy step makes the key.
    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()), hadKey) << c.tag;
    EXPECT_FALSE(DirExists(s.InstallDir)) << c.tag;
    // Looking for the application manager must not register an empty one.
    if (!c.prepare) {
      EXPECT_FALSE(CEAppMgrKeyInAnyView()) << c.tag;
    }
    s.Forget();
  }
  ForgetDaoAndActiveSync();
}

// The directory page of a new installation shows where the product goes: the recorded folder
// of an earlier installation while it exists, else the default made from InstallPath.
TEST(Start, DefaultDirectoryFromTheRecordOrInstallPath) {
  struct Case {
    const char* tag;
    bool recorded, exists;
  } cases[] = {
      {"ScDirNone", false, false},
      {"ScDirKept", true, true},
      {"ScDirGone", true, false},
  };
  for (const Case& c : cases) {
    SCENARIO s(c.tag, {{"InstallSkipInstallType", "1"},
                       {"InstallLicenseAgree", "1"},
                       {"InstallSkipLicense", "1"}});
    std::string earlier = s.Dist + "\\earlier place";
    if (c.exists) CreateDirectoryA(earlier.c_str(), nullptr);
    if (c.recorded) RecordEarlierInstallation(s, earlier);
    std::string expected = c.exists ? earlier : s.InstallDir;
    std::string script = s.Heading(2902) + "expect 201 \"" + expected + "\"; click 2; answer no * 20; exit 2 30";
    ExpectCompleted(s.Run(script), c.tag, 2);
    s.Forget();
  }
}

}  // namespace
