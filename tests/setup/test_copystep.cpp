// The copy step in the wizard frame with the language library's page 2004, driven by the pilot:
// payloads made by zip at build time (copypayloads.sh), the protected and ask lists, custom.fil,
// dummy.tmp, CopyToDest over a read-only copy, the record, the hooks, the service stand-in, the
// retry question with Yes and No, damaged data without it, and an archive of empty files. A copy
// that is given up, damaged, cancelled or killed leaves the install folder and the record as
// they were.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/strings.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "setup/copyjournal.h"
#include "setup/exitcodes.h"
#include "setup/runoutcome.h"
#include "setup/install.h"
#include "setup/main.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/uninstallrecord.h"
#include "tests/support/assertwatch.h"
#include "tests/support/journalstandin.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testregistry.h"
#include "tests/tools/pilot/pilot_client.h"
#include "tests/watchdog.h"

namespace {

// Wine gives no owners and access lists as Windows does: the journal folders are described by
// the stand-in, in the copy that a test runs as a child too.
[[maybe_unused]] const bool gStandIn = (UseJournalFolderStandIn(), true);

// What a file that is not there reads as, so that a failure says so.
const char kMissing[] = "<missing>";

const char kCaption[] = "Copy test";

// A message box with `caption` shown by this process (other tests run beside it); the wizard
// frame, a dialog of the same class, has no text control 65535.
bool OwnBoxShown(const char* caption) {
  for (HWND box = nullptr; (box = FindWindowExA(nullptr, box, "#32770", caption));) {
    DWORD pid = 0;
    GetWindowThreadProcessId(box, &pid);
    if (pid == GetCurrentProcessId() && GetDlgItem(box, 65535)) return true;
  }
  return false;
}
const char kIniKey[] = "OxlanCopyStepTest";

std::string gStartDir;  // the test's build folder, where the payloads are

bool Copy(const std::string& from, const std::string& to) {
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

std::string RecordValue(const char* name) {
  std::string record = std::string(UNINSTALL_ROOTKEY) + "\\" + kIniKey;
  return RegistryText(HKEY_LOCAL_MACHINE, record, name, "<no record>", "<no value>");
}

const char kFileTypes[] = ".cpt;Copytest.File=Copy test file;copytest.exe %1;copytest.exe,0";

void DeleteRecord() {
  std::string path = std::string(UNINSTALL_ROOTKEY) + "\\" + kIniKey;
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
  const char* const classes[] = {"Copytest.File\\Shell\\open\\command", "Copytest.File\\Shell\\open",
                                 "Copytest.File\\Shell", "Copytest.File\\DefaultIcon",
                                 "Copytest.File", ".cpt"};
  for (const char* key : classes) RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
}

bool ClassKeyExists(const char* name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// What the hooks and steps saw, from the main thread and the copy worker.
std::mutex gTraceLock;
std::vector<std::string> gTrace;
void Trace(const std::string& line) {
  std::lock_guard<std::mutex> hold(gTraceLock);
  gTrace.push_back(line);
}
std::string Joined() {
  std::lock_guard<std::mutex> hold(gTraceLock);
  std::string out;
  for (const std::string& l : gTrace) out += l + "\n";
  return out;
}

std::string EnabledButtons(HWND frame) {
  std::string s;
  s += IsWindowEnabled(GetDlgItem(frame, IDC_FRAME_BACK)) ? "B" : "-";
  s += IsWindowEnabled(GetDlgItem(frame, IDC_FRAME_NEXT)) ? "N" : "-";
  s += IsWindowEnabled(GetDlgItem(frame, IDCANCEL)) ? "C" : "-";
  return s;
}

bool OwnBoxShown(const char* caption);
// Set by a test that cancels the copy: the worker waits at reason 7 until the question shows,
// so that the copy cannot end before the answer.
bool gHoldCopyUntilAsked = false;

// Reasons 5 and 6 come through the frame, 7 and 8 through the global hook from the worker.
int WINAPI TraceHook(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR, INT_PTR p6) {
  HWND frame = reinterpret_cast<HWND>(p3), window = reinterpret_cast<HWND>(p4);
  if (reason == HOOKSTEPLEAVE && value == STEPCOPY) {
    char text[256] = "";
    GetDlgItemTextA(window, 201, text, sizeof text);
    Trace("copy left " + std::to_string((long long)p6) + " " + EnabledButtons(frame) + " " + text);
  } else if (reason == HOOKCOPYSTART || reason == HOOKCOPYDONE) {
    for (int i = 0; gHoldCopyUntilAsked && reason == HOOKCOPYSTART && i < 1000 && !OwnBoxShown(kCaption); i++)
      Sleep(10);
    bool main = GetCurrentThreadId() == gMainThreadId;
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    int pos = (int)SendMessageA(window, WM_USER + 8, 0, 0);  // PBM_GETPOS
    Trace(std::to_string(reason) + " " + cls + " at " + std::to_string(pos) + " type " +
          std::to_string((long long)p6) + (main ? " (main thread)" : "") +
          (IsWindow(frame) ? "" : " (no frame)"));
  }
  return 1;
}

int WINAPI TraceAux(int code, const char* text) {
  Trace("aux " + std::to_string(code) + " " + (text ? text : "<null>"));
  return 1;
}

// The step before the copy: goes on at once the first time, ends the wizard when come back to.
int gBeforeVisits = 0;
int BeforeStep(SETUPDIALOGBOX*, DATADIALOG*) {
  if (gBeforeVisits++ == 0) return STEPNEXT;
  Trace("back before the copy");
  return STEPCANCEL;
}
int AfterStep(SETUPDIALOGBOX*, DATADIALOG*) {
  Trace("after the copy");
  return STEPCANCEL;
}

class CopyStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static HMODULE english = LoadBeside("setupenglish.dll");
    ASSERT_NE(english, nullptr);
    gResourceModule = english;
    if (!gStartDir.empty()) SetCurrentDirectoryA(gStartDir.c_str());
    if (gStartDir.empty()) {
      char dir[MAX_PATH + 1] = "";
      GetCurrentDirectoryA(sizeof dir, dir);
      gStartDir = dir;
    }
    // A folder of its own, so that setup.fil never meets another test's files.
    run = gStartDir + "\\copystep-run";
    install = run + "\\install";
    // The child that is killed while copying works on what its parent laid out.
    if (!CrashChild()) {
      RemoveTree(run);
      CreateDirectoryA(run.c_str(), nullptr);
      CreateDirectoryA(install.c_str(), nullptr);
    }
    ASSERT_TRUE(SetCurrentDirectoryA(run.c_str()));
    gSetupConfig = HASH();
    gSetupConfig.Get("AppName") = "Copytest";
    gSetupConfig.Get("AppVersion") = "1.0";
    gSetupConfig.Get("StartmenuName") = "Copytest";
    gSetupConfig.Get("IniKey") = kIniKey;
    gInstallDir = install.c_str();
    gInstallType = "0";
    if (!CrashChild()) DeleteRecord();
    {
      std::lock_guard<std::mutex> hold(gTraceLock);
      gTrace.clear();
    }
    gBeforeVisits = 0;
    gHoldCopyUntilAsked = false;
    fpNewSetupHook = TraceHook;
    fpSetupHook = TraceAux;
  }
  void TearDown() override {
    SetCurrentDirectoryA(gStartDir.c_str());
    fpNewSetupHook = nullptr;
    fpSetupHook = nullptr;
    DeleteRecord();
  }

  void Payload(const char* zip, const char* as) {
    ASSERT_TRUE(Copy(gStartDir + "\\" + zip, run + "\\" + as)) << zip;
  }
  // The service stand-in in the install folder; `stopExit` is its exit code for /STOP.
  void Service(int stopExit) {
    ASSERT_TRUE(Copy(BinDir() + "standin_service.exe", install + "\\service.exe"));
    WriteFile(install + "\\service.exit", std::to_string(stopExit));
  }
  std::string ServiceLog() { return ReadFile(install + "\\service.log", kMissing); }

  // Runs before-step, copy step and after-step; `script` drives the windows (empty: none).
  int RunWizard(const std::string& script, std::string* report) {
    STEP steps[] = {
        {1, IDS_COPY_HEADING, IDS_COPY_SUBHEADING, IDD_COPYPAGE, nullptr, BeforeStep, 0},
        {STEPCOPY, IDS_COPY_HEADING, IDS_COPY_SUBHEADING, IDD_COPYPAGE, nullptr, CopyStep, 0},
        {STEPFINISH, IDS_COPY_HEADING, IDS_COPY_SUBHEADING, IDD_COPYPAGE, nullptr, AfterStep, 0},
        {0, 0, 0, 0, nullptr, nullptr, 0},
        {STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0}};
    SETUPDIALOGBOX frame(kCaption, "Stay in the wizard?", -1);
    EXPECT_TRUE(frame.IsValid());
    frame.Hook = TraceHook;
    WATCHDOG dog(90000);
    if (script.empty()) return frame.Run(steps, STEPFINISH);
    PILOTSESSION pilot(script);
    int result = frame.Run(steps, STEPFINISH);
    EXPECT_EQ(pilot.Finish(report), 0) << *report;
    return result;
  }

  static bool CrashChild() {
    char flag[8] = "";
    return GetEnvironmentVariableA("OXLAN_COPYSTEP_CRASH", flag, sizeof flag) > 0;
  }
  // An earlier installation in the install folder: a file the payload replaces, the asked and
  // the protected file, a read-only file of the user, and its record.
  void EarlierInstallation() {
    WriteFile(install + "\\readme.txt", "readme of version 0.9\n");
    WriteFile(install + "\\old.dll", "a read-only file\n");
    SetFileAttributesA((install + "\\old.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFile(install + "\\ask.txt", "old ask\n");
    WriteFile(install + "\\prot.txt", "old protected\n");
    WriteFile(install + "\\notes.txt", "the user's notes\n");
    HKEY key;
    std::string path = std::string(UNINSTALL_ROOTKEY) + "\\" + kIniKey;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    for (const char* value : {"UninstallFiles", "DisplayVersion"})
      RegSetValueExA(key, value, 0, REG_SZ, (const BYTE*)"of 0.9", 7);
    RegCloseKey(key);
  }
  // The install folder (files with contents, attributes and times; the service stand-in's own
  // files left out) and the record, to compare before and after.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> out;
    SnapFolder(install, "", &out);
    out["<folder>"] = Attributes(install) == INVALID_FILE_ATTRIBUTES ? "absent" : "present";
    for (const char* value : {"UninstallFiles", "DisplayVersion", "UninstallPath"})
      out[std::string("<record> ") + value] = RecordValue(value);
    return out;
  }
  static void SnapFolder(const std::string& dir, const std::string& rel,
                         std::map<std::string, std::string>* out) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == ".." || name == "service.log") continue;
      std::string key = rel + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        (*out)[key] = "folder";
        SnapFolder(dir + "\\" + name, key + "\\", out);
      } else {
        (*out)[key] = std::to_string(fd.dwFileAttributes) + " " +
                      std::to_string(fd.ftLastWriteTime.dwLowDateTime) + " " + ReadFile(dir + "\\" + name, kMissing);
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  static bool RunFolderExists() {
    return Attributes(COPYJOURNAL::RunFolder(STRING(kIniKey)).Safe()) != INVALID_FILE_ATTRIBUTES;
  }

  std::string run, install;
};

TEST_F(CopyStepTest, PayloadsListsDummyCopyToDestRecordAndService) {
  Payload("main.zip", "setup.fil");
  Payload("custom.zip", "custom.fil");
  gSetupConfig.Get("ProtectedFiles") = "prot.txt";
  gSetupConfig.Get("AskOverwrite") = "ask.txt;the ask-list file";
  gSetupConfig.Get("CopyToDest") = "extra.txt||missing.txt";
  gSetupConfig.Get("FileTypes") = kFileTypes;
  WriteFile(install + "\\prot.txt", "old protected\n");
  WriteFile(install + "\\ask.txt", "old ask\n");
  WriteFile(run + "\\extra.txt", "new extra\n");
  WriteFile(install + "\\extra.txt", "old extra\n");
  SetFileAttributesA((install + "\\extra.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  Service(0);

  std::string report;
  int result = RunWizard(
      "wait \"Copy test\" 20; answer no \"Replace file?\" 20; "
      "expect 201 \"All files have been copied*\" 30; click 149",
      &report);
  EXPECT_EQ(result, 1);
  EXPECT_NE(report.find("the ask-list file"), std::string::npos) << report;

  EXPECT_EQ(ReadFile(install + "\\readme.txt", kMissing), "readme of the product\n");
  EXPECT_EQ(ReadFile(install + "\\data\\more.txt", kMissing),
            "more data of the product, more data of the product\n");
  // setup.fil left the protected file alone, custom.fil replaced it; No kept the asked one.
  EXPECT_EQ(ReadFile(install + "\\prot.txt", kMissing), "protected file from custom.fil\n");
  EXPECT_EQ(ReadFile(install + "\\ask.txt", kMissing), "old ask\n");
  DWORD bin = Attributes(install + "\\bin");
  EXPECT_TRUE(bin != INVALID_FILE_ATTRIBUTES && (bin & FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(Attributes(install + "\\bin\\dummy.tmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFile(install + "\\extra.txt", kMissing), "new extra\n");
  EXPECT_FALSE(Attributes(install + "\\extra.txt") & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Attributes(install + "\\missing.txt"), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(RecordValue("UninstallFiles"),
            "readme.txt|prot.txt|ask.txt|data/more.txt|prot.txt");
  // The CopyToDest files in a value of their own, only those copied.
  EXPECT_EQ(RecordValue("UninstallCopyToDest"), "extra.txt");
  EXPECT_EQ(RecordValue("UninstallPath"), install);
  EXPECT_EQ(RecordValue("UninstallRootClasses"), ".cpt|Copytest.File");
  EXPECT_TRUE(ClassKeyExists(".cpt"));
  std::string folder = install;
  EXPECT_EQ(ServiceLog(), "/STOP|" + folder + "|Oxlan Service-Control\n/START|" + folder +
                              "|Oxlan Service-Control\n");
  // What was kept aside went with the completed copy.
  EXPECT_FALSE(RunFolderExists());
  EXPECT_EQ(RUNOUTCOME::Copy(), COPYSTEP_DONE);
  // Back stays disabled after a completed copy; the completion text replaced the first one.
  EXPECT_EQ(Joined(), "7 msctls_progress32 at 0 type 0\n"
                      "aux 8 " + folder + "\n"
                      "8 msctls_progress32 at 100 type 0\n"
                      "copy left 149 -NC All files have been copied. Click Next to continue.\n"
                      "after the copy\n");
}

// The service program: restarted only when /STOP answered 0; without one nothing runs. With
// NoCopyComplete the wizard moves on by itself and the page keeps its first text.
TEST_F(CopyStepTest, ServiceStopAndRestartByExitCode) {
  struct CASE {
    int stopExit;  // -1: no service.exe
    const char* log;
  } cases[] = {{0, "/STOP\n/START\n"}, {3, "/STOP\n"}, {-1, "<missing>"}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.stopExit);
    SetUp();
    Payload("custom.zip", "setup.fil");
    gSetupConfig.Get("NoCopyComplete") = "1";
    if (c.stopExit >= 0) Service(c.stopExit);
    EXPECT_EQ(RunWizard("", nullptr), 1);
    std::string log = ServiceLog(), arguments;
    for (size_t at = 0; at < log.size();) {
      size_t bar = log.find('|', at), end = log.find('\n', at);
      if (bar == std::string::npos || end == std::string::npos) {
        arguments += log.substr(at);
        break;
      }
      arguments += log.substr(at, bar - at) + "\n";
      at = end + 1;
    }
    EXPECT_EQ(arguments, c.log);
    std::string trace = Joined();
    EXPECT_NE(trace.find("copy left 149 -NC Please wait"), std::string::npos) << trace;
    EXPECT_EQ(RecordValue("UninstallFiles"), "prot.txt");
    TearDown();
  }
}

// On Windows 98 (as Wine reports it to this program run again as a child) the service program is
// not run at all, while the rest of the step completes.
TEST_F(CopyStepTest, ServiceNotRunOnWindows98) {
  const char* appDefaults = "Software\\Wine\\AppDefaults\\test_copystep.exe";
  char child[8] = "";
  if (GetEnvironmentVariableA("OXLAN_COPYSTEP_WIN98", child, sizeof child) == 0) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, appDefaults, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Version", 0, REG_SZ, (const BYTE*)"win98", 6);
    RegCloseKey(key);
    SetEnvironmentVariableA("OXLAN_COPYSTEP_WIN98", "1");
    std::string line = "\"" + BinDir() + "test_copystep.exe\" --gtest_brief=1 "
                       "--gtest_filter=CopyStepTest.ServiceNotRunOnWindows98";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                  gStartDir.c_str(), &si, &pi);
    SetEnvironmentVariableA("OXLAN_COPYSTEP_WIN98", nullptr);
    DWORD code = 99;
    if (started) {
      WaitForSingleObject(pi.hProcess, 120000);
      GetExitCodeProcess(pi.hProcess, &code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, appDefaults);
    ASSERT_TRUE(started);
    EXPECT_EQ(code, 0u) << "the Windows 98 child failed";
    return;
  }
  ASSERT_EQ(OSYS::GetOSType(), 0) << "Wine did not report Windows 98";
  Payload("custom.zip", "setup.fil");
  gSetupConfig.Get("NoCopyComplete") = "1";
  Service(0);
  EXPECT_EQ(RunWizard("", nullptr), 1);
  EXPECT_EQ(ServiceLog(), kMissing);
  EXPECT_EQ(RecordValue("UninstallFiles"), "prot.txt");
}

// A corrupt entry is damaged data, not a file in the way: no retry question; one box names the
// archive and bad.txt, the copy is undone (the entry before it, no record, no file type), the
// stopped service runs again, the page says what happened, and the wizard ends without the
// cancel question (and without the automatic Next of InstallSkipCopyComplete).
TEST_F(CopyStepTest, CorruptEntryIsDamagedAndNotRetried) {
  Payload("corrupt.zip", "setup.fil");
  gSetupConfig.Get("InstallSkipCopyComplete") = "1";
  gSetupConfig.Get("FileTypes") = kFileTypes;
  Service(0);
  std::string report;
  int result = RunWizard("wait \"Copy test\" 20; answer ok \"Copytest Setup\" 20", &report);
  EXPECT_EQ(result, 0);
  EXPECT_NE(report.find("The setup archive setup.fil is damaged: the file bad.txt cannot be read"),
            std::string::npos) << report;
  EXPECT_NE(report.find("obtain the setup again"), std::string::npos) << report;
  EXPECT_EQ(report.find("try again"), std::string::npos) << "asked to retry: " << report;
  // The entry written before the bad one went with the rollback.
  EXPECT_EQ(Attributes(install + "\\good.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(RecordValue("UninstallFiles"), "<no record>");
  EXPECT_FALSE(ClassKeyExists(".cpt"));
  // The stopped service belongs to what is installed, so it runs again after the rollback.
  std::string log = ServiceLog();
  EXPECT_EQ(log.substr(0, 6), "/STOP|");
  EXPECT_NE(log.find("/START|"), std::string::npos) << log;
  EXPECT_EQ(RUNOUTCOME::Copy(), COPYSTEP_DAMAGED);
  EXPECT_EQ(RUNOUTCOME::InstallExitCode(result, RUNOUTCOME::Copy()), SETUPEXIT_DAMAGED);
  std::string trace = Joined();
  // The page keeps the first paragraph, which file and why; the box says the rest.
  EXPECT_NE(trace.find("copy left 0 --C The setup archive setup.fil is damaged: the file bad.txt cannot be "
                       "read from it.\n"),
            std::string::npos) << trace;
  EXPECT_EQ(trace.find("after the copy"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("back before the copy"), std::string::npos) << trace;
}

// A message box with the setup caption shown by this process (other tests run beside it).
bool OwnQuestionShown() { return OwnBoxShown("Copytest Setup"); }

// Removes the folder `path` as soon as the retry question shows; 1 when it did.
DWORD WINAPI ClearWhenAsked(LPVOID path) {
  for (int i = 0; i < 2000; i++) {
    if (OwnQuestionShown()) {
      RemoveDirectoryA(static_cast<std::string*>(path)->c_str());
      return 1;
    }
    Sleep(10);
  }
  return 0;
}

// An entry that cannot be written at first (a folder of its name is in the way) is written by
// the retry once the obstacle is gone.
TEST_F(CopyStepTest, RetryAfterTheObstacleIsGoneCompletes) {
  Payload("main.zip", "setup.fil");
  std::string blocker = install + "\\readme.txt";
  ASSERT_TRUE(CreateDirectoryA(blocker.c_str(), nullptr));
  // Clears the way as soon as the question shows; the pilot waits before it answers.
  HANDLE clearer = CreateThread(nullptr, 0, ClearWhenAsked, &blocker, 0, nullptr);
  std::string report;
  int result = RunWizard(
      "wait \"Copytest Setup\" 20; sleep 800; answer yes \"Copytest Setup\" 20; "
      "wait \"Copy test\"; expect 201 \"All files have been copied*\" 30; click 149",
      &report);
  WaitForSingleObject(clearer, INFINITE);
  DWORD cleared = 0;
  GetExitCodeThread(clearer, &cleared);
  CloseHandle(clearer);
  EXPECT_EQ(cleared, 1u);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(install + "\\readme.txt", kMissing), "readme of the product\n");
  EXPECT_EQ(RecordValue("UninstallFiles"), "readme.txt|prot.txt|ask.txt|data/more.txt");
}

// An archive of empty files has a total of 0: reported, and the step still completes.
TEST_F(CopyStepTest, EmptyTotalIsReportedAndDividesNothing) {
  Payload("empty.zip", "setup.fil");
  gSetupConfig.Get("NoCopyComplete") = "1";
  ASSERTWATCH watch;
  EXPECT_EQ(RunWizard("", nullptr), 1);
  EXPECT_EQ(watch.Count(), 1);
  EXPECT_NE(watch.Last().find("total>0"), std::string::npos) << watch.Last();
  EXPECT_EQ(Attributes(install + "\\empty.txt") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(RecordValue("UninstallFiles"), "empty.txt");
}

// Given up on an entry (No to the retry) or stopped by damaged data, the copy is undone: a new
// installation leaves no folder, an update its folder and record exactly as they were (the overwritten read-only and
// asked files back, the new folders gone); the stopped service runs again.
TEST_F(CopyStepTest, GivenUpCopyLeavesFolderAndRecordAsBefore) {
  struct CASE {
    const char* what;
    bool earlier;
    const char* script;
  } cases[] = {
      {"new", false, "wait \"Copy test\" 20; answer ok \"Copytest Setup\" 20"},
      {"update", true, "wait \"Copy test\" 20; answer yes \"Replace file?\" 20; answer no \"Copytest Setup\" 20; "
                       "answer ok \"Copytest Setup\" 20"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    gSetupConfig.Get("FileTypes") = kFileTypes;
    if (c.earlier) {
      // The last entry of setup.fil cannot be written: a folder of its name is in the way.
      Payload("main.zip", "setup.fil");
      Payload("custom.zip", "custom.fil");
      gSetupConfig.Get("ProtectedFiles") = "prot.txt";
      gSetupConfig.Get("AskOverwrite") = "ask.txt";
      gSetupConfig.Get("CopyToDest") = "extra.txt";
      WriteFile(run + "\\extra.txt", "new extra\n");
      EarlierInstallation();
      ASSERT_TRUE(CreateDirectoryA((install + "\\data").c_str(), nullptr));
      ASSERT_TRUE(CreateDirectoryA((install + "\\data\\more.txt").c_str(), nullptr));
      Service(0);
    } else {
      // A CRC error in the last entry, into a folder the copy has to create.
      Payload("corrupt.zip", "setup.fil");
      RemoveTree(install);
      install += "\\sub\\Product";
      gInstallDir = install.c_str();
    }
    auto before = Snapshot();
    std::string report;
    EXPECT_EQ(RunWizard(c.script, &report), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(ClassKeyExists(".cpt"));
    EXPECT_FALSE(RunFolderExists());
    if (c.earlier) {
      // Declined: the question and then the page and its box name the file and the reason.
      EXPECT_EQ(RUNOUTCOME::Copy(), COPYSTEP_FAILED);
      EXPECT_NE(report.find("data/more.txt of Copytest could not be installed: access to the file was denied"),
                std::string::npos) << report;
      EXPECT_NE(report.find("The file data/more.txt could not be installed: access to the file was denied"),
                std::string::npos) << report;
      EXPECT_NE(Joined().find("copy left 0 --C The file data/more.txt could not be installed: access to the "
                              "file was denied.\n"),
                std::string::npos) << Joined();
    } else {
      EXPECT_EQ(RUNOUTCOME::Copy(), COPYSTEP_DAMAGED);
    }
    if (c.earlier) {
      EXPECT_EQ(ServiceLog().substr(0, 6), "/STOP|");
      EXPECT_NE(ServiceLog().find("/START|"), std::string::npos);
    } else {
      EXPECT_EQ(Attributes(run + "\\install"), INVALID_FILE_ATTRIBUTES);
    }
    TearDown();
  }
}

// Cancel while the worker copies asks the frame's question and holds the copy meanwhile: Yes
// goes on to a completed copy, No stops it after the entry in hand, undoes it and ends the
// wizard without a second question.
TEST_F(CopyStepTest, CancelWhileCopyingAsksAndNoRollsBack) {
  struct CASE {
    const char* answer;
    int result;
    int exitCode;
  } cases[] = {{"yes", 1, SETUPEXIT_DONE}, {"no", 0, SETUPEXIT_CANCELLED}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    Payload("main.zip", "setup.fil");
    Payload("custom.zip", "custom.fil");
    EarlierInstallation();
    auto before = Snapshot();
    gHoldCopyUntilAsked = true;
    std::string script = std::string("wait \"Copy test\" 20; click 2; answer ") + c.answer +
                         " \"Copy test\" 20";
    if (c.result) script += "; wait \"Copy test\"; expect 201 \"All files have been copied*\" 30; click 149";
    std::string report;
    EXPECT_EQ(RunWizard(script, &report), c.result);
    EXPECT_NE(report.find("Stay in the wizard?"), std::string::npos) << report;
    EXPECT_EQ(RUNOUTCOME::InstallExitCode(c.result, RUNOUTCOME::Copy()), c.exitCode);
    EXPECT_FALSE(RunFolderExists());
    if (c.result) {
      EXPECT_EQ(ReadFile(install + "\\readme.txt", kMissing), "readme of the product\n");
      EXPECT_EQ(RecordValue("UninstallFiles"), "readme.txt|prot.txt|ask.txt|data/more.txt|prot.txt");
    } else {
      EXPECT_EQ(Snapshot(), before);
      EXPECT_EQ(Joined().find("after the copy"), std::string::npos) << Joined();
    }
    TearDown();
  }
}

// A copy killed in the middle (here: while its ask-list question waits) leaves its journal and
// the kept files on disk; the next start of the product undoes it.
TEST_F(CopyStepTest, KilledCopyIsUndoneAtTheNextStart) {
  Payload("main.zip", "setup.fil");
  gSetupConfig.Get("AskOverwrite") = "ask.txt";
  if (CrashChild()) {
    RunWizard("", nullptr);  // ends with the kill
    return;
  }
  EarlierInstallation();
  Service(0);
  auto before = Snapshot();

  SetEnvironmentVariableA("OXLAN_COPYSTEP_CRASH", "1");
  std::string line = "\"" + BinDir() + "test_copystep.exe\" --gtest_brief=1 "
                     "--gtest_filter=CopyStepTest.KilledCopyIsUndoneAtTheNextStart";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                gStartDir.c_str(), &si, &pi);
  SetEnvironmentVariableA("OXLAN_COPYSTEP_CRASH", nullptr);
  ASSERT_TRUE(started);
  bool asked = false;
  for (int i = 0; i < 3000 && !asked; i++) {
    for (HWND box = nullptr; !asked && (box = FindWindowExA(nullptr, box, "#32770", "Replace file?"));) {
      DWORD pid = 0;
      GetWindowThreadProcessId(box, &pid);
      asked = pid == pi.dwProcessId;
    }
    if (!asked) Sleep(20);
  }
  TerminateProcess(pi.hProcess, 9);
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ASSERT_TRUE(asked) << "the child never asked";

  EXPECT_EQ(ReadFile(install + "\\readme.txt", kMissing), "readme of the product\n");
  ASSERT_TRUE(RunFolderExists());
  bool serviceStopped = false;
  STRING installDir;
  EXPECT_TRUE(COPYJOURNAL::Recover(STRING(kIniKey), &serviceStopped, &installDir));
  EXPECT_TRUE(serviceStopped);
  EXPECT_STREQ(installDir.Safe(), install.c_str());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(RunFolderExists());
}

// The positions the copy step gives its progress bar, caught by subclassing the bar when
// the copy starts (reason 7).
std::vector<int> gPositions;
WNDPROC gBarProc = nullptr;
LRESULT CALLBACK BarSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 2) {  // PBM_SETPOS
    std::lock_guard<std::mutex> hold(gTraceLock);
    gPositions.push_back((int)wParam);
  }
  return CallWindowProcA(gBarProc, window, message, wParam, lParam);
}
int WINAPI SpyingHook(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6) {
  if (reason == HOOKCOPYSTART) {
    HWND bar = reinterpret_cast<HWND>(p4);
    gBarProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BarSpy)));
  }
  return TraceHook(reason, value, p3, p4, p5, p6);
}

// A copy never runs without its journal: when none can be begun (here another run of the
// product holds it), the step says so and ends the wizard before the hook, the service
// program or the payload touch anything; the run could not start.
TEST_F(CopyStepTest, NoJournalNoCopy) {
  Payload("main.zip", "setup.fil");
  EarlierInstallation();
  Service(0);
  auto before = Snapshot();
  COPYJOURNAL other;
  ASSERT_TRUE(other.Begin(STRING(kIniKey), STRING(install.c_str())));
  std::string report;
  int result = RunWizard("answer ok \"Copytest Setup\" 20", &report);
  EXPECT_EQ(result, 0);
  EXPECT_NE(report.find("The setup cannot record its changes"), std::string::npos) << report;
  EXPECT_EQ(RUNOUTCOME::Copy(), COPYSTEP_REFUSED);
  EXPECT_EQ(RUNOUTCOME::InstallExitCode(result, RUNOUTCOME::Copy()), SETUPEXIT_NOSTART);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ServiceLog(), kMissing);
  EXPECT_EQ(Joined().find("7 msctls_progress32"), std::string::npos) << "the copy's hook was called";
  other.Rollback();
}

// A big entry and then 300 of one byte: the bar moves with the bytes, and each position is
// given once (a message per entry would cost more than the small files' writing), then 100.
TEST_F(CopyStepTest, ProgressFollowsTheBytesOncePerPosition) {
  Payload("many.zip", "setup.fil");
  gPositions.clear();
  fpNewSetupHook = SpyingHook;
  std::string report;
  EXPECT_EQ(RunWizard("wait \"Copy test\" 20; expect 201 \"All files have been copied*\" 60; click 149",
                      &report),
            1);
  ASSERT_NE(gBarProc, nullptr);
  std::lock_guard<std::mutex> hold(gTraceLock);
  // 10,000 of 10,300 bytes after the first entry is 97; the small ones bring 98, 99 and 100.
  EXPECT_EQ(gPositions, (std::vector<int>{97, 98, 99, 100, 100}));
  EXPECT_EQ(Attributes(install + "\\small\\299.txt") & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Both language libraries carry the two page templates with the controls the steps use, and
// the texts of both steps with their placeholders.
TEST(CopyGroupResources, TemplatesAndTextsInBothLanguages) {
  struct PAGE {
    int dialog;
    std::vector<int> controls;
  } pages[] = {{IDD_COPYPAGE, {IDC_COPY_TEXT, IDC_COPY_PROGRESS}},
               {IDD_GROUPPAGE, {IDC_GROUP_USER, IDC_GROUP_ALLUSERS, IDC_GROUP_NONE, IDC_GROUP_DESKTOP}}};
  struct TEXT {
    int id;
    std::vector<const char*> placeholders;
  } texts[] = {{IDS_COPY_HEADING, {}},    {IDS_COPY_SUBHEADING, {}},
               {IDS_COPY_RUNNING, {}},    {IDS_COPY_DONE, {}},
               {IDS_COPY_RETRY, {"$FILE", "$PROGRAM"}},
               {IDS_GROUP_HEADING, {}},   {IDS_GROUP_SUBHEADING, {}},
               {IDS_GROUP_UNINSTALL, {"$PROGRAM"}}};
  for (const char* library : {"setupenglish.dll", "setupgerman.dll"}) {
    SCOPED_TRACE(library);
    HMODULE module = LoadLibraryA((BinDir() + library).c_str());
    ASSERT_NE(module, nullptr);
    // Pages are child dialogs, so they need a parent.
    HWND parent = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const PAGE& page : pages) {
      HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(page.dialog), parent, PlainDialog, 0);
      ASSERT_NE(dialog, nullptr) << page.dialog;
      EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) << page.dialog;
      for (int id : page.controls) EXPECT_NE(GetDlgItem(dialog, id), nullptr) << page.dialog << " " << id;
      DestroyWindow(dialog);
    }
    DestroyWindow(parent);
    for (const TEXT& text : texts) {
      char buffer[512] = "";
      int n = LoadStringA(module, (UINT)text.id, buffer, sizeof buffer);
      EXPECT_GT(n, 0) << text.id;
      for (const char* placeholder : text.placeholders)
        EXPECT_NE(std::string(buffer).find(placeholder), std::string::npos) << text.id << " " << buffer;
    }
    FreeLibrary(module);
  }
}

}  // namespace
