// setup.exe as deployment tools drive it: command lines started through CreateProcess with the
// raw text those tools build (quotes, "=", trailing backslashes, other setups' switches), the
// product lock and its exit code 1618, the uninstall record that package managers and
// inventories read, commandline.ini from a start folder, and the recipes of docs/deployment.md.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/scenarios/scenario.h"

namespace {

// The registry view a program of this build writes: the 32-bit one for the 32-bit program.
#ifdef _WIN64
const REGSAM kOwnView = KEY_WOW64_64KEY, kOtherView = KEY_WOW64_32KEY;
const char kRegView[] = "/reg:64";
#else
const REGSAM kOwnView = KEY_WOW64_32KEY, kOtherView = KEY_WOW64_64KEY;
const char kRegView[] = "/reg:32";
#endif

std::string ProgramFilesOf(const SCENARIO& s) { return s.InstallDir.substr(0, s.InstallDir.rfind('\\')); }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool LogHas(const SCENARIO& s, const std::string& text, const char* log = "setup.log") {
  return ReadFile(s.Dist + "\\" + log).find(text) != std::string::npos;
}

// The record's value in the given view: text of a string, decimal of a DWORD, "<missing>".
std::string RecordValue(const SCENARIO& s, const char* name, REGSAM view = kOwnView) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, s.UninstallKey().c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return "<missing>";
  char data[2048] = {};
  DWORD type = 0, size = sizeof data - 1;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "<missing>";
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
  return type == REG_SZ ? std::string(data) : "<type " + std::to_string(type) + ">";
}

// Ended in time with `exitCode`, without any window.
void ExpectQuiet(const WATCHEDRUN& run, DWORD exitCode, const std::string& what) {
  ASSERT_TRUE(run.Ended) << what << ": still running";
  EXPECT_EQ(run.Exit, exitCode) << what;
  EXPECT_EQ(run.Visible, "") << what << ": a window became visible";
}

std::string SetupExe(const SCENARIO& s) { return "\"" + s.Dist + "\\setup.exe\""; }

// The product's files are gone from `dir` and its record from the registry.
void ExpectRemovedFrom(const SCENARIO& s, const std::string& dir, const std::string& what) {
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << what;
  for (const char* name : {"notely.exe", "readme.txt", "docs\\manual.txt"})
    EXPECT_FALSE(FileExists(dir + "\\" + name)) << what << ": " << name;
}

// Each command line as a deployment tool or a script writes it, started with exactly this text:
// where it installs, then the removal in another of the accepted forms.
TEST(CommandLines, AsDeploymentToolsWriteThem) {
  struct Case {
    const char* tag;
    const char* install;  // {PF}: program files; the folder is {PF}\<folder>
    const char* folder;   // null: the default folder
    const char* remove;   // {DIR}: the install folder, {KEY}: the product key
  } cases[] = {
      {"ScClColon", "/VERYSILENT /DIR:\"{PF}\\ScClColon B\"", "ScClColon B",
       "\"{DIR}\\Setup.exe\" /REMOVE {KEY} /VERYSILENT"},
      {"ScClEquals", "/VERYSILENT /DIR=\"{PF}\\ScClEquals A\"", "ScClEquals A",
       "\"{DIR}\\Setup.exe\" /REMOVE:{KEY} /Q"},
      {"ScClWhole", "\"/DIR={PF}\\ScClWhole C\\\\\" /S", "ScClWhole C",
       "\"{DIR}\\Setup.exe\" /REMOVE=\"{KEY}\" /S"},
      {"ScClDash", "/QUIET -DIR \"{PF}\\ScClDash D\" /NORESTART /SP- /SUPPRESSMSGBOXES", "ScClDash D",
       "\"{DIR}\\Setup.exe\" -remove \"{KEY}\" /QUIET /NORESTART"},
      {"ScClQuiet", "/Q /NORESTART", nullptr, "{QUIET}"},
  };
  for (const Case& c : cases) {
    SCENARIO s(c.tag);
    std::string dir = c.folder ? ProgramFilesOf(s) + "\\" + c.folder : s.InstallDir;
    std::string command = s.Command(Replace(c.install, "{PF}", ProgramFilesOf(s)));
    ExpectQuiet(RunWatched(command), 0, command);
    ExpectInstalled(s, dir, "1.2", true, true);
    if (c.folder) {
      EXPECT_FALSE(DirExists(s.InstallDir)) << c.tag;
    }

    std::string quiet = RecordValue(s, "QuietUninstallString");
    std::string remove = Replace(Replace(Replace(c.remove, "{DIR}", dir), "{KEY}", s.Tag), "{QUIET}", quiet);
    remove += " \"/LOGIT:" + s.Dist + "\\remove.log\"";
    ExpectQuiet(RunWatched(remove), 0, remove);
    ExpectRemovedFrom(s, dir, remove);
    s.Forget();
    if (c.folder) RemoveTree(dir);
  }
}

// Switches that no setup knows are named in the log; the run goes on.
TEST(CommandLines, UnknownSwitchesAreLogged) {
  SCENARIO s("ScClUnknown");
  ExpectQuiet(RunWatched(s.Command("/VERYSILENT /SP- /ALLUSERS=1 /NORESTART")), 0, "unknown switches");
  EXPECT_TRUE(LogHas(s, "SETUP unknown switch /SP- ignored"));
  EXPECT_TRUE(LogHas(s, "SETUP unknown switch /ALLUSERS=1 ignored"));
  EXPECT_FALSE(LogHas(s, "unknown switch /NORESTART"));
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  s.Forget();
}

// Two runs of one product at once: the second, an installation or a removal, ends at once with
// 1618 and changes nothing; the first completes.
TEST(ExitCodes, SecondRunOfAProductEndsWith1618) {
  SCENARIO s("ScBusy", UnattendedKeys());
  PILOTRUN first;
  // The first setup stays on its finish page, lock held, until the others have ended.
  std::thread runner([&] { first = s.Run(s.Heading(2918) + "sleep 25000; click 2; exit 0 60"); });
  std::string path;
  for (int i = 0; i < 600 && !RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallPath", &path); i++)
    Sleep(100);
  ASSERT_FALSE(path.empty()) << "the first setup did not get to write its record";

  WATCHEDRUN second = RunWatched(SetupExe(s) + " /VERYSILENT \"/LOGIT:" + s.Dist + "\\second.log\"");
  ExpectQuiet(second, 1618, "second installation");
  // Started by a user, the second one says why it ends, in one box.
  PILOTRUN asked = s.Run("waitbox \"" + s.ProductCaption() + "\" 30; expect 65535 " + Prefix(Replaced(s.Text(3482), "$PROGRAM", "Notely")) +
                         "; answer ok; exit 1618 30");
  ExpectCompleted(asked, "second installation started by a user", 1618);
  EXPECT_TRUE(LogHas(s, "another setup or removal of " + s.Tag + " is running", "second.log"));
  std::string quiet = RecordValue(s, "QuietUninstallString");
  WATCHEDRUN removal = RunWatched(quiet + " \"/LOGIT:" + s.Dist + "\\removal.log\"");
  ExpectQuiet(removal, 1618, "removal while the setup runs");

  runner.join();
  ExpectCompleted(first, "the first setup");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  // Once it ended, the next run goes ahead: the removal, its copy in TEMP taking the lock over.
  ExpectQuiet(RunWatched(quiet), 0, "removal afterwards");
  ExpectRemoved(s);
  s.Forget();
}

// The record's values for package managers and inventories, in the program's own registry view
// (the 32-bit one for the 32-bit program), written afresh by a repair and an update.
TEST(Record, InventoryValuesAfterInstallationRepairAndUpdate) {
  // Without the uninstall shortcut, whose name changes with the language of the repair.
  SCENARIO s("ScRecord", {{"StartmenuUninstall", "0"},
                          {"Publisher", "Acme Tools"},
                          {"HelpLink", "https://example.org/help"},
                          {"URLUpdateInfo", "https://example.org/update"}});
  ExpectQuiet(RunWatched(s.Command("/VERYSILENT")), 0, "installation");
  std::string command = "\"" + s.InstallDir + "\\Setup.exe\" -remove \"" + s.Tag + "\"";
  SYSTEMTIME today;
  GetLocalTime(&today);
  char date[16];
  snprintf(date, sizeof date, "%04u%02u%02u", (unsigned)today.wYear, (unsigned)today.wMonth,
           (unsigned)today.wDay);
  // The installed files' size: the recorded payload files and the CopyToDest files.
  std::string files = RecordValue(s, "UninstallFiles") + "|setup.exe|setupenglish.dll|setupgerman.dll";
  unsigned long long bytes = 0;
  for (size_t start = 0; start <= files.size();) {
    size_t end = files.find('|', start);
    if (end == std::string::npos) end = files.size();
    std::string name = Replace(files.substr(start, end - start), "/", "\\");
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!name.empty() && GetFileAttributesExA((s.InstallDir + "\\" + name).c_str(), GetFileExInfoStandard, &data))
      bytes += data.nFileSizeLow;
    start = end + 1;
  }
  ASSERT_GT(bytes, 0u);
  struct Value {
    const char* name;
    std::string expected;
  } values[] = {
      {"UninstallString", command},
      {"QuietUninstallString", command + " /VERYSILENT"},
      {"InstallLocation", s.InstallDir},
      {"InstallDate", date},
      {"NoModify", "1"},
      {"NoRepair", "1"},
      {"VersionMajor", "1"},
      {"VersionMinor", "2"},
      {"Language", "1033"},
      {"DisplayName", s.Tag},
      {"DisplayVersion", "1.2"},
      {"Publisher", "Acme Tools"},
      {"URLInfoAbout", "http://www.oxlan.de"},
      {"HelpLink", "https://example.org/help"},
      {"URLUpdateInfo", "https://example.org/update"},
  };
  for (const Value& v : values) EXPECT_EQ(RecordValue(s, v.name), v.expected) << v.name;
  // Counted while the DeleteAfterExtract file (48 bytes) still existed: at most 1 KB more.
  unsigned long long kb = std::stoull("0" + RecordValue(s, "EstimatedSize"));
  EXPECT_GE(kb, (bytes + 1023) / 1024);
  EXPECT_LE(kb, (bytes + 1023) / 1024 + 1);
  EXPECT_EQ(RecordValue(s, "DisplayName", kOtherView), "<missing>") << "the other registry view";

  // A repair in German: the language follows the wizard's.
  s.Language = "GER";
  ExpectQuiet(RunWatched(s.Command("/VERYSILENT")), 0, "repair");
  EXPECT_EQ(RecordValue(s, "Language"), "1031");
  EXPECT_EQ(RecordValue(s, "HelpLink"), "https://example.org/help");

  // An update that drops the links and the publisher: their values go or return to the default.
  s.Configure({{"AppVersion", "12.34.5"}});
  ExpectQuiet(RunWatched(s.Command("/VERYSILENT")), 0, "update");
  EXPECT_EQ(RecordValue(s, "VersionMajor"), "12");
  EXPECT_EQ(RecordValue(s, "VersionMinor"), "34");
  EXPECT_EQ(RecordValue(s, "DisplayVersion"), "12.34.5");
  EXPECT_EQ(RecordValue(s, "Publisher"), "OxLan Works");
  EXPECT_EQ(RecordValue(s, "HelpLink"), "<missing>");
  EXPECT_EQ(RecordValue(s, "URLUpdateInfo"), "<missing>");
  EXPECT_EQ(RecordValue(s, "QuietUninstallString"), command + " /VERYSILENT");

  ExpectQuiet(RunWatched(RecordValue(s, "QuietUninstallString")), 0, "quiet removal");
  ExpectRemoved(s);
  s.Forget();
}

// Without StartmenuName the software list shows the product by its AppName.
TEST(Record, DisplayNameWithoutStartmenuName) {
  SCENARIO s("ScNoMenuName", {{"StartmenuName", ""}, {"InstallProgramGroup", "3"}});
  ExpectQuiet(RunWatched(s.Command("/VERYSILENT")), 0, "installation");
  EXPECT_EQ(RecordValue(s, "DisplayName"), "Notely");
  ExpectQuiet(RunWatched(RecordValue(s, "QuietUninstallString")), 0, "removal");
  s.Forget();
}

// A commandline.ini in the folder a script starts from may not choose a verb, a removal, a folder
// or a silent run; the one beside setup.exe belongs to the distribution and keeps its meaning.
TEST(CommandLineIni, StartFolderMayNotChooseAVerb) {
  SCENARIO s("ScIniStart");
  std::string start = s.Dist + "_start";
  RemoveTree(start);
  CreateDirectoryA(start.c_str(), nullptr);
  std::string marker = start + "\\marker.txt";
  WriteFile(marker, "must survive");
  WriteFile(start + "\\commandline.ini", "/DELETEFILE:" + marker + "\r\n-remove " + s.Tag +
                                             "\r\n/DIR=\"" + start + "\\elsewhere\"\r\n/LANG:GER\r\n");
  ExpectQuiet(RunWatched(s.Command("/VERYSILENT"), 120000, start.c_str()), 0, "start folder");
  EXPECT_TRUE(FileExists(marker)) << "/DELETEFILE from the start folder ran";
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  EXPECT_FALSE(DirExists(start + "\\elsewhere"));
  EXPECT_TRUE(LogHas(s, "OXLANAPP refused '/DELETEFILE:" + marker + "'"));
  EXPECT_TRUE(LogHas(s, "OXLANAPP refused '-remove'"));
  s.Forget();

  // The same verb beside the program runs, from any start folder.
  SCENARIO own("ScIniOwn");
  std::string ownMarker = own.Dist + "\\marker.txt";
  WriteFile(ownMarker, "deleted by the distribution's own file");
  WriteFile(own.Dist + "\\commandline.ini", "/DELETEFILE:" + ownMarker + "\r\n");
  ExpectQuiet(RunWatched(own.Command("/VERYSILENT"), 120000, start.c_str()), 1, "program folder");
  EXPECT_FALSE(FileExists(ownMarker));
  EXPECT_FALSE(DirExists(own.InstallDir)) << "the verb ran instead of the installation";
  own.Forget();
  RemoveTree(start);
}

// The recipes of docs/deployment.md: each tool's install command, its detection rule on the
// record (reg.exe in the program's registry view) and its uninstall command, as the tool starts
// them. Intune and Configuration Manager start "setup.exe" from the package's folder; cmd.exe
// finds it there as their agents do (CreateProcess would look beside this test first).
TEST(Recipes, EachToolInstallsDetectsAndRemoves) {
  struct Case {
    const char* tool;
    const char* tag;
    const char* install;  // {SETUP}: the quoted setup.exe of the package, {PF}: program files
    bool fromPackageFolder;
    const char* folder;     // null: the default folder
    const char* uninstall;  // {DIR}: InstallLocation, {KEY}: the product key, {QUIET}: its value
  } cases[] = {
      {"winget", "ScWinget",
       "{SETUP} /VERYSILENT /NORESTART /LOGIT:\"{LOG}\" /DIR=\"{PF}\\ScWinget Notely\"", false,
       "ScWinget Notely", "{QUIET}"},
      {"Intune", "ScIntune", "cmd.exe /c setup.exe /VERYSILENT /NORESTART", true, nullptr,
       "\"{DIR}\\Setup.exe\" -remove \"{KEY}\" /VERYSILENT /NORESTART"},
      {"Configuration Manager", "ScConfigMgr", "cmd.exe /c setup.exe /S /NORESTART", true, nullptr,
       "\"{DIR}\\Setup.exe\" /REMOVE {KEY} /VERYSILENT /NORESTART"},
      {"Chocolatey", "ScChoco", "{SETUP} /VERYSILENT /NORESTART", false, nullptr,
       "\"{DIR}\\Setup.exe\" /REMOVE \"{KEY}\" /VERYSILENT /NORESTART"},
  };
  for (const Case& c : cases) {
    SCENARIO s(c.tag);
    std::string dir = c.folder ? ProgramFilesOf(s) + "\\" + c.folder : s.InstallDir;
    std::string install = Replace(Replace(Replace(c.install, "{SETUP}", SetupExe(s)), "{PF}", ProgramFilesOf(s)),
                                  "{LOG}", s.Dist + "\\setup.log");
    ExpectQuiet(RunWatched(install, 120000, c.fromPackageFolder ? s.Dist.c_str() : nullptr), 0, c.tool);
    ExpectInstalled(s, dir, "1.2", true, true);
    std::string detect = "reg.exe query \"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                         s.Tag + "\" /v DisplayVersion " + kRegView;
    EXPECT_EQ(RunWatched(detect).Exit, 0u) << c.tool << ": detected after the installation";
    EXPECT_EQ(RecordValue(s, "InstallLocation"), dir) << c.tool;

    std::string uninstall = Replace(Replace(Replace(c.uninstall, "{DIR}", RecordValue(s, "InstallLocation")),
                                            "{KEY}", s.Tag),
                                    "{QUIET}", RecordValue(s, "QuietUninstallString"));
    ExpectQuiet(RunWatched(uninstall), 0, std::string(c.tool) + ": " + uninstall);
    ExpectRemovedFrom(s, dir, c.tool);
    EXPECT_EQ(RunWatched(detect).Exit, 1u) << c.tool << ": not detected after the removal";
    s.Forget();
    if (c.folder) RemoveTree(dir);
  }
}

// The Group Policy start-up script of docs/deployment.md: it installs once and, on the next
// start of the computer, finds the version in the record and starts nothing.
TEST(Recipes, GroupPolicyStartupScript) {
  SCENARIO s("ScGpo");
  std::string log = s.Dist + "\\gpo-setup.log";
  std::string script =
      "@echo off\r\n"
      "rem Installs Notely 1.2 once; a computer that has it starts nothing.\r\n"
      "set KEY=HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + s.Tag + "\r\n"
      "reg query \"%KEY%\" /v DisplayVersion " + std::string(kRegView) + " 2>nul | find \"1.2\" >nul\r\n"
      "if not errorlevel 1 exit /b 0\r\n"
      "\"" + s.Dist + "\\setup.exe\" /VERYSILENT /NORESTART \"/LOGIT:" + log + "\"\r\n"
      "exit /b %ERRORLEVEL%\r\n";
  std::string file = s.Dist + "\\install-notely.cmd";
  WriteFile(file, script);
  std::string run = "cmd.exe /c \"" + file + "\"";
  ExpectQuiet(RunWatched(run, 120000, "C:\\windows\\system32"), 0, "first start");
  ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  ASSERT_TRUE(FileExists(log)) << "setup.exe ran";
  DeleteFileA(log.c_str());
  ExpectQuiet(RunWatched(run, 120000, "C:\\windows\\system32"), 0, "second start");
  EXPECT_FALSE(FileExists(log)) << "setup.exe ran again although the version is installed";
  ExpectQuiet(RunWatched(RecordValue(s, "QuietUninstallString")), 0, "removal");
  ExpectRemoved(s);
  s.Forget();
}

}  // namespace
