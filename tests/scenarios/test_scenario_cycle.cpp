// Whole cycles: the demo product installed nearly unattended, then removed through the command
// its uninstall record holds, as the system's software list would run it; the machine is then
// checked from outside for what stays and what goes.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/scenarios/scenario.h"

namespace {

SCENARIO Installed(const std::string& tag, std::vector<CONFIGLINE> changes = {}) {
  std::vector<CONFIGLINE> keys = UnattendedKeys();
  keys.insert(keys.end(), changes.begin(), changes.end());
  SCENARIO s(tag, keys);
  ExpectCompleted(s.Run(s.Finish() + "exit 0 60"), "installation");
  // The record of a changed configuration differs in the changed values.
  if (changes.empty())
    ExpectInstalled(s, s.InstallDir, "1.2", true, true);
  else
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << tag;
  return s;
}

// Runs the record's UninstallString with the pilot following the relaunched copy.
PILOTRUN RemoveAsTheSoftwareListWould(const SCENARIO& s, const std::string& pages) {
  std::string command;
  EXPECT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
  std::string title = Replaced(s.Text(2901), "OxLan", "Notely");
  std::string script = "anyprocess; answer yes \"" + title + "\" 30; wait \"" + title + "\" 30; " +
                       "click 149; " + pages + "wait \"" + title + "\" 30; expect 666 " +
                       Prefix(Replaced(s.Text(2938), "$PROGRAM", "Notely")) + " 60; click 2";
  PILOTRUN run = PilotRun(command, script, 120000);
  WaitForRemovalEnd("Notely");
  return run;
}

// The product (with its sub-folder and the CopyToDest files) removed at once: what stays of the
// install folder is what the user made there and what ProtectedFiles keeps, and only when the
// data are kept; nothing waits for a restart, and the first instance ends with 0.
TEST(Cycle, InstallThenRemoveLeavesOnlyWhatIsKept) {
  struct Case {
    const char* tag;
    bool everything;
    bool protect;          // ProtectedFiles keeps notely.ini
    const char* userFile;  // made by the user after the installation, or none
    std::vector<std::string> left;
  } cases[] = {
      {"ScCycleKeep", false, true, "docs\\my notes.txt", {"notely.ini", "docs\\my notes.txt"}},
      {"ScCycleKeepEmpty", false, false, nullptr, {}},
      {"ScCycleAll", true, true, "my notes.txt", {}},
  };
  for (const Case& c : cases) {
    std::vector<CONFIGLINE> changes;
    if (!c.protect) changes.push_back({"ProtectedFiles", nullptr});
    SCENARIO s = Installed(c.tag, changes);
    if (c.userFile) WriteFile(s.InstallDir + "\\" + c.userFile, "the user's own");
    std::string pages = c.everything ? "check 402; click 149; answer yes \"" + Replaced(s.Text(2901), "OxLan", "Notely") + "\" 30; "
                                     : std::string("check 401; click 149; ");
    PILOTRUN run = RemoveAsTheSoftwareListWould(s, pages);
    EXPECT_EQ(run.PilotExit, 0) << c.tag << run.Report;
    EXPECT_TRUE(run.ChildEnded && run.ChildExit == 0) << c.tag << " exit code " << run.ChildExit;
    ExpectRemoved(s);
    ExpectLeftOnly(s, c.left);
    s.Forget();
  }
}

bool Wow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string LowerText(std::string text) {
  for (char& c : text) c = (char)tolower((unsigned char)c);
  return text;
}

// Whether `key` exists in the registry view `view` (KEY_WOW64_32KEY or KEY_WOW64_64KEY).
bool KeyInView(HKEY root, const std::string& key, REGSAM view) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Standard output of a program of the system (found on its path), "" when it cannot start.
std::string Output(const std::string& commandLine) {
  char temp[MAX_PATH], name[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  GetTempFileNameA(temp, "out", 0, name);
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = out;
  PROCESS_INFORMATION pi;
  std::string line = commandLine;
  if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                     &si, &pi)) {
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  std::string text = ReadFile(name);
  DeleteFileA(name);
  return text;
}

// A 32-bit setup on 64-bit Windows works in the 32-bit views, as every 32-bit installer does:
// the product under the program files folder for 32-bit programs, the record under the 32-bit
// view of HKLM\Software, where the system's software list also looks, and the file type in the
// classes that both views share, so the 64-bit shell opens the product's files. Removal through
// the record's command finds everything again.
TEST(Cycle, InstallAndRemoveInTheProgramsOwnViews) {
  const bool wow64 = Wow64();
  const REGSAM own = sizeof(void*) == 4 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
  const REGSAM other = own == KEY_WOW64_32KEY ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
  SCENARIO s = Installed("ScCycleViews");
  std::string folder = LowerText(s.InstallDir);
  EXPECT_EQ(folder, wow64 ? "c:\\program files (x86)\\sccycleviews" : "c:\\program files\\sccycleviews");

  std::string record = s.UninstallKey();
  EXPECT_TRUE(KeyInView(HKEY_LOCAL_MACHINE, record, own)) << record;
  if (wow64) {
    EXPECT_FALSE(KeyInView(HKEY_LOCAL_MACHINE, record, other)) << "not in the 64-bit view";
    std::string redirected = "Software\\Wow6432Node" + record.substr(record.find('\\'));
    EXPECT_TRUE(KeyInView(HKEY_LOCAL_MACHINE, redirected, KEY_WOW64_64KEY)) << redirected;
  }
  const char* bits = own == KEY_WOW64_32KEY ? "32" : "64";
  std::string query = Output("reg.exe query \"HKLM\\" + record + "\" /v DisplayName /reg:" + bits);
  EXPECT_NE(query.find("DisplayName"), std::string::npos) << query;
  std::string list = Output("uninstaller.exe --list");
  EXPECT_NE(list.find("ScCycleViews|||"), std::string::npos) << list;

  EXPECT_TRUE(KeyInView(HKEY_CLASSES_ROOT, s.Extension, own)) << s.Extension;
  // The 64-bit shell must see what the 32-bit setup registered; a 64-bit setup's own view is
  // the one its shell reads.
  if (wow64) {
    EXPECT_TRUE(KeyInView(HKEY_CLASSES_ROOT, s.Extension, other)) << s.Extension << " shared";
  }

  PILOTRUN run = RemoveAsTheSoftwareListWould(s, "check 401; click 149; ");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  ExpectRemoved(s);
  EXPECT_FALSE(KeyInView(HKEY_LOCAL_MACHINE, record, own));
  EXPECT_FALSE(KeyInView(HKEY_CLASSES_ROOT, s.Extension, other));
  s.Forget();
}

}  // namespace
