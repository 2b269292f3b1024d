// A whole installation of KIV 6.01 by setup.exe, driven by the pilot as a user would do it, on a
// machine with an earlier KIV4: the hint on the directory page, the two added pages, the
// take-over question, and afterwards admin.ini, the record's "%KIVFILES%", the migrated
// settings, the older record in the same folder removed with its group, and the product started.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/hooks/kivfixture.h"
#include "tests/scenarios/scenario.h"

namespace {

const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

TEST(KivInstall, Kiv601OverAnEarlierKiv4) {
  SCENARIO s("KIV6", {{"AppName", "KIV"},
                      {"AppVersion", "6.01"},
                      {"FileTypes", nullptr},
                      {"CopyToDest", "setup.exe|setupenglish.dll|setupgerman.dll|kiv.exe"}});
  ASSERT_TRUE(CopyFileA(PilotProgramPath("startprobe.exe").c_str(), (s.Dist + "\\kiv.exe").c_str(),
                        FALSE));
  const std::string root = CurrentDir() + "\\kivinstall";
  const std::string old = root + "\\KIV4", data = root + "\\KIV6 Data";
  const std::string oldGroup = root + "\\KIV4 group";
  RemoveTree(root);
  kivtest::WriteTree(old, {{"Options\\standard.cfg", "Path=\"" + old + "\\dl\"\r\n"},
                           {"Script\\logon.rex", "rexx"}});
  kivtest::WriteTree(oldGroup, {{"KIV4.lnk", "link"}});
  for (const char* k : {"KIV4", "KIV5", "KIV6"})
    kivtest::DeleteKey(HKEY_CURRENT_USER, std::string("Software\\OxLan\\") + k);
  kivtest::DeleteKey(HKEY_CURRENT_USER, kivtest::kRexxKey);
  kivtest::SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", old);
  kivtest::SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "WorkPath", old);
  kivtest::MakeKey(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6");
  // The earlier KIV4 was installed into the folder that KIV 6.01 takes now.
  std::string record4 = std::string(kUninstall) + "KIV4";
  kivtest::DeleteKey(HKEY_LOCAL_MACHINE, record4);
  kivtest::SetText(HKEY_LOCAL_MACHINE, record4, "UninstallPath", s.InstallDir);
  kivtest::SetText(HKEY_LOCAL_MACHINE, record4, "UninstallStartmenu", oldGroup);

  auto page = [&s](int heading) {
    return "wait \"KIV Setup\" 30; expect 666 " + Prefix(s.Text(heading)) + " 30; ";
  };
  std::string script =
      page(2912) + "click 149; " + page(2904) + "check 301; click 149; " + page(2902) +
      "expect 202 " + Prefix(s.Text(3014)) + "; click 149; " + page(2906) + "expect 201 " +
      Prefix(s.Text(2911)) + " 120; click 149; " + page(2916) + "uncheck 301; click 149; " +
      page(2922) + "check 404; select 501 \"With all subsystems\"; click 149; " + page(2920) +
      "check 404; settext 201 \"" + data + "\"; click 149; answer yes \"KIV Setup\" 20; " +
      page(2914) + "click 149; " + page(2918) + "click 2; answer ok \"KIV Setup\" 30; exit 0 60";
  ExpectCompleted(s.Run(script), "KIV 6.01");

  EXPECT_EQ(kivtest::GetFile(s.InstallDir + "\\admin.ini"),
            "ConfigDataFolder=\"" + data + "\"\r\nSetupCreatedConfig=yes\r\n"
            "SetupDefaultConfig=\"4\"\r\nSetupSubsystems=\"21200000.11200000\"");
  EXPECT_EQ(kivtest::GetValue(HKEY_LOCAL_MACHINE, s.UninstallKey(), "%KIVFILES%"), data);
  EXPECT_EQ(kivtest::GetValue(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6", "SetupForceWorkdir"),
            "dword:1");
  EXPECT_EQ(kivtest::GetValue(HKEY_CURRENT_USER, kivtest::kRexxKey, "GlobalSCBs"), "dword:0");
  EXPECT_EQ(kivtest::GetFile(data + "\\Options\\standard.cfg"), "Path=\"%KIVFILES%\\dl\"\r\n");
  EXPECT_EQ(kivtest::GetFile(data + "\\Script\\logon.rex"), "rexx");
  EXPECT_EQ(kivtest::GetFile(data + "\\Previous Version Files (Backup)\\Options\\standard.cfg"),
            "Path=\"" + old + "\\dl\"\r\n");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, record4));
  EXPECT_FALSE(Exists(oldGroup));
  std::string started;
  for (int i = 0; i < 100; i++) {
    started = kivtest::GetFile(s.InstallDir + "\\startprobe.out");
    if (started != "<missing>") break;
    Sleep(100);
  }
  EXPECT_NE(Lower(started).find(Lower(s.InstallDir)), std::string::npos)
      << started;
  s.Forget();
  RemoveTree(root);
}

TEST(KivInstall, Kiv520OverAnEarlierKiv4) {
  SCENARIO s("KIV5", {{"AppName", "KIV"}, {"AppVersion", "5.20"}, {"FileTypes", nullptr}});
  const std::string root = CurrentDir() + "\\kivinstall5";
  const std::string old = root + "\\KIV4", data = root + "\\KIV5 Data";
  const std::string oldGroup = root + "\\KIV group";
  RemoveTree(root);
  kivtest::WriteTree(old, {{"Options\\standard.cfg", "Path=\"" + old + "\\dl\"\r\n"},
                           {"Colortable.cfg", "colours"}, {"Script\\logon.rex", "rexx"}});
  kivtest::WriteTree(oldGroup, {{"KIV.lnk", "link"}});
  for (const char* k : {"KIV4", "KIV5", "KIV6"})
    kivtest::DeleteKey(HKEY_CURRENT_USER, std::string("Software\\OxLan\\") + k);
  kivtest::SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", old);
  kivtest::MakeKey(HKEY_CURRENT_USER, "Software\\OxLan\\KIV5");
  // The oldest KIV lived in the same folder: its record and its group go.
  std::string record = std::string(kUninstall) + "KIV";
  kivtest::DeleteKey(HKEY_LOCAL_MACHINE, record);
  kivtest::SetText(HKEY_LOCAL_MACHINE, record, "UninstallPath", s.InstallDir);
  kivtest::SetText(HKEY_LOCAL_MACHINE, record, "UninstallStartmenu", oldGroup);

  auto page = [&s](int heading) {
    return "wait \"KIV Setup\" 30; expect 666 " + Prefix(s.Text(heading)) + " 30; ";
  };
  std::string script =
      page(2912) + "click 149; " + page(2904) + "check 301; click 149; " + page(2902) +
      "expect 202 " + Prefix(s.Text(3013)) + "; click 149; " + page(2906) + "expect 201 " +
      Prefix(s.Text(2911)) + " 120; click 149; " + page(2916) + "uncheck 301; click 149; " +
      page(2922) + "check 401; click 149; " + page(2920) + "check 405; settext 201 \"" + data +
      "\"; click 149; answer yes \"KIV Setup\" 20; " + page(2914) + "click 149; " + page(2918) +
      "click 2; answer ok \"KIV Setup\" 30; exit 0 60";
  ExpectCompleted(s.Run(script), "KIV 5.20");

  EXPECT_EQ(kivtest::GetFile(s.InstallDir + "\\admin.ini"),
            "ConfigDataFolder=\"" + data + "\"\r\nSetupCreatedConfig=yes\r\n"
            "SetupDefaultConfig=\"1\"\r\nSetupSubsystems=\"12200000.11200000\"");
  // A folder of the user's own choice is not recorded for the removal.
  EXPECT_EQ(kivtest::GetValue(HKEY_LOCAL_MACHINE, s.UninstallKey(), "%KIVFILES%"), "<none>");
  EXPECT_EQ(kivtest::GetValue(HKEY_CURRENT_USER, "Software\\OxLan\\KIV5", "SetupForceWorkdir"),
            "dword:1");
  EXPECT_EQ(kivtest::GetFile(data + "\\Options\\standard.cfg"), "Path=\"%KIVFILES%\\dl\"\r\n");
  EXPECT_EQ(kivtest::GetFile(data + "\\Options\\Colortable.ini"), "colours");
  EXPECT_EQ(kivtest::GetFile(data + "\\Script\\logon.rex"), "rexx");
  EXPECT_EQ(kivtest::GetFile(old + "\\OptionsV4.bak\\standard.cfg"), "Path=\"" + old + "\\dl\"\r\n");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, record));
  EXPECT_FALSE(Exists(oldGroup));
  s.Forget();
  RemoveTree(root);
}

// KIV before 4.8 adds no pages: the question comes as the directory page is left, the copy
// once the product's files are in place.
TEST(KivInstall, Kiv450IntoANewFolder) {
  SCENARIO s("KIV450", {{"AppName", "KIV"}, {"AppVersion", "4.50"}, {"FileTypes", nullptr}});
  const std::string root = CurrentDir() + "\\kivinstall4";
  const std::string old = root + "\\KIV4";
  RemoveTree(root);
  kivtest::WriteTree(old, {{"OPTIONS\\standard.cfg", "Path=\"" + old + "\""},
                           {"SCRIPT\\logon.rex", "rexx"}, {"PHONEBK", "hosts"}});
  kivtest::DeleteKey(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4");
  kivtest::DeleteKey(HKEY_CURRENT_USER, kivtest::kRexxKey);
  kivtest::SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", old);

  auto page = [&s](int heading) {
    return "wait \"KIV Setup\" 30; expect 666 " + Prefix(s.Text(heading)) + " 30; ";
  };
  std::string script =
      page(2912) + "click 149; " + page(2904) + "check 301; click 149; " + page(2902) +
      "click 149; answer yes \"KIV Setup\" 20; " + page(2906) + "expect 201 " +
      Prefix(s.Text(2911)) + " 120; click 149; " + page(2916) + "uncheck 301; click 149; " +
      page(2914) + "click 149; " + page(2918) + "click 2; answer ok \"KIV Setup\" 30; exit 0 60";
  ExpectCompleted(s.Run(script), "KIV 4.50");
  EXPECT_EQ(kivtest::GetFile(s.InstallDir + "\\OPTIONS\\standard.cfg"), "Path=\"" + old + "\"");
  EXPECT_EQ(kivtest::GetFile(s.InstallDir + "\\SCRIPT\\logon.rex"), "rexx");
  EXPECT_EQ(kivtest::GetFile(s.InstallDir + "\\PHONEBK"), "hosts");
  EXPECT_FALSE(Exists(s.InstallDir + "\\admin.ini")) << "no pages, no admin.ini";
  EXPECT_EQ(kivtest::GetValue(HKEY_CURRENT_USER, kivtest::kRexxKey, "GlobalSCBs"), "dword:0");
  s.Forget();
  RemoveTree(root);
}

// The same installation unattended: the pages take their presets, the take-over question is
// answered with Yes in the log, and the product is not started at the end.
TEST(KivInstall, Kiv601Silently) {
  const std::string root = CurrentDir() + "\\kivsilent";
  const std::string old = root + "\\KIV4", data = root + "\\KIV6 Data";
  SCENARIO s("KIV6", {{"AppName", "KIV"},
                      {"AppVersion", "6.01"},
                      {"FileTypes", nullptr},
                      {"InstallKivDataFolderType", "4"},
                      {"InstallKivCustomDirectory", data.c_str()},
                      {"CopyToDest", "setup.exe|setupenglish.dll|setupgerman.dll|kiv.exe"}});
  ASSERT_TRUE(CopyFileA(PilotProgramPath("startprobe.exe").c_str(), (s.Dist + "\\kiv.exe").c_str(),
                        FALSE));
  RemoveTree(root);
  kivtest::WriteTree(old, {{"Options\\standard.cfg", "Path=\"" + old + "\\dl\"\r\n"}});
  for (const char* k : {"KIV4", "KIV5", "KIV6"})
    kivtest::DeleteKey(HKEY_CURRENT_USER, std::string("Software\\OxLan\\") + k);
  kivtest::SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "HomePath", old);
  kivtest::SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV4", "WorkPath", old);
  kivtest::MakeKey(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6");

  WATCHEDRUN run = RunWatched(s.Command("/VERYSILENT"));
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Exit, 0u);
  EXPECT_EQ(run.Visible, "");
  EXPECT_EQ(kivtest::GetFile(data + "\\Options\\standard.cfg"), "Path=\"%KIVFILES%\\dl\"\r\n")
      << "the settings were taken over";
  std::string log = kivtest::GetFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("YesNoMsgBox silent run, not shown; answer Yes"), std::string::npos);
  EXPECT_NE(log.find("silent run: the product is not started"), std::string::npos);
  Sleep(1000);
  EXPECT_EQ(kivtest::GetFile(s.InstallDir + "\\startprobe.out"), "<missing>");
  s.Forget();
  RemoveTree(root);
}

}  // namespace
